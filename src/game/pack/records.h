#pragma once

#include "game/pack/manifest.h"
#include "game/profile/store.h"

/// What the profile folder remembers about packs. Reading takes no lock.
namespace game::pack {

/// The unfinished transaction. "pending-pack.json" exists from the moment a pack is queued until it is committed.
struct Pending {
    Manifest manifest;
    /// The folder against which the files' `local` paths are resolved.
    fs::path source_dir;
    /// Names the transaction's backup folder.
    std::string transaction;
    /// The archives that this transaction creates, so that a later run of it can tell them from the player's.
    std::vector<std::string> new_archives;

    static constexpr json::Record json_record{"Pending"};
    static void json_fields(auto& self, auto& field) {
        field("manifest", self.manifest);
        field("source_dir", self.source_dir);
        field("transaction", self.transaction);
        field("new_archives", self.new_archives, json::Presence::OmittedWhenEmpty);
    }
};

/// The applied pack: "pack.json".
struct Receipt {
    Manifest manifest;
    fs::path source_dir;

    static constexpr json::Record json_record{"Receipt"};
    static void json_fields(auto& self, auto& field) {
        field("manifest", self.manifest);
        field("source_dir", self.source_dir);
    }
};

fs::path pack_path(const profile::Store& store);
fs::path pending_pack_path(const profile::Store& store);

/// The folder in which every pack file is kept under its SHA-256.
Result<fs::path> cache_dir(const profile::Store& store);

bool has_pending_pack(const profile::Store& store);

/// Nothing when no pack is applied.
Result<std::optional<Receipt>> pack_receipt(const profile::Store& store);

/// Fails when there is none: ask `has_pending_pack` first.
Result<Pending> read_pending_pack(const profile::Store& store);

} // namespace game::pack
