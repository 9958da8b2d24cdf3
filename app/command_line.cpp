// The command line's options: what each does, what it takes and which go together.
#include "command_line.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/net/address.h"
#include "platform/net/wire.h"
#include "platform/plain_file.h"
#include "platform/script/script.h"
#include "platform/shown_text.h"

namespace zm {

namespace {

// The checks of a value say what is wrong in the program's own words, which stay the same
// whatever CLI11 says of its own checks.

// A number in plain decimal digits, passed on as CLI11 reads every version alike: without its
// leading zeros, which CLI11 would take for octal.
CLI::Validator numberFrom(int low, int high) {
    // The text comes in by reference and is rewritten, so this check must be attached with
    // transform: CLI11 lets check work on a copy only, and the tidied number would be lost.
    return CLI::Validator(
        [low, high](std::string& text) {
            // from_chars takes no leading space and no plus sign, and fails on empty text and on a
            // number too big for int. With limits 1 and 16, "007" passes and becomes "7", "17" is
            // out of range, and "4x" fails because reading stops before the end.
            int value = 0;
            const char* end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, value);
            if (error != std::errc{} || stop != end || value < low || value > high) {
                return "the value must be a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                       ", not " + shownText(text);
            }
            text = std::to_string(value);
            // To CLI11 an empty string means the value is accepted; any other text is the error
            // shown.
            return std::string{};
        },
        "");
}

// The list must not be empty, as front() needs a first word. The check keeps its own copies of the
// words and of the sentence, because the callers pass temporary lists that are gone by the time
// the command line is parsed.
CLI::Validator oneOf(const std::vector<std::string>& words) {
    std::string choices = words.front();
    // The last word is joined with "or", the ones between with a comma: sharp, pixel, smooth gives
    // "sharp, pixel or smooth", and on, off gives "on or off".
    for (std::size_t i = 1; i < words.size(); ++i) choices += (i + 1 < words.size() ? ", " : " or ") + words[i];
    return CLI::Validator(
        [words, choices](const std::string& text) {
            if (std::find(words.begin(), words.end(), text) != words.end()) return std::string{};
            return "the value must be " + choices + ", not " + shownText(text);
        },
        "");
}

// The table may be missing (it is made), but a name that leads to a folder, a pipe or a device
// is refused at the start, not after a game whose scores it could not keep.
CLI::Validator aTableFile() {
    return CLI::Validator(
        [](const std::string& path) {
            // An empty path is accepted without asking notAFile. For any other path, an empty
            // answer from notAFile is passed on as acceptance, and a reason gets the path put in
            // front.
            const std::string why = path.empty() ? std::string{} : notAFile(path);
            return why.empty() ? why : path + ": " + why;
        },
        "");
}

// The help names what each option takes; which options go together is said when a command line
// puts them together wrongly, not at every option.
class HelpFormatter : public CLI::Formatter {
public:
    std::string make_option_opts(const CLI::Option* option) const override {
        // A type size of 0 marks a flag, which takes no value and so shows nothing after its name.
        // For the others CLI11 adds the description of each check to the type name, so a check
        // given a description would show up in the help here.
        if (option->get_type_size() == 0 || option->get_type_name().empty()) return "";
        return " " + option->get_type_name();
    }
};

constexpr const char* kHelpFooter =
    "In the window: Alt+Enter or F11 full screen, F12 a screenshot (Shift+F12 the raw frame), Pause holds\n"
    "the game. The game's keys, the settings file, scripts and online play: man 6 zorblemunk.";

// How the game looks and sounds in the window.
void defineWindowOptions(CLI::App& app, Options& options) {
    app.add_option("--scale", options.window.scale,
                   "Window size as a multiple of 640 x 480 (default: the largest that fits the display)")
        ->transform(numberFrom(1, 16))
        ->type_name("N");
    app.add_flag("--fullscreen", options.window.fullscreen, "Start in full screen");
    app.add_flag("--square-pixels", options.window.squarePixels,
                 "Show the raw 640 x 350 picture instead of the 4:3 monitor shape");
    app.add_flag("--integer-scaling", options.window.integerScaling,
                 "Scale by whole multiples only, where one keeps the shape");
    app.add_option("--scaler", options.scaler,
                   "sharp: even blocks with smoothed edges (default); pixel: nearest; smooth: linear")
        ->check(oneOf({"sharp", "pixel", "smooth"}))
        ->type_name("sharp|pixel|smooth");
    app.add_flag("--crt", options.window.crt, "Scanlines and a soft glow, as an old monitor showed them");
    app.add_option("--volume", options.window.speaker.volume, "Loudness of the speaker, 0-100 (default 50)")
        ->transform(numberFrom(0, 100))
        ->type_name("0-100");
    app.add_option("--speaker-filter", options.speakerFilter,
                   "on: the small speaker in its case (default); off: the plain square wave")
        ->check(oneOf({"on", "off"}))
        ->type_name("on|off");
}

// What kind of run this is: headless, recorded, replayed, online.
void defineRunOptions(CLI::App& app, Options& options) {
    CLI::Option* headless = app.add_flag("--headless", options.headless, "Run without a window, driven by a script");
    // This is one half of a pair: a script without --headless is refused here, and --headless
    // without a script in defineChecks.
    app.add_option("--script", options.script, "The script of a headless run")->type_name("FILE")->needs(headless);
    app.add_option("--speaker-log", options.speakerLog, "With --headless: log every speaker request here")
        ->type_name("FILE")
        ->needs(headless);
    app.add_option("--record", options.record,
                   "Write the game played in the window to a script that replays it exactly")
        ->type_name("FILE");
    app.add_option("--replay", options.replay, "Play a recording back in the window at its pace; any key ends it")
        ->type_name("FILE");
    app.add_option("--dumps", options.dumps,
                   "In the window: take the shot, text and state lines of FILE at their times")
        ->type_name("FILE");
    // As the port may be left out, an empty options.host does not tell whether --host was given.
    // takeOnlineOptions settles that from the option's count and sets options.hosting.
    app.add_option("--host", options.host, "Host an online game on this UDP port (default 29711)")
        ->expected(0, 1)
        ->type_name("[PORT]")
        ->check([](const std::string& port) {
            return net::parsePort(port) ? std::string{} : "the port must be 1 to 65535";
        });
    // Shared by --join and --watch, and only a yes or no: the parsed address is dropped and the
    // text is kept. runGuest parses that text again with the same default port and relies on it
    // having passed here, so the two calls must stay alike.
    const auto anAddress = [](const std::string& address) {
        return net::parseHostAddress(address, net::kDefaultPort)
                   ? std::string{}
                   : "give a host name, an IPv4 address or an IPv6 one ([::1]:PORT with a port), and a port "
                     "1 to 65535 after a colon";
    };
    app.add_option("--join", options.join, "Join the online game hosted at HOST (default port 29711)")
        ->type_name("HOST[:PORT]")
        ->check(anAddress);
    app.add_option("--watch", options.watch,
                   "Watch the online game hosted at HOST: see and hear it, never type (up to 8 watch)")
        ->type_name("HOST[:PORT]")
        ->check(anAddress);
    // That --wait goes with --join or --watch is checked in takeOnlineOptions: needs() asks for
    // all the options it names, and these two exclude each other.
    app.add_option("--wait", options.joinWait,
                   "With --join or --watch: keep calling a host that does not answer for this long (default " +
                       std::to_string(net::kDefaultJoinWaitSeconds) + ")")
        ->transform(numberFrom(0, 3600))
        ->type_name("SECONDS");
    app.add_option("--password", options.password,
                   "Online: the word a guest or watcher must know (also ZORBLEMUNK_PASSWORD); never sent")
        ->type_name("WORD");
}

// The player's own files and keys.
void definePlayerOptions(CLI::App& app, Options& options) {
    app.add_option("--config", options.config,
                   "Read the settings from FILE instead of ~/.config/zorblemunk/zorblemunk.conf")
        ->type_name("FILE");
    app.add_option("--scores", options.scores,
                   "The high-score table to play for (default: Zorblem.His in ~/.local/share/zorblemunk)")
        ->check(aTableFile())
        ->type_name("FILE");
    // The bindings parsed here are thrown away; only the error text matters, and the option keeps
    // the keys as they were typed.
    const auto keysCheck = [](const std::string& text) {
        std::string error;
        return KeyBindings::parse(text, error) ? std::string{} : error;
    };
    app.add_option("--player1-keys", options.playerKeys[0], "Player 1's up, left, right and down keys")
        ->check(CLI::Validator(keysCheck, ""))
        ->type_name("\"UP LEFT RIGHT DOWN\"");
    app.add_option("--player2-keys", options.playerKeys[1], "Player 2's up, left, right and down keys")
        ->check(CLI::Validator(keysCheck, ""))
        ->type_name("\"UP LEFT RIGHT DOWN\"");
    app.add_option("--pad-mappings", options.window.padMappings,
                   "More game controllers, from a file of SDL mapping lines "
                   "(default: ~/.config/zorblemunk/gamecontrollerdb.txt when there is one)")
        ->type_name("FILE");
    app.add_option("--pause-when-unfocused", options.pauseWhenUnfocused,
                   "on: the game pauses while its window does not have the keyboard (default); off: "
                   "it plays on")
        ->check(oneOf({"on", "off"}))
        ->type_name("on|off");
}

// Which options go together and which exclude each other.
void defineChecks(CLI::App& app) {
    // get_option throws when no option has the name, so a misspelt or removed option shows at
    // every start, and the options must be defined before this function runs.
    const auto option = [&app](const char* name) { return app.get_option(name); };
    CLI::Option* headless = option("--headless");
    // In CLI11 an exclusion holds both ways, so each pair is named once, from either side.
    // excludes() returns the option it was called on, so the whole chain speaks of --host.
    option("--host")->excludes(option("--join"))->excludes(headless)->excludes(option("--replay"));
    option("--host")->excludes(option("--watch"));
    option("--watch")->excludes(option("--join"));
    // --headless is not excluded here, because runGuest can also follow the host's game without a
    // window.
    for (const char* guest : {"--join", "--watch"}) {
        option(guest)->excludes(option("--record"))->excludes(option("--replay"))->excludes(option("--dumps"));
    }
    headless->needs(option("--script"));
    // A new option that only makes sense in the window has to be added to this list, or a headless
    // run would accept it without a word.
    for (const char* windowOnly :
         {"--scale", "--fullscreen", "--square-pixels", "--integer-scaling", "--scaler", "--crt", "--volume",
          "--speaker-filter", "--record", "--replay", "--dumps", "--config", "--scores", "--player1-keys",
          "--player2-keys", "--pad-mappings", "--pause-when-unfocused"}) {
        headless->excludes(option(windowOnly));
    }
}

// The word stays out of the process list from here on (it was there for the start only).
void hidePassword(int argc, char** argv, const std::string& password) {
    if (password.empty()) return;
    for (int i = 1; i < argc; ++i) {
        // Both spellings are covered: in "--password=abc" the pointer moves past the 11 characters
        // up to the equals sign and the argument becomes "--password=xxx", while in "--password
        // abc" the second argument matches as a whole. The bytes are overwritten in place at the
        // same length, and options.password is a separate copy that keeps the word.
        char* value = argv[i];
        if (std::strncmp(value, "--password=", 11) == 0) value += 11;
        if (password == value) std::memset(value, 'x', std::strlen(value));
    }
}

}  // namespace

// The options are bound to fields of options by reference, so options must still exist when app is
// parsed. Fields whose option is not given keep the defaults from the struct. defineChecks comes
// after the three groups because it looks their options up by name.
void defineOptions(CLI::App& app, Options& options) {
    // The two texts are joined by the compiler, so ZM_VERSION must be a string literal.
    app.set_version_flag("--version", "zorblemunk " ZM_VERSION, "Print the version and exit");
    defineWindowOptions(app, options);
    defineRunOptions(app, options);
    definePlayerOptions(app, options);
    defineChecks(app);
    app.formatter(std::make_shared<HelpFormatter>());
    app.footer(kHelpFooter);
    // Gives CLI11's errors the same "zorblemunk: " in front as the program's own messages.
    app.failure_message(
        [](const CLI::App* a, const CLI::Error& e) { return "zorblemunk: " + CLI::FailureMessage::simple(a, e); });
}

// Has to run before app.parse, which would answer --version and ignore the rest. With argc of 2 or
// less there is at most one argument and nothing can be beside it. For "--version --crt" argc is
// 3, the message names --crt and the result is false.
bool versionStandsAlone(int argc, char** argv) {
    if (argc <= 2 || std::find(argv + 1, argv + argc, std::string_view("--version")) == argv + argc) return true;
    std::string others;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] != std::string_view("--version")) others += std::string(others.empty() ? "" : " ") + argv[i];
    }
    std::fprintf(stderr, "zorblemunk: --version takes nothing beside it: %s\n", others.c_str());
    return false;
}

bool takeOnlineOptions(const CLI::App& app, Options& options, int argc, char** argv) {
    // Must come before the password check below, which reads options.hosting.
    options.hosting = app.get_option("--host")->count() > 0;
    // Runs after parsing, when options holds its own copy of the word. main hands argv to the
    // window's program before it calls this function; in the other order that program would be
    // given the x's as its password.
    hidePassword(argc, argv, options.password);
    // Only a word from the command line is held to this rule. One in the environment is looked up
    // later by passwordOf, so leaving the variable set does not stop an offline game.
    if (!options.password.empty() && !options.hosting && joinedHost(options).empty()) {
        std::fprintf(stderr, "zorblemunk: --password goes with --host, --join or --watch\n");
        return false;
    }
    // The count is asked, not the value: joinWait has a default, so its value cannot tell whether
    // --wait was typed.
    if (app.get_option("--wait")->count() > 0 && joinedHost(options).empty()) {
        std::fprintf(stderr, "zorblemunk: --wait goes with --join or --watch\n");
        return false;
    }
    return true;
}

// The command line wins over the environment. getenv gives null for a variable that is not set,
// and a std::string must not be made from null, so that case becomes an empty word.
std::string passwordOf(const Options& options) {
    if (!options.password.empty()) return options.password;
    const char* fromEnvironment = std::getenv("ZORBLEMUNK_PASSWORD");
    return fromEnvironment ? fromEnvironment : "";
}

}  // namespace zm
