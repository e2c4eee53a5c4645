#include "platform/trust_store.h"

namespace platform {

std::filesystem::path ca_file() {
    return {};
}

} // namespace platform
