#include "support/locales.h"

#include "platform/child.h"

#include <cstdlib>
#include <stdexcept>

namespace support {

using namespace std::chrono_literals;

Locales::Locales(const std::vector<std::pair<std::string, std::string>>& locales) {
    for (const auto& [name, charset] : locales) {
        const std::string language = name.substr(0, name.find_first_of(".@"));
        const auto made =
            platform::run({.program = "localedef", .arguments = {"-i", language, "-f", charset, folder_ / name}}, 1min);
        if (!made || !made->status.success())
            throw std::runtime_error("localedef cannot make " + name + ": " +
                                     (made ? made->errors : made.error().message()));
    }
    if (const char* usual = std::getenv("LOCPATH"))
        usual_ = usual;
    ::setenv("LOCPATH", (folder_.path().string() + ":/usr/lib/locale").c_str(), 1);
}

Locales::~Locales() {
    if (usual_)
        ::setenv("LOCPATH", usual_->c_str(), 1);
    else
        ::unsetenv("LOCPATH");
}

} // namespace support
