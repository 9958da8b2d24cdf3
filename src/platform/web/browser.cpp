/*
 * Carries calls between the C++ program and the page's JavaScript. The upper half holds JavaScript
 * bodies that convert pointers, flags and strings and hand them to Module.zm or to browser APIs;
 * the lower half wraps them in C++ types. Results of unknown length come back in memory the
 * JavaScript side allocates with _malloc and the C++ wrapper must free. Two bodies pack several
 * values into one tagged string, which takeKey and fetchText take apart, so each such pair has to
 * change together.
 */
#include "platform/web/browser.h"

#include <cerrno>
#include <cstdlib>
#include <emscripten.h>
#include <memory>

// The page's half lives in Module.zm (page.js). Strings cross as UTF-8 in the program's
// memory; bytes as pointer and length.

// clang-format off
EM_JS(double, zm_monotonic_ms, (), { return performance.now(); });

// A pointer arrives as a byte address, while HEAPU16 is indexed in two-byte units, hence the shift
// by one. Milliseconds are cut to hundredths, so 999 gives 99 and never 100.
EM_JS(void, zm_local_time, (uint16_t* out), {
    const d = new Date();
    HEAPU16[out >> 1] = d.getHours();
    HEAPU16[(out >> 1) + 1] = d.getMinutes();
    HEAPU16[(out >> 1) + 2] = d.getSeconds();
    HEAPU16[(out >> 1) + 3] = Math.floor(d.getMilliseconds() / 10);
});

// Both subarrays are views of the program's own memory, not copies. A rectangle is four 32-bit
// integers, so count rectangles span 4 * count entries of HEAP32.
EM_JS(void, zm_present, (const uint8_t* rgba, const int* rects, int count), {
    Module.zm.present(HEAPU8.subarray(rgba, rgba + 640 * 350 * 4), HEAP32.subarray(rects >> 2, (rects >> 2) + 4 * count));
});

// The program is suspended here until the page's promise settles, which lets the browser paint and
// deliver events.
EM_ASYNC_JS(void, zm_wait_until, (double untilMs, int endOnKey), { await Module.zm.waitUntil(untilMs, endOnKey); });

// "T" and the text, or "K", the shift, ctrl and typed flags, the code, a tab and the key.
EM_JS(char*, zm_take_key, (), {
    const k = Module.zm.takeKey();
    if (!k) return 0;
    const flag = (on) => (on ? "1" : "0");
    const text = "text" in k ? "T" + k.text : "K" + flag(k.shift) + flag(k.ctrl) + flag(k.typed) + k.code + "\t" + k.key;
    const size = lengthBytesUTF8(text) + 1;
    const p = _malloc(size);
    stringToUTF8(text, p, size);
    return p;
});

EM_JS(void, zm_set_typing_names, (int typing), { Module.zm.setTypingNames(typing !== 0); });
EM_JS(void, zm_show_screen, (const char* name), { Module.zm.showScreen(UTF8ToString(name)); });

EM_JS(void, zm_show_layer, (int open), { Module.zm.showLayer(open !== 0); });
// The extra byte is for the terminating zero. The block belongs to the C++ caller, which frees it
// through takeString.
EM_JS(char*, zm_page_settings, (), {
    const text = Module.zm.pageSettings();
    const size = lengthBytesUTF8(text) + 1;
    const p = _malloc(size);
    stringToUTF8(text, p, size);
    return p;
});
EM_JS(char*, zm_keep_setting, (const char* name, const char* value), {
    const why = Module.zm.keepSetting(UTF8ToString(name), UTF8ToString(value));
    const size = lengthBytesUTF8(why) + 1;
    const p = _malloc(size);
    stringToUTF8(why, p, size);
    return p;
});
EM_JS(void, zm_set_steering, (int player, const char* codes), {
    Module.zm.setSteering(player, UTF8ToString(codes).split(" "));
});

EM_JS(int, zm_paused, (), { return Module.zm.paused() ? 1 : 0; });
EM_JS(void, zm_show_paused, (int paused), { Module.zm.showPaused(paused !== 0); });

// The page keeps the address and writes to it after this call has returned, so the byte must stay
// alive until a null pointer replaces the callback.
EM_JS(void, zm_watch_gamepads, (uint8_t* connected), {
    Module.zm.watchGamepads(connected ? (on) => { HEAPU8[connected] = on ? 1 : 0; } : null);
});
EM_JS(int, zm_read_gamepads, (int32_t* out, int max), {
    return Module.zm.readGamepads(HEAP32.subarray(out >> 2, (out >> 2) + 4 * max));
});

EM_JS(void, zm_set_tone, (uint32_t divisor), { Module.zm.setTone(divisor); });
EM_JS(void, zm_ring_bell, (), { Module.zm.ringBell(); });
EM_JS(void, zm_set_audio_resting, (int resting), { Module.zm.setAudioResting(resting !== 0); });

// A null return means no entry. An entry of zero bytes still gets a one-byte block and size 0, so
// the two cases stay distinct. The caller frees the block.
EM_JS(uint8_t*, zm_storage_get, (const char* key, int* size), {
    const bytes = Module.zm.storageGet(UTF8ToString(key));
    if (bytes === null) return 0;
    const p = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, p);
    HEAP32[size >> 2] = bytes.length;
    return p;
});

// slice copies the bytes, unlike subarray, so what the page keeps does not change when the program
// reuses its memory.
EM_JS(int, zm_storage_put, (const char* key, const uint8_t* bytes, int size), {
    return Module.zm.storagePut(UTF8ToString(key), HEAPU8.slice(bytes, bytes + size)) ? 1 : 0;
});

EM_JS(void, zm_storage_remove, (const char* key), { Module.zm.storageRemove(UTF8ToString(key)); });

// Web Locks: the request's callback holds the lock until the promise it returns is settled.
EM_ASYNC_JS(int, zm_lock_name, (const char* name, int id, int waitMs), {
    if (!navigator.locks) return 1;
    const giveUp = new AbortController();
    const timer = setTimeout(() => giveUp.abort(), waitMs);
    try {
        // Two promises are at work. The outer one settles as soon as the lock is granted, which
        // lets the program go on; the inner one stays pending and so keeps the lock, until
        // zm_unlock_name calls the release function stored under the id.
        await new Promise((held, refused) => {
            navigator.locks
                .request(UTF8ToString(name), {signal: giveUp.signal},
                         () => new Promise((release) => { Module.zm.locks[id] = release; held(); }))
                .catch(refused);
        });
        return 1;
    } catch (e) {
        // Reached when the timer aborts the waiting request, and also when the browser refuses it
        // for another reason.
        return 0;
    } finally {
        clearTimeout(timer);
    }
});

// An id without a held lock is ignored, so unlocking twice does no harm.
EM_JS(void, zm_unlock_name, (int id), {
    const release = Module.zm.locks[id];
    delete Module.zm.locks[id];
    if (release) release();
});

// An absent parameter and one given without a value both come back as an empty string.
EM_JS(char*, zm_query_parameter, (const char* name), {
    const value = new URLSearchParams(location.search).get(UTF8ToString(name)) || "";
    const size = lengthBytesUTF8(value) + 1;
    const p = _malloc(size);
    stringToUTF8(value, p, size);
    return p;
});

// "+" and the text, or "-" and the reason the fetch failed.
EM_ASYNC_JS(char*, zm_fetch_text, (const char* path), {
    let text;
    try {
        // The no-store mode bypasses the browser's HTTP cache, so the file is requested anew each
        // time.
        const response = await fetch(UTF8ToString(path), {cache: "no-store"});
        // fetch does not reject on an HTTP error status, so ok has to be tested; a missing file
        // gives something like "-404 Not Found".
        text = response.ok ? "+" + await response.text() : "-" + response.status + " " + response.statusText;
    } catch (e) {
        // A request that got no usable response, such as a network failure, lands here with the
        // exception's message.
        text = "-" + e.message;
    }
    const size = lengthBytesUTF8(text) + 1;
    const p = _malloc(size);
    stringToUTF8(text, p, size);
    return p;
});

EM_JS(void, zm_text_dump, (const char* name, const char* contents), {
    Module.zm.writeDump(UTF8ToString(name), UTF8ToString(contents));
});

EM_JS(void, zm_shot_dump, (const char* name, const uint8_t* rgb, int width, int height), {
    Module.zm.writeShot(UTF8ToString(name), HEAPU8.subarray(rgb, rgb + width * height * 3), width, height);
});

EM_JS(void, zm_exit_status, (int status), { Module.zm.showExitStatus(status); });
EM_JS(void, zm_report_damaged_table, (const char* fault), { Module.zm.reportDamagedTable(UTF8ToString(fault)); });
// Same contract as zm_storage_get: null when nothing waits, otherwise a block the caller frees,
// with its length in size.
EM_JS(uint8_t*, zm_take_table_to_check, (int* size), {
    const bytes = Module.zm.takeTableToCheck();
    if (!bytes) return 0;
    const p = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, p);
    HEAP32[size >> 2] = bytes.length;
    return p;
});
EM_JS(void, zm_answer_table_check, (const char* fault), { Module.zm.answerTableCheck(UTF8ToString(fault)); });
EM_JS(void, zm_offer_recording, (const char* script), { Module.zm.offerRecording(UTF8ToString(script)); });
EM_JS(void, zm_show_message, (const char* text), { Module.zm.say(UTF8ToString(text)); });
// clang-format on

namespace zm::browser {

namespace {

// A string the page made with malloc, taken over.
std::string takeString(char* p) {
    // The owner frees the block even if building the string throws. A null pointer gives an empty
    // string.
    std::unique_ptr<char, decltype(&std::free)> owned(p, &std::free);
    return p ? std::string(p) : std::string();
}

}  // namespace

double monotonicMs() { return zm_monotonic_ms(); }

TimeOfDay localTime() {
    uint16_t t[4] = {};
    zm_local_time(t);
    return {t[0], t[1], t[2], t[3]};
}

void present(const uint8_t* rgba, const std::vector<Rect>& changed) {
    // The page reads the rectangles as a flat run of integers, so Rect must stay four ints without
    // padding, in the order x, y, width, height.
    static_assert(sizeof(Rect) == 4 * sizeof(int));
    zm_present(rgba, reinterpret_cast<const int*>(changed.data()), static_cast<int>(changed.size()));
}

void waitUntil(double untilMs, bool endOnKey) { zm_wait_until(untilMs, endOnKey ? 1 : 0); }

bool takeKey(DomKey& out) {
    char* p = zm_take_key();
    if (!p) return false;
    std::string text = takeString(p);
    // Clears what an earlier key left in the caller's object, since a text event fills in text
    // alone and a key press leaves text empty.
    out = DomKey{};
    if (text[0] == 'T') {
        out.text = text.substr(1);
        return true;
    }
    // Positions 1 to 3 are the flags and the code starts at 4. "K100KeyA", a tab and "A" gives
    // shift set, ctrl and typesText clear, code "KeyA" and key "A". The first tab from there is
    // the separator.
    size_t tab = text.find('\t', 4);
    out.shift = text[1] == '1';
    out.ctrl = text[2] == '1';
    out.typesText = text[3] == '1';
    out.code = text.substr(4, tab - 4);
    out.key = tab == std::string::npos ? std::string() : text.substr(tab + 1);
    return true;
}

void setTypingNames(bool typing) { zm_set_typing_names(typing ? 1 : 0); }
void showScreen(const char* name) { zm_show_screen(name); }

void showLayer(bool open) { zm_show_layer(open ? 1 : 0); }
std::string pageSettings() { return takeString(zm_page_settings()); }
std::string keepSetting(const std::string& name, const std::string& value) {
    return takeString(zm_keep_setting(name.c_str(), value.c_str()));
}
void setSteering(int player, const std::vector<std::string>& codes) {
    // The codes cross as one string separated by spaces, which the page splits again, so a code
    // must not contain a space. Their order is kept.
    std::string joined;
    for (const std::string& code : codes) joined += (joined.empty() ? "" : " ") + code;
    zm_set_steering(player, joined.c_str());
}

bool paused() { return zm_paused() != 0; }
void showPaused(bool paused) { zm_show_paused(paused ? 1 : 0); }

void watchGamepads(uint8_t* connected) { zm_watch_gamepads(connected); }

int readGamepads(GamepadState* out, int max) {
    // The page fills the array as four 32-bit integers per pad, so a field added to GamepadState
    // has to be matched there.
    static_assert(sizeof(GamepadState) == 4 * sizeof(int32_t));
    return zm_read_gamepads(reinterpret_cast<int32_t*>(out), max);
}

void setTone(uint32_t divisor) { zm_set_tone(divisor); }
void ringBell() { zm_ring_bell(); }
void setAudioResting(bool resting) { zm_set_audio_resting(resting ? 1 : 0); }

// The length comes separately, so zero bytes in the data survive. When there is no entry, bytes is
// left as it was.
bool storageGet(const std::string& key, std::string& bytes) {
    int size = 0;
    uint8_t* p = zm_storage_get(key.c_str(), &size);
    if (!p) return false;
    bytes.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(size));
    std::free(p);
    return true;
}

// The page answers only yes or no, so every refusal is reported as ENOSPC.
int storagePut(const std::string& key, const std::string& bytes) {
    return zm_storage_put(key.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()))
               ? 0
               : ENOSPC;
}

void storageRemove(const std::string& key) { zm_storage_remove(key.c_str()); }

bool lockName(const std::string& name, int id, int waitMs) { return zm_lock_name(name.c_str(), id, waitMs) != 0; }
void unlockName(int id) { zm_unlock_name(id); }

std::string queryParameter(const std::string& name) { return takeString(zm_query_parameter(name.c_str())); }

bool fetchText(const std::string& path, std::string& text, std::string& error) {
    std::string answer = takeString(zm_fetch_text(path.c_str()));
    // Exactly one of text and error is written, and the sign in front is dropped from it.
    if (answer.empty() || answer[0] != '+') {
        error = answer.empty() ? std::string("no answer") : answer.substr(1);
        return false;
    }
    text = answer.substr(1);
    return true;
}

void writeTextDump(const std::string& name, const std::string& contents) {
    // The contents cross as a zero-terminated string, so they end at the first zero byte.
    zm_text_dump(name.c_str(), contents.c_str());
}

void writeShotDump(const std::string& name, const uint8_t* rgb, int width, int height) {
    zm_shot_dump(name.c_str(), rgb, width, height);
}

void showExitStatus(int status) { zm_exit_status(status); }
void reportDamagedTable(const std::string& fault) { zm_report_damaged_table(fault.c_str()); }

// False leaves bytes untouched. A waiting file of length 0 still returns true, with bytes empty.
bool takeTableToCheck(std::string& bytes) {
    int size = 0;
    uint8_t* p = zm_take_table_to_check(&size);
    if (!p) return false;
    bytes.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(size));
    std::free(p);
    return true;
}

void answerTableCheck(const std::string& fault) { zm_answer_table_check(fault.c_str()); }

void offerRecording(const std::string& script) { zm_offer_recording(script.c_str()); }
void showMessage(const std::string& text) { zm_show_message(text.c_str()); }

}  // namespace zm::browser
