// The Debian package: built by CPack from this build, unpacked into a scratch root, and the
// program started from there; the desktop entry, icon, metainfo, man page and documents where
// desktops, software centres and man look, and Debian's own checks where they are installed.
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "e2e/run_binary.h"
#include "e2e/x_session.h"

namespace zm::e2e {
namespace {

// What a shell command printed (stdout and stderr), and its exit status.
struct Output {
    // Stays -1 when the command could not be started or was ended by a signal, so a test for 0
    // fails in those cases too.
    int status = -1;
    std::string text;
};

// Runs the command through the system shell. The redirection is put at the end of the text, so in
// a pipeline or an && list it covers the last command, whose exit status is also the one a
// pipeline reports.
Output shell(const std::string& command) {
    Output out;
    if (FILE* p = popen((command + " 2>&1").c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p)) out.text += buf;
        // Reading to the end of the output comes first, so the command can finish writing; pclose
        // then waits for it and gives a wait status, which has to be decoded before it can be
        // compared with an exit code.
        int st = pclose(p);
        out.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    return out;
}

// Single quotes keep spaces and $ in a path from being read by the shell; the path itself must
// hold no single quote.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Relative on purpose: joining root_ with a path that starts with a slash would drop root_ and
// look at the running system instead.
constexpr const char* kDocs = "usr/share/doc/zorblemunk/";

// The package made from this build, and the scratch root it is unpacked into.
class Package : public ::testing::Test {
protected:
    // Runs before each test, so each one builds and unpacks a package of its own. A skip or a
    // failed ASSERT here keeps the test's body from running.
    void SetUp() override {
        if (!haveTool("dpkg-deb") || !haveTool("cpack")) GTEST_SKIP() << "dpkg-deb or cpack is not installed";
        const fs::path build = fs::path(ZM_BINARY).parent_path();
        // The icon and the compressed changelog have targets of their own; if either is absent,
        // both targets are built before packing.
        if (!fs::exists(build / "generated" / "icons" / "96x96" / "apps" / "zorblemunk.png") ||
            !fs::exists(build / "generated" / "changelog.gz")) {
            Output made = shell("cmake --build " + quoted(build) + " --target zm_icon zm_docs");
            ASSERT_EQ(made.status, 0) << made.text;
        }
        Output packed = shell("cd " + quoted(scratch_.path()) + " && cpack -G DEB --config " +
                              quoted(build / "CPackConfig.cmake") + " -B " + quoted(scratch_.path() / "out"));
        ASSERT_EQ(packed.status, 0) << packed.text;
        // The package is found by its extension, so its file name can change with the version or
        // architecture.
        for (const auto& entry : fs::directory_iterator(scratch_.path() / "out")) {
            if (entry.path().extension() == ".deb") deb_ = entry.path();
        }
        ASSERT_FALSE(deb_.empty()) << "no .deb made:\n" << packed.text;
        root_ = scratch_.path() / "root";
        // Extracting with -x only writes the files: nothing is registered with the system and no
        // maintainer scripts run.
        Output unpacked = shell("dpkg-deb -x " + quoted(deb_) + " " + quoted(root_));
        ASSERT_EQ(unpacked.status, 0) << unpacked.text;
    }

    RunFolder scratch_;
    fs::path deb_;
    fs::path root_;
};

TEST_F(Package, InstallsAProgramThatRunsWithItsDesktopEntryIconAndManPage) {
    const Output fields = shell("dpkg-deb -f " + quoted(deb_) + " Package Version Section Depends");
    EXPECT_TRUE(contains(fields.text, "Package: zorblemunk\n")) << fields.text;
    EXPECT_TRUE(contains(fields.text, std::string("Version: ") + ZM_VERSION + "\n")) << fields.text;
    EXPECT_TRUE(contains(fields.text, "Section: games")) << fields.text;
    EXPECT_TRUE(contains(fields.text, "libsdl2-2.0-0")) << "the window library is a dependency:\n" << fields.text;

    const Output contents = shell("dpkg-deb -c " + quoted(deb_));
    for (const std::string path :
         {"usr/games/zorblemunk", "usr/libexec/zorblemunk/zorblemunk-window",
          "usr/share/applications/zorblemunk.desktop", "usr/share/icons/hicolor/96x96/apps/zorblemunk.png",
          "usr/share/man/man6/zorblemunk.6.gz", "usr/share/metainfo/invalid.zorblemunk.zorblemunk.metainfo.xml",
          "usr/share/doc/zorblemunk/copyright", "usr/share/doc/zorblemunk/changelog.gz",
          "usr/share/doc/zorblemunk/README.md"}) {
        EXPECT_TRUE(contains(contents.text, "./" + path + "\n")) << path << " is missing:\n" << contents.text;
    }

    Output version = shell(quoted(root_ / "usr/games/zorblemunk") + " --version");
    EXPECT_EQ(version.status, 0) << version.text;
    EXPECT_EQ(version.text, std::string("zorblemunk ") + ZM_VERSION + "\n");
    // Stripped: no symbol table left for the debugger.
    if (haveTool("file")) {
        Output kind = shell("file -b " + quoted(root_ / "usr/games/zorblemunk"));
        EXPECT_TRUE(contains(kind.text, ", stripped")) << kind.text;
    }

    const std::string desktop = readFile(root_ / "usr/share/applications/zorblemunk.desktop");
    for (const char* line :
         {"[Desktop Entry]\n", "Type=Application\n", "Exec=zorblemunk\n", "Icon=zorblemunk\n", "Terminal=false\n"}) {
        EXPECT_TRUE(contains(desktop, line)) << line << "missing in\n" << desktop;
    }
    const std::string icon = readFile(root_ / "usr/share/icons/hicolor/96x96/apps/zorblemunk.png");
    ASSERT_GE(icon.size(), 24u);
    EXPECT_EQ(icon.substr(1, 3), "PNG");
    // 96 x 96, as the folder it is in says: the width and height of the PNG's header chunk.
    EXPECT_EQ(icon.substr(16, 8), std::string("\0\0\0\x60\0\0\0\x60", 8));
}

TEST_F(Package, PassesLintianWithoutErrorsOrWarnings) {
    if (!haveTool("lintian")) GTEST_SKIP() << "lintian is not installed";
    // With --fail-on the exit status reflects warnings too; the loop below then reports each
    // offending line by itself.
    Output report = shell("lintian --fail-on error,warning " + quoted(deb_));
    EXPECT_EQ(report.status, 0) << report.text;
    std::istringstream lines(report.text);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_FALSE(line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) << line;
    }
}

TEST_F(Package, DesktopEntryAndMetainfoPassTheirValidators) {
    const fs::path desktop = root_ / "usr/share/applications/zorblemunk.desktop";
    const fs::path metainfo = root_ / "usr/share/metainfo/invalid.zorblemunk.zorblemunk.metainfo.xml";
    if (haveTool("desktop-file-validate")) {
        Output checked = shell("desktop-file-validate " + quoted(desktop));
        EXPECT_EQ(checked.status, 0) << checked.text;
        EXPECT_EQ(checked.text, "") << "desktop-file-validate's hints";
    }
    if (haveTool("appstreamcli")) {
        Output checked = shell("appstreamcli validate --no-net " + quoted(metainfo));
        EXPECT_EQ(checked.status, 0) << checked.text;
        // As installed: the file named after the component's id, beside the entry it launches.
        checked = shell("appstreamcli validate-tree --no-net " + quoted(root_));
        EXPECT_EQ(checked.status, 0) << checked.text;
    }
    // The metainfo names the entry it launches and shows the README's screenshots.
    const std::string text = readFile(metainfo);
    EXPECT_TRUE(contains(text, "<launchable type=\"desktop-id\">zorblemunk.desktop</launchable>")) << text;
    const std::string readme = readFile(fs::path(ZM_SOURCE_DIR) / "README.md");
    for (const char* shot : {"docs/screenshots/title.png", "docs/screenshots/game.png", "docs/screenshots/table.png"}) {
        EXPECT_TRUE(contains(readme, std::string("(") + shot + ")")) << shot << " is not in the README";
        EXPECT_TRUE(contains(text, std::string(shot) + "</image>")) << shot << " is not in the metainfo";
        EXPECT_TRUE(fs::exists(root_ / kDocs / shot)) << shot << " is not beside the installed README";
    }
}

TEST_F(Package, DocumentsAgreeWithTheProgramAndPointWhereTheyAre) {
    // One version everywhere: the program, the changelog's latest entry and the metainfo's release.
    Output changelog = shell("zcat " + quoted(root_ / kDocs / "changelog.gz"));
    ASSERT_EQ(changelog.status, 0) << changelog.text;
    EXPECT_EQ(changelog.text.rfind(std::string("zorblemunk (") + ZM_VERSION + ") ", 0), 0u) << changelog.text;
    const std::string metainfo = readFile(root_ / "usr/share/metainfo/invalid.zorblemunk.zorblemunk.metainfo.xml");
    EXPECT_TRUE(contains(metainfo, std::string("<release version=\"") + ZM_VERSION + "\"")) << metainfo;

    // The copyright file is machine-readable and covers the converted console font.
    const std::string copyright = readFile(root_ / kDocs / "copyright");
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
    for (const char* part : {"\nFiles: *\n", "\nFiles: generated/font_8x14.cpp\n", "cp865-8x14.psf.gz",
                             "\nLicense: GPL-2+\n", "\nLicense: GPL-2\n", "/usr/share/common-licenses/GPL-2"}) {
        EXPECT_TRUE(contains(copyright, part)) << part << " is missing in\n" << copyright;
    }

    // The man page formats cleanly and the manual it points to is installed there.
    const fs::path man = root_ / "usr/share/man/man6/zorblemunk.6.gz";
    if (haveTool("groff")) {
        Output formatted = shell("zcat " + quoted(man) + " | groff -man -Tutf8 -ww -z");
        EXPECT_EQ(formatted.status, 0) << formatted.text;
        EXPECT_EQ(formatted.text, "") << "the man page's warnings";
    }
    Output page = shell("zcat " + quoted(man));
    const std::string manual = std::string("/") + kDocs + "README.md";
    EXPECT_TRUE(contains(page.text, manual)) << page.text;
    EXPECT_TRUE(fs::exists(root_ / (std::string(kDocs) + "README.md")));
}

}  // namespace
}  // namespace zm::e2e
