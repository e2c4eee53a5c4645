#include "base/secret.h"

#include <openssl/crypto.h>

namespace base {

void wipe(std::string& text) {
    text.resize(text.capacity());
    OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

Secret::Secret(std::string&& bytes) : bytes_(bytes) {
    wipe(bytes);
}

// A short string lives inside its object, so moving it leaves a copy behind.
Secret::Secret(Secret&& other) noexcept : bytes_(std::move(other.bytes_)) {
    wipe(other.bytes_);
}

Secret& Secret::operator=(Secret other) noexcept {
    clear();
    bytes_ = std::move(other.bytes_);
    wipe(other.bytes_);
    return *this;
}

void Secret::append(std::string_view bytes) {
    if (size() + bytes.size() <= bytes_.capacity()) {
        bytes_.append(bytes);
        return;
    }
    Secret larger;
    larger.bytes_.reserve(2 * size() + bytes.size());
    larger.bytes_.append(bytes_).append(bytes);
    *this = std::move(larger);
}

void Secret::clear() {
    OPENSSL_cleanse(bytes_.data(), bytes_.size());
    bytes_.clear();
}

bool Secret::operator==(const Secret& other) const {
    return size() == other.size() && CRYPTO_memcmp(c_str(), other.c_str(), size()) == 0;
}

} // namespace base
