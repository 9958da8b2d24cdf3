#pragma once
// The speaker on an SDL audio device: tone requests from the game thread, synthesis in the
// device's callback. Without a device the game plays on silently.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/speaker.h"

namespace zm {

// What the opened device plays: the speaker renders mono 32-bit float samples at 48 kHz.
struct AudioFormat {
    int sampleRate = 0;
    int channels = 0;
    int bytesPerSample = 0;
    bool isFloat = false;
    int bufferFrames = 0;
};

class SdlAudio {
public:
    SdlAudio();
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Returns false with a message when no audio device could be opened; the calls below
    // then do nothing.
    bool open(const SpeakerOptions& options, std::string& error);
    // A tone request; each returns whether it changed what the speaker sounds (never without
    // a device). A change is heard from the start of the first buffer the device begins after it.
    bool sound(int hz);
    bool noSound();
    // A short beep for the text screen's bell character.
    void bell();
    // While the text screens show nothing sounds but the bell, so the device is closed and its
    // thread no longer wakes for every buffer of silence; an audible tone or a bell opens it
    // again, and so does the end of the rest (play).
    void setResting(bool resting);
    // Closes a resting device once what it last played has died away; called as window events
    // are taken, so the close's wait for the device's thread falls in a wait of the program.
    void settle();
    // While paused the speaker stands still: what it sounds stops where it is and goes on from
    // there when the pause ends.
    void pause(bool paused);
    // The volume or the filter changed: heard from the next buffer.
    void setOptions(const SpeakerOptions& options);
    // The device's format once open (all zero before).
    AudioFormat format() const;
    // The device's own clock: frames it has rendered since open, at its own pace.
    uint64_t framesPlayed() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zm
