#pragma once

#include "appearance/model.h"
#include "base/json_record.h"
#include "base/url.h"
#include "game/cancel.h"

namespace base::http {
class Client;
}

/// The add-ons that the community offers. The current catalog is one list for the whole process, empty until the
/// first `refresh`; any thread may read or refresh it.
namespace appearance::catalog {

inline constexpr std::uint64_t max_document_size = 256 << 10;

/// The most files that one add-on may consist of.
inline constexpr std::size_t max_downloads = 16;

/// One file of an add-on.
struct Download {
    /// Its name in the game folder.
    std::string filename;
    std::string sha256;
    std::uint64_t size = 0;
    std::string url;
    std::string license;

    static constexpr json::Record json_record{"Download"};
    static void json_fields(auto& self, auto& field) {
        field("filename", self.filename);
        field("sha256", self.sha256);
        field("size", self.size);
        field("url", self.url);
        field("license", self.license);
    }
};

/// A validated add-on. Its picture and its downloads have absolute addresses on the catalog's own server.
struct Entry {
    std::vector<Download> downloads;
    std::string id;
    std::string title;
    std::string description;
    std::string source;
    /// The add-on's own file, as opposed to the libraries that come with it.
    std::string filename;
    std::optional<std::string> image;
    Tags tags;
    game::addon_formats::Kind kind = game::addon_formats::Kind::ResourcePack;
};

/// HTTPS on the default port, without credentials or a fragment. The host may be any.
bool is_trusted_https(const base::Url& url);
bool is_trusted_https(std::string_view text);

/// The entries of a catalog document that was found at `address`. One fault anywhere refuses the whole of it.
Result<std::vector<Entry>> parse(std::string_view bytes, const base::Url& address);

/// Makes the server's catalog the current one, or else the last valid one that `cache_dir` holds. With neither the
/// catalog becomes empty, and the error tells what was wrong with the server's.
Result<void> refresh(const fs::path& cache_dir, const game::Cancel& cancel);

std::vector<Entry> entries();
std::optional<Entry> find(std::string_view id);
bool has_file(game::addon_formats::Kind kind, std::string_view file_name);

/// A client for the catalog's server.
base::http::Client make_client(std::chrono::milliseconds connect_timeout);

struct FetchLimits {
    std::uint64_t bytes;
    std::chrono::milliseconds time;
};

/// The body of a successful answer; a redirect is not one.
Result<std::string> fetch_limited(const base::http::Client& client, const base::Url& url, FetchLimits limits,
                                  const game::Cancel& cancel);

} // namespace appearance::catalog
