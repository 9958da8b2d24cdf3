/*
 * Writes the window's events as lines of one trace file, opened in the constructor. Most events
 * are written at the call; a delay goes through a DelayScope, which notes the time and the count
 * of drawn changes when built and hands them to delay() when destroyed. Frames and delays take
 * that count from the same helper, so their lines can be compared.
 */
#include "platform/sdl/timing_trace.h"

#include "platform/monotonic_clock.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_audio.h"

namespace zm {

namespace {
// Text and graphics count separately, so two counts compare only within one mode.
uint64_t drawnSoFar(const Platform& platform) {
    return platform.inGraphicsMode() ? platform.framebuffer().generation : platform.text().generation();
}
}  // namespace

TimingTrace::TimingTrace()
    : file_("ZORBLEMUNK_TRACE_TICKS",
            "# delay ms start_ns end_ns drawn | frame ns mode text_cells drawn | audio rate frames channels | "
            "picture kind | tone hz frames_before frames_after") {}

void TimingTrace::delay(int ms, int64_t startNs, int64_t endNs, uint64_t drawn) {
    file_.line("delay %d %lld %lld %llu", ms, static_cast<long long>(startNs), static_cast<long long>(endNs),
               static_cast<unsigned long long>(drawn));
}

void TimingTrace::frame(int64_t shownNs, const Platform& platform) {
    // Without a log this spares the walk over every text cell; in graphics mode the cell count
    // stays 0.
    if (!file_.enabled()) return;
    int cells = 0;
    if (!platform.inGraphicsMode()) {
        for (int row = 1; row <= kTextRows; ++row) {
            for (int col = 1; col <= kTextColumns; ++col) cells += platform.text().cell(col, row) != ' ';
        }
    }
    file_.line("frame %lld %d %d %llu", static_cast<long long>(shownNs), platform.displayMode(), cells,
               static_cast<unsigned long long>(drawnSoFar(platform)));
}

void TimingTrace::audio(const AudioFormat& format) {
    file_.line("audio %d %d %d", format.sampleRate, format.bufferFrames, format.channels);
}

void TimingTrace::picture(const char* kind) { file_.line("picture %s", kind); }

void TimingTrace::tone(int hz, uint64_t framesBefore, uint64_t framesAfter) {
    file_.line("tone %d %llu %llu", hz, static_cast<unsigned long long>(framesBefore),
               static_cast<unsigned long long>(framesAfter));
}

// With the trace off, neither the clock nor the platform is read.
TimingTrace::DelayScope::DelayScope(TimingTrace& trace, int ms, const Platform& platform)
    : trace_(trace),
      ms_(ms),
      startNs_(trace.enabled() ? monotonicNanos() : 0),
      drawn_(trace.enabled() ? drawnSoFar(platform) : 0) {}

TimingTrace::DelayScope::~DelayScope() {
    // A delay of 0 ms or less leaves no line. The count is the one from the start, so drawing
    // during the wait is not in it.
    if (trace_.enabled() && ms_ > 0) trace_.delay(ms_, startNs_, monotonicNanos(), drawn_);
}

}  // namespace zm
