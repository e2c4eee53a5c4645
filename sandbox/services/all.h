#pragma once

#include "sandbox/sandbox.h"

namespace sandbox {

/// Starts the stand-in for every outside service.
void add_all_services(Sandbox& box);

} // namespace sandbox
