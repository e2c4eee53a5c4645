#pragma once

#include "game/error.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// The community's news feed: `{"posts": [...]}`, each post a few texts that the window shows as they stand.
namespace news {

using game::ErrorKind;
using game::fail;
using game::invalid;
using game::Result;

inline constexpr std::uint64_t max_document_size = 256 << 10;
inline constexpr std::size_t max_posts = 50;

/// One post, as the window shows it. Every text is within its limit, and only `body` and `note` break lines.
struct Post {
    std::string date;
    std::string title;
    std::string heading;
    std::string body;
    std::string note;
    std::string note_heading;
    /// An address that `https_link` accepts, as it is to be requested; empty when the post has none.
    std::string url;

    bool operator==(const Post&) const = default;
};

/// Whether `link` is an absolute https address with a host and without credentials: the only kind that opens.
bool https_link(std::string_view link);

/// The posts of a feed document. One fault anywhere refuses the whole of it; a link that is not https is dropped.
Result<std::vector<Post>> parse(std::string_view bytes);

/// The feed built into the launcher, for when the community's cannot be read.
std::vector<Post> built_in();

} // namespace news
