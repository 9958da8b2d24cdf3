// The window's message box, shown on a real X server: SIGTERM closes it as it would the program.
#include "platform/sdl/message_box.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e/run_binary.h"
#include "e2e/x_session.h"
#include "platform/platform.h"

namespace zm::e2e {
namespace {

// The child of pid that shows the box, once there is one.
std::optional<pid_t> boxProcessOf(pid_t pid) {
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    pid_t child = 0;
    if (children >> child) return child;
    return std::nullopt;
}

TEST(MessageBoxWindow, ATerminationSignalClosesTheBoxAndItsProcess) {
    if (!haveTool("Xvfb")) GTEST_SKIP() << "no Xvfb here";
    RunFolder folder;
    XSession x(folder.path() / "xvfb.log");
    ASSERT_TRUE(x.ok());
    const pid_t shower = fork();
    ASSERT_GE(shower, 0);
    if (shower == 0) {
        setenv("DISPLAY", x.display().c_str(), 1);
        Platform::quitOnTerminationSignals();
        showMessageBox(BoxKind::error, "zorblemunk: the table is damaged (run-time error 100)", nullptr);
        _exit(Platform::terminationSignalled() ? 0 : 1);
    }
    std::optional<pid_t> box;
    ASSERT_TRUE(waitFor([&] { return (box = boxProcessOf(shower)).has_value(); }, kPatience));
    kill(shower, SIGTERM);
    int status = -1;
    const bool ended = waitFor([&] { return waitpid(shower, &status, WNOHANG) == shower; }, kPatience);
    if (!ended) kill(shower, SIGKILL);
    ASSERT_TRUE(ended) << "the box stayed up after SIGTERM";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(::kill(*box, 0), 0) << "the box's own process is still there";
}

}  // namespace
}  // namespace zm::e2e
