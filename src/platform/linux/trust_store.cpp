#include "platform/trust_store.h"

#include <cstdlib>

namespace platform {

base::http::TrustStore trust_store() {
    // Without it, OpenSSL reads the store that the system keeps up to date.
    const char* file = std::getenv("SSL_CERT_FILE");
    return {.file = file ? file : ""};
}

} // namespace platform
