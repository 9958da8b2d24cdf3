// Online play between processes on loopback: the host in its window (a virtual X server),
// recording, the guest headless following the host's game time. The guest's screens equal the
// host's at the same moments, its sounds are the host's, the guest's own q is not the host's
// quit, a guest who leaves shows in the host's title and a new one joins the running game, a
// watcher who comes mid-game sees and hears it as the host does and types nothing, and the
// host's recording replays headless to the same dumps.
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <signal.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "e2e/run_binary.h"
#include "e2e/x_session.h"

namespace zm::e2e {
namespace {

using namespace std::chrono_literals;

// The host's checkpoints; each guest takes the same shots at the same host times.
constexpr const char* kHostDumps =
    "3000 shot ready.png\n"
    "4500 shot early.png\n"
    "4500 state early.json\n"
    "9000 shot later.png\n"
    "10000 shot last.png\n"
    "10000 state last.json\n";
// The first guest: player 2's steering, the host's quit key (refused), then it leaves.
constexpr const char* kFirstGuest =
    "3000 shot ready.png\n"
    "3500 keys 6\n"
    "3900 keys q\n"
    "4100 keys e\n"  // player 1's up steers player 2 here
    "4500 shot early.png\n"
    "5000 quit\n";
// The second guest joins the running game.
constexpr const char* kSecondGuest =
    "9000 shot later.png\n"
    "9300 keys 4\n"
    "10000 shot last.png\n";
// A watcher comes with it; the keys it types, player 2's and player 1's steering and the host's
// quit, go nowhere.
constexpr const char* kWatcher =
    "9000 shot later.png\n"
    "9200 keys 2\n"
    "9400 keys s\n"
    "9600 keys q\n"
    "10000 shot last.png\n";

// How many times the recording so far read the time of day: the speed calibration reads it twice
// before the title page takes a key.
int clockReadings(const std::string& recording) {
    int n = 0;
    for (size_t at = recording.find(" clock "); at != std::string::npos; at = recording.find(" clock ", at + 1)) ++n;
    return n;
}

class OnlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveTool("Xvfb") || !haveTool("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
        x_.emplace(dir_.path() / "xvfb.log");
        ASSERT_TRUE(x_->ok()) << "Xvfb did not start";
        port_ = std::to_string(30000 + getpid() % 20000);
    }

    std::vector<std::string> env() const { return {"DISPLAY=" + x_->display(), "SDL_AUDIODRIVER=dummy"}; }

    std::unique_ptr<Child> startGuest(const RunFolder& folder, const std::string& script, const char* how = "--join") {
        writeFile(folder.path() / "guest.txt", script);
        return std::make_unique<Child>(
            std::vector<std::string>{ZM_BINARY, how, "127.0.0.1:" + port_, "--headless", "--script", "guest.txt",
                                     "--speaker-log", "speaker.txt"},
            env(), folder.path(), folder.path() / "guest.log");
    }

    std::string hostTitle() const { return x_->run("xdotool getwindowname " + std::to_string(window_)); }

    // The first window whose name matches the pattern, once it has one; empty when none came.
    std::string findWindow(const std::string& pattern) const {
        return x_->run("timeout " + std::to_string(kPatience.count()) + " xdotool search --sync --name '" + pattern +
                       "' | head -n 1");
    }

    static void expectSame(const RunFolder& a, const RunFolder& b, const std::vector<std::string>& names,
                           const std::string& what) {
        for (const std::string& name : names) {
            ASSERT_TRUE(fs::exists(b.path() / name)) << what << " did not write " << name;
            EXPECT_TRUE(readFile(a.path() / name) == readFile(b.path() / name)) << what << ": " << name << " differs";
        }
    }

    RunFolder dir_;
    std::optional<XSession> x_;
    std::string port_;
    unsigned long window_ = 0;
};

TEST_F(OnlineTest, GuestsSeeAndHearTheHostsGameWhichReplaysExactly) {
    RunFolder host, first, second, watching;
    const fs::path keyLog = host.path() / "keys.log";
    // The host's log, the guests' and the recording, for every failure.
    auto logs = [&] {
        return "host:\n" + readFile(host.path() / "host.log") + "first guest:\n" +
               readFile(first.path() / "guest.log") + "second guest:\n" + readFile(second.path() / "guest.log") +
               "watcher:\n" + readFile(watching.path() / "guest.log") + "recording:\n" +
               readFile(host.path() / "rec.txt");
    };
    writeFile(host.path() / "dumps.txt", kHostDumps);
    // The guests follow the host's game time: it must not stand still for want of the keyboard.
    std::vector<std::string> hostEnv = env();
    hostEnv.push_back("ZORBLEMUNK_TRACE_KEYS=" + keyLog.string());
    Child game(
        {ZM_BINARY, "--host", port_, "--record", "rec.txt", "--dumps", "dumps.txt", "--pause-when-unfocused", "off"},
        hostEnv, host.path(), host.path() / "host.log");
    window_ = x_->focusGameWindow("^ZORBLEMUNK");
    ASSERT_NE(window_, 0u) << "no window appeared, or it did not get the keyboard: " << logs();

    // The speed calibration times this machine, and the game's speed follows it; a guest in by
    // then would be sent its 200,000 speaker requests, and the calibration would time that too.
    ASSERT_TRUE(waitFor([&] { return clockReadings(readFile(host.path() / "rec.txt")) >= 2; }, kPatience)) << logs();
    std::unique_ptr<Child> guest = startGuest(first, kFirstGuest);
    ASSERT_TRUE(
        waitFor([&] { return readFile(host.path() / "host.log").find("joined") != std::string::npos; }, kPatience))
        << logs();
    EXPECT_TRUE(waitFor([&] { return hostTitle().find("playing") != std::string::npos; }, kPatience)) << hostTitle();

    // The host starts a colour game.
    ASSERT_TRUE(x_->pressOnceTaken("c", keyLog, kPatience)) << "c did not reach the host: " << logs();
    ASSERT_TRUE(x_->pressOnceTaken("space", keyLog, kPatience)) << "Space did not reach the host: " << logs();
    std::optional<int> status = guest->wait(kPatience);
    ASSERT_TRUE(status.has_value()) << "the first guest did not leave: " << logs();
    EXPECT_EQ(*status, 0) << logs();
    EXPECT_TRUE(waitFor([&] { return hostTitle().find("the guest left") != std::string::npos; }, kPatience))
        << hostTitle();

    guest = startGuest(second, kSecondGuest);
    std::unique_ptr<Child> watcher = startGuest(watching, kWatcher, "--watch");
    EXPECT_TRUE(waitFor([&] { return hostTitle().find(", 1 watching") != std::string::npos; }, kPatience))
        << hostTitle();
    waitFor([&] { return fs::exists(host.path() / "last.png") || game.wait(0ms); }, kPatience);
    ASSERT_TRUE(fs::exists(host.path() / "last.png")) << logs();
    waitFor([&] { return fs::exists(second.path() / "last.png") || guest->wait(0ms); }, kPatience);
    ASSERT_TRUE(fs::exists(second.path() / "last.png")) << logs();
    waitFor([&] { return fs::exists(watching.path() / "last.png") || watcher->wait(0ms); }, kPatience);
    ASSERT_TRUE(fs::exists(watching.path() / "last.png")) << logs();
    EXPECT_NE(readFile(host.path() / "host.log").find("(1 watching)"), std::string::npos) << logs();
    ASSERT_TRUE(x_->pressOnceTaken("q", keyLog, kPatience)) << "q did not reach the host: " << logs();
    status = game.wait(kPatience);
    ASSERT_TRUE(status.has_value()) << "the host did not quit on its q: " << logs();
    EXPECT_EQ(*status, 0) << logs();
    status = guest->wait(kPatience);
    ASSERT_TRUE(status.has_value()) << "the second guest went on after the host quit: " << logs();
    EXPECT_EQ(*status, 0);
    EXPECT_NE(readFile(second.path() / "guest.log").find("the host ended the game"), std::string::npos);
    status = watcher->wait(kPatience);
    ASSERT_TRUE(status.has_value()) << "the watcher went on after the host quit: " << logs();
    EXPECT_EQ(*status, 0) << logs();

    expectSame(host, first, {"ready.png", "early.png"}, "the first guest");
    expectSame(host, second, {"later.png", "last.png"}, "the second guest");
    expectSame(host, watching, {"later.png", "last.png"}, "the watcher");

    // The guest's keys are keys of the recording like the host's: player 2's, and not its q.
    const std::string recording = readFile(host.path() / "rec.txt");
    EXPECT_NE(recording.find(" keys 6\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find(" keys 8\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find(" keys 4\n"), std::string::npos) << recording;
    EXPECT_EQ(recording.find(" keys q\n"), recording.rfind(" keys q\n")) << "only the host's q:\n" << recording;
    for (const char* watchersKey : {" keys 2\n", " keys s\n"}) {
        EXPECT_EQ(recording.find(watchersKey), std::string::npos) << "the watcher typed" << watchersKey << recording;
    }

    RunFolder replay;
    writeFile(replay.path() / "rec.txt", recording);
    RunResult replayed = runIn(replay, {"--headless", "--script", "rec.txt", "--speaker-log", "speaker.txt"});
    EXPECT_EQ(replayed.status, 0) << replayed.err << "\n" << recording;
    expectSame(host, replay, {"ready.png", "early.png", "early.json", "later.png", "last.png", "last.json"},
               "the headless replay");

    // What the first guest heard from the start of play on is what the game asked for, and so
    // is what the watcher heard once it was in.
    auto between = [](const std::string& log, long from, long to) {
        std::istringstream in(log);
        std::string line, out;
        while (std::getline(in, line)) {
            if (std::stol(line) >= from && std::stol(line) < to) out += line + "\n";
        }
        return out;
    };
    const std::string asked = readFile(replay.path() / "speaker.txt");
    std::string heard = between(readFile(first.path() / "speaker.txt"), 3000, 4500);
    EXPECT_FALSE(heard.empty());
    EXPECT_EQ(heard, between(asked, 3000, 4500));
    heard = between(readFile(watching.path() / "speaker.txt"), 9000, 10000);
    EXPECT_FALSE(heard.empty());
    EXPECT_EQ(heard, between(asked, 9000, 10000)) << "what the watcher heard";
}

// A guest in its own window, started before the host, calls until the host listens; it shows
// the host's title page as the host's window does (but for the text cursor, which each side
// blinks for itself), and leaves on SIGTERM with status 0. The host, without a password, says
// on stderr and in its title that anyone may join.
TEST_F(OnlineTest, AWindowGuestShowsTheHostsScreenAndLeavesOnSigterm) {
    XClient xlib;
    if (!xlib.available()) GTEST_SKIP() << "libX11 cannot be loaded";
    RunFolder host, guestFolder;
    Child guest(
        {ZM_BINARY, "--join", "127.0.0.1:" + port_, "--wait", std::to_string(kPatience.count()), "--scale", "1"}, env(),
        guestFolder.path(), guestFolder.path() / "guest.log");
    Child game({ZM_BINARY, "--host", port_, "--scale", "1"}, env(), host.path(), host.path() / "host.log");
    std::string hostWindow = findWindow("^ZORBLEMUNK - hosting");
    ASSERT_FALSE(hostWindow.empty()) << readFile(host.path() / "host.log");
    EXPECT_NE(readFile(host.path() / "host.log").find("anyone who reaches the port can join"), std::string::npos)
        << readFile(host.path() / "host.log");
    EXPECT_NE(x_->run("xdotool getwindowname " + hostWindow).find("open to anyone"), std::string::npos);
    std::string guestWindow = findWindow("^ZORBLEMUNK - guest at");
    ASSERT_FALSE(guestWindow.empty()) << readFile(guestFolder.path() / "guest.log");

    // Side by side: where one window covers the other the X server has no pixels for it.
    x_->run("xdotool windowmove --sync " + hostWindow + " 0 0 windowmove --sync " + guestWindow + " 960 0");
    int differing = -1;
    ASSERT_TRUE(waitFor(
        [&] {
            int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
            std::vector<uint32_t> a, b;
            if (!xlib.capture(x_->display(), std::stoul(hostWindow), w1, h1, a) ||
                !xlib.capture(x_->display(), std::stoul(guestWindow), w2, h2, b) || w1 != w2 || h1 != h2) {
                return false;
            }
            differing = 0;
            int lit = 0;  // the title page's text, so that two empty windows do not pass
            for (size_t i = 0; i < a.size(); ++i) {
                differing += a[i] != b[i];
                lit += a[i] != a[0];
            }
            if (lit < 2000) return false;
            // The cursor: one cell of 8 x 14 pixels, shown 640 x 480, lit on one side only.
            return differing <= 8 * 20;
        },
        kPatience))
        << differing << " pixels differ";

    ASSERT_EQ(kill(guest.pid(), SIGTERM), 0);
    std::optional<int> status = guest.wait(kPatience);
    ASSERT_TRUE(status.has_value()) << "the guest did not end on SIGTERM";
    EXPECT_EQ(*status, 0) << readFile(guestFolder.path() / "guest.log");
    EXPECT_TRUE(waitFor([&] { return readFile(host.path() / "host.log").find("the guest left") != std::string::npos; },
                        kPatience))
        << readFile(host.path() / "host.log");
    ASSERT_EQ(kill(game.pid(), SIGTERM), 0);
    status = game.wait(kPatience);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
}

// A watcher in its own window keeps the window's own keys (F12 saves a screenshot, the close
// button ends it with status 0), and what is typed there reaches nobody: the host's recording
// has none of it. The host's title and stderr say that one watches, and when it left.
TEST_F(OnlineTest, AWindowWatcherKeepsItsOwnKeysAndTypesNothing) {
    XClient xlib;
    if (!xlib.available()) GTEST_SKIP() << "libX11 cannot be loaded";
    RunFolder host, watching;
    const fs::path keyLog = watching.path() / "keys.log";
    auto logs = [&] {
        return "host:\n" + readFile(host.path() / "host.log") + "watcher:\n" + readFile(watching.path() / "watch.log");
    };
    Child game({ZM_BINARY, "--host", port_, "--record", "rec.txt", "--scale", "1"}, env(), host.path(),
               host.path() / "host.log");
    ASSERT_FALSE(findWindow("^ZORBLEMUNK - hosting").empty()) << logs();
    std::vector<std::string> watcherEnv = env();
    watcherEnv.push_back("ZORBLEMUNK_TRACE_KEYS=" + keyLog.string());
    watcherEnv.push_back("XDG_DATA_HOME=" + (watching.path() / "data").string());
    Child watcher({ZM_BINARY, "--watch", "127.0.0.1:" + port_, "--scale", "1"}, watcherEnv, watching.path(),
                  watching.path() / "watch.log");
    const unsigned long window = x_->focusGameWindow("^ZORBLEMUNK - watching at");
    ASSERT_NE(window, 0u) << logs();
    window_ = std::stoul(findWindow("^ZORBLEMUNK - hosting"));
    EXPECT_TRUE(waitFor([&] { return hostTitle().find(", 1 watching") != std::string::npos; }, kPatience))
        << hostTitle();

    // The title page's keys: a colour game, and the quit.
    for (const char* key : {"c", "space", "q"})
        ASSERT_TRUE(x_->pressOnceTaken(key, keyLog, kPatience)) << key << logs();
    x_->key("F12");
    EXPECT_TRUE(waitFor(
        [&] { return readFile(watching.path() / "watch.log").find("screenshot saved as ") != std::string::npos; },
        kPatience))
        << logs();
    ASSERT_TRUE(xlib.requestClose(x_->display(), window));
    std::optional<int> status = watcher.wait(kPatience);
    ASSERT_TRUE(status.has_value()) << "the watcher did not end at its close button: " << logs();
    EXPECT_EQ(*status, 0) << logs();
    EXPECT_TRUE(waitFor(
        [&] { return readFile(host.path() / "host.log").find("left (0 watching)") != std::string::npos; }, kPatience))
        << logs();
    EXPECT_TRUE(waitFor([&] { return hostTitle().find("watching") == std::string::npos; }, kPatience)) << hostTitle();

    ASSERT_EQ(kill(game.pid(), SIGTERM), 0);
    status = game.wait(kPatience);
    ASSERT_TRUE(status.has_value()) << "the host did not end on SIGTERM, or a watcher's q ended it: " << logs();
    EXPECT_EQ(*status, 0);
    const std::string recording = readFile(host.path() / "rec.txt");
    EXPECT_EQ(recording.find(" keys "), std::string::npos) << "the watcher typed at the host:\n" << recording;
}

// A join that gets nowhere says why and ends with status 4, without a window: nobody answered in
// its wait, or the address is one the network library cannot reach.
TEST(OnlineJoin, AJoinThatGetsNowhereSaysWhy) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const std::string nobody = "127.0.0.1:" + std::to_string(30000 + (getpid() + 7) % 20000);
    const Case cases[] = {
        {{"--join", nobody, "--wait", "1"}, "no answer from "},
        {{"--join", "::1"}, "[::1]:29711 is an IPv6 address"},
        {{"--join", "[::1]:4000", "--wait", "0"}, "IPv4 only"},
    };
    for (const Case& c : cases) {
        RunFolder folder;
        writeFile(folder.path() / "guest.txt", "1000 quit\n");
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--headless", "--script", "guest.txt"});
        RunResult result = runIn(folder, args);
        EXPECT_EQ(result.status, 4) << c.args[1] << ": " << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace zm::e2e
