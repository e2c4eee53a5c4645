#pragma once

#include "game/neoforge/installer.h"

#include <map>

namespace game::neoforge {

/// The values that the arguments of the installer's processors refer to.
class Variables {
public:
    /// The built-in variables and the install profile's "data", for the client in the existing folder `installation`.
    static Result<Variables> of(const Installer& installer, const fs::path& installation);

    /// The value as it stands, without resolving it.
    std::optional<std::string> find(std::string_view name) const;

    /// Turns "[coordinate]" into the path of that library, and fills each "{NAME}" of any other text.
    Result<std::string> resolve(std::string_view argument) const;

    Result<fs::path> library_path(std::string_view coordinate) const;

    /// The entries of the installer JAR that variables refer to, and where each is expected to be unpacked.
    const std::map<std::string, fs::path>& embedded_files() const { return embedded_files_; }

private:
    struct Value {
        std::string text;
        /// Only the installer's own texts may refer to other variables. Braces in a path are the player's.
        bool is_template = false;
    };

    explicit Variables(fs::path root) : root_(std::move(root)) {}

    Result<Value> evaluate(std::string_view definition);
    /// Appends `text` to `result` with its references filled; false when some could not be.
    bool expand(std::string_view text, int depth, std::string& result) const;

    fs::path root_;
    std::map<std::string, Value, std::less<>> values_;
    std::map<std::string, fs::path> embedded_files_;
};

} // namespace game::neoforge
