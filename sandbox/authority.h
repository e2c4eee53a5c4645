#pragma once

#include <openssl/types.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace sandbox {

/// A certificate authority that is made on the spot. Its key never leaves memory.
class Authority {
public:
    Authority();

    /// What a client has to trust.
    std::string certificate_pem() const;

    /// A TLS server context with a certificate for `host`. It lives as long as the authority; any thread may ask.
    SSL_CTX* context_for(const std::string& host);

private:
    std::shared_ptr<X509> issue(const std::string& name, EVP_PKEY* key);

    std::shared_ptr<EVP_PKEY> key_;
    std::shared_ptr<X509> certificate_;
    long last_serial_ = 0;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<SSL_CTX>> contexts_;
};

} // namespace sandbox
