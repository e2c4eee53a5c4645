#pragma once

namespace support {

/// Starts, once in a process, an X server of its own and the application on it, so that tests that run side by side
/// never take each other's keyboard focus. The session bus is the one that the environment names at that moment.
void start_desktop();

} // namespace support
