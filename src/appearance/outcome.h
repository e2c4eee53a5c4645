#pragma once

#include "appearance/model.h"

#include <variant>

namespace appearance {

struct Done {
    /// A sentence for the player.
    std::string message;
};

/// An import that found its name taken and changed nothing. Once the player agrees it is run again, confirmed.
struct PendingReplace {
    fs::path source;
    /// As it is spelt on disk.
    std::string existing_name;
    /// Of the catalog entry that the file was given for.
    std::optional<std::string> entry_id;
    game::addon_formats::Kind kind;
    /// What the player must also be told while the question is asked, or nothing.
    std::string notice = {};
};

using Outcome = Result<std::variant<Done, PendingReplace>>;

} // namespace appearance
