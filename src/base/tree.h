#pragma once

#include "base/descriptor.h"

#include <filesystem>

namespace base {

/// Removes `path` and everything below it, however deep the folders nest: it holds at most three descriptors at a
/// time and recurses on no stack. A symbolic link is removed and never followed, and a path that is already gone is
/// no error.
IoResult<> remove_tree(const std::filesystem::path& path);

} // namespace base
