#include "platform/file_names.h"

#include <cstring>

namespace platform {

void decode_file_names_as_utf8(Environment&) {
    // Java here takes every file name as UTF-8, whatever the locale.
}

std::string child_error_text(const Environment&, int error) {
    // The C library of macOS has its error texts in English alone.
    return std::strerror(error);
}

} // namespace platform
