/*
 * Keeps the state of a text page and a one-line notice laid over the picture, and draws both. Keys
 * go through press, which turns pages, moves the choice, offers a new value to the change_
 * callback or collects four steering keys. Drawing is const and apart from that: compose lays the
 * text into a fresh grid of 80 x 25 cells, which drawOver turns into pixels and lines into
 * strings, so both show the same text. Time is only compared when drawing, so a notice running out
 * leaves generation_ as it was.
 */
#include "platform/display/window_layer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/cp437.h"
#include "platform/input/key_positions.h"
#include "platform/text_screen.h"

namespace zm {

namespace {

// The text mode's colours: light grey on black, bright white for headings, black on light grey
// for what is chosen.
constexpr uint8_t kPlain = 0x07;
constexpr uint8_t kBright = 0x0F;
constexpr uint8_t kChosen = 0x70;
constexpr uint8_t kNoticeColours = 0x70;

// The page's frame, in columns and rows of the 80 x 25 screen (1-based, inclusive).
constexpr int kLeft = 3, kRight = 78, kTop = 1, kBottom = 25;
// The tabs are on row 2, the text on rows 4 to 22 and the foot line on row 24; rows 3 and 23 are
// left for the single rules that compose draws.
constexpr int kTabsRow = kTop + 1, kFirstLine = kTop + 3, kLastLine = kBottom - 3, kFootRow = kBottom - 1;
constexpr int kTextColumn = kLeft + 2, kTextWidth = kRight - kLeft - 3;
constexpr int kLabelWidth = 18, kValueColumn = kTextColumn + 2 + 28;

// Code page 437's double and single lines.
constexpr uint8_t kDoubleAcross = 0xCD, kDoubleDown = 0xBA, kTopLeft = 0xC9, kTopRight = 0xBB, kBottomLeft = 0xC8,
                  kBottomRight = 0xBC, kSingleAcross = 0xC4, kTeeLeft = 0xC7, kTeeRight = 0xB6;
constexpr uint8_t kArrowLeft = 0x11, kArrowRight = 0x10;

// Indexed by the same number as KeyBindings::Steering and by bindingStep_, so this is also the
// order in which keys are asked for and joined into the setting's value.
constexpr std::array<const char*, 4> kDirections = {"up", "left", "right", "down"};

// Text for the screen: UTF-8 as code page 437, a character it lacks as '?'.
std::string screenText(std::string_view utf8) {
    // When the conversion gives nothing, the fallback goes byte by byte: each byte from 0x80 up
    // turns into one '?', so a two-byte character shows as two.
    if (std::optional<std::string> bytes = utf8ToCp437(utf8)) return *bytes;
    std::string out;
    for (char c : utf8) out += (static_cast<uint8_t>(c) < 0x80) ? c : '?';
    return out;
}

// A file's name as it fits in width: the home folder as ~, and a long name with its start cut.
std::string shownName(std::string name, const std::string& home, size_t width) {
    // The added slash keeps out a folder that merely begins alike: with home /home/u, /home/u/t
    // becomes ~/t but /home/user/t stays whole.
    if (!home.empty() && name.starts_with(home + "/")) name = "~" + name.substr(home.size());
    name = screenText(name);
    // Cut after the conversion, when one byte is one column: at width 52 a name of 60 keeps its
    // last 49 behind the three dots. width must be at least 3, or the subtraction wraps.
    if (name.size() > width) name = "..." + name.substr(name.size() - (width - 3));
    return name;
}

// The first key of each direction, named: "E up  S left  F right  C down".
std::string steeringText(const KeyBindings::Steering& steering) {
    std::string text;
    for (size_t d = 0; d < steering.size(); ++d) {
        if (!text.empty()) text += "  ";
        std::string name = "-";
        if (!steering[d].empty()) {
            if (const KeyPosition* position = positionOfUsage(steering[d].front())) name = std::string(position->name);
        }
        // Only one-letter names are raised, e to E; the cast is needed because toupper is
        // undefined for a negative char.
        if (name.size() == 1) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        text += name + " " + kDirections[d];
    }
    return text;
}

}  // namespace

// One screen of text being put together. Cells never put stay not shown and the picture is seen
// through them, while a space that is put covers the picture with its background colour.
struct WindowLayer::Cells {
    std::array<std::array<Cell, kTextColumns>, kTextRows> at{};

    // column and row are 1-based, the array 0-based. Characters off the screen are dropped one by
    // one, and a later put replaces an earlier one.
    void put(int column, int row, std::string_view text, uint8_t colours) {
        for (size_t i = 0; i < text.size(); ++i) {
            const int c = column + static_cast<int>(i);
            if (c < 1 || c > kTextColumns || row < 1 || row > kTextRows) continue;
            at[static_cast<size_t>(row - 1)][static_cast<size_t>(c - 1)] = {static_cast<uint8_t>(text[i]), colours,
                                                                            true};
        }
    }
    void fill(int column, int row, int width, uint8_t ch, uint8_t colours) {
        put(column, row, std::string(static_cast<size_t>(width), static_cast<char>(ch)), colours);
    }
};

WindowLayer::WindowLayer(LayerFacts facts, std::vector<LayerSetting> settings, Change change, Host host)
    : facts_(std::move(facts)), host_(host), settings_(std::move(settings)), change_(std::move(change)) {}

// chosen_ is left alone, so the options page comes back on the setting last chosen. The bindings
// are copied, so the help shows them as they were at this call.
void WindowLayer::open(KeyReading reading, const KeyBindings& keys) {
    open_ = true;
    page_ = Page::help;
    reading_ = reading;
    keys_ = keys;
    bindingStep_ = -1;
    changed();
}

void WindowLayer::close() {
    open_ = false;
    bindingStep_ = -1;
    changed();
}

void WindowLayer::setValue(const std::string& key, const std::string& value) {
    for (LayerSetting& setting : settings_) {
        if (setting.key == key && setting.value != value) {
            setting.value = value;
            changed();
        }
    }
}

void WindowLayer::notice(std::string text, int64_t nowNs) {
    noticeText_ = screenText(text);
    noticeUntilNs_ = nowNs + kNoticeNs;
    changed();
}

void WindowLayer::press(const LayerInput& input, int64_t nowNs) {
    using K = LayerInput::Kind;
    if (!open_) return;
    // Binding comes first because the keys being bound may be the very ones that turn pages or
    // move the choice. Here close only gives up the binding; the layer stays open and the setting
    // keeps its value.
    if (bindingKeys()) {
        if (input.kind == K::close) {
            bindingStep_ = -1;
        } else if (input.usage != 0) {
            bindKey(input.usage, nowNs);
        }
        changed();
        return;
    }
    const auto turn = [this](int step) {
        // The 3 added keeps the sum from going negative, as % would then give a negative page:
        // from help (0) a step of -1 gives (0 + 3 - 1) % 3 = 2, options.
        page_ = static_cast<Page>((static_cast<int>(page_) + 3 + step) % 3);
        // The table is fetched only on arrival at its page, so the lines shown stay the same until
        // the page is turned to again.
        if (page_ == Page::topTen) table_ = facts_.topTen ? facts_.topTen() : std::vector<std::string>{};
    };
    switch (input.kind) {
        case K::open: break;
        case K::close: close(); return;
        case K::nextPage: turn(1); break;
        case K::previousPage: turn(-1); break;
        case K::up:
            if (page_ == Page::options && chosen_ > 0) --chosen_;
            break;
        case K::down:
            if (page_ == Page::options && chosen_ + 1 < settings_.size()) ++chosen_;
            break;
        case K::left: changeSetting(-1, nowNs); break;
        case K::right: changeSetting(1, nowNs); break;
        case K::enter:
            // An empty list marks steering keys, which are bound rather than stepped through. Old
            // names are cleared here, since a cancelled or finished binding leaves them in bound_.
            if (page_ == Page::options && chosen_ < settings_.size() && settings_[chosen_].values.empty()) {
                bindingStep_ = 0;
                bound_.clear();
            } else {
                changeSetting(1, nowNs);
            }
            break;
        case K::key: return;
    }
    changed();
}

// The next or the one before of the chosen setting's values, kept when the program takes it.
void WindowLayer::changeSetting(int step, int64_t nowNs) {
    if (page_ != Page::options || chosen_ >= settings_.size()) return;
    LayerSetting& setting = settings_[chosen_];
    if (setting.values.empty()) return;
    const auto at = std::find(setting.values.begin(), setting.values.end(), setting.value);
    const int count = static_cast<int>(setting.values.size());
    // A value not in the list counts as the first place, so Left takes the first value and Right
    // the second, if there is one.
    const int now = at == setting.values.end() ? 0 : static_cast<int>(at - setting.values.begin());
    const int next = std::clamp(now + step, 0, count - 1);
    // At either end the clamp gives the same place and there is nothing to apply. A value not in
    // the list goes on even when next is 0, so that a listed one replaces it.
    if (next == now && at != setting.values.end()) return;
    const std::string value = setting.values[static_cast<size_t>(next)];
    // The callback is asked first, and the value shown follows only on an empty answer; with no
    // callback the value is simply taken.
    const std::string why = change_ ? change_(setting.key, value) : std::string{};
    if (why.empty()) {
        setting.value = value;
    } else {
        notice(why, nowNs);
    }
}

// One key of the four asked for; the fourth hands them to the program, which may refuse them.
void WindowLayer::bindKey(uint16_t usage, int64_t nowNs) {
    const KeyPosition* position = positionOfUsage(usage);
    if (!position) return;  // a key the game cannot name: ask again
    bound_.emplace_back(position->name);
    // Steps 0 to 3 ask for up, left, right and down; the fourth key raises the step to 4 and goes
    // on below.
    if (++bindingStep_ < static_cast<int>(kDirections.size())) return;
    // Ended before the callback runs, so a refusal also ends the binding and the player starts
    // again with Enter.
    bindingStep_ = -1;
    LayerSetting& setting = settings_[chosen_];
    std::string value;
    for (const std::string& name : bound_) value += (value.empty() ? "" : " ") + name;
    const std::string why = change_ ? change_(setting.key, value) : std::string{};
    if (why.empty()) {
        setting.value = value;
    } else {
        notice(why, nowNs);
    }
}

void WindowLayer::compose(Cells& cells, int64_t nowNs) const {
    if (open_) {
        // The frame, and black within it.
        for (int row = kTop; row <= kBottom; ++row) cells.fill(kLeft, row, kRight - kLeft + 1, ' ', kPlain);
        // Order matters from here: the full-width lines go first, then the sides over their ends,
        // then the tees and corners over the sides, and the title last over the top line.
        cells.fill(kLeft, kTop, kRight - kLeft + 1, kDoubleAcross, kPlain);
        cells.fill(kLeft, kBottom, kRight - kLeft + 1, kDoubleAcross, kPlain);
        cells.fill(kLeft, kTop + 2, kRight - kLeft + 1, kSingleAcross, kPlain);
        cells.fill(kLeft, kFootRow - 1, kRight - kLeft + 1, kSingleAcross, kPlain);
        for (int row = kTop; row <= kBottom; ++row) {
            cells.put(kLeft, row, std::string(1, static_cast<char>(kDoubleDown)), kPlain);
            cells.put(kRight, row, std::string(1, static_cast<char>(kDoubleDown)), kPlain);
        }
        for (int row : {kTop + 2, kFootRow - 1}) {
            cells.put(kLeft, row, std::string(1, static_cast<char>(kTeeLeft)), kPlain);
            cells.put(kRight, row, std::string(1, static_cast<char>(kTeeRight)), kPlain);
        }
        cells.put(kLeft, kTop, std::string(1, static_cast<char>(kTopLeft)), kPlain);
        cells.put(kRight, kTop, std::string(1, static_cast<char>(kTopRight)), kPlain);
        cells.put(kLeft, kBottom, std::string(1, static_cast<char>(kBottomLeft)), kPlain);
        cells.put(kRight, kBottom, std::string(1, static_cast<char>(kBottomRight)), kPlain);
        const std::string title = " ZORBLEMUNK " + facts_.version + " ";
        // Centred between the frame's sides: a title of 16 characters starts at (82 - 16) / 2 = 33
        // and ends at 48, with 30 columns of frame on each side.
        cells.put((kLeft + kRight + 1 - static_cast<int>(title.size())) / 2, kTop, title, kBright);

        int column = kTextColumn;
        const std::array<std::pair<Page, const char*>, 3> tabs = {
            {{Page::help, " Help "}, {Page::topTen, " Top ten "}, {Page::options, " Options "}}};
        for (const auto& [page, name] : tabs) {
            cells.put(column, kTabsRow, name, page == page_ ? kChosen : kPlain);
            column += static_cast<int>(std::string_view(name).size()) + 2;
        }
        cells.put(kRight - 25, kTabsRow, "F1 or Esc: back to game", kPlain);
        switch (page_) {
            case Page::help: composeHelp(cells); break;
            case Page::topTen: composeTopTen(cells); break;
            case Page::options: composeOptions(cells); break;
        }
        std::string foot = "Tab: next page";
        if (page_ == Page::options) {
            foot += bindingKeys() ? "   Esc: keep the keys as they were"
                                  : "   Up, Down: choose   Left, Right, Enter: change";
        }
        cells.put(kTextColumn, kFootRow, foot, kPlain);
    }
    // Outside the open_ test, so a notice shows over the bare picture too, and after the page, so
    // it covers the frame's bottom line. At noticeUntilNs_ itself it is already gone, as in
    // bounds, showsAt and nextChangeNs.
    if (nowNs < noticeUntilNs_ && !noticeText_.empty()) {
        std::string text = " " + noticeText_ + " ";
        // Too long a notice loses its start, not its end, and then fills the row from column 1.
        if (text.size() > kTextColumns) text = text.substr(text.size() - kTextColumns);
        cells.put((kTextColumns + 1 - static_cast<int>(text.size())) / 2 + 1, kTextRows, text, kNoticeColours);
    }
}

// Nothing here stops at kLastLine, which is row 22. The longest case, the commands help in the
// window, ends on row 21, so any line added must be counted against that.
void WindowLayer::composeHelp(Cells& cells) const {
    int row = kFirstLine;
    const auto heading = [&](const char* text) { cells.put(kTextColumn, row++, text, kBright); };
    const auto line = [&](const std::string& label, const std::string& text) {
        cells.put(kTextColumn + 2, row, label, kPlain);
        cells.put(kTextColumn + 2 + kLabelWidth, row++,
                  text.substr(0, static_cast<size_t>(kTextWidth - 2 - kLabelWidth)), kPlain);
    };
    switch (reading_) {
        case KeyReading::play:
            heading("In play");
            line("Player 1", steeringText(keys_.steering(1)));
            line("Player 2", steeringText(keys_.steering(2)));
            line("The game", "+ faster  - slower  Y sound on or off  Q quit");
            break;
        case KeyReading::commands:
            heading("The title page and the start prompt");
            line("Title page", "C colour  M mono  Y sound on or off");
            line("Start prompt", "Space a new game  Q quit");
            line("In play", "Player 1: " + steeringText(keys_.steering(1)));
            line("", "Player 2: " + steeringText(keys_.steering(2)));
            break;
        case KeyReading::names:
            heading("A name for the table");
            line("Typing", "letters, digits and signs type it");
            line("Editing", "Left, Right move  Backspace, Delete rub out");
            line("Done", "Enter");
            break;
    }
    ++row;
    if (host_ == Host::page) {
        heading("The page");
        line("F1, Esc", "this page, and back to the game");
        line("Help", "the bar's button: this page, and back");
        line("Pause", "hold the game, and go on (the bar's Pause too)");
        line("F11, Alt+Enter", "full screen, and back");
        ++row;
        heading("Kept in this browser");
        line("Table", "Table... in the bar saves or loads it");
        line("Settings", "what the Options page sets");
        return;
    }
    heading("The window");
    line("F1, Esc", "this page, and back to the game");
    line("A pad", "Guide, or Back with Start: this page");
    line("Pause", "hold the game, and go on");
    line("F11, Alt+Enter", "full screen, and back");
    line("F12, Shift+F12", "a screenshot as seen, or the raw 640 x 350 picture");
    ++row;
    heading("Your files");
    const size_t width = static_cast<size_t>(kTextWidth - 2 - kLabelWidth);
    line("Table", shownName(facts_.tableFile, facts_.home, width));
    line("Settings", shownName(facts_.settingsFile, facts_.home, width));
    line("Screenshots", shownName(facts_.screenshotsFolder, facts_.home, width));
}

void WindowLayer::composeTopTen(Cells& cells) const {
    int row = kFirstLine;
    const std::string heading = host_ == Host::page
                                    ? std::string("The ten best kept in this browser")
                                    : "The ten best of " + shownName(facts_.tableFile, facts_.home, kTextWidth - 20);
    cells.put(kTextColumn, row++, heading, kBright);
    ++row;
    if (table_.empty()) cells.put(kTextColumn + 2, row, "Nobody yet: the first game's score goes in.", kPlain);
    // The entries are already code page 437, so they skip screenText, which would read their bytes
    // as UTF-8.
    for (const std::string& entry : table_) cells.put(kTextColumn + 2, row++, entry, kPlain);
}

void WindowLayer::composeOptions(Cells& cells) const {
    int row = kFirstLine;
    cells.put(kTextColumn, row++,
              host_ == Host::page ? "Taken at once, and kept in this browser"
                                  : "Taken at once, and kept in the settings file",
              kBright);
    ++row;
    // Rows 6 to 22 give room for 17 settings, and there is no scrolling.
    for (size_t i = 0; i < settings_.size() && row <= kLastLine; ++i, ++row) {
        const LayerSetting& setting = settings_[i];
        const bool chosen = i == chosen_;
        cells.put(kTextColumn + 2, row, setting.label, chosen ? kChosen : kPlain);
        std::string value = setting.value == "true" ? "on" : setting.value == "false" ? "off" : setting.value;
        if (setting.values.empty()) {
            if (chosen && bindingKeys()) {
                value = "press the key for " + std::string(kDirections[static_cast<size_t>(bindingStep_)]);
                for (const std::string& name : bound_) value = name + " " + value;
            }
        } else {
            value = std::string(1, static_cast<char>(kArrowLeft)) + " " + value + " " +
                    std::string(1, static_cast<char>(kArrowRight));
        }
        cells.put(kValueColumn, row, screenText(value), chosen ? kBright : kPlain);
    }
}

// A notice alone gives the whole bottom row, not just its own columns. An open page gives the
// whole picture, though its frame starts at column 3, since a notice shown with it may span the
// full width.
Box WindowLayer::bounds(int64_t nowNs) const {
    if (open_) return {0, 0, kTextColumns * kCharacterWidth, kTextRows * kCharacterHeight};
    if (nowNs < noticeUntilNs_) {
        return {0, (kTextRows - 1) * kCharacterHeight, kTextColumns * kCharacterWidth, kTextRows * kCharacterHeight};
    }
    return {};
}

void WindowLayer::drawOver(RgbImage& frame, int64_t nowNs) const {
    Cells cells;
    compose(cells, nowNs);
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            const Cell& cell = cells.at[static_cast<size_t>(row)][static_cast<size_t>(column)];
            if (!cell.shown) continue;
            drawCharacter(frame, column * kCharacterWidth, row * kCharacterHeight, cell.ch, cell.colours & 15,
                          cell.colours >> 4);
        }
    }
}

// Each line is exactly 80 bytes. A blank that covers the picture and a cell that lets it through
// look alike here.
std::vector<std::string> WindowLayer::lines(int64_t nowNs) const {
    Cells cells;
    compose(cells, nowNs);
    std::vector<std::string> out;
    for (const auto& row : cells.at) {
        std::string line;
        for (const Cell& cell : row) line += cell.shown ? static_cast<char>(cell.ch) : ' ';
        out.push_back(line);
    }
    return out;
}

}  // namespace zm
