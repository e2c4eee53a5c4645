#pragma once

#include "settings/settings.h"

namespace settings {

struct Loaded {
    /// The defaults when the file is missing or cannot be used.
    Settings settings;
    /// False when writing would destroy something of which there is no copy.
    bool saving_allowed = true;
    /// Why the file was not used; empty when it was, or when there is none.
    std::string problem;
};

/// The settings file of the data folder.
std::filesystem::path file_in(const std::filesystem::path& data_dir);

/// Reads the settings file. A damaged one is copied to the same name plus ".bak"; the file itself is never changed.
Loaded load(const std::filesystem::path& file);

} // namespace settings
