#pragma once
// A log of the window's timing, for measuring it from outside: set ZORBLEMUNK_TRACE_TICKS to a
// file name. One line per event, times on the monotonic clock (CLOCK_MONOTONIC) in nanoseconds:
//   delay <ms> <start_ns> <end_ns> <drawn>      a wait of the game, as asked and as it ran
//   frame <ns> <mode> <text_cells> <drawn>      a frame on its way to the screen; in text mode
//                                               the count of non-blank cells
//   audio <rate> <frames> <channels>            the audio device as opened (frames: its buffer)
//   picture <kind>                              how frames reach the window: renderer or surface
//   tone <hz> <frames_before> <frames_after>    a request that changed the speaker's tone (hz 0:
//                                               off), with the audio device's count of frames
//                                               rendered read before and after it; the change is
//                                               heard from the start of the first buffer begun
//                                               after it, at most one buffer past <frames_after>
// <drawn> counts the changes drawn so far on the screen of the current mode: a frame whose
// count has reached a delay's shows everything drawn before that delay. The tick period is
// the time from one tick's delay start to the next. Each line costs a formatted write, a few
// microseconds.
#include <cstdint>

#include "platform/trace_file.h"

namespace zm {

class Platform;
struct AudioFormat;

class TimingTrace {
public:
    // Opens the log named by the environment, if any.
    TimingTrace();

    bool enabled() const { return file_.enabled(); }
    void delay(int ms, int64_t startNs, int64_t endNs, uint64_t drawn);
    void frame(int64_t shownNs, const Platform& platform);
    void audio(const AudioFormat& format);
    void picture(const char* kind);
    void tone(int hz, uint64_t framesBefore, uint64_t framesAfter);

    // Logs one delay from its construction to the end of its scope.
    class DelayScope {
    public:
        DelayScope(TimingTrace& trace, int ms, const Platform& platform);
        ~DelayScope();
        DelayScope(const DelayScope&) = delete;
        DelayScope& operator=(const DelayScope&) = delete;

    private:
        TimingTrace& trace_;
        int ms_;
        int64_t startNs_;
        uint64_t drawn_;
    };

private:
    TraceFile file_;
};

}  // namespace zm
