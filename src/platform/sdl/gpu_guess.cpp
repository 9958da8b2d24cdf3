// Kept apart: the window system's headers define macros (None, Bool, Status ...) that clash
// with other code.
#include "platform/sdl/gpu_guess.h"

#include <SDL_syswm.h>
#include <cstdlib>
#include <cstring>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <dlfcn.h>
#endif

namespace zm {

namespace {

// X extensions through which clients draw on the GPU directly.
constexpr const char* kDirectRendering[] = {"DRI3", "DRI2", "NV-GLX"};

bool softwareGlAsked() {
    const char* v = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    return v && *v && std::strcmp(v, "0") != 0 && std::strcmp(v, "false") != 0;
}

#if defined(SDL_VIDEO_DRIVER_X11)
bool x11HasDirectRendering(Display* display) {
    // SDL has the library loaded already; this finds that copy.
    void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!lib) return true;
    using Query = int (*)(Display*, const char*, int*, int*, int*);
    auto query = reinterpret_cast<Query>(dlsym(lib, "XQueryExtension"));
    bool direct = !query;
    for (const char* name : kDirectRendering) {
        int opcode = 0, event = 0, error = 0;
        if (query && query(display, name, &opcode, &event, &error)) direct = true;
    }
    dlclose(lib);
    return direct;
}
#endif

}  // namespace

bool likelyDrawnByGpu(SDL_Window* window) {
    if (softwareGlAsked()) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return true;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) return x11HasDirectRendering(info.info.x11.display);
#endif
    return true;
}

}  // namespace zm
