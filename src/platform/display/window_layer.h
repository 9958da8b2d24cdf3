#pragma once
// What the window, and the web page, show over the game, never in it: a page of help, the top
// ten and the options, opened with F1 (a pad's Guide, or Back with Start; the page's Help button)
// and closed with Escape, and short notices (a screenshot saved, a setting that could not be
// written). It is drawn in the text mode's own look, the 8 x 14 font in the standard palette,
// over the frame shown; the game's surface, its dumps, shots and recordings never see it. The
// game is held while it is open. Kept apart from SDL: keys come in as LayerInput, the picture
// goes out as RGB.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/display/frame_renderer.h"
#include "platform/input/key_bindings.h"
#include "platform/typed_key.h"

namespace zm {

// What the program tells the layer about the player's files and the game.
struct LayerFacts {
    std::string version;
    std::string tableFile;
    std::string settingsFile;
    std::string screenshotsFolder;
    std::string home;  // shown as ~ at the start of a file's name; empty: names shown whole
    // The player's table as lines of code page 437, best first; empty when there is none yet.
    std::function<std::vector<std::string>()> topTen;
};

// A setting the options page changes, named as the settings file names it.
struct LayerSetting {
    std::string key;
    std::string label;
    std::vector<std::string> values;  // what it may be, as the command line writes it; empty: steering keys
    std::string value;                // what it is now
};

// A key the layer reads.
struct LayerInput {
    enum class Kind { open, close, up, down, left, right, enter, nextPage, previousPage, key };
    Kind kind = Kind::key;
    uint16_t usage = 0;  // the key's position (USB usage) for Kind::key, and for any key while keys are bound
};

class WindowLayer {
public:
    enum class Page { help, topTen, options };
    // What shows the game: the window, with its files, or the web page, which keeps the table
    // and the settings in the browser (the facts' file names are then unused).
    enum class Host { window, page };
    // Applies a setting and keeps it; "" when it was taken, otherwise why not (shown as a notice,
    // the setting staying as it was).
    using Change = std::function<std::string(const std::string& key, const std::string& value)>;

    // How long a notice stays, in nanoseconds.
    static constexpr int64_t kNoticeNs = 4000000000LL;

    WindowLayer(LayerFacts facts, std::vector<LayerSetting> settings, Change change, Host host = Host::window);

    bool isOpen() const { return open_; }
    Page page() const { return page_; }
    // Opens on the help page for the keys the game reads now, the players' keys as bound.
    void open(KeyReading reading, const KeyBindings& keys);
    void close();
    // A setting changed otherwise (full screen by its key): the options page shows it so.
    void setValue(const std::string& key, const std::string& value);
    // A key while the layer is open.
    void press(const LayerInput& input, int64_t nowNs);
    // Whether the layer waits for a key to bind (every key is then the layer's, Escape too).
    bool bindingKeys() const { return bindingStep_ >= 0; }

    // A line shown at the foot of the picture until kNoticeNs after nowNs, the layer open or not.
    void notice(std::string text, int64_t nowNs);
    // Whether anything is drawn over the picture at nowNs.
    bool showsAt(int64_t nowNs) const { return open_ || nowNs < noticeUntilNs_; }
    // When what is drawn next changes by itself (a notice runs out); INT64_MAX when never.
    int64_t nextChangeNs(int64_t nowNs) const { return nowNs < noticeUntilNs_ ? noticeUntilNs_ : INT64_MAX; }
    // Counts every change of what the layer shows, but a notice running out.
    uint64_t generation() const { return generation_; }

    // The pixels of the 640 x 350 frame that what shows at nowNs covers (empty: none).
    Box bounds(int64_t nowNs) const;
    // Draws what shows at nowNs over frame (640 x 350).
    void drawOver(RgbImage& frame, int64_t nowNs) const;
    // The page as 25 lines of 80 code page 437 characters, ' ' where the picture shows through
    // (for the tests, and the measure of what is drawn).
    std::vector<std::string> lines(int64_t nowNs) const;

private:
    struct Cell {
        uint8_t ch = 0;
        uint8_t colours = 0;  // background << 4 | foreground
        bool shown = false;
    };
    struct Cells;

    void compose(Cells& cells, int64_t nowNs) const;
    void composeHelp(Cells& cells) const;
    void composeTopTen(Cells& cells) const;
    void composeOptions(Cells& cells) const;
    void changeSetting(int step, int64_t nowNs);
    void bindKey(uint16_t usage, int64_t nowNs);
    void changed() { ++generation_; }

    LayerFacts facts_;
    Host host_;
    std::vector<LayerSetting> settings_;
    Change change_;
    bool open_ = false;
    Page page_ = Page::help;
    KeyReading reading_ = KeyReading::commands;
    KeyBindings keys_;
    std::vector<std::string> table_;  // read as the top ten page opens
    size_t chosen_ = 0;               // the setting chosen on the options page
    int bindingStep_ = -1;            // 0..3: the direction whose key is asked for next
    std::vector<std::string> bound_;  // the keys named so far
    std::string noticeText_;
    int64_t noticeUntilNs_ = 0;
    uint64_t generation_ = 0;
};

}  // namespace zm
