// Stand-in: replaced by the real implementation.
#include "platform/sdl/sdl_platform.h"

namespace zm {
std::unique_ptr<Platform> makeSdlPlatform(const SdlOptions&, std::string& error) {
    error = "the window is not built yet";
    return nullptr;
}
}  // namespace zm
