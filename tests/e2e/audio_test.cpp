// The speaker as it really comes out of the audio device: SDL's disk driver writes every sample
// the device plays to a file, and the level-start tune is found in it note by note.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <signal.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "e2e/run_binary.h"
#include "e2e/x_session.h"  // last, for Xlib's macros
#include "platform/platform.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/speaker.h"
#include "sound/tunes.h"

namespace zm {

namespace {

// What SdlAudio opens (it allows SDL no changes): what the disk driver writes.
constexpr AudioFormat kDeviceFormat = {kSpeakerSampleRate, 1, 4, true, 256};

// The game's speaker on the audio device, with delays on the device's own clock: a busy
// machine that holds up the device's thread then stretches the waits with it, and the notes
// in the file keep their lengths.
class AudioOnlyPlatform : public Platform {
public:
    explicit AudioOnlyPlatform(SdlAudio& audio) : audio_(audio) {}
    void sound(int hz) override { audio_.sound(hz); }
    void noSound() override { audio_.noSound(); }
    void delay(int ms) override {
        dueFrames_ += uint64_t(ms) * uint64_t(kSpeakerSampleRate) / 1000;  // deadlines, so the waits do not drift
        // A device that stops playing ends the wait at a generous deadline; the file then shows it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms) + std::chrono::seconds(10);
        while (audio_.framesPlayed() < dueFrames_ && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    TimeOfDay timeOfDay() override { return {}; }

protected:
    void pumpEvents() override {}
    void waitForInput() override { throw ProgramExit{3}; }

private:
    SdlAudio& audio_;
    uint64_t dueFrames_ = audio_.framesPlayed();
};

// Sets the SDL audio driver for one test and takes it away again.
class DiskAudio {
public:
    explicit DiskAudio(const std::filesystem::path& file) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    }
    ~DiskAudio() {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
};

std::vector<float> readSamples(const std::filesystem::path& file, const AudioFormat& f) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t frameBytes = size_t(f.bytesPerSample) * size_t(f.channels);
    std::vector<float> out;
    for (size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        if (f.isFloat && f.bytesPerSample == 4) {
            float s;
            std::memcpy(&s, &bytes[at], 4);
            out.push_back(s);
        } else if (!f.isFloat && f.bytesPerSample == 2) {
            int16_t s;
            std::memcpy(&s, &bytes[at], 2);
            out.push_back(float(s) / 32768.0f);
        }
    }
    return out;
}

struct Segment {
    size_t begin, end;  // samples
};

// Stretches of sound between silences of at least minGap samples.
std::vector<Segment> soundingSegments(const std::vector<float>& s, size_t minGap) {
    constexpr float kQuiet = 1e-3f;
    std::vector<Segment> segments;
    size_t quietRun = minGap;
    for (size_t i = 0; i < s.size(); ++i) {
        if (std::abs(s[i]) > kQuiet) {
            if (quietRun >= minGap) segments.push_back({i, i + 1});
            segments.back().end = i + 1;
            quietRun = 0;
        } else {
            ++quietRun;
        }
    }
    return segments;
}

// The pitch of a stretch from its interpolated falling zero crossings, leaving out the first
// and last 10 ms, where the speaker filter is still settling.
double pitchOf(const std::vector<float>& s, Segment seg, int rate) {
    const size_t settle = size_t(rate) / 100;
    if (seg.end - seg.begin <= 3 * settle) return 0.0;
    std::vector<double> t;
    for (size_t i = seg.begin + settle; i < seg.end - settle; ++i) {
        if (s[i - 1] > 0.0f && s[i] <= 0.0f) t.push_back(double(i - 1) + s[i - 1] / (s[i - 1] - s[i]));
    }
    if (t.size() < 3) return 0.0;
    return double(t.size() - 1) * rate / (t.back() - t.front());
}

}  // namespace

TEST(RecordedAudio, TheRealWindowPlaysTheLevelStartTune) {
    if (!e2e::haveTool("Xvfb") || !e2e::haveTool("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    e2e::XSession display("/dev/null");
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    e2e::RunFolder folder;
    const auto audio = folder.path() / "speaker.raw";
    // The program's window on the display, its audio going to the file. The system's
    // desktop-bus library keeps a buffer to the end, which a leak check of a sanitizer build
    // would report.
    e2e::Child program({ZM_BINARY},
                       {"DISPLAY=" + display.display(), "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio.string(),
                        "ASAN_OPTIONS=detect_leaks=0"},
                       folder.path(), "/dev/null");
    ASSERT_GT(program.pid(), 0);

    ASSERT_TRUE(display.focusGameWindow()) << "no window";
    display.type("c", 50);  // colour play
    display.key("space");   // start a game

    // The tune starts after the level is drawn; wait until its fifth note has begun.
    std::vector<float> samples;
    std::vector<Segment> segments;
    const size_t gap = size_t(kDeviceFormat.sampleRate) * 4 / 1000;
    for (int i = 0; i < 150 && segments.size() < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        samples = readSamples(audio, kDeviceFormat);
        segments = soundingSegments(samples, gap);
    }
    ::kill(program.pid(), SIGTERM);
    program.wait(std::chrono::seconds(5));
    ASSERT_GE(segments.size(), 5u) << "the tune did not sound";

    // 35 47 42 39: each lasts 4 x gameSpeed after gameSpeed of silence, whatever the
    // calibration made of this machine.
    const int first[] = {415, 831, 622, 523};
    const double firstLength = double(segments[0].end - segments[0].begin);
    for (size_t i = 0; i < std::size(first); ++i) {
        const double sounding = divisorFrequency(toneDivisor(first[i]));
        EXPECT_NEAR(pitchOf(samples, segments[i], kDeviceFormat.sampleRate), sounding, sounding * 0.01)
            << "note " << i + 1;
        const double length = double(segments[i].end - segments[i].begin);
        EXPECT_NEAR(length, firstLength, firstLength * 0.15) << "note " << i + 1;
        const double silence = double(segments[i + 1].begin - segments[i].end);
        EXPECT_LT(silence, length / 2.0) << "after note " << i + 1;
    }
}

TEST(RecordedAudio, TheLevelStartTuneSoundsAtItsNotesPitches) {
    const auto file = std::filesystem::temp_directory_path() / ("zm-audio-" + std::to_string(::getpid()) + ".raw");
    AudioFormat format;
    {
        DiskAudio driver(file);
        SdlAudio audio;
        std::string error;
        ASSERT_TRUE(audio.open({}, error)) << error;
        format = audio.format();
        AudioOnlyPlatform platform(audio);
        playLevelStartTune(platform, 20);
        platform.delay(100);  // let the last buffers reach the file
    }
    ASSERT_EQ(format.sampleRate, kDeviceFormat.sampleRate);
    ASSERT_EQ(format.channels, kDeviceFormat.channels);
    ASSERT_EQ(format.bytesPerSample, kDeviceFormat.bytesPerSample);
    ASSERT_EQ(format.isFloat, kDeviceFormat.isFloat);
    ASSERT_LE(format.bufferFrames, 512);
    const auto samples = readSamples(file, format);
    std::filesystem::remove(file);

    // The notes that sound (35 47 42 39 ..., rests left out) at the tune's frequencies; each
    // follows 20 ms of silence and lasts 80 ms.
    const int tune[] = {415, 831, 622, 523, 831, 622, 523, 440, 659, 554, 659, 554, 415,
                        831, 622, 523, 831, 622, 523, 494, 523, 554, 587, 622, 659, 831};
    const size_t gap = size_t(format.sampleRate) * 4 / 1000;
    const auto segments = soundingSegments(samples, gap);
    ASSERT_EQ(segments.size(), std::size(tune));
    for (size_t i = 0; i < segments.size(); ++i) {
        const double sounding = divisorFrequency(toneDivisor(tune[i]));
        const double got = pitchOf(samples, segments[i], format.sampleRate);
        EXPECT_NEAR(got, sounding, sounding * 0.01) << "note " << i + 1;
        // A change is heard from the next buffer on, so lengths are only roughly the 80 ms asked for.
        const double ms = double(segments[i].end - segments[i].begin) * 1000.0 / format.sampleRate;
        EXPECT_GT(ms, 50.0) << "note " << i + 1;
        EXPECT_LT(ms, 110.0) << "note " << i + 1;
    }
}

TEST(RecordedAudio, TheBellIsATenthOfASecondAtEightHundredHertz) {
    const auto file = std::filesystem::temp_directory_path() / ("zm-bell-" + std::to_string(::getpid()) + ".raw");
    AudioFormat format;
    {
        DiskAudio driver(file);
        SdlAudio audio;
        std::string error;
        ASSERT_TRUE(audio.open({50, false}, error)) << error;
        format = audio.format();
        AudioOnlyPlatform platform(audio);
        platform.delay(30);
        audio.bell();
        platform.delay(300);
    }
    const auto samples = readSamples(file, format);
    std::filesystem::remove(file);
    const auto segments = soundingSegments(samples, size_t(format.sampleRate) / 100);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_NEAR(pitchOf(samples, segments[0], format.sampleRate), 800.0, 1.0);
    EXPECT_NEAR(double(segments[0].end - segments[0].begin) / format.sampleRate, 0.1, 0.002);
}

TEST(RecordedAudio, WithoutADeviceOpenFailsWithAMessageAndTheSpeakerStaysQuiet) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        SdlAudio audio;
        std::string error;
        EXPECT_FALSE(audio.open({}, error));
        EXPECT_FALSE(error.empty());
        audio.sound(440);  // harmless
        audio.noSound();
        audio.bell();
    }
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace zm
