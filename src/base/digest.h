#pragma once

#include <memory>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace base {

/// A running digest.
class Digest {
public:
    enum class Algorithm { Sha1, Sha256 };

    explicit Digest(Algorithm algorithm);

    void update(std::string_view bytes);

    /// The digest in lower-case hexadecimal. Call it once.
    std::string finish();

private:
    std::unique_ptr<evp_md_ctx_st, void (*)(evp_md_ctx_st*)> context_;
};

/// Both in lower-case hexadecimal.
std::string sha1(std::string_view bytes);
std::string sha256(std::string_view bytes);

} // namespace base
