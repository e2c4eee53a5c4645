#pragma once

#include "base/json.h"
#include "game/error.h"
#include "game/metadata/template.h"

/// Reads the version documents of the game and of its loader, always for macOS on ARM64.
namespace game::metadata {

/// The text member `key`, which must be there.
Result<std::string> string(const json::Value& value, std::string_view key);

/// Whether the `rules` of a library or an argument admit this platform. An entry without rules is allowed.
bool allowed(const json::Value& entry);

/// The arguments of the list `name`, "jvm" or "game", that apply here. Their placeholders are left in.
Result<std::vector<std::string>> argument_values(const json::Value& document, std::string_view name);

/// Where an installation keeps the document of version `id`, or its client JAR.
Result<fs::path> document_path(const fs::path& installation, std::string_view id);
Result<fs::path> client_jar_path(const fs::path& installation, std::string_view id);

} // namespace game::metadata
