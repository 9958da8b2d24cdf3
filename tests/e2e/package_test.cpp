// The Debian package: built by CPack from this build, unpacked into a scratch root, and the
// program started from there; the desktop entry, icon and man page where desktops and man look.
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "e2e/run_binary.h"
#include "e2e/x_session.h"

namespace zm::e2e {
namespace {

// What a shell command printed (stdout and stderr), and its exit status.
struct Output {
    int status = -1;
    std::string text;
};

Output shell(const std::string& command) {
    Output out;
    if (FILE* p = popen((command + " 2>&1").c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p)) out.text += buf;
        int st = pclose(p);
        out.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    return out;
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

TEST(Package, InstallsAProgramThatRunsWithItsDesktopEntryIconAndManPage) {
    if (!haveTool("dpkg-deb") || !haveTool("cpack")) GTEST_SKIP() << "dpkg-deb or cpack is not installed";
    const fs::path build = fs::path(ZM_BINARY).parent_path();
    if (!fs::exists(build / "generated" / "zorblemunk.png")) {
        Output icon = shell("cmake --build " + quoted(build) + " --target zm_icon");
        ASSERT_EQ(icon.status, 0) << icon.text;
    }
    RunFolder scratch;
    Output packed = shell("cd " + quoted(scratch.path()) + " && cpack -G DEB --config " +
                          quoted(build / "CPackConfig.cmake") + " -B " + quoted(scratch.path() / "out"));
    ASSERT_EQ(packed.status, 0) << packed.text;
    fs::path deb;
    for (const auto& entry : fs::directory_iterator(scratch.path() / "out")) {
        if (entry.path().extension() == ".deb") deb = entry.path();
    }
    ASSERT_FALSE(deb.empty()) << "no .deb made:\n" << packed.text;

    const Output fields = shell("dpkg-deb -f " + quoted(deb) + " Package Version Section Depends");
    EXPECT_NE(fields.text.find("Package: zorblemunk\n"), std::string::npos) << fields.text;
    EXPECT_NE(fields.text.find("Version: 1.0.0"), std::string::npos) << fields.text;
    EXPECT_NE(fields.text.find("Section: games"), std::string::npos) << fields.text;
    EXPECT_NE(fields.text.find("libsdl2-2.0-0"), std::string::npos) << "the window library is a dependency:\n"
                                                                    << fields.text;

    const Output contents = shell("dpkg-deb -c " + quoted(deb));
    for (const char* path :
         {"./usr/bin/zorblemunk", "./usr/share/applications/zorblemunk.desktop",
          "./usr/share/icons/hicolor/96x96/apps/zorblemunk.png", "./usr/share/man/man6/zorblemunk.6.gz"}) {
        EXPECT_NE(contents.text.find(std::string(path) + "\n"), std::string::npos) << path << " is missing:\n"
                                                                                   << contents.text;
    }

    const fs::path root = scratch.path() / "root";
    Output unpacked = shell("dpkg-deb -x " + quoted(deb) + " " + quoted(root));
    ASSERT_EQ(unpacked.status, 0) << unpacked.text;
    Output version = shell(quoted(root / "usr/bin/zorblemunk") + " --version");
    EXPECT_EQ(version.status, 0) << version.text;
    EXPECT_EQ(version.text, "zorblemunk 1.0.0\n");

    const std::string desktop = readFile(root / "usr/share/applications/zorblemunk.desktop");
    for (const char* line :
         {"[Desktop Entry]\n", "Type=Application\n", "Exec=zorblemunk\n", "Icon=zorblemunk\n", "Terminal=false\n"}) {
        EXPECT_NE(desktop.find(line), std::string::npos) << line << "missing in\n" << desktop;
    }
    const std::string icon = readFile(root / "usr/share/icons/hicolor/96x96/apps/zorblemunk.png");
    ASSERT_GE(icon.size(), 24u);
    EXPECT_EQ(icon.substr(1, 3), "PNG");
    // 96 x 96, as the folder it is in says: the width and height of the PNG's header chunk.
    EXPECT_EQ(icon.substr(16, 8), std::string("\0\0\0\x60\0\0\0\x60", 8));

    if (haveTool("groff")) {
        Output man =
            shell("zcat " + quoted(root / "usr/share/man/man6/zorblemunk.6.gz") + " | groff -man -Tutf8 -ww -z");
        EXPECT_EQ(man.status, 0) << man.text;
        EXPECT_EQ(man.text, "") << "the man page's warnings";
    }
}

}  // namespace
}  // namespace zm::e2e
