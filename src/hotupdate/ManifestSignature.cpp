/*
 * Signs and verifies manifests with Ed25519 through OpenSSL's EVP interface. All three public
 * functions load their key through readKey, which throws SignatureError for unusable keys, so a
 * false from verifyManifestSignature is never about the key's format. OpenSSL objects are held in
 * unique_ptrs and released on every path, exceptions included.
 */
#include "hotupdate/ManifestSignature.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace quillmoor {
namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

Key readKey(std::string_view pem, bool privateKey) {
    // The BIO reads pem in place without copying it, so pem must outlive the BIO; the key parsed
    // from it stands on its own.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                  &BIO_free);
    if (!bio) throw SignatureError("out of memory reading a key");
    Key key(privateKey ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                       : PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    const char* kind = privateKey ? "private" : "public";
    if (!key) throw SignatureError(std::string("not a PEM ") + kind + " key");
    // PEM can hold other key types, such as RSA, which would parse without error up to this point.
    if (EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) throw SignatureError(std::string("not an Ed25519 ") + kind + " key");
    return key;
}

}  // namespace

std::string signManifest(std::string_view privateKeyPem, std::string_view message) {
    Key key = readKey(privateKeyPem, true);
    Context context(EVP_MD_CTX_new());
    std::string signature(64, '\0');
    size_t length = signature.size();
    // The digest argument is null because Ed25519 hashes the message itself. For the same reason
    // the one-shot EVP_DigestSign is used: this algorithm has no update and final steps.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1)
        throw SignatureError("signing failed");
    // On input length is the buffer's capacity, on output the number of bytes written.
    signature.resize(length);
    return signature;
}

bool verifyManifestSignature(std::string_view publicKeyPem, std::string_view message, std::string_view signature) {
    Key key = readKey(publicKeyPem, false);
    Context context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    // Compared with 1 because OpenSSL returns 0 for a mismatch and may return a negative number
    // for other errors, which would count as true in a plain test.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

// The key is freed at once; the call matters for the exception it may throw.
void checkPublicKey(std::string_view publicKeyPem) { readKey(publicKeyPem, false); }

}  // namespace quillmoor
