#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <atomic>

namespace zm {

namespace {
// 256 frames at 48 kHz is 5.3 ms: a request is heard at the start of the next buffer.
constexpr Uint16 kBufferFrames = 256;
}  // namespace

struct SdlAudio::Impl {
    ToneRequests requests;  // written by the game thread
    SpeakerSynth synth;     // owned by the audio thread once the device runs
    uint32_t bellsHeard = 0;
    SDL_AudioDeviceID device = 0;  // 0 while closed
    bool opened = false;           // open() succeeded: the device may be closed for a rest
    bool resting = false;
    bool paused = false;
    // Audible requests posted by the game thread, and the count the audio thread had seen when it
    // last rendered a whole buffer of silence with nothing left to play: equal, the device may
    // close without a click.
    std::atomic<uint32_t> audibleRequests{0};
    std::atomic<uint32_t> silentAfter{0};
    std::atomic<uint64_t> framesRendered{0};  // written by the audio thread
    SDL_AudioSpec wanted{};
    AudioFormat format;

    bool start() {
        if (device != 0) return true;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to whatever the hardware wants, we always render the same.
        device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &have, 0);
        if (device == 0) return false;
        format = {have.freq, have.channels, SDL_AUDIO_BITSIZE(have.format) / 8, SDL_AUDIO_ISFLOAT(have.format) != 0,
                  have.samples};
        SDL_PauseAudioDevice(device, paused ? 1 : 0);
        return true;
    }
    void stop() {
        if (device == 0) return;
        SDL_CloseAudioDevice(device);
        device = 0;
    }
    bool quiet() const {
        return requests.divisor() == 0 &&
               silentAfter.load(std::memory_order_acquire) == audibleRequests.load(std::memory_order_acquire);
    }
    // Closes the device for a rest once the speaker has died away.
    void restIfQuiet() {
        if (resting && quiet()) stop();
    }

    static void SDLCALL fill(void* userdata, Uint8* stream, int len) {
        auto& self = *static_cast<Impl*>(userdata);
        const uint32_t requested = self.audibleRequests.load(std::memory_order_acquire);
        self.synth.apply(self.requests.divisor());
        uint32_t bells = self.requests.bellsRung();
        if (bells != self.bellsHeard) {
            self.bellsHeard = bells;
            self.synth.ringBell();
        }
        auto* out = reinterpret_cast<float*>(stream);
        const size_t frames = size_t(len) / sizeof(float);
        self.synth.render(out, frames);
        self.framesRendered.fetch_add(frames, std::memory_order_release);
        if (self.synth.quietAfter(out, frames)) self.silentAfter.store(requested, std::memory_order_release);
    }
};

SdlAudio::SdlAudio() : impl_(std::make_unique<Impl>()) {}

SdlAudio::~SdlAudio() {
    if (impl_->opened) {
        impl_->stop();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool SdlAudio::open(const SpeakerOptions& options, std::string& error) {
    if (impl_->device != 0) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return false;
    }
    impl_->synth = SpeakerSynth(options);

    SDL_AudioSpec& want = impl_->wanted;
    want.freq = kSpeakerSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = kBufferFrames;
    want.callback = &Impl::fill;
    want.userdata = impl_.get();
    if (!impl_->start()) {
        error = std::string("no audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    impl_->opened = true;
    return true;
}

void SdlAudio::setResting(bool resting) {
    if (!impl_->opened) return;
    impl_->resting = resting;
    // A tone left sounding keeps the device, as the speaker would keep sounding, and a tone just
    // stopped until it has died away. The close itself waits for the device's thread to end its
    // buffer (10 ms and more), so it is left to settle(), in a wait, never in the program's way:
    // at the start, the device opened to see that there is one would otherwise hold back the
    // first frame.
    if (!resting) impl_->start();
}

void SdlAudio::pause(bool paused) {
    impl_->paused = paused;
    if (impl_->device != 0) SDL_PauseAudioDevice(impl_->device, paused ? 1 : 0);
}

void SdlAudio::setOptions(const SpeakerOptions& options) {
    if (impl_->device != 0) SDL_LockAudioDevice(impl_->device);
    impl_->synth.setOptions(options);
    if (impl_->device != 0) SDL_UnlockAudioDevice(impl_->device);
}

void SdlAudio::settle() {
    if (impl_->opened && impl_->device != 0) impl_->restIfQuiet();
}

bool SdlAudio::sound(int hz) {
    if (!impl_->opened) return false;
    // Posted before it is counted: a buffer rendered after the count has seen the request.
    const bool changed = impl_->requests.sound(hz);
    if (toneDivisor(hz) != 0) impl_->audibleRequests.fetch_add(1, std::memory_order_acq_rel);
    // The calibration's 1 Hz requests change nothing and keep a resting device closed.
    if (impl_->device == 0 && impl_->requests.divisor() != 0) impl_->start();
    return changed;
}

bool SdlAudio::noSound() { return impl_->opened && impl_->requests.noSound(); }

void SdlAudio::bell() {
    if (!impl_->opened) return;
    impl_->requests.bell();
    impl_->audibleRequests.fetch_add(1, std::memory_order_acq_rel);
    impl_->start();
}

AudioFormat SdlAudio::format() const { return impl_->format; }

uint64_t SdlAudio::framesPlayed() const { return impl_->framesRendered.load(std::memory_order_acquire); }

}  // namespace zm
