// The floor of the window's start and of its play: an SDL program that opens a window of the
// game's size drawn by the CPU, shows one frame in it and, with --audio, plays silence through
// a device of the game's buffer; with --seconds it then waits for nothing that long.
//
// usage: sdl_window_floor [--audio] [--seconds S]
// Prints "shown NS" (CLOCK_MONOTONIC, the moment the first frame was handed to the window) and,
// with --audio, "audio FREQ FRAMES"; exits 0, or 1 when SDL fails.
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/sdl/image_placement.h"

namespace {

constexpr int kSampleRate = 48000;  // the speaker's
constexpr Uint16 kBufferFrames = 256;

long long monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

void silence(void*, Uint8* stream, int bytes) { std::memset(stream, 0, static_cast<size_t>(bytes)); }

int failed(const char* what) {
    std::fprintf(stderr, "sdl_window_floor: %s: %s\n", what, SDL_GetError());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    bool audio = false;
    double seconds = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--audio") == 0) audio = true;
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atof(argv[++i]);
    }
    // As the game does on X11: straight into shared memory, no GL behind the surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return failed("SDL_Init");
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {};
    const zm::WindowSize size = zm::chooseWindowSize(0, false, false, {usable.w, usable.h}).size;
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                          size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) return failed("SDL_CreateWindow");
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return failed("SDL_GetWindowSurface");
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 170));
    if (SDL_UpdateWindowSurface(window) != 0) return failed("SDL_UpdateWindowSurface");
    std::printf("shown %lld\n", monotonicNs());

    SDL_AudioDeviceID device = 0;
    if (audio) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return failed("SDL_InitSubSystem(audio)");
        SDL_AudioSpec want{}, have{};
        want.freq = kSampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = 1;
        want.samples = kBufferFrames;
        want.callback = silence;
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device == 0) return failed("SDL_OpenAudioDevice");
        SDL_PauseAudioDevice(device, 0);
        std::printf("audio %d %d\n", have.freq, have.samples);
    }
    std::fflush(stdout);

    const long long endNs = monotonicNs() + static_cast<long long>(seconds * 1e9);
    for (long long now = monotonicNs(); now < endNs; now = monotonicNs()) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>((endNs - now) / 1000000) + 1) && event.type == SDL_QUIT)
            break;
    }
    if (device != 0) SDL_CloseAudioDevice(device);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
