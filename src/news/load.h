#pragma once

#include "base/stop.h"
#include "news/feed.h"

#include <chrono>
#include <optional>

namespace base {
class Url;
}

namespace news {

/// Shown above the built-in feed.
inline constexpr std::string_view fallback_notice = "Не удалось обновить новости. Показана сохранённая лента.";

struct Limits {
    /// The TLS handshake included.
    std::chrono::milliseconds connect = std::chrono::seconds(5);
    /// From connecting to the last byte.
    std::chrono::milliseconds total = std::chrono::seconds(8);
};

/// The posts of the feed at `address`, from a successful answer that is not a redirect. A stop ends any wait at once
/// and fails with `Cancelled`.
Result<std::vector<Post>> fetch(const base::Url& address, base::StopToken stop, const Limits& limits = {});

/// What the window is to show after a load.
struct Loaded {
    std::vector<Post> posts;
    /// Empty when the community's feed was read. Otherwise `posts` is the built-in feed and `problem` says what went
    /// wrong.
    std::string notice;
    std::optional<game::Error> problem;
};

/// The feed at `address`, or the built-in one with its notice. Nothing when the load was stopped.
std::optional<Loaded> load(std::string_view address, const base::StopToken& stop, const Limits& limits = {});

} // namespace news
