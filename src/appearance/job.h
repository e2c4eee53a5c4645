#pragma once

#include "appearance/execute.h"
#include "appearance/source_file.h"
#include "appearance/view.h"

#include <functional>

/// What the page's worker thread does. Nothing here knows the page.
namespace appearance {

/// A file as it was dropped on the page.
struct DropRequest {
    fs::path path;
    /// The game folder that the window showed at the time, if it showed one.
    std::optional<fs::path> game_folder;
    game::addon_formats::Kind kind;
};

/// The private copy of a dropped file, waiting for its import.
struct QueuedZip {
    fs::path game_folder;
    StagedZip staged;
    game::addon_formats::Kind kind;
    /// Whether the player has agreed to replace a file with it.
    bool replace = false;
};

/// Whether a file of this name may be dropped on the tab of add-ons of `kind`: its extension is theirs, in any case.
bool droppable(const fs::path& path, game::addon_formats::Kind kind);

/// Refuses a file that is not `droppable` before it looks at anything on disk.
Result<QueuedZip> stage_drop(const DropRequest& drop);

struct Job {
    /// Without one, the catalog is refreshed.
    std::optional<Request> request;
    std::optional<fs::path> expected_folder;
    /// The copy that the request imports.
    std::optional<QueuedZip> zip;
};

struct Report {
    Outcome outcome;
    /// The list as it is after the job. When it could not be made, the outcome is the reason.
    std::optional<std::vector<Card>> cards;
    fs::path game_folder;
    /// The job's copy, if it is needed again: the lock was taken, or the player has to be asked. Otherwise it is gone.
    std::optional<QueuedZip> zip;
};

Report run_job(Job job, const game::Cancel& cancel);

/// The picture files of the cards that have one.
std::vector<fs::path> pictures_of(const std::vector<Card>& cards);

/// Hands the cards' pictures to `prepare` in turn, which may take a while for each, and stops once `cancel` is
/// requested.
void prepare_pictures(const std::vector<Card>& cards, const std::function<void(const fs::path&)>& prepare,
                      const game::Cancel& cancel);

} // namespace appearance
