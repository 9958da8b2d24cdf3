// The speaker as it really comes out of the audio device: SDL's disk driver writes every sample
// the device plays to a file, and the level-start tune is found in it note by note. Lengths are
// measured on the device's own clock, its count of frames rendered, never on the wall clock: a
// busy machine that holds up the game's thread or the device's changes how long a note lasts,
// but never the match between the file and that count.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <signal.h>
#include <sstream>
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
constexpr uint64_t kFramesPerMs = kSpeakerSampleRate / 1000;

// A stopped tone rings on through the speaker filter: at volume 50 it stops with a step of at
// most 0.23, which the high-pass (120 Hz, a time constant of 1.33 ms) brings below the quiet
// level of the segments (1e-3) within 7.2 ms.
constexpr int64_t kRingFrames = 8 * int64_t(kFramesPerMs);

// A wait that only catches a device that stopped playing.
constexpr auto kHang = std::chrono::seconds(30);

// A request that changed the speaker's tone (hz 0: off), with the device's count of frames
// rendered read before and after it, and the delays asked for since the change before.
struct ToneChange {
    int hz;
    uint64_t framesBefore, framesAfter;
    int askedMs;
};

// The game's speaker on the audio device, with time on the device's own clock: a delay lasts
// its length in frames the device renders from the moment it is asked for, so a machine that
// holds up this thread or the device's stretches the wait and never cuts it short. Every
// change of the tone is logged with the device's count around it.
class AudioOnlyPlatform : public Platform {
public:
    explicit AudioOnlyPlatform(SdlAudio& audio) : audio_(audio) {}
    void sound(int hz) override {
        toSpeaker(hz, [&] { return audio_.sound(hz); });
    }
    void noSound() override {
        toSpeaker(0, [&] { return audio_.noSound(); });
    }
    void delay(int ms) override {
        askedMs_ += ms;
        const uint64_t due = audio_.framesPlayed() + uint64_t(ms) * kFramesPerMs;
        const auto hang = std::chrono::steady_clock::now() + kHang;
        while (audio_.framesPlayed() < due) {
            if (std::chrono::steady_clock::now() > hang) {
                stalled_ = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    TimeOfDay timeOfDay() override { return {}; }

    const std::vector<ToneChange>& changes() const { return changes_; }
    // Whether a wait ended because the device stopped playing.
    bool stalled() const { return stalled_; }

protected:
    void pumpEvents() override {}
    void waitForInput() override { throw ProgramExit{3}; }

private:
    template <typename Request>
    void toSpeaker(int hz, Request request) {
        const uint64_t before = audio_.framesPlayed();
        if (!request()) return;
        changes_.push_back({hz, before, audio_.framesPlayed(), askedMs_});
        askedMs_ = 0;
    }

    SdlAudio& audio_;
    std::vector<ToneChange> changes_;
    int askedMs_ = 0;
    bool stalled_ = false;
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
    // In one read: the window's file is read again and again as it grows.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    std::vector<char> bytes(in ? size_t(in.tellg()) : 0);
    in.seekg(0);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    const size_t frameBytes = size_t(f.bytesPerSample) * size_t(f.channels);
    std::vector<float> out;
    out.reserve(bytes.size() / frameBytes);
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

// The frames of the file between two changes heard: a change is heard from the start of the
// first buffer the device begins after it, at its count before the request or up to one buffer
// after its count after.
struct FrameSpan {
    int64_t least, most;
};
FrameSpan heardBetween(const ToneChange& from, const ToneChange& to, int bufferFrames) {
    return {int64_t(to.framesBefore) - int64_t(from.framesAfter) - bufferFrames,
            int64_t(to.framesAfter) + bufferFrames - int64_t(from.framesBefore)};
}

// The file's first notes against the changes that made them, change 2i starting note i and
// change 2i + 1 silencing it: each note, and the silence after it when a note follows in both,
// lasts in the file what the device's clock says it did.
void expectLengthsOnTheDeviceClock(const std::vector<Segment>& segments, const std::vector<ToneChange>& changes,
                                   size_t notes, int bufferFrames) {
    ASSERT_LE(notes, segments.size());
    ASSERT_LE(2 * notes, changes.size());
    for (size_t i = 0; i < 2 * notes; ++i) ASSERT_EQ(changes[i].hz == 0, i % 2 == 1) << "change " << i + 1;
    for (size_t i = 0; i < notes; ++i) {
        const int64_t length = int64_t(segments[i].end - segments[i].begin);
        const FrameSpan sounded = heardBetween(changes[2 * i], changes[2 * i + 1], bufferFrames);
        EXPECT_GE(length, sounded.least) << "note " << i + 1;
        EXPECT_LE(length, sounded.most + kRingFrames) << "note " << i + 1;
        if (i + 1 == segments.size() || 2 * i + 2 == changes.size()) continue;
        const int64_t silence = int64_t(segments[i + 1].begin - segments[i].end);
        const FrameSpan quiet = heardBetween(changes[2 * i + 1], changes[2 * i + 2], bufferFrames);
        EXPECT_GE(silence, quiet.least - kRingFrames) << "after note " << i + 1;
        EXPECT_LE(silence, quiet.most) << "after note " << i + 1;
    }
}

// What the program's timing log says of its audio so far: the device's buffer, and the changes
// of the tone, each with the delays logged since the change before. A line still being written
// is left for the next reading.
struct LoggedAudio {
    int rate = 0, bufferFrames = 0;
    std::vector<ToneChange> changes;
};
LoggedAudio loggedAudio(const std::filesystem::path& log) {
    LoggedAudio got;
    const std::string text = e2e::readFile(log);
    std::istringstream lines(text.substr(0, text.rfind('\n') + 1));
    int askedMs = 0;
    for (std::string line; std::getline(lines, line);) {
        int a = 0, b = 0, c = 0;
        unsigned long long before = 0, after = 0;
        if (std::sscanf(line.c_str(), "audio %d %d %d", &a, &b, &c) == 3) {
            got.rate = a;
            got.bufferFrames = b;
        } else if (std::sscanf(line.c_str(), "delay %d", &a) == 1) {
            askedMs += a;
        } else if (std::sscanf(line.c_str(), "tone %d %llu %llu", &a, &before, &after) == 3) {
            got.changes.push_back({a, before, after, askedMs});
            askedMs = 0;
        }
    }
    return got;
}

}  // namespace

TEST(RecordedAudio, TheRealWindowPlaysTheLevelStartTune) {
    if (!e2e::haveTool("Xvfb") || !e2e::haveTool("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    e2e::XSession display("/dev/null");
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    e2e::RunFolder folder;
    const auto audio = folder.path() / "speaker.raw";
    const auto timing = folder.path() / "ticks.log";
    // Colour play, then a game, as a replay whose two readings of the time of day are the same
    // moment: the speed calibration measures nothing, and the game plays at 54 ms per tick
    // however slow this machine is.
    e2e::writeFile(folder.path() / "tune.script",
                   "0 clock 12:00:00.00\n0 clock 12:00:00.00\n0 keys c\n20 keys <space>\n");
    // The program's window on the display, its audio going to the file and its requests to the
    // timing log. The system's desktop-bus library keeps a buffer to the end, which a leak check
    // of a sanitizer build would report.
    e2e::Child program({ZM_BINARY, "--replay", "tune.script"},
                       {"DISPLAY=" + display.display(), "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio.string(),
                        "ZORBLEMUNK_TRACE_TICKS=" + timing.string(), "ASAN_OPTIONS=detect_leaks=0"},
                       folder.path(), "/dev/null");
    ASSERT_GT(program.pid(), 0);

    ASSERT_TRUE(display.focusGameWindow()) << "no window";

    // The tune starts after the level is drawn; wait until its fifth note has begun, in the file
    // and in the log.
    std::vector<float> samples;
    std::vector<Segment> segments;
    LoggedAudio logged;
    const size_t gap = size_t(kDeviceFormat.sampleRate) * 4 / 1000;
    auto readSoFar = [&] {
        samples = readSamples(audio, kDeviceFormat);
        segments = soundingSegments(samples, gap);
        logged = loggedAudio(timing);
        return segments.size() >= 5 && logged.changes.size() >= 9;
    };
    const bool begun = e2e::waitFor(readSoFar, std::chrono::seconds(120), std::chrono::milliseconds(100));
    ::kill(program.pid(), SIGTERM);
    program.wait(std::chrono::seconds(30));
    readSoFar();  // all the program wrote
    ASSERT_TRUE(begun) << "the tune did not sound: " << segments.size() << " notes in the file, "
                       << logged.changes.size() << " changes in the log";
    ASSERT_EQ(logged.rate, kDeviceFormat.sampleRate);
    ASSERT_EQ(logged.bufferFrames, kDeviceFormat.bufferFrames);

    // 35 47 42 39, the first tones the program asks for: each lasts 4 x gameSpeed (216 ms) after
    // gameSpeed of silence.
    const int first[] = {415, 831, 622, 523};
    for (size_t i = 0; i < std::size(first); ++i) {
        EXPECT_EQ(logged.changes[2 * i].hz, first[i]) << "note " << i + 1;
        const double sounding = divisorFrequency(toneDivisor(first[i]));
        EXPECT_NEAR(pitchOf(samples, segments[i], kDeviceFormat.sampleRate), sounding, sounding * 0.01)
            << "note " << i + 1;
        EXPECT_EQ(logged.changes[2 * i + 1].askedMs, 216) << "note " << i + 1;
        EXPECT_EQ(logged.changes[2 * i + 2].askedMs, 54) << "after note " << i + 1;
    }
    expectLengthsOnTheDeviceClock(segments, logged.changes, std::size(first), logged.bufferFrames);
}

TEST(RecordedAudio, TheLevelStartTuneSoundsAtItsNotesPitches) {
    const auto file = std::filesystem::temp_directory_path() / ("zm-audio-" + std::to_string(::getpid()) + ".raw");
    AudioFormat format;
    std::vector<ToneChange> changes;
    {
        DiskAudio driver(file);
        SdlAudio audio;
        std::string error;
        ASSERT_TRUE(audio.open({}, error)) << error;
        format = audio.format();
        AudioOnlyPlatform platform(audio);
        playLevelStartTune(platform, 20);
        platform.delay(100);  // let the last note die away into the file
        ASSERT_FALSE(platform.stalled()) << "the device stopped playing";
        changes = platform.changes();
    }
    ASSERT_EQ(format.sampleRate, kDeviceFormat.sampleRate);
    ASSERT_EQ(format.channels, kDeviceFormat.channels);
    ASSERT_EQ(format.bytesPerSample, kDeviceFormat.bytesPerSample);
    ASSERT_EQ(format.isFloat, kDeviceFormat.isFloat);
    ASSERT_LE(format.bufferFrames, 512);
    const auto samples = readSamples(file, format);
    std::filesystem::remove(file);

    // The notes that sound (35 47 42 39 ..., rests left out) at the tune's frequencies, at speed
    // 20: each lasts 80 ms after 20 ms of silence, or 120 ms across a rest (20 + 80 + 20).
    struct Note {
        int hz;
        int silenceMs;
    };
    const Note tune[] = {{415, 20},  {831, 20},  {622, 20}, {523, 20},  {831, 20}, {622, 20},  {523, 20},
                         {440, 120}, {659, 120}, {554, 20}, {659, 120}, {554, 20}, {415, 120}, {831, 20},
                         {622, 20},  {523, 20},  {831, 20}, {622, 20},  {523, 20}, {494, 120}, {523, 20},
                         {554, 20},  {587, 20},  {622, 20}, {659, 20},  {831, 20}};
    const size_t gap = size_t(format.sampleRate) * 4 / 1000;
    const auto segments = soundingSegments(samples, gap);
    ASSERT_EQ(segments.size(), std::size(tune));
    ASSERT_EQ(changes.size(), 2 * std::size(tune));
    for (size_t i = 0; i < segments.size(); ++i) {
        EXPECT_EQ(changes[2 * i].hz, tune[i].hz) << "note " << i + 1;
        const double sounding = divisorFrequency(toneDivisor(tune[i].hz));
        const double got = pitchOf(samples, segments[i], format.sampleRate);
        EXPECT_NEAR(got, sounding, sounding * 0.01) << "note " << i + 1;
        EXPECT_EQ(changes[2 * i].askedMs, tune[i].silenceMs) << "before note " << i + 1;
        EXPECT_EQ(changes[2 * i + 1].askedMs, 80) << "note " << i + 1;
    }
    expectLengthsOnTheDeviceClock(segments, changes, segments.size(), format.bufferFrames);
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
        platform.delay(300);  // the whole bell reaches the file
        ASSERT_FALSE(platform.stalled()) << "the device stopped playing";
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
        EXPECT_FALSE(audio.sound(440));  // harmless, and no change
        EXPECT_FALSE(audio.noSound());
        audio.bell();
    }
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace zm
