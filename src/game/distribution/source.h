#pragma once

#include "base/url.h"
#include "game/error.h"

namespace game::distribution {

/// The address of the published manifest, and so the root of trust of the modpack: every file must come from its
/// origin. Always HTTPS on the default port, without credentials, query or fragment.
class Source {
public:
    static Result<Source> parse(std::string_view address);

    const base::Url& url() const { return url_; }

    /// Whether a pack from this source may name this address for one of its files.
    bool serves(const base::Url& file) const;

private:
    explicit Source(base::Url url) : url_(std::move(url)) {}

    base::Url url_;
};

} // namespace game::distribution
