// The outside contracts of the program: its options, bad scripts, and the dumps and logs of a
// headless run.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "e2e/run_binary.h"

namespace zm::e2e {
namespace {

// status stays -1 when the shell cannot be started or is ended by a signal, a value no exit status
// from 0 to 255 can be mistaken for.
struct ShellRun {
    int status = -1;
    std::string text;  // stdout and stderr
};

// Runs the command through popen and collects what it prints. The redirection is pasted onto the
// end, so in "cd folder && program" it covers only the program, the last command of the list.
ShellRun runShell(const std::string& command) {
    ShellRun r;
    if (std::FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
        // Output longer than 511 characters without a newline arrives in several pieces, which the
        // appending joins again.
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) r.text += buf;
        // pclose waits for the shell and returns a wait status, not an exit status: an exit with 1
        // comes back as 256 on Linux and must be unpacked first.
        const int status = ::pclose(p);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return r;
}

// The single quotes keep spaces and dollar signs in the path from the shell. The path must hold no
// single quote itself, which would end the quoting.
std::string quotedPath(const fs::path& path) { return "'" + path.string() + "'"; }

// The program a headless run is needs none of the window's libraries, and loads the PNG encoder
// and the network only when a run writes a picture or goes online; the window's own program,
// which every other run becomes, links them all.
TEST(HeadlessProgram, LoadsNoWindowLibraryAndNoneItUsesOnlySometimes) {
    auto needed = [](const std::string& program) { return runShell("ldd '" + program + "'").text; };
    const std::string headless = needed(ZM_BINARY);
    ASSERT_NE(headless.find("libc.so"), std::string::npos) << headless;
    const std::string window = needed(std::string(ZM_BINARY) + "-window");
    for (const char* library : {"libSDL2", "libpng", "libenet", "libsodium", "libz."}) {
        EXPECT_EQ(headless.find(library), std::string::npos) << library << " in\n" << headless;
        EXPECT_NE(window.find(library), std::string::npos) << library << " not in\n" << window;
    }
}

// Without its window's program beside it, a window run says so, and a headless one goes on.
TEST(HeadlessProgram, AWindowRunWithoutTheWindowsProgramSaysSo) {
    RunFolder folder;
    const fs::path alone = folder.path() / "zorblemunk";
    // Only this one file is copied, so the new folder has no "-window" program beside it.
    fs::copy_file(ZM_BINARY, alone);
    ShellRun window = runShell(quotedPath(alone) + " --scale 1");
    EXPECT_EQ(window.status, 1) << window.text;
    EXPECT_NE(window.text.find("cannot start the window's program " + (folder.path() / "zorblemunk-window").string()),
              std::string::npos)
        << window.text;
    // Both keys come at time 0: c leaves the title page and q quits, so the run ends by itself.
    writeFile(folder.path() / "run.script", "0 keys cq\n");
    // The cd is needed because the script is named by a relative path; the program itself is given
    // by its full path.
    ShellRun headless =
        runShell("cd " + quotedPath(folder.path()) + " && " + quotedPath(alone) + " --headless --script run.script");
    EXPECT_EQ(headless.status, 0) << headless.text;
}

// Counts newline characters, so a last line without one is not counted. A count of 1 therefore
// also means that the message ends its line.
size_t lineCount(const std::string& s) { return static_cast<size_t>(std::count(s.begin(), s.end(), '\n')); }

TEST(CommandLine, VersionAndHelp) {
    RunFolder folder;
    RunResult version = runIn(folder, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("zorblemunk ", 0), 0u) << version.out;

    RunResult help = runIn(folder, {"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--scale", "--fullscreen", "--square-pixels", "--integer-scaling", "--volume",
                               "--speaker-filter", "--headless", "--script", "--speaker-log", "--version"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    // Which options go together is told when they are put together wrongly, not at each option;
    // the help ends with the window's own keys and where the rest is told.
    EXPECT_EQ(help.out.find("Excludes"), std::string::npos) << help.out;
    EXPECT_EQ(help.out.find("Needs"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("F11 full screen"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("man 6 zorblemunk"), std::string::npos) << help.out;
}

// The status of a file the program could not write, as the manual lists it (EX_IOERR).
constexpr int kFileFailedStatus = 74;

// An answer that did not reach its reader is no success, even when nobody is there to see it.
TEST(CommandLine, VersionAndHelpFailWhenTheirAnswerCannotBeWritten) {
    struct Case {
        const char* what;
        std::function<void()> stdoutAs;
        const char* says;
    };
    const Case cases[] = {
        {"stdout closed", [] { ::close(1); }, "cannot write the answer to stdout: it is closed"},
        {"stdout a full disk",
         [] {
             const int full = ::open("/dev/full", O_WRONLY);
             if (full >= 0) ::dup2(full, 1);
         },
         "cannot write the answer to stdout: No space left on device"},
    };
    for (const Case& c : cases) {
        if (std::string(c.what).find("full") != std::string::npos && !fs::exists("/dev/full")) continue;
        for (const char* option : {"--version", "--help"}) {
            RunFolder folder;
            RunResult r = finish(startIn(folder, {option}, "", RunAs::tester, c.stdoutAs));
            EXPECT_EQ(r.status, kFileFailedStatus) << c.what << " " << option;
            EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << " " << option << ": " << r.err;
        }
    }
}

// A program started with stdin, stdout or stderr closed must not hand their numbers to the files
// it opens: the messages meant for stderr would end up in them.
TEST(CommandLine, ClosedStandardDescriptorsTakeNoFileOfTheRun) {
    struct Case {
        const char* what;
        std::vector<int> closed;
    };
    const Case cases[] = {{"stderr", {2}}, {"stdout and stderr", {1, 2}}, {"all three", {0, 1, 2}}};
    for (const Case& c : cases) {
        RunFolder folder;
        // Used up at the start prompt: the run ends with a line on stderr while the log is open.
        writeFile(folder.path() / "run.script", "0 keys c\n10 text title.txt\n");
        RunResult r = finish(startIn(folder, {"--headless", "--script", "run.script", "--speaker-log", "speaker.log"},
                                     "", RunAs::tester, [&c] {
                                         for (int fd : c.closed) ::close(fd);
                                     }));
        EXPECT_EQ(r.status, 3) << c.what;
        const std::string log = r.file("speaker.log");
        EXPECT_EQ(log.find("zorblemunk"), std::string::npos) << c.what;
        EXPECT_EQ(log.find_first_not_of("0123456789 tonef\n"), std::string::npos) << c.what;
        EXPECT_EQ(lineCount(r.file("title.txt")), 25u) << c.what;
    }
}

TEST(CommandLine, BadOptionsExitWith2AndSayWhy) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"stray"}, "stray"},
        {{"--version", "extra"}, "extra"},
        {{"--volume", "101"}, "--volume"},
        {{"--volume", "loud"}, "--volume"},
        {{"--scale", "0"}, "--scale"},
        {{"--speaker-filter", "maybe"}, "--speaker-filter"},
        {{"--headless"}, "--script"},
        {{"--script", "run.script"}, "--headless"},
        {{"--speaker-log", "s.log"}, "--headless"},
        {{"--headless", "--script", "run.script", "--fullscreen"}, "--fullscreen"},
        {{"--headless", "--script", "missing.script"}, "missing.script: cannot read the script"},
        {{"--headless", "--script", "run.script", "--wait", "5"}, "--wait goes with --join or --watch"},
        {{"--headless", "--script", "run.script", "--password", "w"}, "--password goes with --host, --join or --watch"},
        {{"--watch", "127.0.0.1", "--join", "127.0.0.1"}, "--watch"},
        {{"--watch", "127.0.0.1:0"}, "--watch"},
    };
    for (const Case& c : cases) {
        RunFolder folder;
        writeFile(folder.path() / "run.script", "0 keys q\n");
        RunResult r = runIn(folder, c.args);
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args[0] << ": " << r.err;
    }
}

TEST(CommandLine, ADisplayThatCannotBeOpenedIsNamed) {
    struct Case {
        const char* display;
        std::string says;
    };
    const Case cases[] = {
        {":999", "cannot open display :999"},
        {nullptr, "DISPLAY and WAYLAND_DISPLAY are not set"},
    };
    const char* oldDisplay = std::getenv("DISPLAY");
    const std::string kept = oldDisplay ? oldDisplay : "";
    const char* oldWayland = std::getenv("WAYLAND_DISPLAY");
    const std::string keptWayland = oldWayland ? oldWayland : "";
    const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::string keptRuntime = oldRuntime ? oldRuntime : "";
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("XDG_RUNTIME_DIR");
    for (const Case& c : cases) {
        if (c.display) {
            setenv("DISPLAY", c.display, 1);
        } else {
            unsetenv("DISPLAY");
        }
        RunFolder folder;
        RunResult r = runIn(folder, {});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // With no display named the program's own word comes first: no display library is
        // started to complain before it (a Wayland one without XDG_RUNTIME_DIR does).
        if (!c.display) {
            EXPECT_EQ(r.err.rfind("zorblemunk: ", 0), 0u) << r.err;
        }
    }
    if (oldDisplay) setenv("DISPLAY", kept.c_str(), 1);
    if (oldWayland) setenv("WAYLAND_DISPLAY", keptWayland.c_str(), 1);
    if (oldRuntime) setenv("XDG_RUNTIME_DIR", keptRuntime.c_str(), 1);
}

// A bad line anywhere stops the run before it starts: not even the dumps above it are made.
TEST(Scripts, BadScriptsExitWith2OnOneLineAndDoNothing) {
    struct Case {
        std::string line;
        std::string says;
    };
    const Case cases[] = {
        {"5 jump", "run.script:3: unknown action 'jump'"},
        {"soon keys c", "run.script:3: bad time 'soon'"},
        {"1 keys c", "run.script:3: time 1 goes backwards"},
        {"5 keys <pause>", "run.script:3: unknown escape <pause>"},
    };
    for (const Case& c : cases) {
        RunFolder folder;
        RunResult r = runScript(folder, "2 text t.txt\n# then\n" + c.line + "\n9 keys q\n");
        EXPECT_EQ(r.status, 2) << c.line;
        EXPECT_EQ(lineCount(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(r.has("t.txt"));
        // The high-score file must be absent too: the run stopped before it created one.
        EXPECT_FALSE(r.has("Zorblem.His"));
    }
}

// A script from a file is read as the run goes; one from a pipe can be read only once.
TEST(Scripts, AScriptFromAPipeRunsAsFromAFile) {
    RunFolder folder;
    // The doubled backslashes leave \n for the shell's printf to turn into newlines. A pipeline's
    // status is that of its last command, here the program.
    const std::string command = "cd '" + folder.path().string() +
                                "' && printf '0 keys c\\n10 text p.txt\\n20 keys q\\n' | '" + ZM_BINARY +
                                "' --headless --script /dev/stdin";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    RunFolder fromFile;
    ASSERT_EQ(runScript(fromFile, "0 keys c\n10 text p.txt\n20 keys q\n").status, 0);
    EXPECT_EQ(readFile(folder.path() / "p.txt"), readFile(fromFile.path() / "p.txt"));
}

TEST(Scripts, ADumpThatCannotBeWrittenEndsTheRunWith2) {
    RunFolder folder;
    RunResult r = runScript(folder, "0 keys c\n5 shot no/such/folder/s.png\n9 keys q\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("run.script:2: cannot write no/such/folder/s.png"), std::string::npos) << r.err;
}

// A device that takes nothing stands for a full disk: every output the run was asked for must
// fail loudly, not leave an empty or cut file behind a status of 0.
TEST(Scripts, AnOutputToAFullDiskEndsTheRunWith2AndSaysSo) {
    // /dev/full can be opened, but each write to it fails as if no space were left, so the error
    // appears only when data is written out.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    struct Case {
        const char* what;
        std::string script;
        std::vector<std::string> extraArgs;
        std::string says;
    };
    // A whole game logs far more than one buffer of speaker requests; a short run less.
    const std::string game = "0 keys c\n10 keys <space>\n1000000000 keys q\n";
    // A dump's message names its script line, while the log's names only the file because it comes
    // from an option. The short log fits in the buffer, so its failure can show only when the
    // buffer is written out at the end.
    const Case cases[] = {
        {"shot", "0 keys c\n5 shot /dev/full\n9 keys q\n", {}, "run.script:2: cannot write /dev/full"},
        {"text", "0 keys c\n5 text /dev/full\n9 keys q\n", {}, "run.script:2: cannot write /dev/full"},
        {"state", "0 keys c\n5 state /dev/full\n9 keys q\n", {}, "run.script:2: cannot write /dev/full"},
        {"a long speaker log", game, {"--speaker-log", "/dev/full"}, "/dev/full: cannot write the speaker log"},
        {"a short speaker log",
         "0 keys q\n",
         {"--speaker-log", "/dev/full"},
         "/dev/full: cannot write the speaker log"},
    };
    for (const Case& c : cases) {
        RunFolder folder;
        RunResult r = runScript(folder, c.script, c.extraArgs);
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
    }
    // A recording is tried before any window opens.
    RunFolder folder;
    RunResult r = runIn(folder, {"--record", "/dev/full"});
    // A display that cannot be opened gives 1, so a 2 here tells the two failures apart.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("/dev/full: cannot write the recording"), std::string::npos) << r.err;
}

// A disk that fills while a dump is written keeps the dump of the same name made before: the
// new one is written beside it and takes its place only when whole.
TEST(Scripts, ADumpThatFailsOnAFullDiskLeavesTheOlderOne) {
    constexpr rlim_t kRoomOnDisk = 1000;  // bytes a file may grow to; every dump here is larger
    for (const char* action : {"shot", "text", "state"}) {
        RunFolder folder;
        const std::string older = std::string("the older ") + action + " dump\n";
        writeFile(folder.path() / "dump", older);
        writeFile(folder.path() / "run.script", std::string("0 keys c\n5 ") + action + " dump\n9 keys q\n");
        RunResult r = finish(startIn(folder, {"--headless", "--script", "run.script"}, "", RunAs::tester, [] {
            std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the program
            const rlimit room{kRoomOnDisk, kRoomOnDisk};
            ::setrlimit(RLIMIT_FSIZE, &room);
        }));
        EXPECT_EQ(r.status, 2) << action;
        EXPECT_NE(r.err.find("run.script:2: cannot write dump: File too large"), std::string::npos)
            << action << ": " << r.err;
        EXPECT_EQ(r.file("dump"), older) << action;
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(folder.path())) left.push_back(entry.path().filename());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"dump", "run.script"})) << action;
    }
}

TEST(Dumps, ShotIsA640By350Png) {
    RunFolder folder;
    // Two actions share time 0 and run in file order, so the first picture shows the title page
    // before c is pressed.
    RunResult r = runScript(folder, "0 shot title.png\n0 keys c<space>\n500 shot play.png\n600 keys q\n");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* name : {"title.png", "play.png"}) {
        const std::string png = r.file(name);
        // A PNG begins with 8 signature bytes, a 4-byte length and the 4 letters IHDR, then width
        // and height of 4 bytes each: 24 in all. A shorter file would make the substr below fail.
        ASSERT_GE(png.size(), 24u) << name;
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
        // Both numbers have their high byte first: 02 80 is 2 * 256 + 128 = 640, and 01 5e is 256
        // + 94 = 350. The length 8 is given because the text would otherwise end at its first zero
        // byte.
        EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\x5e", 8)) << name << ": width and height";
    }
}

TEST(Dumps, StateAtTheStartOfTheFirstLevel) {
    for (const char* play : {"c", "m"}) {
        RunFolder folder;
        RunResult r = runScript(folder, std::string("0 keys ") + play + "<space>\n1 state s.json\n2 keys q\n");
        ASSERT_EQ(r.status, 0) << r.err;
        const nlohmann::json s = nlohmann::json::parse(r.file("s.json"));
        EXPECT_EQ(s["level"], 1);
        EXPECT_EQ(s["gameSpeed"], 54) << "the calibration measures no time on the virtual clock";
        // play is a plain char pointer, so it is compared as a std::string; comparing two pointers
        // would test addresses, not letters.
        EXPECT_EQ(s["colours"]["graphicsMode"], play == std::string("c") ? 16 : 15);
        EXPECT_EQ(s["soundOn"], true);
        EXPECT_EQ(s["hiScore"], 0);
        // The sizes are asserted before the loop because indexing a const json array past its end
        // is undefined.
        ASSERT_EQ(s["players"].size(), 2u);
        ASSERT_EQ(s["ghosts"].size(), 4u);
        for (int p = 0; p < 2; ++p) {
            EXPECT_EQ(s["players"][p]["x"], 468);
            // The second player starts 24 below the first, at y 192, with the same x.
            EXPECT_EQ(s["players"][p]["y"], 168 + 24 * p);
            EXPECT_EQ(s["players"][p]["lives"], 3);
            EXPECT_EQ(s["players"][p]["score"], 0);
            EXPECT_EQ(s["players"][p]["steerKey"], "a");
        }
        const auto& grid = s["grid"];
        ASSERT_EQ(grid.size(), 31u);
        // The rows are joined so that the counts below cover the whole grid of 31 * 38 = 1178
        // cells.
        std::string all;
        for (const auto& row : grid) {
            EXPECT_EQ(row.get<std::string>().size(), 38u);
            all += row.get<std::string>();
        }
        EXPECT_EQ(std::count(all.begin(), all.end(), '.'), 264);
        EXPECT_EQ(std::count(all.begin(), all.end(), 'O'), 4);
        EXPECT_EQ(all.find_first_not_of("#._O"), std::string::npos);
    }
}

TEST(Dumps, SpeakerLogShowsEvenTheInaudibleRequests) {
    RunFolder folder;
    RunResult r = runScript(folder, "0 keys c\n10 keys q\n", {"--speaker-log", "speaker.log"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string log = r.file("speaker.log");
    // The first line has 9 characters and the second 6, newlines included; the 16th is the time
    // that opens the third line, still 0.
    EXPECT_EQ(log.substr(0, 16), "0 tone 1\n0 off\n0") << "the calibration's silent pairs";
    // The set holds the digits, the space, the newline and the letters of "tone" and "off", so any
    // other word, a minus sign or a decimal point fails.
    EXPECT_EQ(log.find_first_not_of("0123456789 tonef\n"), std::string::npos);
}

TEST(Dumps, EveryRunOfAScriptIsTheSame) {
    const std::string script =
        "0 keys c<space>\n"
        "3000 keys f6\n"
        "9000 state s.json\n"
        "9000 shot s.png\n"
        "9500 keys q\n";
    // Each run has its own folder, so the second cannot start from a high-score file the first one
    // left.
    RunFolder first;
    RunFolder second;
    RunResult a = runScript(first, script, {"--speaker-log", "speaker.log"});
    RunResult b = runScript(second, script, {"--speaker-log", "speaker.log"});
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    for (const char* name : {"s.json", "s.png", "speaker.log"}) {
        // Two empty outputs would also compare equal, so each must hold something first.
        EXPECT_FALSE(a.file(name).empty()) << name;
        EXPECT_EQ(a.file(name), b.file(name)) << name;
    }
}

}  // namespace
}  // namespace zm::e2e
