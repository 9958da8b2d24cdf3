#include "platform/speaker.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace zm {

namespace {

constexpr int kRate = kSpeakerSampleRate;

SpeakerOptions plainWave(int volume = 50) { return {volume, false}; }

std::vector<float> render(SpeakerSynth& synth, size_t frames) {
    std::vector<float> out(frames);
    synth.render(out.data(), frames);
    return out;
}

// Times (in samples, interpolated) where the wave crosses zero going down.
std::vector<double> fallingCrossings(const std::vector<float>& s) {
    std::vector<double> times;
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i - 1] > 0.0f && s[i] <= 0.0f) times.push_back(double(i - 1) + s[i - 1] / (s[i - 1] - s[i]));
    }
    return times;
}

double measuredHz(const std::vector<float>& s) {
    auto t = fallingCrossings(s);
    if (t.size() < 2) return 0.0;
    return double(t.size() - 1) * kRate / (t.back() - t.front());
}

float peak(const std::vector<float>& s, size_t from = 0) {
    float p = 0.0f;
    for (size_t i = from; i < s.size(); ++i) p = std::max(p, std::abs(s[i]));
    return p;
}

// The amplitude of one frequency in the signal (a single DFT bin).
double amplitudeAt(const std::vector<float>& s, double hz) {
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        double w = 2.0 * std::numbers::pi * hz * double(i) / kRate;
        re += s[i] * std::cos(w);
        im += s[i] * std::sin(w);
    }
    return 2.0 * std::hypot(re, im) / double(s.size());
}

}  // namespace

TEST(ToneDivisor, IsTheTimerClockDividedByTheRequestAndDropsWhatDoesNotFit) {
    struct Case {
        int hz;
        uint32_t divisor;
    };
    const Case cases[] = {
        {440, 2711},
        {25, 47727},
        {35, 34090},
        {1760, 677},
        {19, 62799},  // the lowest tone the timer can make
        {18, 0},      // 66287 does not fit in 16 bits: no effect
        {1, 0},
        {0, 0},
        {-300, 0},
        {kTimerClockHz, 1},
        {kTimerClockHz + 1, 65536},  // a divisor of 0 counts as 65536
    };
    for (const Case& c : cases) EXPECT_EQ(toneDivisor(c.hz), c.divisor) << c.hz << " Hz";
}

TEST(SpeakerSynth, SoundsAtTheTimersPitchNotTheRequestedOne) {
    // 440 Hz loads 2711 and sounds at 440.13 Hz, which a long render tells apart from 440.
    for (int hz : {25, 35, 440, 831, 1760}) {
        SpeakerSynth synth(plainWave());
        synth.setDivisor(toneDivisor(hz));
        const double expected = divisorFrequency(toneDivisor(hz));
        double got = measuredHz(render(synth, 4 * kRate));
        EXPECT_NEAR(got, expected, expected * 1e-6) << hz << " Hz";
    }
}

TEST(SpeakerSynth, TheSpeakerFilterKeepsThePitch) {
    for (int hz : {25, 277, 415, 831, 1760}) {
        SpeakerSynth synth({50, true});
        synth.setDivisor(toneDivisor(hz));
        auto s = render(synth, 2 * kRate);
        s.erase(s.begin(), s.begin() + kRate / 10);  // let the filter settle
        const double expected = divisorFrequency(toneDivisor(hz));
        EXPECT_NEAR(measuredHz(s), expected, expected * 1e-4) << hz << " Hz";
    }
}

// Drives the synthesis the way the audio callback does: requests from the game thread are
// applied at the start of each buffer.
struct Device {
    ToneRequests requests;
    SpeakerSynth synth{plainWave()};
    std::vector<float> out;
    void play(size_t frames) {
        synth.apply(requests.divisor());
        auto s = render(synth, frames);
        out.insert(out.end(), s.begin(), s.end());
    }
};

TEST(SpeakerSynth, ARequestOfEighteenHertzOrLessChangesNothing) {
    for (int low : {18, 1, 0, -40}) {
        Device with, without;
        for (Device* d : {&with, &without}) {
            d->play(1000);  // silent
            if (d == &with) d->requests.sound(low);
            d->play(1000);  // still silent
            d->requests.sound(440);
            d->play(777);
            if (d == &with) d->requests.sound(low);  // while the tone sounds
            d->play(5000);
            d->requests.noSound();
            if (d == &with) d->requests.sound(low);  // after a stop
            d->play(1000);
        }
        EXPECT_EQ(with.out, without.out) << low << " Hz";
        EXPECT_EQ(peak({with.out.begin(), with.out.begin() + 2000}), 0.0f) << "silent start";
    }
}

TEST(SpeakerSynth, ThePitchChangesWithoutABreakInTheWave) {
    SpeakerSynth synth(plainWave());
    const uint32_t first = toneDivisor(440), second = toneDivisor(880);
    synth.setDivisor(first);
    // Stop a quarter-cycle into the wave: still high, a quarter-cycle before the fall.
    const double inc1 = divisorFrequency(first) / kRate, inc2 = divisorFrequency(second) / kRate;
    size_t before = size_t(std::lround(10.25 / inc1));
    double phase = std::fmod(double(before) * inc1, 1.0);
    ASSERT_LT(phase, 0.5);
    auto a = render(synth, before);
    synth.setDivisor(second);
    auto b = render(synth, kRate / 10);

    // The first fall comes where the phase carries it, not where a restarted wave would put
    // it (half a cycle on).
    auto falls = fallingCrossings(b);
    ASSERT_FALSE(falls.empty());
    double expected = (0.5 - phase) / inc2;
    EXPECT_NEAR(falls.front(), expected, 0.15);

    // Nowhere a jump beyond a band-limited edge (1.5 times the level at most).
    std::vector<float> all = a;
    all.insert(all.end(), b.begin(), b.end());
    float largest = 0.0f;
    for (size_t i = 1; i < all.size(); ++i) largest = std::max(largest, std::abs(all[i] - all[i - 1]));
    EXPECT_LE(largest, 1.5f * synth.amplitude() + 1e-5f);
}

TEST(SpeakerSynth, StartAndStopAreRoundedOffToo) {
    SpeakerSynth synth(plainWave());
    std::vector<float> all = render(synth, 10);
    for (size_t cut : {10u, 37u, 54u, 81u}) {  // stop at various points of the wave
        synth.setDivisor(toneDivisor(440));
        auto on = render(synth, cut);
        synth.stop();
        auto off = render(synth, 10);
        all.insert(all.end(), on.begin(), on.end());
        all.insert(all.end(), off.begin(), off.end());
    }
    for (size_t i = 1; i < all.size(); ++i) {
        ASSERT_LE(std::abs(all[i] - all[i - 1]), 1.5f * synth.amplitude() + 1e-5f) << "at " << i;
    }
}

TEST(SpeakerSynth, StopGivesSilence) {
    {
        SpeakerSynth synth(plainWave());
        synth.setDivisor(toneDivisor(415));
        render(synth, 1234);
        synth.stop();
        EXPECT_FALSE(synth.sounding());
        auto s = render(synth, 4800);
        EXPECT_EQ(peak(s, 1), 0.0f);  // after the edge's last sample, nothing
    }
    {
        SpeakerSynth synth({100, true});
        synth.setDivisor(toneDivisor(25));
        render(synth, 1234);
        synth.stop();
        auto s = render(synth, kRate);
        EXPECT_LT(peak(s, kRate / 20), 1e-4f);  // the filter dies away within 50 ms
    }
}

TEST(SpeakerSynth, ToneAboveHearingIsSilentNotAStuckLevel) {
    SpeakerSynth synth(plainWave(100));
    synth.setDivisor(toneDivisor(440));
    render(synth, 100);
    synth.setDivisor(toneDivisor(30000));
    EXPECT_TRUE(synth.sounding());
    EXPECT_EQ(peak(render(synth, 4800), 1), 0.0f);
    synth.setDivisor(toneDivisor(440));
    EXPECT_NEAR(measuredHz(render(synth, kRate)), divisorFrequency(2711), 0.01);
}

double dbfs(double level) { return 20.0 * std::log10(level); }

double rms(const std::vector<float>& s, size_t from = 0) {
    double sum = 0;
    for (size_t i = from; i < s.size(); ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(s.size() - from));
}

// Volume 100 through the speaker filter: the loudest tone (a low one, whose edges the high-pass
// lets through at nearly twice the wave) peaks at about -1 dBFS, none above; the volume scales
// the level, and the plain wave is about as loud in power as the filtered one.
TEST(SpeakerSynth, AtVolumeHundredTheLoudestTonePeaksNearMinusOneDbfs) {
    float loudest = 0;
    for (int hz : {25, 55, 110, 220, 440, 880, 1760, 3520}) {
        SCOPED_TRACE(testing::Message() << hz << " Hz");
        SpeakerSynth loud({100, true}), half({50, true}), plain({100, false});
        for (SpeakerSynth* s : {&loud, &half, &plain}) s->setDivisor(toneDivisor(hz));
        std::vector<float> l = render(loud, kRate / 2), h = render(half, kRate / 2), p = render(plain, kRate / 2);
        EXPECT_LE(dbfs(peak(l)), -1.0);
        EXPECT_NEAR(peak(h), peak(l) / 2.0f, 1e-4f);
        if (hz >= 220 && hz <= 1760) {
            EXPECT_NEAR(dbfs(rms(p, kRate / 10)), dbfs(rms(l, kRate / 10)), 1.5);
        }
        loudest = std::max(loudest, peak(l));
    }
    EXPECT_GT(dbfs(loudest), -1.5);
}

// The volume and the filter changed while a tone sounds: it goes on as a speaker made so sounds.
TEST(SpeakerSynth, ANewVolumeOrFilterIsHeardOnTheToneSounding) {
    for (const SpeakerOptions& now : {SpeakerOptions{25, true}, SpeakerOptions{100, false}, SpeakerOptions{0, true}}) {
        SCOPED_TRACE(testing::Message() << "volume " << now.volume << " filter " << now.filter);
        SpeakerSynth changed({50, true}), made(now);
        for (SpeakerSynth* s : {&changed, &made}) s->setDivisor(toneDivisor(440));
        render(changed, kRate / 10);
        changed.setOptions(now);
        std::vector<float> after = render(changed, kRate / 2), expected = render(made, kRate / 2);
        EXPECT_NEAR(peak(after, kRate / 20), peak(expected, kRate / 20), 0.02f);  // once the change has died away
        EXPECT_NEAR(rms(after, kRate / 10), rms(expected, kRate / 10), 0.01f);
    }
}

// The default is about as loud as ordinary desktop audio: a mid tone's power near -14 dBFS.
TEST(SpeakerSynth, TheDefaultVolumeIsDesktopLoud) {
    SpeakerSynth synth({SpeakerOptions{}.volume, true});
    synth.setDivisor(toneDivisor(440));
    EXPECT_NEAR(dbfs(rms(render(synth, kRate / 2), kRate / 10)), -14.0, 3.0);
}

// The loudest the speaker gets, a low tone at volume 100 with the bell over it, starting and
// stopping: nothing reaches full scale, the level bends smoothly instead of being cut off, and
// no sample jumps further than the wave's own band-limited edges do.
TEST(SpeakerSynth, NothingClipsOrClicksAtAnyVolume) {
    for (int volume : {10, 50, 100}) {
        for (bool filter : {false, true}) {
            SCOPED_TRACE(testing::Message() << "volume " << volume << " filter " << filter);
            SpeakerSynth synth({volume, filter});
            std::vector<float> all;
            auto play = [&](size_t frames) {
                std::vector<float> s = render(synth, frames);
                all.insert(all.end(), s.begin(), s.end());
            };
            synth.setDivisor(toneDivisor(55));
            play(kRate / 10);
            synth.ringBell();
            play(kRate / 5);
            synth.setDivisor(toneDivisor(1760));
            play(kRate / 10);
            synth.stop();
            play(kRate / 10);
            float largestStep = 0;
            for (size_t i = 1; i < all.size(); ++i) largestStep = std::max(largestStep, std::abs(all[i] - all[i - 1]));
            EXPECT_LT(peak(all), 0.99f);
            EXPECT_LE(largestStep, 1.5f * 1.5f * synth.amplitude() + 1e-5f);  // a tone's and the bell's edges at once
        }
    }
    EXPECT_EQ(SpeakerSynth::limited(0.5f), 0.5f);
    EXPECT_LT(SpeakerSynth::limited(3.0f), 1.0f);
    EXPECT_GT(SpeakerSynth::limited(0.95f), SpeakerSynth::limited(0.92f));
}

TEST(SpeakerSynth, HighTonesDoNotFoldBackIntoTheAudibleRange) {
    // 1762.45 Hz: its 27th harmonic lies 414 Hz below 48 kHz, so a plain square wave drawn
    // sample by sample would carry a loud 414 Hz tone that the game never played.
    SpeakerSynth synth(plainWave(100));
    const uint32_t divisor = toneDivisor(1760);
    synth.setDivisor(divisor);
    auto s = render(synth, kRate);
    const double f0 = divisorFrequency(divisor);
    const double alias = kRate - 27.0 * f0;
    double fundamental = amplitudeAt(s, f0);
    double folded = amplitudeAt(s, alias);
    // A naive square puts it at 1/27 of the fundamental (-29 dB).
    EXPECT_LT(folded / fundamental, std::pow(10.0, -45.0 / 20.0));
}

TEST(SpeakerSynth, TheBellIsAShortBeepOverTheSpeaker) {
    SpeakerSynth synth(plainWave());
    synth.ringBell();
    auto s = render(synth, kRate / 5);
    std::vector<float> beep(s.begin(), s.begin() + kRate / 10);
    EXPECT_NEAR(measuredHz(beep), 800.0, 0.5);
    EXPECT_EQ(peak(s, kRate / 10 + 1), 0.0f);
    EXPECT_FALSE(synth.sounding());  // the bell is not the speaker's tone
}

TEST(ToneRequests, OnlyTheLatestStateIsHandedOverAndDoNothingRequestsStayCheap) {
    ToneRequests r;
    for (int i = 0; i < 100000; ++i) {  // the speed calibration's loop
        r.sound(1);
        r.noSound();
    }
    EXPECT_EQ(r.divisor(), 0u);
    r.sound(440);
    r.sound(18);
    EXPECT_EQ(r.divisor(), 2711u);
    r.sound(831);
    EXPECT_EQ(r.divisor(), 1435u);
    r.noSound();
    r.sound(0);
    EXPECT_EQ(r.divisor(), 0u);
    r.bell();
    r.bell();
    EXPECT_EQ(r.bellsRung(), 2u);
}

TEST(ToneRequests, EachRequestSaysWhetherItChangedTheTone) {
    constexpr int kOff = -1;  // noSound
    struct Step {
        int hz;
        bool changed;
        uint32_t divisor;  // what the audio thread is asked for after it
    };
    const Step steps[] = {
        {kOff, false, 0},    // silent already
        {1, false, 0},       // beyond the timer: dropped
        {0, false, 0},       // no tone at all
        {440, true, 2711},   // a tone starts
        {440, false, 2711},  // the tone it sounds
        {18, false, 2711},   // dropped: the tone sounds on
        {831, true, 1435},   // a new pitch
        {kOff, true, 0},     // the tone stops
        {kOff, false, 0},    // silent again
    };
    ToneRequests r;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        EXPECT_EQ(s.hz == kOff ? r.noSound() : r.sound(s.hz), s.changed) << "step " << i + 1 << ", " << s.hz << " Hz";
        EXPECT_EQ(r.divisor(), s.divisor) << "step " << i + 1;
    }
}

}  // namespace zm
