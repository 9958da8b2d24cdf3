#include "platform/platform.h"

#include <csignal>
#include <cstdio>

namespace zm {

namespace {
// Empty polls in a row, with no other service used between them, after which the program is
// taken to be waiting for a key. Play polls twice per tick between delays, so it never gets there.
constexpr int kIdlePollThreshold = 64;

volatile std::sig_atomic_t terminationFlag = 0;
extern "C" void noteTerminationSignal(int) { terminationFlag = 1; }
}  // namespace

void Platform::quitOnTerminationSignals() {
    std::signal(SIGTERM, noteTerminationSignal);
    std::signal(SIGINT, noteTerminationSignal);
}

bool Platform::terminationSignalled() { return terminationFlag != 0; }

void Platform::quitIfSignalled() {
    if (!terminationFlag) return;
    setDisplayMode(kTextMode);
    throw ProgramExit{0};
}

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
    quitIfSignalled();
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
    quitIfSignalled();
    pumpEvents();
    while (!keys_.keyWaiting()) {
        quitIfSignalled();
        waitForInput();
        pumpEvents();
    }
    idlePolls_ = 0;
    return keys_.read();
}

void Platform::exitProcess(int status) { throw ProgramExit{status}; }

void Platform::quitAsTheGameDoes() {
    silenceAtQuit();
    setDisplayMode(kTextMode);
    exitProcess(0);
}

void Platform::fatalError(int errorNumber, const std::string& what, int status) {
    std::string message = "zorblemunk: " + what + " (run-time error " + std::to_string(errorNumber) + ")";
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    showFatalMessage(message);
    throw ProgramExit{status};
}

}  // namespace zm
