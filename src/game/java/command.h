#pragma once

#include "game/error.h"
#include "platform/child.h"

namespace game::java {

/// The start of every Java command. Its environment is the launcher's without the variables that inject options into
/// a JVM and without those that look like credentials, and with a locale in which it reads file names as UTF-8. The
/// child dies with its handle, unless the caller clears `kill_on_destruction`.
platform::Command command(const fs::path& java);

} // namespace game::java
