#pragma once
// The speaker on an SDL audio device: tone requests from the game thread, synthesis in the
// device's callback. Without a device the game plays on silently.
#include <string>

namespace zm {

struct AudioOptions {
    int volume = 50;            // 0..100
    bool speakerFilter = true;  // high-pass near 120 Hz and low-pass near 4 kHz
};

class SdlAudio {
public:
    SdlAudio();
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Returns false with a message when no audio device could be opened; the calls below
    // then do nothing.
    bool open(const AudioOptions& options, std::string& error);
    void sound(int hz);
    void noSound();
    // A short beep for the text screen's bell character.
    void bell();

private:
    struct Impl;
    Impl* impl_ = nullptr;
};

}  // namespace zm
