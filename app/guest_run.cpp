// A guest's or watcher's run: joins the host, then shows its game in the window or follows it headless.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "runs.h"
#ifndef ZM_HEADLESS_PROGRAM
#include <SDL.h>
#endif

#include "platform/display/png_file.h"
#include "platform/headless/headless_platform.h"
#include "platform/net/address.h"
#include "platform/net/guest_program.h"
#include "platform/net/guest_session.h"
#ifndef ZM_HEADLESS_PROGRAM
#include "platform/sdl/message_box.h"
#include "platform/sdl/sdl_platform.h"
#endif

namespace zm {

// Takes a run that joins or watches an online game from the parsed options to its exit status. A
// headless run builds its platform from the script before it calls the host, so a bad script is
// reported without connecting. A window run connects first and opens the window only once there is
// a session, so a failed call leaves no window behind. Either platform is then driven with the
// session until a ProgramExit brings the status.
int runGuest(Options options) {
#ifndef ZM_HEADLESS_PROGRAM
    if (!options.headless && !prepareWindow(options)) return kBadScriptStatus;
#endif
    net::GuestConfig config;
    // Dereferenced without a test: main comes here only when joinedHost is not empty, and the
    // check on --join and --watch has already parsed the same text with the same default port.
    config.host = *net::parseHostAddress(joinedHost(options), net::kDefaultPort);
    config.watch = !options.watch.empty();
    config.password = passwordOf(options);
    config.version = ZM_VERSION;
    // Seconds to milliseconds; the largest --wait, 3600, gives 3,600,000, which fits an int.
    config.waitMs = options.joinWait * 1000;
    std::unique_ptr<Platform> platform;
    // A second, non-owning pointer to the object that platform owns, kept to reach finish() at the
    // end. It stays null in a window run.
    HeadlessPlatform* headless = nullptr;
    if (options.headless) {
        Platform::quitOnTerminationSignals();
        try {
            HeadlessHooks hooks;
            hooks.writePng = writePng;
            auto scripted =
                std::make_unique<HeadlessPlatform>(ScriptFeed::fromFile(options.script), hooks, options.speakerLog);
            headless = scripted.get();
            platform = std::move(scripted);
        } catch (const ScriptError& e) {
            std::fprintf(stderr, "zorblemunk: %s\n", e.what());
            return kBadScriptStatus;
        }
    }
    std::string error;
    std::unique_ptr<net::GuestSession> session = net::GuestSession::join(config, error);
    if (!session) {
        std::fprintf(stderr, "zorblemunk: cannot %s %s: %s\n", config.watch ? "watch" : "join",
                     joinedHost(options).c_str(), error.c_str());
        return net::kConnectionFailedStatus;
    }
#ifndef ZM_HEADLESS_PROGRAM
    if (!options.headless) {
        options.window.pauses = false;  // the game is the host's, and goes on
        SdlScripting scripting;
        scripting.online = session.get();
        platform = makeSdlPlatform(options.window, std::move(scripting), windowLayerHooks(options), error);
        if (!platform) {
            std::fprintf(stderr, "zorblemunk: cannot open the game window: %s\n", error.c_str());
            return kNoDisplayStatus;
        }
    }
#endif
    try {
        net::runGuest(*platform, *session, options.headless);
    } catch (const ProgramExit& exit) {
        int status = exit.status;
        if (headless) {
            status = headless->finish(exit.status);
        }
#ifndef ZM_HEADLESS_PROGRAM
        else if (std::optional<net::SessionEnd> end = session->ended()) {
            // In the window the player may not see stderr: why the game is over is said on the screen.
            showMessageBox(end->status == 0 ? BoxKind::information : BoxKind::error,
                           "The game is over: " + end->message + ".", nullptr);
        }
#endif
        // Locals are destroyed in reverse order, so session, declared after platform, would
        // otherwise go first.
        platform.reset();  // before the session it talks to
        return status;
    }
}

}  // namespace zm
