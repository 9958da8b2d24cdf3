// Stand-in: replaced by the real implementation.
#include "platform/sdl/sdl_audio.h"

namespace zm {
struct SdlAudio::Impl {};
SdlAudio::SdlAudio() = default;
SdlAudio::~SdlAudio() = default;
bool SdlAudio::open(const AudioOptions&, std::string& error) {
    error = "audio is not built yet";
    return false;
}
void SdlAudio::sound(int) {}
void SdlAudio::noSound() {}
void SdlAudio::bell() {}
}  // namespace zm
