/*
 * Keeps each player's steering keys as USB usage numbers and translates key presses in play
 * through them. parse and describe convert between the written form and those numbers by way of
 * the key position table. parse changes no bindings and does not look for keys used twice: bind
 * stores a result, and clash then examines both players together. inPlay reads whatever is bound
 * at that moment.
 */
#include "platform/input/key_bindings.h"

#include <algorithm>
#include <iterator>
#include <sstream>

#include "platform/shown_text.h"
#include "platform/steering_keys.h"

namespace zm {

namespace {

// Indexed like Steering, so the order must stay the one parse reads and steeringCharacter counts
// in.
constexpr std::array<std::string_view, 4> kDirections = {"up", "left", "right", "down"};
// The keys the game reads in play besides the steering keys, as the US keyboard types them.
constexpr std::string_view kGameKeys = "+-yYq";

// Dereferences the lookup unchecked, so it is only for names known to be in the table, here the
// steering characters and their keypad forms.
const KeyPosition& named(std::string_view name) { return *positionNamed(name); }

KeyBindings::Steering defaultSteering(int player) {
    KeyBindings::Steering keys;
    for (size_t d = 0; d < 4; ++d) {
        const char ch = steeringCharacter(player, static_cast<int>(d));
        keys[d].push_back(named(std::string(1, ch)).usage);
        // Player 2's up key thus holds two usages, 37 for "8" and 96 for "kp8", and describe
        // writes it as "8/kp8".
        if (player == 2) keys[d].push_back(named("kp" + std::string(1, ch)).usage);
    }
    return keys;
}

std::string quoted(uint16_t usage) { return "\"" + std::string(positionOfUsage(usage)->name) + "\""; }

std::string job(int player, size_t direction) {
    return "player " + std::to_string(player) + "'s " + std::string(kDirections[direction]) + " key";
}

}  // namespace

KeyBindings::KeyBindings() : players_{defaultSteering(1), defaultSteering(2)} {}

std::optional<KeyBindings::Steering> KeyBindings::parse(std::string_view text, std::string& error) {
    std::istringstream words{std::string(text)};
    // Splitting at white space means a key is never written with a blank; the space bar goes by
    // its name, "space".
    std::vector<std::string> keys{std::istream_iterator<std::string>(words), {}};
    if (keys.size() != 4) {
        error = "four keys are needed, for up, left, right and down (alternatives joined by /), not \"" +
                shownText(text) + "\"";
        return std::nullopt;
    }
    Steering steering;
    for (size_t d = 0; d < 4; ++d) {
        std::string_view rest = keys[d];
        for (;;) {
            // The longest name that ends at a "/" or at the end: the slash key and "kp/" are names too.
            size_t length = rest.size();
            // For "//kp/" the length shrinks from 5 to 1, where "/" is a name followed by a
            // separator. The rest, "kp/", then matches whole as the keypad key instead of being
            // cut at its slash.
            while (length > 0 &&
                   !((length == rest.size() || rest[length] == '/') && positionNamed(rest.substr(0, length))))
                --length;
            if (length == 0) {
                // The search starts at 1 so that a bad name beginning with a slash is not reported
                // as empty. An alternative missing after a final "/", as in "w/", does arrive here
                // as an empty name.
                error = "no key is called \"" + shownText(rest.substr(0, rest.find('/', 1))) + "\"";
                return std::nullopt;
            }
            steering[d].push_back(positionNamed(rest.substr(0, length))->usage);
            if (length == rest.size()) break;
            rest = rest.substr(length + 1);
        }
    }
    return steering;
}

// Writes the table's names, whatever form was read: "KeyW/ArrowUp" comes back as "w/up". Every
// usage must be in the table, since the lookup is not checked.
std::string KeyBindings::describe(const Steering& keys) {
    std::string text;
    for (const std::vector<uint16_t>& direction : keys) {
        if (!text.empty()) text += ' ';
        for (size_t i = 0; i < direction.size(); ++i) {
            if (i > 0) text += '/';
            text += positionOfUsage(direction[i])->name;
        }
    }
    return text;
}

std::string KeyBindings::clash() const {
    struct Job {
        int player;
        size_t direction;
    };
    std::vector<std::pair<uint16_t, Job>> seen;
    for (int p = 1; p <= 2; ++p) {
        for (size_t d = 0; d < 4; ++d) {
            for (uint16_t usage : steering(p)[d]) {
                const KeyPosition& position = *positionOfUsage(usage);
                // Both characters count because Shift reaches the second: "=" is refused as the
                // game's + key.
                for (uint8_t ch : {position.plain, position.shifted}) {
                    if (ch != 0 && kGameKeys.find(static_cast<char>(ch)) != std::string_view::npos) {
                        return job(p, d) + " " + quoted(usage) + " is the game's " + std::string(1, ch) + " key";
                    }
                }
                // seen holds the keys of both players met so far, so the later binding is reported
                // against the earlier one. A key repeated within one direction, such as "e/e", is
                // a clash too.
                auto other =
                    std::find_if(seen.begin(), seen.end(), [usage](const auto& s) { return s.first == usage; });
                if (other != seen.end()) {
                    return job(p, d) + " " + quoted(usage) + " is already " +
                           job(other->second.player, other->second.direction);
                }
                seen.push_back({usage, {p, d}});
            }
        }
    }
    return {};
}

std::optional<TypedKey> KeyBindings::inPlay(const KeyPosition& position, bool shift, bool ctrl) const {
    // With Ctrl held the bindings are passed over, and the key is read as the US keyboard has it.
    if (!ctrl) {
        for (int p = 1; p <= 2; ++p) {
            for (size_t d = 0; d < 4; ++d) {
                const std::vector<uint16_t>& keys = steering(p)[d];
                if (std::find(keys.begin(), keys.end(), position.usage) == keys.end()) continue;
                const char ch = steeringCharacter(p, static_cast<int>(d));
                // Shift makes the steering key's own shifted character, which the game ignores.
                return usKeyboardKey(named(std::string(1, ch)), shift && !position.keypad, false);
            }
        }
    }
    const TypedKey us = usKeyboardKey(position, shift, ctrl);
    for (const auto& characters : kSteeringCharacters) {
        // Reached by keys that steer nobody. Once player 1's up has moved from e to w, the e key
        // ends here and must not steer. The characters of both players are held back, whichever
        // player's keys were moved.
        if (std::find(characters.begin(), characters.end(), static_cast<char>(us.ch)) != characters.end()) {
            return std::nullopt;
        }
    }
    return us;
}

}  // namespace zm
