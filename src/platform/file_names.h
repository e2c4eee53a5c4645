#pragma once

#include "platform/child.h"

#include <string>
#include <system_error>

namespace platform {

/// Makes a child with `environment` decode file names as UTF-8, the encoding of every path that the launcher hands
/// it, whatever the player's locale. A JVM on Linux decodes its class path and every file name by the codeset of the
/// C library's character type, so a client folder named in Russian is out of its reach in the POSIX locale; there
/// the character type becomes the UTF-8 form of the same language, or C.UTF-8, and language, messages, numbers and
/// the rest of the locale stay as they were. A character type that is UTF-8 already is left alone. A variable that
/// names a locale that the system lacks would leave the child in the POSIX locale too, whatever the others say; it
/// names the UTF-8 form of its language instead, or C.UTF-8, and every variable that works stays. Java on macOS
/// always takes file names as UTF-8, whatever the locale, and there the environment stays as the player has it.
void decode_file_names_as_utf8(Environment& environment);

/// The system's words for `error`, in the language of the launcher's messages and in UTF-8 whatever character set its
/// locale names, as every text of the launcher is. Words that the C library gives anywhere in this process are UTF-8
/// from then on.
std::string error_text(std::error_code error);

/// The words for the errno value `error`, as above.
std::string error_text(int error);

/// The words for the system's error `error` that a child with `environment` prints once it takes its locale from it,
/// as Java does: in the language of its messages and the character set of its character type, which may be another
/// than the launcher's own, and in English when a variable names a locale that the system lacks.
std::string child_error_text(const Environment& environment, int error);

} // namespace platform
