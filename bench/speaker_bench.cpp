// How fast the speaker renders: one iteration is one second of audio at 48 kHz, so the audio
// thread's share of a core is the time per iteration in seconds.
#include <benchmark/benchmark.h>
#include <vector>

#include "platform/speaker.h"

namespace {

void renderSecond(benchmark::State& state, int hz, bool filter) {
    zm::SpeakerSynth synth({50, filter});
    if (hz > 0) synth.setDivisor(zm::toneDivisor(hz));
    std::vector<float> buffer(256);  // one device buffer
    const int buffers = zm::kSpeakerSampleRate / 256;
    for (auto _ : state) {
        for (int i = 0; i < buffers; ++i) synth.render(buffer.data(), buffer.size());
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * buffers * 256);
}

void BM_SpeakerSilence(benchmark::State& s) { renderSecond(s, 0, true); }
void BM_SpeakerDotTone(benchmark::State& s) { renderSecond(s, 25, true); }
void BM_SpeakerHighTone(benchmark::State& s) { renderSecond(s, 1760, true); }
void BM_SpeakerHighTonePlain(benchmark::State& s) { renderSecond(s, 1760, false); }

// The speed calibration's loop: 100000 pairs of do-nothing requests.
void BM_CalibrationRequests(benchmark::State& state) {
    zm::ToneRequests requests;
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i) {
            requests.sound(1);
            requests.noSound();
        }
        benchmark::DoNotOptimize(requests.divisor());
    }
}

}  // namespace

BENCHMARK(BM_SpeakerSilence)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpeakerDotTone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpeakerHighTone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpeakerHighTonePlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalibrationRequests)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
