#pragma once

#include <string>
#include <string_view>
#include <vector>

/// Files compiled into the program by `tavrel_embed`.
namespace base {

/// The bytes of an embedded file, valid for the life of the process. A missing file is a broken build and aborts.
std::string_view embedded(std::string_view path);

/// The sorted paths, relative to `folder`, of all embedded files below it.
std::vector<std::string> embedded_files(std::string_view folder);

} // namespace base
