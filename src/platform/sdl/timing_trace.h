#pragma once
// A log of the window's timing, for measuring it from outside: set ZORBLEMUNK_TRACE_TICKS to a
// file name. One line per event, times on the monotonic clock (CLOCK_MONOTONIC) in nanoseconds:
//   delay <ms> <start_ns> <end_ns>     a wait of the game, as asked and as it ran
//   frame <ns> <mode> <text_cells>     a frame shown; in text mode the count of non-blank cells
//   audio <rate> <frames> <channels>   the audio device as opened (frames: its buffer)
// The tick period is the time from one tick's delay start to the next; the trace costs a
// formatted write per line, a few microseconds.
#include <cstdint>
#include <cstdio>

namespace zm {

class Platform;
struct AudioFormat;

class TimingTrace {
public:
    // Opens the log named by the environment, if any.
    TimingTrace();
    ~TimingTrace();
    TimingTrace(const TimingTrace&) = delete;
    TimingTrace& operator=(const TimingTrace&) = delete;

    bool enabled() const { return file_ != nullptr; }
    void delay(int ms, int64_t startNs, int64_t endNs);
    void frame(int64_t shownNs, const Platform& platform);
    void audio(const AudioFormat& format);

    // Logs one delay from its construction to the end of its scope.
    class DelayScope {
    public:
        DelayScope(TimingTrace& trace, int ms);
        ~DelayScope();
        DelayScope(const DelayScope&) = delete;
        DelayScope& operator=(const DelayScope&) = delete;

    private:
        TimingTrace& trace_;
        int ms_;
        int64_t startNs_;
    };

private:
    std::FILE* file_ = nullptr;
};

}  // namespace zm
