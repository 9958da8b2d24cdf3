#pragma once
// The machine as the game sees it: display modes, the graphics surface and the text screen,
// the keyboard, the speaker, the delay, the clock, the high-score file and the process.
// Three machines: the window (platform/sdl), the web page (platform/web) and the headless run
// (platform/headless); each can follow a script (platform/script).
#include <cstdint>
#include <string>

#include "platform/file_service.h"
#include "platform/framebuffer.h"
#include "platform/key_buffer.h"
#include "platform/text_screen.h"
#include "platform/typed_key.h"

namespace zm {

struct TimeOfDay {
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t hundredths = 0;
};

// Thrown to end the program from wherever it runs; main turns it into the exit status.
struct ProgramExit {
    int status;
};

// The statuses of a file that fails the program, in the manner of sysexits.h. The report names
// the system's error number; the status says only which kind of failure it was.
// A file operation the system refused or could not carry out (EX_IOERR).
inline constexpr int kFileFailedStatus = 74;
// A file another program holds or keeps changing: trying again later may work (EX_TEMPFAIL).
inline constexpr int kFileBusyStatus = 75;

inline constexpr uint8_t kTextMode = 3;
inline constexpr uint8_t kMonoGraphicsMode = 15;
inline constexpr uint8_t kColourGraphicsMode = 16;

class Platform {
public:
    Platform();
    virtual ~Platform() = default;
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Display. Setting a mode clears its screen (graphics to colour 0, text to spaces with
    // the cursor at column 1 of row 1).
    void setDisplayMode(uint8_t mode);
    uint8_t displayMode() const { return mode_; }
    bool inGraphicsMode() const { return mode_ != kTextMode; }
    Framebuffer& framebuffer() { return framebuffer_; }
    const Framebuffer& framebuffer() const { return framebuffer_; }
    TextScreen& text() { return text_; }
    const TextScreen& text() const { return text_; }

    // Keyboard. keyPressed never blocks; readKey blocks until a key is there.
    // A key without a character reads as 0 and then its code.
    bool keyPressed();
    uint8_t readKey();

    // While one is held, the game reads a name: the window takes keys as the characters the
    // player's own layout types, instead of reading command keys by their position.
    class NameTyping {
    public:
        explicit NameTyping(Platform& platform) : platform_(platform) { platform_.typingName_ = true; }
        ~NameTyping() { platform_.typingName_ = false; }
        NameTyping(const NameTyping&) = delete;
        NameTyping& operator=(const NameTyping&) = delete;

    private:
        Platform& platform_;
    };
    bool typingName() const { return typingName_; }
    // What keys are read for now: a name while one is typed, else play in graphics mode and
    // commands in text mode.
    KeyReading keyReading() const {
        if (typingName_) return KeyReading::names;
        return inGraphicsMode() ? KeyReading::play : KeyReading::commands;
    }

    // Speaker. A start request of 18 Hz or less changes nothing.
    virtual void sound(int hz) = 0;
    virtual void noSound() = 0;
    // `pairs` times a tone of `hz` and then silence, as fast as they go: the speed calibration's
    // work, which a platform whose clock stands still while it computes may do more cheaply.
    virtual void soundPairs(int hz, int32_t pairs) {
        for (int32_t i = 0; i < pairs; ++i) {
            sound(hz);
            noSound();
        }
    }

    // Wait, blocking; 0 waits not at all.
    virtual void delay(int ms) = 0;
    virtual TimeOfDay timeOfDay() = 0;

    // The high-score file's operations.
    FileService& files() { return *files_; }
    // Tests put a fault-injecting service here; the platform does not own it.
    void setFileService(FileService* service) { files_ = service ? service : &defaultFiles_; }

    // From now on SIGTERM and SIGINT end the program like quitting does (text mode, status 0) at
    // its next key poll or read. The window gets the same from its own event loop.
    static void quitOnTerminationSignals();
    // Whether SIGTERM or SIGINT came since then (a message box waiting on the player ends on it).
    static bool terminationSignalled();

    // End the process with a status. Does not return.
    [[noreturn]] void exitProcess(int status);
    // The end the platform makes when the window closes, a script quits or a replay meets the
    // player's key: as the game's own quit (text mode, then status 0), the speaker silenced first.
    [[noreturn]] void quitAsTheGameDoes();
    // The fatal run-time error report: one line on stderr naming what failed and the error
    // number, a message where the user is, then the end with the status: a run-time error of
    // the game's own (100, 101) is its status, the system's error numbers end with one of the
    // file statuses above.
    [[noreturn]] void fatalError(int errorNumber, const std::string& what, int status);

protected:
    // Bring in what the outside world has for us (window events, script events) without waiting.
    virtual void pumpEvents() = 0;
    // Nothing is waiting and the program keeps asking: wait until input may have come.
    // The window waits for an event (briefly); the headless run jumps its clock to the next
    // scripted event or ends the run when the script is used up.
    virtual void waitForInput() = 0;
    // A mode change or the text screen changed what is shown.
    virtual void onDisplayModeChanged() {}
    // The fatal report where the user is (a message box in the window); stderr is done here.
    virtual void showFatalMessage(const std::string& /*message*/) {}
    // The speaker falls silent as the program ends.
    virtual void silenceAtQuit() { noSound(); }
    // Called by every service that does something besides asking for keys, so that a
    // program that polls with nothing else to do can be told from one that plays.
    void noteActivity() { idlePolls_ = 0; }

    KeyBuffer keys_;
    Framebuffer framebuffer_;
    TextScreen text_;

private:
    void quitIfSignalled();

    uint8_t mode_ = kTextMode;
    bool typingName_ = false;
    int idlePolls_ = 0;
    SystemFileService defaultFiles_;
    FileService* files_ = &defaultFiles_;
};

}  // namespace zm
