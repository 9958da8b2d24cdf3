#pragma once
// The real program in a virtual X server: a private Xvfb, child processes with their own
// environment, keys typed into the game's window with xdotool, and the window read and
// closed through Xlib. Include it last: Xlib's macros (None, Bool, Status ...) would clash
// with the headers before it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zm::e2e {

namespace fs = std::filesystem;

// How long a test waits for something the program is sure to do before it calls it a hang: the
// sanitizer build on a busy machine with two cores may take many times as long as a quiet one,
// and a deadline tighter than this would fail there for nothing.
inline constexpr std::chrono::seconds kPatience{180};

inline bool haveTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Looks at condition every poll until it holds (true) or the timeout has passed (false).
inline bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
                    std::chrono::milliseconds poll = std::chrono::milliseconds(20)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(poll);
    }
    return true;
}

// A child process; killed if it still runs when the object goes.
class Child {
public:
    Child(std::vector<std::string> argv, const std::vector<std::string>& env, const std::filesystem::path& dir,
          const std::filesystem::path& output, int keepFd = -1) {
        pid_ = fork();
        if (pid_ != 0) return;
        if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
        if (!output.empty()) {
            int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
        }
        for (int fd = 3; fd < 256; ++fd) {
            if (fd != keepFd) close(fd);
        }
        // A game finds its settings, table and screenshots in its own folder, never in the
        // tester's home; env may name other places.
        if (!dir.empty()) {
            setenv("XDG_CONFIG_HOME", (fs::absolute(dir) / "xdg-config").c_str(), 1);
            setenv("XDG_DATA_HOME", (fs::absolute(dir) / "xdg-data").c_str(), 1);
        }
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    ~Child() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    // The exit status, or nothing when the child still runs after the timeout.
    std::optional<int> wait(std::chrono::milliseconds timeout) {
        auto end = std::chrono::steady_clock::now() + timeout;
        while (!status_) {
            int st = 0;
            if (waitpid(pid_, &st, WNOHANG) == pid_) {
                status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                break;
            }
            if (std::chrono::steady_clock::now() > end) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// A private X server for as long as the object lives, with one screen of the size given. It
// keeps its state (a keyboard layout set with setxkbmap) when its last client goes, as a
// desktop does.
class XSession {
public:
    explicit XSession(const std::filesystem::path& log, const std::string& screen = "1920x1200x24") {
        int fds[2];
        if (pipe(fds) != 0) return;
        server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                                 "-nolisten", "tcp", "-noreset"},
                        std::vector<std::string>{}, std::filesystem::path{}, log, fds[1]);
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    bool ok() const { return !display_.empty(); }
    const std::string& display() const { return display_; }

    // Runs a shell command against this display; what it printed, without the last line end.
    std::string run(const std::string& command) const {
        std::string out;
        if (FILE* p = popen(("DISPLAY=" + display_ + " " + command).c_str(), "r")) {
            char buf[256];
            while (fgets(buf, sizeof buf, p)) out += buf;
            pclose(p);
        }
        while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
        return out;
    }

    // Waits for the game's window and gives it the keyboard; the window, or 0 when none appeared.
    unsigned long focusGameWindow(const std::string& namePattern = "^ZORBLEMUNK$") const {
        const std::string found = run("timeout " + std::to_string(kPatience.count()) +
                                      " xdotool search --sync --name '" + namePattern + "' | head -n 1");
        if (found.empty()) return 0;
        const unsigned long window = std::stoul(found);
        return giveKeyboard(window) ? window : 0;
    }

    // Gives the window the keyboard once the X server shows it: the server refuses the focus to
    // a window that is not yet mapped (and a window manager maps it in its own time), so the
    // focus is set until the server reports it on the window. False when it never got there.
    bool giveKeyboard(unsigned long window) const {
        const std::string id = std::to_string(window);
        const bool focused = waitFor(
            [&] {
                if (!viewable(window)) return false;
                run("xdotool windowfocus " + id + " 2>/dev/null");
                return run("xdotool getwindowfocus 2>/dev/null") == id;
            },
            kPatience, std::chrono::milliseconds(50));
        if (focused) run("xdotool mousemove --window " + id + " 20 20");
        return focused;
    }

    // Whether the window and all its parents are mapped, so that it can be focused and read.
    bool viewable(unsigned long window) const {
        return run("xwininfo -id " + std::to_string(window) + " 2>/dev/null").find("Map State: IsViewable") !=
               std::string::npos;
    }

    // Whether a window manager has put the window in this state (_NET_WM_STATE_FULLSCREEN, ...).
    bool hasState(unsigned long window, const std::string& state) const {
        return run("xprop -id " + std::to_string(window) + " _NET_WM_STATE 2>/dev/null").find(state) !=
               std::string::npos;
    }

    void type(const std::string& keys, int delayMs = 40) const {
        run("xdotool type --delay " + std::to_string(delayMs) + " '" + keys + "'");
    }
    void key(const std::string& name) const { run("xdotool key " + name); }

    // Presses a key and waits until the game has it (a line of the key log that
    // ZORBLEMUNK_TRACE_KEYS names): typed faster than the game reads them, keys would fill the
    // keyboard buffer and be lost, more of them the slower the machine. False when the key did
    // not reach the game within the deadline.
    bool pressOnceTaken(const std::string& name, const std::filesystem::path& keyLog,
                        std::chrono::seconds deadline = std::chrono::seconds(60)) const {
        const size_t before = keysIn(keyLog);
        key(name);
        return waitFor([&] { return keysIn(keyLog) != before; }, deadline, std::chrono::milliseconds(10));
    }

    // Presses + (plusKey names it) in play until the game runs at about full speed, a
    // millisecond's wait between its ticks at most (the timing log that ZORBLEMUNK_TRACE_TICKS
    // names shows its waits; at no wait it logs none), each + once the game has the one before:
    // however fast the machine made the game, no key is lost and none is left over for the
    // screen after play.
    bool speedUpToFull(const std::string& plusKey, const std::filesystem::path& keyLog,
                       const std::filesystem::path& ticksLog) const {
        for (int pressed = 0; pressed < 300; ++pressed) {
            if (pressed > 0 && shortestWaitMs(ticksLog) <= 1) return true;
            if (!pressOnceTaken(plusKey, keyLog)) return false;
        }
        return false;
    }

private:
    static size_t keysIn(const std::filesystem::path& keyLog) {
        size_t n = 0;
        if (FILE* f = std::fopen(keyLog.c_str(), "r")) {
            for (int c = std::fgetc(f), last = '\n'; c != EOF; last = c, c = std::fgetc(f))
                n += last == '\n' && c != '#';
            std::fclose(f);
        }
        return n;
    }
    // The shortest of the game's waits so far ("delay <ms> ..."); the title pages wait for keys,
    // not for time, and the level's opening pause is seconds long.
    static int shortestWaitMs(const std::filesystem::path& ticksLog) {
        int ms = std::numeric_limits<int>::max();
        if (FILE* f = std::fopen(ticksLog.c_str(), "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, f)) {
                if (std::strncmp(line, "delay ", 6) == 0) ms = std::min(ms, std::atoi(line + 6));
            }
            std::fclose(f);
        }
        return ms;
    }

    std::optional<Child> server_;
    std::string display_;
};

// The window as the X server holds it, through Xlib loaded at run time: its pixels, and the
// close request a window manager sends when the user closes it. An X error (a window that a
// window manager has just unmapped, say) fails the call instead of ending the test program, as
// Xlib's own handler would.
class XClient {
public:
    XClient() {
        lib_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!lib_) return;
        open_ = reinterpret_cast<decltype(open_)>(dlsym(lib_, "XOpenDisplay"));
        close_ = reinterpret_cast<decltype(close_)>(dlsym(lib_, "XCloseDisplay"));
        attributes_ = reinterpret_cast<decltype(attributes_)>(dlsym(lib_, "XGetWindowAttributes"));
        image_ = reinterpret_cast<decltype(image_)>(dlsym(lib_, "XGetImage"));
        atom_ = reinterpret_cast<decltype(atom_)>(dlsym(lib_, "XInternAtom"));
        send_ = reinterpret_cast<decltype(send_)>(dlsym(lib_, "XSendEvent"));
        flush_ = reinterpret_cast<decltype(flush_)>(dlsym(lib_, "XFlush"));
        lookup_ = reinterpret_cast<decltype(lookup_)>(dlsym(lib_, "XKeycodeToKeysym"));
        name_ = reinterpret_cast<decltype(name_)>(dlsym(lib_, "XKeysymToString"));
        sync_ = reinterpret_cast<decltype(sync_)>(dlsym(lib_, "XSync"));
        auto setHandler = reinterpret_cast<XErrorHandler (*)(XErrorHandler)>(dlsym(lib_, "XSetErrorHandler"));
        if (setHandler) setHandler(&noteError);
    }
    ~XClient() {
        if (lib_) dlclose(lib_);
    }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;
    bool available() const { return open_ && close_ && attributes_ && image_ && atom_ && send_ && flush_ && sync_; }

    bool requestClose(const std::string& display, unsigned long window) {
        Display* d = available() ? open_(display.c_str()) : nullptr;
        if (!d) return false;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = atom_(d, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(atom_(d, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        bool ok = send_(d, window, False, NoEventMask, &event) != 0;
        flush_(d);
        close_(d);
        return ok;
    }

    // The keysym name a keycode types without modifiers.
    std::string keysymOf(const std::string& display, int keycode) {
        Display* d = available() && lookup_ && name_ ? open_(display.c_str()) : nullptr;
        if (!d) return {};
        const char* name = name_(lookup_(d, static_cast<KeyCode>(keycode), 0));
        std::string result = name ? name : "";
        close_(d);
        return result;
    }

    // Fills width, height and 0xRRGGBB pixels; false when the window cannot be read (not shown,
    // or gone).
    bool capture(const std::string& display, unsigned long window, int& width, int& height,
                 std::vector<uint32_t>& pixels) {
        Display* d = available() ? open_(display.c_str()) : nullptr;
        if (!d) return false;
        errors() = 0;
        XWindowAttributes attrs{};
        bool ok = attributes_(d, window, &attrs) != 0 && attrs.map_state == IsViewable;
        XImage* image = ok ? image_(d, window, 0, 0, static_cast<unsigned>(attrs.width),
                                    static_cast<unsigned>(attrs.height), AllPlanes, ZPixmap)
                           : nullptr;
        sync_(d, False);
        if (image && errors() == 0) {
            width = attrs.width;
            height = attrs.height;
            pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                        static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
                }
            }
        }
        const bool read = image && errors() == 0;
        if (image) XDestroyImage(image);
        close_(d);
        return read;
    }

private:
    void* lib_ = nullptr;
    Display* (*open_)(const char*) = nullptr;
    int (*close_)(Display*) = nullptr;
    Status (*attributes_)(Display*, Window, XWindowAttributes*) = nullptr;
    XImage* (*image_)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
    Atom (*atom_)(Display*, const char*, Bool) = nullptr;
    Status (*send_)(Display*, Window, Bool, long, XEvent*) = nullptr;
    int (*flush_)(Display*) = nullptr;
    KeySym (*lookup_)(Display*, KeyCode, int) = nullptr;
    char* (*name_)(KeySym) = nullptr;
    int (*sync_)(Display*, Bool) = nullptr;

    // Xlib calls its error handler with no word of ours, so the count is the process's own.
    static int& errors() {
        static int count = 0;
        return count;
    }
    static int noteError(Display*, XErrorEvent*) {
        ++errors();
        return 0;
    }
};

// Switches the display to an XKB layout with setxkbmap; false when the layout did not take
// (the key that types q on a US keyboard types what the layout puts there).
inline bool useLayout(const XSession& x, const std::string& layout, const std::string& expectedOnQ) {
    x.run("setxkbmap " + layout);
    return XClient().keysymOf(x.display(), 24) == expectedOnQ;
}

}  // namespace zm::e2e
