#pragma once
// The shared password, never sent: the host sends a fresh random nonce, the guest answers with
// HMAC-SHA-256 keyed by the password over both sides' nonces, and the host compares in constant
// time. The same password and nonces give the key of the guest's key messages, each of which
// carries an HMAC over its sequence number and keys, so that nobody who only sees or forges
// packets can type into the game. libsodium provides the random numbers and the HMAC.
#include <string>

#include "platform/net/wire.h"

namespace zm::net {

// False when the library cannot start (no source of random numbers).
bool startCrypto();

Nonce randomNonce();

// The guest's answer to a challenge; the host computes the same and compares with sameMac.
Mac joinProof(const std::string& password, const Nonce& hostNonce, const Nonce& guestNonce);
// The key of one session's key messages.
Mac sessionKey(const std::string& password, const Nonce& hostNonce, const Nonce& guestNonce);
Mac keysMac(const Mac& key, const Keys& keys);
// Constant-time comparison.
bool sameMac(const Mac& a, const Mac& b);

}  // namespace zm::net
