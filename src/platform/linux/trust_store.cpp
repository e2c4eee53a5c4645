#include "platform/trust_store.h"

#include <cstdlib>

namespace platform {

std::filesystem::path ca_file() {
    const char* file = std::getenv("SSL_CERT_FILE");
    return file ? file : "";
}

} // namespace platform
