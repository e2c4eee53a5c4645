#pragma once

#include "base/json_record.h"
#include "game/error.h"

#include <map>

namespace game::metadata {

using Variables = std::map<std::string, std::string, std::less<>>;

/// A text of the version documents with its placeholders "${name}" found once. A value that fills a placeholder goes
/// in as plain text and is never searched again, so a value such as the name of the player's folder may hold "${"
/// of its own and still reach the game as it stands.
class Template {
public:
    explicit Template(std::string_view text);

    /// Text that holds no placeholder, whatever it looks like.
    static Template plain(std::string_view text);

    /// Each placeholder that `variables` names, replaced by its value in one pass; the others stay open.
    Template filled(const Variables& variables) const;

    /// The names of the placeholders still open, in order.
    std::vector<std::string_view> open() const;

    /// Whether the whole text is the one open placeholder `name`.
    bool is_placeholder(std::string_view name) const;

    /// The text, with each open placeholder as it was written.
    std::string text() const;

private:
    Template() = default;
    void add_text(std::string_view text);

    struct Piece {
        /// For a placeholder, its name.
        std::string text;
        bool placeholder = false;
    };
    std::vector<Piece> pieces_;
};

/// `text` with every placeholder filled from `variables`; one that they lack is an error.
Result<std::string> substitute(const Template& text, const Variables& variables);

} // namespace game::metadata

/// A template is written as its text. It is never read back: the text would no longer tell a value from a placeholder.
template <>
struct json::Codec<game::metadata::Template> {
    static Value write(const game::metadata::Template& text) { return text.text(); }
};
