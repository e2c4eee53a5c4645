#include "platform/file_names.h"

#include <cstring>

namespace platform {

void decode_file_names_as_utf8(Environment&) {
    // Java here takes every file name as UTF-8, whatever the locale.
}

std::string error_text(std::error_code error) {
    // The C library of macOS has its error texts in English alone.
    return error.message();
}

std::string error_text(int error) {
    return error_text(std::error_code(error, std::generic_category()));
}

std::string child_error_text(const Environment&, int error) {
    // The C library of macOS has its error texts in English alone.
    return std::strerror(error);
}

} // namespace platform
