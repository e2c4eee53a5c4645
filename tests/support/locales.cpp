#include "support/locales.h"

#include "platform/child.h"

#include <cstdlib>
#include <stdexcept>

namespace support {
namespace {

using namespace std::chrono_literals;

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void restore(const char* name, const std::optional<std::string>& value) {
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

} // namespace

Locales::Locales(const std::vector<std::pair<std::string, std::string>>& locales) {
    for (const auto& [name, charset] : locales) {
        const std::string language = name.substr(0, name.find_first_of(".@"));
        const auto made =
            platform::run({.program = "localedef", .arguments = {"-i", language, "-f", charset, folder_ / name}}, 1min);
        if (!made || !made->status.success())
            throw std::runtime_error("localedef cannot make " + name + ": " +
                                     (made ? made->errors : made.error().message()));
    }
    usual_path_ = variable("LOCPATH");
    usual_languages_ = variable("LANGUAGE");
    ::setenv("LOCPATH", (folder_.path().string() + ":/usr/lib/locale").c_str(), 1);
    ::unsetenv("LANGUAGE");
}

Locales::~Locales() {
    restore("LOCPATH", usual_path_);
    restore("LANGUAGE", usual_languages_);
}

} // namespace support
