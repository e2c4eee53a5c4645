#pragma once

#include <functional>

namespace support {

/// Runs `save` in a child process that is killed the instant it would move a written file into place, as a launcher
/// killed midway would leave its folders, and gives the signal that ended it.
int killed_before_its_rename(const std::function<void()>& save);

} // namespace support
