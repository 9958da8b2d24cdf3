#include "platform/speaker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zm {

namespace {

constexpr uint32_t kZeroDivisorCount = 65536;  // what the timer makes of a divisor of 0

// Peak of the plain wave at volume 100. The high-pass lets an edge of a low tone through at
// nearly twice the wave's level (1.94 times at 55 Hz), so a filtered tone at volume 100 peaks at
// about -1 dBFS, and a mid tone about as loud in power as the plain wave.
constexpr float kFullVolumeLevel = 0.455f;
// Above this level (-1 dBFS) the output bends smoothly towards full scale instead of being cut
// off: only the bell over a loud tone gets there.
constexpr float kLimitFrom = 0.891f;
constexpr float kBellShare = 0.5f;  // the bell's level against the speaker's
constexpr double kBellHz = 800.0;
constexpr double kBellSeconds = 0.1;

constexpr double kHighPassHz = 120.0;  // the small cone gives little bass...
constexpr double kLowPassHz = 4000.0;  // ...and the case muffles the top

// Fundamentals above this are left silent (the wave's mean): the game asks for nothing near
// it, and edges closer than a few samples would only fold back as noise.
constexpr double kHighestToneHz = 12000.0;

// Sub-normal filter states would make every silent sample slow.
constexpr double kTiny = 1e-30;

}  // namespace

uint32_t toneDivisor(int hz) {
    if (hz <= kHighestIgnoredHz) return 0;
    uint32_t divisor = static_cast<uint32_t>(kTimerClockHz / hz);
    return divisor == 0 ? kZeroDivisorCount : divisor;
}

bool ToneRequests::sound(int hz) {
    uint32_t divisor = toneDivisor(hz);
    if (divisor == 0 || divisor == posted_) return false;
    posted_ = divisor;
    state_.store(divisor, std::memory_order_release);
    return true;
}

bool ToneRequests::noSound() {
    if (posted_ == 0) return false;
    posted_ = 0;
    state_.store(0, std::memory_order_release);
    return true;
}

float SpeakerSynth::Voice::level() const {
    if (!on) return 0.0f;
    return phase < 0.5 ? 1.0f : -1.0f;
}

double SpeakerSynth::Biquad::step(double x) {
    double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    if (std::abs(z1) < kTiny) z1 = 0.0;
    if (std::abs(z2) < kTiny) z2 = 0.0;
    return y;
}

SpeakerSynth::SpeakerSynth(const SpeakerOptions& options)
    : sampleRate_(kSpeakerSampleRate),
      amplitude_(kFullVolumeLevel * float(std::clamp(options.volume, 0, 100)) / 100.0f),
      filterOn_(options.filter) {
    const double rate = double(sampleRate_);
    // First-order high-pass: an edge decays without swinging back, as a cone does.
    double k = std::tan(std::numbers::pi * kHighPassHz / rate);
    highPass_.b0 = 1.0 / (1.0 + k);
    highPass_.b1 = -highPass_.b0;
    highPass_.a1 = (k - 1.0) / (k + 1.0);
    // Second-order Butterworth low-pass.
    double w0 = 2.0 * std::numbers::pi * kLowPassHz / rate;
    const double q = 1.0 / std::numbers::sqrt2;
    double alpha = std::sin(w0) / (2.0 * q);
    double c = std::cos(w0);
    double a0 = 1.0 + alpha;
    lowPass_.b0 = (1.0 - c) / 2.0 / a0;
    lowPass_.b1 = (1.0 - c) / a0;
    lowPass_.b2 = lowPass_.b0;
    lowPass_.a1 = -2.0 * c / a0;
    lowPass_.a2 = (1.0 - alpha) / a0;
}

void SpeakerSynth::setOptions(const SpeakerOptions& options) {
    const float before = level_;
    amplitude_ = kFullVolumeLevel * float(std::clamp(options.volume, 0, 100)) / 100.0f;
    filterOn_ = options.filter;
    updateLevel();
    if (level_ != before) addStep(0.0, level_ - before);
}

void SpeakerSynth::setDivisor(uint32_t divisor) {
    if (divisor == 0) return;
    divisor_ = divisor;
    on_ = true;
    double hz = divisorFrequency(divisor);
    if (hz > kHighestToneHz) {
        silenceTone();
    } else {
        tone_.increment = hz / double(sampleRate_);
        if (!tone_.on) {
            // A tone starts high; the step falls just after the last rendered sample.
            tone_.on = true;
            tone_.phase = 0.0;
            addStep(1.0, amplitude_);
        }
    }
    updateLevel();
}

void SpeakerSynth::stop() {
    if (!on_) return;
    on_ = false;
    silenceTone();
    updateLevel();
}

void SpeakerSynth::silenceTone() {
    if (!tone_.on) return;
    addStep(1.0, -amplitude_ * tone_.level());
    tone_.on = false;
}

void SpeakerSynth::updateLevel() { level_ = amplitude_ * tone_.level() + amplitude_ * kBellShare * bell_.level(); }

void SpeakerSynth::ringBell() {
    if (!bell_.on) {
        bell_.on = true;
        bell_.phase = 0.0;
        bell_.increment = kBellHz / double(sampleRate_);
        addStep(1.0, amplitude_ * kBellShare);
        updateLevel();
    }
    bellSamplesLeft_ = std::lround(kBellSeconds * sampleRate_);
}

// A step of the given height whose moment lies fromEnd samples before the end of the current
// sample (0 <= fromEnd <= 1; 1 between renders: just after the last sample out), rounded off over the two samples around it (a polynomial BLEP).
void SpeakerSynth::addStep(double fromEnd, float height) {
    double d = fromEnd;
    previous_ += float(height * d * d / 2.0);
    current_ -= float(height * (1.0 - d) * (1.0 - d) / 2.0);
}

void SpeakerSynth::advance(Voice& voice, float amplitude) {
    if (!voice.on) return;
    const double inc = voice.increment;
    const double end = voice.phase + inc;
    // The next half-cycle boundary after the phase: 0.5 falls, 1.0 rises, and so on.
    double edge = std::floor(voice.phase * 2.0) * 0.5 + 0.5;
    for (; edge <= end; edge += 0.5) {
        bool falls = std::lround(edge * 2.0) % 2 == 1;
        addStep((end - edge) / inc, falls ? -2.0f * amplitude : 2.0f * amplitude);
    }
    voice.phase = end - std::floor(end);
}

float SpeakerSynth::nextSample() {
    current_ = 0.0f;
    advance(tone_, amplitude_);
    const float bellAmplitude = amplitude_ * kBellShare;
    advance(bell_, bellAmplitude);
    if (bell_.on && --bellSamplesLeft_ <= 0) {
        addStep(0.0, -bellAmplitude * bell_.level());
        bell_.on = false;
    }
    updateLevel();

    float out = previous_;
    previous_ = level_ + current_;
    if (!filterOn_) return out;
    return float(lowPass_.step(highPass_.step(out)));
}

float SpeakerSynth::limited(float x) {
    const float size = std::abs(x);
    if (size <= kLimitFrom) return x;
    // A knee with the slope 1 where it starts, approaching full scale but never reaching it.
    const float room = 1.0f - kLimitFrom;
    const float over = (size - kLimitFrom) / room;
    return std::copysign(kLimitFrom + room * over / (1.0f + over), x);
}

void SpeakerSynth::render(float* out, size_t frames) {
    for (size_t i = 0; i < frames; ++i) out[i] = limited(nextSample());
}

bool SpeakerSynth::quietAfter(const float* rendered, size_t frames) const {
    constexpr float kSilence = 1e-4f;
    return !sounding() && !ringing() &&
           std::all_of(rendered, rendered + frames, [](float v) { return std::abs(v) < kSilence; });
}

}  // namespace zm
