#pragma once

#include "game/metadata/document.h"

#include <vector>

/// How the pieces of the game's command line are spelled.
namespace game::launch {

/// Fills the placeholders of `variables`. Those that stand for the player stay open; any other is an error.
Result<metadata::Template> static_argument(std::string_view text, const metadata::Variables& variables);

/// The file URL of an absolute path.
Result<std::string> logging_location(const fs::path& path);

/// `target` as seen from `working_folder`, both inside `root`. The name of the folder that the player chose thus never
/// reaches a class path, where a ":" in it would split the entry.
Result<std::string> jvm_path(const fs::path& root, const fs::path& working_folder, const fs::path& target);

/// One argument as one line of a Java argument file.
std::string argfile_quote(std::string_view text);

/// Puts `bootstrap` first on the class path, and takes off it whatever is on the module path too.
Result<void> prepend_bootstrap(std::vector<std::string>& jvm_arguments, std::string_view bootstrap);

} // namespace game::launch
