#pragma once
// The page around the program, as the web platform calls it: the browser's clocks, the
// canvas, key events, the speaker's audio node, the page's storage and its script-mode output.
// Everything here is JavaScript in the page (page.js keeps the other half); only waitUntil
// and fetchText give the page back to the browser while they wait.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zm::browser {

// Milliseconds on the browser's monotonic clock.
double monotonicMs();
// The local time of day, to the hundredth.
TimeOfDay localTime();

struct Rect {
    int x, y, width, height;
};
// Shows the parts of a 640 x 350 RGBA frame that changed on the canvas.
void present(const uint8_t* rgba, const std::vector<Rect>& changed);
// Gives the page back to the browser until its clock reaches untilMs; with endOnKey a key
// press ends the wait early.
void waitUntil(double untilMs, bool endOnKey);

// One key press as the page saw it, or one character of text the page's typing field took
// (composed from a dead key and a letter, or given by an input method).
struct DomKey {
    std::string code;  // KeyboardEvent.code: the key's position
    std::string key;   // KeyboardEvent.key: what the player's layout makes of it
    bool shift = false;
    bool ctrl = false;
    bool typesText = false;  // its character, if any, follows as text of its own
    std::string text;        // the character (UTF-8) of a text event; code and key are empty
};
// Whether the player paused (the Pause key) or the page is hidden or without the keyboard,
// and showing it (the page's title; the speaker rests).
bool paused();
void showPaused(bool paused);

// The layer over the game is open or closed: while it is open its keys are taken though the game
// is held.
void showLayer(bool open);
// The page's settings, those kept in its storage and the page's own defaults for the others:
// one line each, the setting's name, a tab and its value as the options write it.
std::string pageSettings();
// Takes a setting and keeps it in the page's storage: empty when kept, otherwise why not (the
// setting then lasts while the page is open). The page applies its own (its sound, the speaker's
// volume and filter, the pause without the keyboard); the players' keys are the program's.
std::string keepSetting(const std::string& name, const std::string& value);
// The KeyboardEvent.code of each of a player's up, left, right and down keys, which that
// player's touch pad types.
void setSteering(int player, const std::vector<std::string>& codes);

// The screen the game reads keys for, which the page's touch controls follow: "title",
// "prompt", "play" or "names".
void showScreen(const char* name);

// Takes the oldest key press not yet taken; false when there is none.
bool takeKey(DomKey& out);
// While a name is typed, keys that type give their text too (composed from dead keys, or
// from an input method); otherwise the page keeps them from typing anything, which costs the
// browser nothing.
void setTypingNames(bool typing);

// Game controllers in the browser's standard layout. While a pad may be connected the page
// keeps *connected at 1: it sets it when one connects and clears it when a reading finds none
// (nullptr stops this). Nothing reads the pads meanwhile.
void watchGamepads(uint8_t* connected);
// One pad as a reading found it: the page's number for its connection, bit i of buttons for
// its button i held, and its left stick (axes 0 and 1) from -32767 to 32767.
struct GamepadState {
    int32_t id;
    uint32_t buttons;
    int32_t x, y;
};
// Fills out with the pads in the standard layout connected now, at most max; their count.
int readGamepads(GamepadState* out, int max);

// The speaker: the timer divisor now asked for (0 = off), and the bell.
void setTone(uint32_t divisor);
void ringBell();
// The text screens make no sound but the bell: there the audio rests (a bell wakes it briefly).
void setAudioResting(bool resting);

// The page's storage: a key's bytes (false when it has none), replacing them in one step
// (0 or an error number), and removing them.
bool storageGet(const std::string& key, std::string& bytes);
int storagePut(const std::string& key, const std::string& bytes);
void storageRemove(const std::string& key);

// The page's lock of a name, shared with the other pages of this site (another tab playing):
// true once it is held, false when another holder kept it for waitMs. One lock per id.
bool lockName(const std::string& name, int id, int waitMs);
void unlockName(int id);

// A parameter of the page's address (?name=value), empty when absent.
std::string queryParameter(const std::string& name);
// A file relative to the page; false with the reason in error.
bool fetchText(const std::string& path, std::string& text, std::string& error);

// Script mode's output in the page: a text or state dump, a shot (640 x 350 RGB), the end.
void writeTextDump(const std::string& name, const std::string& contents);
void writeShotDump(const std::string& name, const uint8_t* rgb, int width, int height);
void showExitStatus(int status);
// The stored table is damaged (fault says how): the page tells the player, and keeps the
// game's table beside it until the player resets it or loads another.
void reportDamagedTable(const std::string& fault);
// A file the player chose to load as the table, waiting for the program's check: its bytes,
// false when none waits. The answer: empty when the file is a table, else what is wrong.
bool takeTableToCheck(std::string& bytes);
void answerTableCheck(const std::string& fault);
// A recording of the run (?record=1), offered to the player once the program has ended.
void offerRecording(const std::string& script);
// A line for the player beside the canvas (a run-time error that ended the game).
void showMessage(const std::string& text);

}  // namespace zm::browser
