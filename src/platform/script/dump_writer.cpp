/*
 * Turns a shot, text or state event into saved output. A shot is rendered when the event is
 * carried out and goes to the PNG hook, while text and state become one string that passes through
 * a shared writer. Failure comes back as false with the reason in problem, which is left untouched
 * on success.
 */
#include "platform/script/dump_writer.h"

#include <cstring>

#include "platform/cp437.h"
#include "platform/whole_file.h"

namespace zm {

namespace {

bool writeFile(const DumpHooks& hooks, const std::string& path, const std::string& contents, std::string& problem) {
    if (hooks.writeText) {
        std::string error;
        if (hooks.writeText(contents, path, error)) return true;
        problem = "cannot write " + path + ": " + error;
        return false;
    }
    // The result is 0 on success and otherwise an errno value, which strerror puts into words.
    if (int error = writeWholeFile(path, contents)) {
        problem = "cannot write " + path + ": " + std::strerror(error);
        return false;
    }
    return true;
}

// In a graphics mode the text screen is not shown, so its dump is blank.
std::string textDump(const Platform& platform) {
    std::string out;
    for (int row = 1; row <= kTextRows; ++row) {
        // Rows count from 1. In a graphics mode each row still gives a line of spaces, so the dump
        // keeps its kTextRows lines.
        out += platform.inGraphicsMode() ? std::string(kTextColumns, ' ') : cp437ToUtf8(platform.text().rowBytes(row));
        out += '\n';
    }
    return out;
}

}  // namespace

bool writeDump(const Platform& platform, const DumpHooks& hooks, const ScriptEvent& event, std::string& problem) {
    switch (event.action) {
        case ScriptEvent::Action::shot: {
            // Calling an empty std::function throws, so a missing hook is reported as a problem
            // first.
            if (!hooks.writePng) {
                problem = "this run cannot save screenshots";
                return false;
            }
            RgbImage image;
            renderDisplay(platform, true, image);  // the text cursor in its lit phase
            std::string error;
            if (hooks.writePng(image, event.file, error)) return true;
            problem = "cannot write " + event.file + ": " + error;
            return false;
        }
        case ScriptEvent::Action::text: return writeFile(hooks, event.file, textDump(platform), problem);
        case ScriptEvent::Action::state:
            if (!hooks.stateJson) {
                problem = "this run has no game state to dump";
                return false;
            }
            return writeFile(hooks, event.file, hooks.stateJson(), problem);
        default: problem = "not a dump"; return false;
    }
}

}  // namespace zm
