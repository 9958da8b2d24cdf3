#include "platform/sdl/x11_errors.h"

#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>
#define ZM_HAVE_XLIB 1
#endif

namespace zm {

#ifdef ZM_HAVE_XLIB

namespace {

XErrorHandler previousHandler = nullptr;

int ignoreMessagesToGoneWindows(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return previousHandler ? previousHandler(display, error) : 0;
}

}  // namespace

void tolerateMessagesToGoneWindows() {
    // Xlib is loaded with the program where there is one; the handler is Xlib's, for every
    // connection.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return;
    using SetHandler = XErrorHandler (*)(XErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"))) {
        XErrorHandler before = set(&ignoreMessagesToGoneWindows);
        if (before != &ignoreMessagesToGoneWindows) previousHandler = before;
    }
    dlclose(xlib);
}
#else
void tolerateMessagesToGoneWindows() {}
#endif

}  // namespace zm
