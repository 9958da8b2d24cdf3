/*
 * Computes the handshake and key-message HMACs with libsodium. joinProof and sessionKey both run
 * hmac keyed by the password and differ only in the label; the Mac from sessionKey then serves as
 * the key for keysMac. startCrypto has to succeed before the rest is used.
 */
#include "platform/net/join_proof.h"

#include <sodium.h>
#include <string_view>

namespace zm::net {

namespace {

// Each use of the password has its own label, so one can never stand for the other.
constexpr std::string_view kJoinLabel = "zorblemunk join";
constexpr std::string_view kSessionLabel = "zorblemunk keys";

// Feeds label, a and b in that order, so swapped nonces give a different Mac and both sides must
// pass the host's first.
Mac hmac(const uint8_t* key, size_t keyBytes, std::string_view label, const Nonce& a, const Nonce& b) {
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, key, keyBytes);
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(label.data()), label.size());
    crypto_auth_hmacsha256_update(&state, a.data(), a.size());
    crypto_auth_hmacsha256_update(&state, b.data(), b.size());
    Mac out{};
    crypto_auth_hmacsha256_final(&state, out.data());
    // The state is derived from the key, so it is wiped before its stack memory is reused.
    sodium_memzero(&state, sizeof state);
    return out;
}

const uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

}  // namespace

// sodium_init gives 1 when already initialised, so a repeated call also counts as success.
bool startCrypto() { return sodium_init() >= 0; }

Nonce randomNonce() {
    Nonce n{};
    randombytes_buf(n.data(), n.size());
    return n;
}

Mac joinProof(const std::string& password, const Nonce& hostNonce, const Nonce& guestNonce) {
    return hmac(bytesOf(password), password.size(), kJoinLabel, hostNonce, guestNonce);
}

Mac sessionKey(const std::string& password, const Nonce& hostNonce, const Nonce& guestNonce) {
    return hmac(bytesOf(password), password.size(), kSessionLabel, hostNonce, guestNonce);
}

Mac keysMac(const Mac& key, const Keys& keys) {
    Bytes input = macInput(keys);
    Mac out{};
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, key.data(), key.size());
    crypto_auth_hmacsha256_update(&state, input.data(), input.size());
    crypto_auth_hmacsha256_final(&state, out.data());
    return out;
}

// Compares exactly 32 bytes, the length of an HMAC-SHA-256; 0 means equal.
bool sameMac(const Mac& a, const Mac& b) { return crypto_verify_32(a.data(), b.data()) == 0; }

}  // namespace zm::net
