#include "platform/platform.h"

#include <cstdio>

namespace zm {

namespace {
// Empty polls in a row, with no other service used between them, after which the program is
// taken to be waiting for a key. Play polls twice per tick between delays, so it never gets there.
constexpr int kIdlePollThreshold = 64;
}  // namespace

Platform::Platform() = default;

void Platform::setDisplayMode(uint8_t mode) {
    noteActivity();
    mode_ = mode;
    if (mode == kTextMode) {
        text_.clear();
    } else {
        framebuffer_.clear();
    }
    onDisplayModeChanged();
}

bool Platform::keyPressed() {
    pumpEvents();
    if (keys_.keyWaiting()) {
        idlePolls_ = 0;
        return true;
    }
    if (++idlePolls_ >= kIdlePollThreshold) {
        waitForInput();
        pumpEvents();
    }
    return keys_.keyWaiting();
}

uint8_t Platform::readKey() {
    pumpEvents();
    while (!keys_.keyWaiting()) {
        waitForInput();
        pumpEvents();
    }
    idlePolls_ = 0;
    return keys_.read();
}

void Platform::exitProcess(int status) { throw ProgramExit{status}; }

void Platform::fatalError(int errorNumber, const std::string& what) {
    std::string message = "zorblemunk: " + what + " (run-time error " + std::to_string(errorNumber) + ")";
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    showFatalMessage(message);
    throw ProgramExit{errorNumber};
}

}  // namespace zm
