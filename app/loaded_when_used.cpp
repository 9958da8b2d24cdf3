// The headless program's way to the PNG encoder and the network: loaded the first time a run writes
// a picture or goes online, so a run that does neither starts without them. Each function here
// stands for the library's own of the same name (the compiler holds it to the library's header)
// and hands the call on to it; the window's program links the libraries themselves.
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <enet/enet.h>
#include <png.h>
#include <sodium.h>

namespace {

void* symbolIn(const char* library, const char* name) {
    // A library already loaded is only found again.
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    void* symbol = handle ? dlsym(handle, name) : nullptr;
    if (!symbol) {
        // dlerror describes the latest failure, whether dlopen or dlsym caused it, and clears it
        // on reading, so it is called once and kept. If it has nothing to say, the function's name
        // is printed instead.
        const char* why = dlerror();
        std::fprintf(stderr, "zorblemunk: cannot load %s: %s\n", library, why ? why : name);
        std::exit(1);
    }
    return symbol;
}

// The library's own function that `standIn` stands for, found once.
template <auto standIn>
auto realOf(const char* library, const char* name) {
    static const auto found = reinterpret_cast<decltype(standIn)>(symbolIn(library, name));
    return found;
}

}  // namespace

// For enet_initialize this makes a function whose body is return
// realOf<&enet_initialize>(ZM_ENET_LIBRARY, "enet_initialize")(). The return also serves the void
// functions, as C++ allows returning a void expression. A library function newly used by the
// headless program needs a line of its own below.
#define ZM_HAND_ON(library, result, name, params, args) \
    extern "C" result name params { return realOf<&name>(library, #name) args; }

// png_set_longjmp_fn is in this group because libpng's png_jmpbuf is a macro that calls it, so
// code that uses png_jmpbuf needs it without naming it.
ZM_HAND_ON(ZM_PNG_LIBRARY, png_infop, png_create_info_struct, (png_const_structrp png), (png))
ZM_HAND_ON(ZM_PNG_LIBRARY, png_structp, png_create_write_struct,
           (png_const_charp version, png_voidp error, png_error_ptr onError, png_error_ptr onWarning),
           (version, error, onError, onWarning))
ZM_HAND_ON(ZM_PNG_LIBRARY, void, png_destroy_write_struct, (png_structpp png, png_infopp info), (png, info))
ZM_HAND_ON(ZM_PNG_LIBRARY, png_voidp, png_get_error_ptr, (png_const_structrp png), (png))
ZM_HAND_ON(ZM_PNG_LIBRARY, png_voidp, png_get_io_ptr, (png_const_structrp png), (png))
ZM_HAND_ON(ZM_PNG_LIBRARY, void, png_set_IHDR,
           (png_const_structrp png, png_inforp info, png_uint_32 width, png_uint_32 height, int depth, int type,
            int interlace, int compression, int filter),
           (png, info, width, height, depth, type, interlace, compression, filter))
ZM_HAND_ON(ZM_PNG_LIBRARY, jmp_buf*, png_set_longjmp_fn, (png_structrp png, png_longjmp_ptr jump, size_t jmpBufSize),
           (png, jump, jmpBufSize))
ZM_HAND_ON(ZM_PNG_LIBRARY, void, png_set_pHYs,
           (png_const_structrp png, png_inforp info, png_uint_32 x, png_uint_32 y, int unit), (png, info, x, y, unit))
ZM_HAND_ON(ZM_PNG_LIBRARY, void, png_set_rows, (png_const_structrp png, png_inforp info, png_bytepp rows),
           (png, info, rows))
ZM_HAND_ON(ZM_PNG_LIBRARY, void, png_set_write_fn,
           (png_structrp png, png_voidp io, png_rw_ptr write, png_flush_ptr flush), (png, io, write, flush))
ZM_HAND_ON(ZM_PNG_LIBRARY, void, png_write_png, (png_structrp png, png_inforp info, int transforms, png_voidp params),
           (png, info, transforms, params))

// libpng's error path: it does not come back.
extern "C" void png_longjmp(png_const_structrp png, int value) {
    // Written out by hand because libpng declares this function as one that never returns. The
    // type of the looked-up pointer does not carry that promise, so the abort after the call keeps
    // it.
    realOf<&png_longjmp>(ZM_PNG_LIBRARY, "png_longjmp")(png, value);
    std::abort();
}

// Functions without parameters pass (void) as their parameters and () as their arguments. The
// calls of one library all reach the same loaded copy, so what enet_initialize sets up serves the
// later ENet calls, and sodium_init does the same for libsodium below.
ZM_HAND_ON(ZM_ENET_LIBRARY, int, enet_initialize, (void), ())
ZM_HAND_ON(ZM_ENET_LIBRARY, int, enet_address_set_host, (ENetAddress * address, const char* host), (address, host))
ZM_HAND_ON(ZM_ENET_LIBRARY, ENetHost*, enet_host_create,
           (const ENetAddress* address, size_t peers, size_t channels, enet_uint32 in, enet_uint32 out),
           (address, peers, channels, in, out))
ZM_HAND_ON(ZM_ENET_LIBRARY, int, enet_host_compress_with_range_coder, (ENetHost * host), (host))
ZM_HAND_ON(ZM_ENET_LIBRARY, ENetPeer*, enet_host_connect,
           (ENetHost * host, const ENetAddress* address, size_t channels, enet_uint32 data),
           (host, address, channels, data))
ZM_HAND_ON(ZM_ENET_LIBRARY, void, enet_host_destroy, (ENetHost * host), (host))
ZM_HAND_ON(ZM_ENET_LIBRARY, void, enet_host_flush, (ENetHost * host), (host))
ZM_HAND_ON(ZM_ENET_LIBRARY, int, enet_host_service, (ENetHost * host, ENetEvent* event, enet_uint32 timeout),
           (host, event, timeout))
ZM_HAND_ON(ZM_ENET_LIBRARY, ENetPacket*, enet_packet_create, (const void* data, size_t length, enet_uint32 flags),
           (data, length, flags))
ZM_HAND_ON(ZM_ENET_LIBRARY, void, enet_packet_destroy, (ENetPacket * packet), (packet))
ZM_HAND_ON(ZM_ENET_LIBRARY, void, enet_peer_disconnect, (ENetPeer * peer, enet_uint32 data), (peer, data))
ZM_HAND_ON(ZM_ENET_LIBRARY, void, enet_peer_disconnect_now, (ENetPeer * peer, enet_uint32 data), (peer, data))
ZM_HAND_ON(ZM_ENET_LIBRARY, int, enet_peer_send, (ENetPeer * peer, enet_uint8 channel, ENetPacket* packet),
           (peer, channel, packet))
ZM_HAND_ON(ZM_ENET_LIBRARY, void, enet_peer_timeout,
           (ENetPeer * peer, enet_uint32 limit, enet_uint32 minimum, enet_uint32 maximum),
           (peer, limit, minimum, maximum))

ZM_HAND_ON(ZM_SODIUM_LIBRARY, int, sodium_init, (void), ())
ZM_HAND_ON(ZM_SODIUM_LIBRARY, void, sodium_memzero, (void* const where, const size_t length), (where, length))
ZM_HAND_ON(ZM_SODIUM_LIBRARY, void, randombytes_buf, (void* const where, const size_t length), (where, length))
ZM_HAND_ON(ZM_SODIUM_LIBRARY, int, crypto_verify_32, (const unsigned char* x, const unsigned char* y), (x, y))
ZM_HAND_ON(ZM_SODIUM_LIBRARY, int, crypto_auth_hmacsha256_init,
           (crypto_auth_hmacsha256_state * state, const unsigned char* key, size_t keyLength), (state, key, keyLength))
ZM_HAND_ON(ZM_SODIUM_LIBRARY, int, crypto_auth_hmacsha256_update,
           (crypto_auth_hmacsha256_state * state, const unsigned char* in, unsigned long long length),
           (state, in, length))
ZM_HAND_ON(ZM_SODIUM_LIBRARY, int, crypto_auth_hmacsha256_final,
           (crypto_auth_hmacsha256_state * state, unsigned char* out), (state, out))
