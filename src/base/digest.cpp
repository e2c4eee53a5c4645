#include "base/digest.h"

#include "base/text.h"

#include <openssl/evp.h>

#include <array>
#include <cstdlib>

namespace base {
namespace {

/// Hashing fails only when memory runs out, and no caller could go on with a wrong digest.
void require(bool succeeded) {
    if (!succeeded)
        std::abort();
}

std::string digest_of(Digest::Algorithm algorithm, std::string_view bytes) {
    Digest digest(algorithm);
    digest.update(bytes);
    return digest.finish();
}

} // namespace

Digest::Digest(Algorithm algorithm) : context_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
    require(context_ &&
            EVP_DigestInit_ex(context_.get(), algorithm == Algorithm::Sha1 ? EVP_sha1() : EVP_sha256(), nullptr) == 1);
}

void Digest::update(std::string_view bytes) {
    require(EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()) == 1);
}

std::string Digest::finish() {
    std::array<char, EVP_MAX_MD_SIZE> bytes{};
    unsigned size = 0;
    require(EVP_DigestFinal_ex(context_.get(), reinterpret_cast<unsigned char*>(bytes.data()), &size) == 1);
    return text::to_hex({bytes.data(), size});
}

std::string sha1(std::string_view bytes) {
    return digest_of(Digest::Algorithm::Sha1, bytes);
}

std::string sha256(std::string_view bytes) {
    return digest_of(Digest::Algorithm::Sha256, bytes);
}

} // namespace base
