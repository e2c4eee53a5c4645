// A URL of the outside world, and a reference to resolve against it, such as a redirect's target.

#include "base/url.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view text = input.substr(0, input.find('\n'));
    const auto url = base::Url::parse(text);
    if (!url)
        return 0;

    // What was checked is what gets requested, so the normal form must read back as itself.
    if (base::Url::parse(url->text()) != url)
        std::abort();
    if (text.size() < input.size())
        if (const auto joined = url->join(input.substr(text.size() + 1));
            joined && base::Url::parse(joined->text()) != joined)
            std::abort();
    (void)url->same_origin(*url);
    return 0;
}
