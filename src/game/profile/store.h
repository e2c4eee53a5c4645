#pragma once

#include "game/cancel.h"
#include "game/profile/record.h"

namespace game::profile {

/// The `main` profile's folder, below the client folder.
inline constexpr std::string_view profile_folder = "profiles/main";

/// The free space that an installation asks for before it starts.
inline constexpr std::uint64_t installation_space = 2ULL << 30;

/// What a choice of Java does to the player's own preference, `GameProfile::java_preferred`.
enum class Preference { Keep, Set, Clear };

/// The client folder and its layout. A store is only a path: no folder exists because a store does.
class Store {
public:
    /// Links above an absolute `root`, such as a linked home, are resolved here once. That leaves only links at or
    /// below the folder for the checks of game work to refuse.
    explicit Store(const fs::path& root);

    /// The folder now in force: `TAVREL_GAME_ROOT`, else the player's saved choice, else one in the data folder.
    static Result<Store> user();

    /// Creates a folder that the player proposes and proves that it is writable and has room. Saves nothing.
    static Result<void> prepare_location(const fs::path& root, const Cancel& cancel);

    /// Saves the choice that `user` reads. Does nothing while `TAVREL_GAME_ROOT` is set.
    static Result<void> select_location(const fs::path& root);

    const fs::path& root() const { return root_; }
    fs::path assets_dir() const { return root_ / "shared/assets"; }
    fs::path cache_dir() const { return root_ / "cache"; }
    fs::path profile_dir() const { return root_ / profile_folder; }
    fs::path profile_path() const;
    fs::path game_dir() const { return profile_dir() / "game"; }
    fs::path logs_dir() const { return profile_dir() / "logs"; }

    /// Fails when the recorded folder would leave the profile folder or pass through a link.
    Result<fs::path> installation_dir(const Installation& installation) const;

    Result<void> create_dirs() const;

    /// The default profile when there is no file. A profile of another format or game version is an error.
    Result<GameProfile> load() const;
    Result<void> save(const GameProfile& profile) const;

    /// Rewrites the Java keys of the profile alone; keys that this version does not know survive.
    Result<void> set_java_choice(const std::optional<fs::path>& java, Preference preference) const;

private:
    fs::path root_;
};

} // namespace game::profile
