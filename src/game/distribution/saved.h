#pragma once

#include "game/distribution/published.h"
#include "game/profile/store.h"

namespace game::distribution {

/// A published manifest that the sync has accepted.
struct Saved {
    /// The address it came from.
    std::string source;
    /// When it was fetched, in seconds since the Unix epoch.
    std::uint64_t checked = 0;
    Published manifest;

    static constexpr json::Record json_record{"Saved", json::UnknownKeys::Ignore, json::ArrayForm::Accept};
    static void json_fields(auto& self, auto& field) {
        field("source", self.source);
        field("checked", self.checked);
        field("manifest", self.manifest);
    }
};

/// The manifest with which the last sync finished.
fs::path saved_path(const profile::Store& store);

/// The manifest whose download has begun and which is not applied yet.
fs::path saved_pending_path(const profile::Store& store);

/// Reads one of the two records and validates it against the source that it names. Nothing when there is no file.
Result<std::optional<Saved>> load_saved(const fs::path& path);

} // namespace game::distribution
