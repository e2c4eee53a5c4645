#include "platform/file_names.h"

namespace platform {

void decode_file_names_as_utf8(Environment&) {
    // Java here takes every file name as UTF-8, whatever the locale.
}

} // namespace platform
