// The speaker's synthesis for the browser's audio thread: a module of its own that the
// AudioWorklet instantiates, rendering the same band-limited wave through the same filter
// as the desktop program. The worklet owns the one synth it makes and renders in quanta.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/speaker.h"

namespace {

// The largest quantum the worklet asks for at once (Web Audio renders 128 frames).
constexpr size_t kMaxFrames = 1024;

struct WorkletSpeaker {
    explicit WorkletSpeaker(const zm::SpeakerOptions& options) : synth(options), buffer(kMaxFrames) {}
    zm::SpeakerSynth synth;
    std::vector<float> buffer;
};

}  // namespace

extern "C" {

// A synth at the speaker's sample rate (the audio context runs at it too); volume 0..100,
// filter 0 or 1.
WorkletSpeaker* zm_speaker_new(int volume, int filter) {
    zm::SpeakerOptions options;
    options.volume = volume;
    options.filter = filter != 0;
    return std::make_unique<WorkletSpeaker>(options).release();  // lives as long as the worklet
}

// Where render leaves its samples: kMaxFrames floats.
float* zm_speaker_buffer(WorkletSpeaker* speaker) { return speaker->buffer.data(); }

// Renders a quantum; 1 when it ends the sound, so that the quanta after it are silence until
// the next request and need no rendering.
int zm_speaker_render(WorkletSpeaker* speaker, int frames) {
    const size_t n = std::min(static_cast<size_t>(frames), kMaxFrames);
    speaker->synth.render(speaker->buffer.data(), n);
    return speaker->synth.quietAfter(speaker->buffer.data(), n) ? 1 : 0;
}

// The speaker's state as the game last set it: a timer divisor, or 0 for silence.
void zm_speaker_apply(WorkletSpeaker* speaker, uint32_t divisor) { speaker->synth.apply(divisor); }

void zm_speaker_bell(WorkletSpeaker* speaker) { speaker->synth.ringBell(); }

// The player changed the volume (0..100) or the filter (0 or 1): heard from the next quantum.
void zm_speaker_options(WorkletSpeaker* speaker, int volume, int filter) {
    zm::SpeakerOptions options;
    options.volume = volume;
    options.filter = filter != 0;
    speaker->synth.setOptions(options);
}
}
