#pragma once

#include "base/http.h"

namespace platform {

/// The certificates that HTTPS trusts, for `base::http::Options`: the system's own roots. Only Linux lets the
/// environment choose, through SSL_CERT_FILE.
base::http::TrustStore trust_store();

} // namespace platform
