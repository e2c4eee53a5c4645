#pragma once

#include "support/files.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace support {

/// Locales that localedef makes from the system's definitions in a folder of their own, which LOCPATH names while this
/// lives, followed by the system's own folder for C.UTF-8: a system on which just these are installed, whatever the
/// machine that runs the test has. LANGUAGE is unset meanwhile, so that the C library's words follow the locale alone
/// and not the languages that a desktop lists there.
class Locales {
public:
    /// Each is a name and a character set, such as "ru_RU.KOI8-R" and "KOI8-R". Throws when one cannot be made.
    explicit Locales(const std::vector<std::pair<std::string, std::string>>& locales);
    ~Locales();
    Locales(const Locales&) = delete;
    Locales& operator=(const Locales&) = delete;

private:
    TempDir folder_;
    std::optional<std::string> usual_path_;
    std::optional<std::string> usual_languages_;
};

} // namespace support
