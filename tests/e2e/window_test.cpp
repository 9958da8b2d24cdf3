// The real program in its real window, in a virtual X server: keys typed with xdotool, the
// picture checked in F12 screenshots and in the window itself.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/font_8x14.h"
#include "platform/frame_renderer.h"
#include "platform/sdl/png_reader.h"

// Last: Xlib's macros (None, Bool, Status ...) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zm {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool haveTool(const std::string& name) { return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0; }

// A child process; killed if still running when it goes.
class Child {
public:
    Child(std::vector<std::string> argv, std::vector<std::string> env, const fs::path& dir, int keepFd = -1,
          const fs::path& output = {}) {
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
            std::this_thread::sleep_for(20ms);
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// The window as the X server holds it, through Xlib loaded at run time: its pixels, and the
// close request a window manager sends when the user closes it.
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
    }
    ~XClient() {
        if (lib_) dlclose(lib_);
    }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;
    bool available() const { return open_ && close_ && attributes_ && image_ && atom_ && send_ && flush_; }

    bool requestClose(const std::string& display, unsigned long window) {
        Display* d = open_(display.c_str());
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

    // Fills width, height and 0xRRGGBB pixels; false when the window cannot be read.
    bool capture(const std::string& display, unsigned long window, int& width, int& height, std::vector<uint32_t>& pixels) {
        Display* d = open_(display.c_str());
        if (!d) return false;
        XWindowAttributes attrs{};
        bool ok = attributes_(d, window, &attrs) != 0;
        XImage* image = ok ? image_(d, window, 0, 0, static_cast<unsigned>(attrs.width), static_cast<unsigned>(attrs.height), AllPlanes, ZPixmap) : nullptr;
        if (image) {
            width = attrs.width;
            height = attrs.height;
            pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
            }
            XDestroyImage(image);
        }
        close_(d);
        return image != nullptr;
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
};

uint32_t packed(const RgbImage& image, int x, int y) {
    size_t at = (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 3;
    return static_cast<uint32_t>(image.rgb[at]) << 16 | static_cast<uint32_t>(image.rgb[at + 1]) << 8 | image.rgb[at + 2];
}

uint32_t packed(const Rgb& c) { return static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b; }

// The character a text cell of a screenshot shows, if it is one of the font's glyphs.
std::optional<uint8_t> characterAt(const RgbImage& image, int column, int row) {
    uint8_t rows[14];
    for (int line = 0; line < 14; ++line) {
        rows[line] = 0;
        for (int x = 0; x < 8; ++x) {
            if (packed(image, (column - 1) * 8 + x, (row - 1) * 14 + line) != 0) rows[line] |= static_cast<uint8_t>(0x80 >> x);
        }
    }
    for (int ch = 32; ch < 128; ++ch) {
        if (std::equal(rows, rows + 14, kConsoleFont8x14[ch])) return static_cast<uint8_t>(ch);
    }
    return std::nullopt;
}

std::string textAt(const RgbImage& image, int column, int row, int length) {
    std::string s;
    for (int i = 0; i < length; ++i) s += static_cast<char>(characterAt(image, column + i, row).value_or('?'));
    return s;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveTool("Xvfb") || !haveTool("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
        dir_ = fs::temp_directory_path() / ("zm-window-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        startXvfb();
        // The system's D-Bus library keeps a buffer to the end; that is not ours to free.
        std::ofstream(dir_ / "lsan.supp") << "leak:libdbus\n";
    }

    void TearDown() override {
        game_.reset();
        xvfb_.reset();
        if (!dir_.empty() && !HasFailure()) fs::remove_all(dir_);
    }

    void startXvfb() {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        xvfb_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1200x24",
                                               "-nolisten", "tcp"},
                      std::vector<std::string>{}, fs::path{}, fds[1], dir_ / "xvfb.log");
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display_ = ":" + number;
    }

    void startGame() {
        game_.emplace(std::vector<std::string>{ZM_BINARY},
                      std::vector<std::string>{"DISPLAY=" + display_, "SDL_AUDIODRIVER=dummy",
                                               "LSAN_OPTIONS=suppressions=" + (dir_ / "lsan.supp").string(),
                                               "ZORBLEMUNK_TRACE_KEYS=" + (dir_ / "keys.log").string()},
                      dir_, -1, dir_ / "game.log");
        std::string found = run("timeout 30 xdotool search --sync --name '^ZORBLEMUNK$' | head -n 1");
        ASSERT_FALSE(found.empty()) << "no window appeared; the program said: " << log();
        window_ = std::stoul(found);
        run("xdotool windowfocus --sync " + std::to_string(window_) + " mousemove --window " + std::to_string(window_) + " 20 20");
    }

    std::string run(const std::string& command) {
        std::string full = "DISPLAY=" + display_ + " " + command;
        std::string out;
        if (FILE* p = popen(full.c_str(), "r")) {
            char buf[256];
            while (fgets(buf, sizeof buf, p)) out += buf;
            pclose(p);
        }
        while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
        return out;
    }

    void type(const std::string& keys) { run("xdotool type --delay 30 '" + keys + "'"); }
    void key(const std::string& name) { run("xdotool key " + name); }

    // The keys the game had, in order, from the key log: a character as its number, a key
    // without one as 0+code.
    std::vector<std::string> keysSeen() const {
        std::ifstream in(dir_ / "keys.log");
        std::vector<std::string> keys;
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            keys.push_back(line.substr(line.rfind(' ') + 1));
        }
        return keys;
    }

    std::string log() const {
        std::ifstream in(dir_ / "game.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Presses F12 and reads back the screenshot the program saves.
    RgbImage screenshot() {
        size_t before = countOf(log(), "screenshot saved as ");
        key("F12");
        for (int i = 0; i < 500 && countOf(log(), "screenshot saved as ") == before; ++i) std::this_thread::sleep_for(20ms);
        std::string text = log();
        size_t at = text.rfind("screenshot saved as ");
        RgbImage image;
        if (countOf(text, "screenshot saved as ") == before || at == std::string::npos) {
            ADD_FAILURE() << "no screenshot; the program said: " << text;
            return image;
        }
        std::string name = text.substr(at + 20, text.find('\n', at) - at - 20);
        EXPECT_TRUE(name.starts_with("zorblemunk-") && name.ends_with(".png")) << name;
        std::string error;
        EXPECT_TRUE(readPng((dir_ / name).string(), image, error)) << error;
        return image;
    }

    static size_t countOf(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    fs::path dir_;
    std::string display_;
    std::optional<Child> xvfb_;
    std::optional<Child> game_;
    unsigned long window_ = 0;
};

TEST_F(WindowTest, TitleThenPlayThenQuitShowsTheScreensAndEndsWithStatusZero) {
    startGame();

    // The title page, after the calibration: the screenshot shows the page's text in the font.
    RgbImage title = screenshot();
    ASSERT_EQ(title.width, 640);
    ASSERT_EQ(title.height, 350);
    EXPECT_EQ(textAt(title, 36, 2, 10), "ZORBLEMUNK");
    EXPECT_EQ(textAt(title, 3, 23, 32), "Press C for Colour M for Mono...");
    for (size_t i = 0; i < title.rgb.size(); i += 3) {
        uint32_t c = packed(title, static_cast<int>(i / 3 % 640), static_cast<int>(i / 3 / 640));
        ASSERT_TRUE(c == 0 || c == 0xAAAAAA) << "text mode shows only light grey on black";
    }

    // The window shows the same picture in the 4:3 shape: 1280 x 960 at the default scale, each
    // screen pixel 2 wide and 960/350 high. The cursor cell blinks on its own and is left out.
    XClient capture;
    ASSERT_TRUE(capture.available()) << "no Xlib to read the window with";
    {
        int w = 0, h = 0;
        std::vector<uint32_t> shown;
        ASSERT_TRUE(capture.capture(display_, window_, w, h, shown));
        ASSERT_EQ(w, 1280);
        ASSERT_EQ(h, 960);
        int wrong = 0;
        for (int y = 0; y < 350; ++y) {
            if (y >= 24 * 14) continue;  // row 25 holds the cursor
            for (int x = 0; x < 640; ++x) {
                int wx = x * 2, wy = (y * 960 + 349) / 350;
                wrong += shown[static_cast<size_t>(wy) * 1280 + static_cast<size_t>(wx)] != packed(title, x, y);
            }
        }
        EXPECT_EQ(wrong, 0) << "window pixels differing from the screenshot";
    }

    // Sound off (a 3-second pause instead of the start tune), colour play and a game: the
    // screenshot is the maze in the game's colours.
    type("y");
    type("c");
    type(" ");
    std::this_thread::sleep_for(300ms);
    RgbImage play = screenshot();
    ASSERT_EQ(play.rgb.size(), 640u * 350u * 3u);
    std::set<uint32_t> palette, seen;
    for (const Rgb& c : kStandardPalette) palette.insert(packed(c));
    size_t lit = 0;
    for (int y = 0; y < 350; ++y) {
        for (int x = 0; x < 640; ++x) {
            uint32_t c = packed(play, x, y);
            ASSERT_TRUE(palette.count(c)) << "a colour outside the palette at " << x << "," << y;
            seen.insert(c);
            lit += c != 0;
        }
    }
    EXPECT_TRUE(seen.count(0xFFFFFF)) << "white walls";
    EXPECT_TRUE(seen.count(0xFFFF55)) << "yellow dots and player 1";
    EXPECT_TRUE(seen.count(0x55FF55)) << "light green player 2";
    EXPECT_GE(seen.size(), 6u);
    EXPECT_GT(lit, 640u * 350u / 20);

    // "q" during play quits at once with status 0.
    type("q");
    std::optional<int> status = game_->wait(20s);
    ASSERT_TRUE(status.has_value()) << "the program did not end after q";
    EXPECT_EQ(*status, 0) << log();
}

TEST_F(WindowTest, KeysReachTheGameAsThePcDeliveredThemAndWindowKeysNever) {
    startGame();
    for (const char* k : {"x", "eacute", "KP_Up", "Left", "F1", "Delete", "Return", "BackSpace", "Escape", "ctrl+a", "F12"}) key(k);
    // Full screen and back (without a window manager the virtual server keeps the size).
    key("alt+Return");
    key("F11");
    type("c");  // ends the title page; the keys before it were read and ignored there
    type("Q");  // and the start prompt quits on Q
    std::optional<int> status = game_->wait(20s);
    ASSERT_TRUE(status.has_value()) << "the program did not end on Q";
    EXPECT_EQ(*status, 0) << log();
    const std::vector<std::string> expected = {"120", "130", "0+72", "0+75", "0+59", "0+83", "13",
                                               "8",   "27",  "1",    "99",   "81"};
    EXPECT_EQ(keysSeen(), expected);
    EXPECT_EQ(countOf(log(), "screenshot saved as "), 1u);
}

TEST_F(WindowTest, SigtermAndClosingTheWindowQuitWithStatusZero) {
    startGame();
    type("c");  // at the start prompt
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(kill(game_->pid(), SIGTERM), 0);
    std::optional<int> status = game_->wait(20s);
    ASSERT_TRUE(status.has_value()) << "the program did not end on SIGTERM";
    EXPECT_EQ(*status, 0) << log();

    // Closing the window, during the title page's wait for a key.
    startGame();
    XClient x;
    if (!x.available()) GTEST_SKIP() << "no Xlib to send the close request with";
    ASSERT_TRUE(x.requestClose(display_, window_));
    status = game_->wait(20s);
    ASSERT_TRUE(status.has_value()) << "the program did not end when its window went";
    EXPECT_EQ(*status, 0) << log();
}

}  // namespace
}  // namespace zm
