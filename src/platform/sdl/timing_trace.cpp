#include "platform/sdl/timing_trace.h"

#include <cstdlib>

#include "platform/platform.h"
#include "platform/sdl/key_trace.h"
#include "platform/sdl/sdl_audio.h"

namespace zm {

namespace {
uint64_t drawnSoFar(const Platform& platform) {
    return platform.inGraphicsMode() ? platform.framebuffer().generation : platform.text().generation();
}
}  // namespace

TimingTrace::TimingTrace() {
    const char* path = std::getenv("ZORBLEMUNK_TRACE_TICKS");
    if (!path || !*path) return;
    file_ = std::fopen(path, "w");
    if (!file_) {
        std::perror(path);
        return;
    }
    std::fprintf(file_,
                 "# delay ms start_ns end_ns drawn | frame ns mode text_cells drawn | audio rate frames channels | "
                 "picture kind\n");
    std::fflush(file_);
}

TimingTrace::~TimingTrace() {
    if (file_) std::fclose(file_);
}

// Flushed line by line so that a measuring script can follow the run as it goes.
void TimingTrace::delay(int ms, int64_t startNs, int64_t endNs, uint64_t drawn) {
    if (!file_) return;
    std::fprintf(file_, "delay %d %lld %lld %llu\n", ms, static_cast<long long>(startNs), static_cast<long long>(endNs),
                 static_cast<unsigned long long>(drawn));
    std::fflush(file_);
}

void TimingTrace::frame(int64_t shownNs, const Platform& platform) {
    if (!file_) return;
    int cells = 0;
    if (!platform.inGraphicsMode()) {
        for (int row = 1; row <= kTextRows; ++row) {
            for (int col = 1; col <= kTextColumns; ++col) cells += platform.text().cell(col, row) != ' ';
        }
    }
    std::fprintf(file_, "frame %lld %d %d %llu\n", static_cast<long long>(shownNs), platform.displayMode(), cells,
                 static_cast<unsigned long long>(drawnSoFar(platform)));
    std::fflush(file_);
}

void TimingTrace::audio(const AudioFormat& format) {
    if (!file_) return;
    std::fprintf(file_, "audio %d %d %d\n", format.sampleRate, format.bufferFrames, format.channels);
    std::fflush(file_);
}

void TimingTrace::picture(const char* kind) {
    if (!file_) return;
    std::fprintf(file_, "picture %s\n", kind);
    std::fflush(file_);
}

TimingTrace::DelayScope::DelayScope(TimingTrace& trace, int ms, const Platform& platform)
    : trace_(trace),
      ms_(ms),
      startNs_(trace.enabled() ? KeyTrace::monotonicNanos() : 0),
      drawn_(trace.enabled() ? drawnSoFar(platform) : 0) {}

TimingTrace::DelayScope::~DelayScope() {
    if (trace_.enabled() && ms_ > 0) trace_.delay(ms_, startNs_, KeyTrace::monotonicNanos(), drawn_);
}

}  // namespace zm
