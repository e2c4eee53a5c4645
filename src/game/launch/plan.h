#pragma once

#include "base/json_record.h"
#include "game/download/progress.h"
#include "game/install/manager.h"
#include "game/metadata/template.h"

namespace game::launch {

/// Everything about one start of the game except who is playing: the arguments still hold the player's placeholders.
struct LaunchPlan {
    fs::path java;
    fs::path working_directory;
    std::string main_class;
    /// Go to the JVM as they are, placeholders for the player included.
    std::vector<std::string> jvm_arguments;
    /// Their placeholders for the player are filled when the game starts; everything else is plain text by then.
    std::vector<metadata::Template> game_arguments;
    /// Absolute, for whoever reads the plan. The JVM gets its class path through `jvm_arguments`.
    std::vector<fs::path> classpath;
    std::uint8_t ram_gb = 0;
    bool tavrel_session_required = true;

    static constexpr json::Record json_record{"LaunchPlan"};
    static void json_fields(auto& self, auto& field) {
        field("java", self.java);
        field("working_directory", self.working_directory);
        field("main_class", self.main_class);
        field("jvm_arguments", self.jvm_arguments);
        field("game_arguments", self.game_arguments);
        field("classpath", self.classpath);
        field("ram_gb", self.ram_gb);
        field("tavrel_session_required", self.tavrel_session_required);
    }
};

/// Checks the installed files, resolves the plan, writes it to the logs folder and seeds the client's defaults. The
/// caller must not hold the install lock.
Result<LaunchPlan> build_plan(const install::Manager& manager, int ram_gb, const Cancel& cancel,
                              const download::ProgressCallback& progress);

/// The plan that the installation's two version documents describe. `ram_gb` is brought within 2 to 16.
Result<LaunchPlan> resolve_plan(const profile::Store& store, const profile::GameProfile& profile, int ram_gb);

/// Makes the plan start the game through the bootstrap JAR and join the server at `address`.
Result<void> route_through_bootstrap(LaunchPlan& plan, const profile::Store& store, const fs::path& bootstrap,
                                     const std::string& address);

/// Writes "launch-plan.json", which is for people: the launcher never reads it back.
Result<void> write_plan(const profile::Store& store, const LaunchPlan& plan);

} // namespace game::launch
