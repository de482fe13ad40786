#pragma once
// Detached Ed25519 signatures of the server manifest ("files.txt.sig": the 64 signature bytes),
// made by `quillmoor pack --sign KEY` and checked by the update when it is given a public key.
// Keys are PEM texts as OpenSSL writes them (openssl genpkey -algorithm ed25519).
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillmoor {

class SignatureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The 64-byte signature of message; SignatureError for a key that is not an Ed25519 private key.
std::string signManifest(std::string_view privateKeyPem, std::string_view message);
// True when signature is a valid signature of message under the key; SignatureError for a key that
// is not an Ed25519 public key.
bool verifyManifestSignature(std::string_view publicKeyPem, std::string_view message, std::string_view signature);
// Throws SignatureError when the text is not an Ed25519 public key (checked once, at start).
void checkPublicKey(std::string_view publicKeyPem);

}  // namespace quillmoor
