#pragma once

#include "game/install/manager.h"

namespace game::install {

/// The part of the shared asset folder that one version of the game uses.
struct Assets {
    std::string index_id;
    /// Relative to `Store::assets_dir`; each once, in the order of their digests.
    std::vector<std::string> objects;
};

/// Downloads the asset index that the game's version document names, and every object in it.
Result<Assets> download_assets(const Manager& manager, const json::Value& game_document, const Cancel& cancel,
                               const download::ProgressCallback& progress);

} // namespace game::install
