#pragma once

#include <filesystem>

namespace platform {

/// The certificates that HTTPS trusts, for `base::http::Options`; empty for the system's own store.
/// Only Linux lets the environment choose, through SSL_CERT_FILE.
std::filesystem::path ca_file();

} // namespace platform
