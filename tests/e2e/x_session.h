#pragma once
// The real program in a virtual X server: a private Xvfb, child processes with their own
// environment, and keys typed into the game's window with xdotool.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zm::e2e {

inline bool haveTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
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

// A private X server for as long as the object lives.
class XSession {
public:
    explicit XSession(const std::filesystem::path& log) {
        int fds[2];
        if (pipe(fds) != 0) return;
        server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                                 "1920x1200x24", "-nolisten", "tcp"},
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

    // Waits for the game's window and gives it the keyboard; false when none appeared.
    bool focusGameWindow() const {
        std::string found = run("timeout 30 xdotool search --sync --name '^ZORBLEMUNK$' | head -n 1");
        if (found.empty()) return false;
        run("xdotool windowfocus --sync " + found + " mousemove --window " + found + " 20 20");
        return true;
    }

    void type(const std::string& keys) const { run("xdotool type --delay 40 '" + keys + "'"); }

private:
    std::optional<Child> server_;
    std::string display_;
};

}  // namespace zm::e2e
