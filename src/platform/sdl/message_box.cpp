#include "platform/sdl/message_box.h"

#include <SDL.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>
#ifndef _WIN32
#include <dirent.h>
#include <unistd.h>
#endif

#include "platform/platform.h"

namespace zm {

namespace {

constexpr const char* kCut = "...";
#ifndef _WIN32
constexpr auto kSignalLook = std::chrono::milliseconds(50);
#endif

bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A word too long for a line: its first and last characters around kCut, on whole characters.
std::string shortened(const std::string& word) {
    const size_t keep = (kBoxLineWidth - std::string(kCut).size()) / 2;
    size_t head = keep;
    while (head > 0 && continuationByte(word[head])) --head;
    size_t tail = word.size() - keep;
    while (tail < word.size() && continuationByte(word[tail])) ++tail;
    return word.substr(0, head) + kCut + word.substr(tail);
}

}  // namespace

std::string boxText(const std::string& message) {
    std::istringstream words(message);
    std::string word, line, text;
    while (words >> word) {
        if (word.size() > kBoxLineWidth) word = shortened(word);
        if (!line.empty() && line.size() + 1 + word.size() > kBoxLineWidth) {
            text += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return text + line;
}

#ifdef _WIN32
// Windows' box is shown by this process itself, and a termination closes the window as ever.
std::set<pid_t> childProcesses() { return {}; }

void showMessageBox(BoxKind kind, const std::string& message, SDL_Window* parent) {
    const uint32_t flags = kind == BoxKind::error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    SDL_ShowSimpleMessageBox(flags, "ZORBLEMUNK", boxText(message).c_str(), parent);
}
#else
std::set<pid_t> childProcesses() {
    std::set<pid_t> children;
    DIR* proc = opendir("/proc");
    if (!proc) return children;
    const pid_t self = getpid();
    while (const dirent* entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) continue;
        // /proc/PID/stat: pid (name) state ppid ...; the name may hold spaces and brackets.
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        if (rest >> state >> parent && parent == self) children.insert(pid);
    }
    closedir(proc);
    return children;
}

void showMessageBox(BoxKind kind, const std::string& message, SDL_Window* parent) {
    // SDL shows the box from a process of its own and waits for it through every signal, so a
    // watcher ends that process when a termination signal comes, and the box returns. The box's
    // process took this one's handlers with it, which only note a signal: SIGKILL ends it.
    const std::set<pid_t> before = childProcesses();
    std::atomic<bool> closed{false};
    std::thread watcher([&closed, &before] {
        while (!closed.load()) {
            if (Platform::terminationSignalled()) {
                for (pid_t child : childProcesses()) {
                    if (!before.count(child)) kill(child, SIGKILL);
                }
            }
            std::this_thread::sleep_for(kSignalLook);
        }
    });
    const uint32_t flags = kind == BoxKind::error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    SDL_ShowSimpleMessageBox(flags, "ZORBLEMUNK", boxText(message).c_str(), parent);
    closed.store(true);
    watcher.join();
}
#endif

}  // namespace zm
