#pragma once
// The PC speaker as the game knows it, and its sound on a modern audio device.
//
// The tone model: the speaker is driven by the programmable timer, whose 1193182 Hz clock is
// divided by a 16-bit divisor. A request for f Hz loads 1193182 div f, so the tone sounds at
// 1193182 / divisor Hz; a request whose divisor does not fit in 16 bits (f of 18 Hz or less)
// is dropped before it reaches the timer and changes nothing. Loading a new divisor changes
// the pitch of a sounding tone without a break in the wave.
//
// The synthesis: a square wave with band-limited edges (so high tones do not alias), optionally
// through a small-speaker-in-a-case filter; at volume 100 a tone peaks at about -1 dBFS, and
// nothing ever reaches full scale.
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace zm {

inline constexpr int32_t kTimerClockHz = 1193182;
// The highest request that changes nothing: its divisor would need more than 16 bits.
inline constexpr int kHighestIgnoredHz = 18;
static_assert(kTimerClockHz / kHighestIgnoredHz > 65535 && kTimerClockHz / (kHighestIgnoredHz + 1) <= 65535);
inline constexpr int kSpeakerSampleRate = 48000;

// The timer divisor a request of hz loads, or 0 when the request changes nothing
// (18 Hz or less, and anything not above 0). The timer counts a divisor of 0 as 65536, so a
// request above the timer's clock sounds at 1193182 / 65536 Hz, as it did on the machine.
uint32_t toneDivisor(int hz);

// The pitch a divisor sounds at.
inline double divisorFrequency(uint32_t divisor) { return double(kTimerClockHz) / double(divisor); }

// Tone requests handed from the game's thread to the audio thread: the speaker's state is one
// word (the divisor, 0 when off), so a request is a compare and at most one atomic store and
// never waits. Only changes are posted, which keeps a loop of do-nothing requests cheap.
class ToneRequests {
public:
    // Game thread. Each returns whether it posted a change.
    bool sound(int hz);
    bool noSound();
    void bell() { bells_.fetch_add(1, std::memory_order_relaxed); }

    // Audio thread: the divisor now asked for (0 = off), and the bells rung so far.
    uint32_t divisor() const { return state_.load(std::memory_order_acquire); }
    uint32_t bellsRung() const { return bells_.load(std::memory_order_relaxed); }

private:
    std::atomic<uint32_t> state_{0};
    std::atomic<uint32_t> bells_{0};
    uint32_t posted_ = 0;  // the game thread's copy of the last state it stored
};

// How the speaker sounds, as the player sets it.
struct SpeakerOptions {
    int volume = 50;     // 0..100
    bool filter = true;  // the small speaker in a case: high-pass near 120 Hz, low-pass near 4 kHz
};

// One mono sample stream of the speaker (and the bell mixed over it) at kSpeakerSampleRate.
// Not thread-safe: the audio thread owns it and applies requests between renders.
class SpeakerSynth {
public:
    explicit SpeakerSynth(const SpeakerOptions& options = {});

    // Loads a divisor (1..65536); a sounding tone keeps its phase, a silent one starts.
    void setDivisor(uint32_t divisor);
    void stop();
    // Applies the state a ToneRequests word describes (0 = off), if it differs.
    void apply(uint32_t divisor) {
        if (divisor == 0) {
            stop();
        } else if (divisor != divisor_ || !on_) {
            setDivisor(divisor);
        }
    }
    void ringBell();
    // The player changed the volume or the filter: what sounds goes on at the new level, its
    // change of level band-limited as any edge is.
    void setOptions(const SpeakerOptions& options);

    bool sounding() const { return on_; }
    bool ringing() const { return bell_.on; }
    uint32_t divisor() const { return divisor_; }
    // The peak level of the plain wave (before the filter).
    float amplitude() const { return amplitude_; }

    void render(float* out, size_t frames);
    // Whether the samples just rendered end the sound: nothing sounds and they all stay below
    // -80 dBFS, so until the next request every sample is silence (the output may stop without
    // cutting off the last of a tone).
    bool quietAfter(const float* rendered, size_t frames) const;
    // A sample as it leaves: unchanged up to -1 dBFS, bent smoothly below full scale above.
    static float limited(float x);

private:
    // A square wave of one voice; its edges are handed to the step accumulator.
    struct Voice {
        bool on = false;
        double phase = 0.0;      // 0..1, high in the first half
        double increment = 0.0;  // cycles per sample
        float level() const;
    };
    struct Biquad {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double z1 = 0, z2 = 0;
        double step(double x);
    };

    void addStep(double fromEnd, float height);
    void silenceTone();
    void updateLevel();
    void advance(Voice& voice, float amplitude);
    float nextSample();

    int sampleRate_;
    float amplitude_;
    bool filterOn_;
    Biquad highPass_;
    Biquad lowPass_;

    Voice tone_;
    uint32_t divisor_ = 0;
    bool on_ = false;
    Voice bell_;
    long bellSamplesLeft_ = 0;

    // The output runs one sample behind, so an edge can round off the sample before it.
    float level_ = 0.0f;     // the plain wave's level at the end of the current sample
    float previous_ = 0.0f;  // the sample before, corrections included, not yet emitted
    float current_ = 0.0f;   // corrections for the current sample
};

}  // namespace zm
