#pragma once

#include "sandbox/sandbox.h"

#include <optional>
#include <string>

namespace sandbox {

/// Starts the stand-in for every outside service. The vendor of Java serves `java_archive` when there is one.
void add_all_services(Sandbox& box, std::optional<std::string> java_archive = std::nullopt);

} // namespace sandbox
