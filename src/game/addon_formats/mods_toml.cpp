#include "game/addon_formats/mods_toml.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Nothing here but the standard library and the TOML reader, so that the fuzz target can build this file with the
// reader's own assertions compiled in.

namespace game::addon_formats {

namespace {

/// Far deeper than the metadata of a mod goes: the keys of the [[dependencies.<mod>]] tables are four levels down.
constexpr std::size_t max_nesting = 16;

bool is_bare_key_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool is_ascii(char c) {
    return static_cast<unsigned char>(c) < 0x80;
}

/// Makes a document safe for the reader, without building anything. The reader recurses once a level of tables and
/// arrays as it finishes and as it frees a document, and only the nesting of arrays and inline tables has a limit
/// there, so one dotted key of a few thousand parts would overflow the stack: a document nested deeper than
/// `max_nesting`, counted as the reader would build it, is refused. The reader that Debian ships also has faults that
/// valid TOML never needs: it asserts that a key follows "[", and it misjudges whether most characters beyond ASCII
/// are white space, which it asks outside strings and after a backslash at the end of a line in a multi-line string.
/// Such characters are refused where TOML has no place for them, and those backslashes are applied here as the reader
/// would apply them. Where the document is not TOML this pass may stop at once or read on: the reader builds nothing
/// beyond its first error, so a level counted too many is harmless, and none is ever missed.
class Screening {
public:
    explicit Screening(std::string_view document) : text_(document) {}

    std::optional<std::string> readable_form() {
        if (text_.starts_with("\xEF\xBB\xBF"))
            at_ = 3;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            // TOML has no place for such a character outside strings and comments.
            if (!is_ascii(c))
                return std::nullopt;
            bool fine = true;
            if (c == ' ' || c == '\t')
                ++at_;
            else if (c == '#')
                skip_comment();
            else if (c == '\r' || c == '\n')
                end_line();
            else if (c == '"' || c == '\'')
                fine = read_string();
            else
                fine = expecting_ == Expecting::Key ? read_key(c) : read_value(c);
            if (!fine)
                return std::nullopt;
        }
        std::string readable;
        readable.reserve(text_.size());
        std::size_t kept = 0;
        for (const auto& [begin, end] : cuts_) {
            readable.append(text_.substr(kept, begin - kept));
            kept = end;
        }
        return readable.append(text_.substr(kept));
    }

private:
    enum class Expecting : std::uint8_t { Key, Value };

    struct Level {
        /// ']' for an array, '}' for an inline table, and nothing for the document's own tables.
        char closer;
        /// How deep the elements of an array, or an inline table itself, lie.
        std::size_t depth;
    };

    static bool within(std::size_t depth) { return depth <= max_nesting; }

    void start_key() {
        expecting_ = Expecting::Key;
        parts_ = 0;
    }

    void skip_comment() {
        while (at_ < text_.size() && text_[at_] != '\n')
            ++at_;
    }

    /// A line ends a statement of the document's own tables; inside an array it is only space.
    void end_line() {
        ++at_;
        if (levels_.size() == 1)
            start_key();
    }

    /// Steps over a string of any of the four kinds; false when it does not end as the reader requires.
    bool skip_string() {
        const char quote = text_[at_];
        const std::string delimiter(3, quote);
        const bool multiline = text_.substr(at_, 3) == delimiter;
        at_ += multiline ? 3 : 1;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '\\' && quote == '"') {
                if (!skip_escape(multiline))
                    return false;
            } else if (multiline && text_.substr(at_, 3) == delimiter) {
                at_ += 3;
                // Up to two more quotes belong to the string: """a""""" holds a"".
                for (int extra = 0; extra < 2 && at_ < text_.size() && text_[at_] == quote; ++extra)
                    ++at_;
                return true;
            } else if (!multiline && c == quote) {
                ++at_;
                return true;
            } else if (!multiline && (c == '\r' || c == '\n')) {
                return false;
            } else {
                ++at_;
            }
        }
        return false;
    }

    /// A backslash that ends a line of a multi-line string takes the line break and all white space after it away.
    bool skip_escape(bool multiline) {
        std::size_t next = at_ + 1;
        while (multiline && next < text_.size() && (text_[next] == ' ' || text_[next] == '\t'))
            ++next;
        if (next == text_.size() || !is_ascii(text_[next]))
            return false;
        if (!multiline || (next == at_ + 1 && text_[next] != '\r' && text_[next] != '\n')) {
            at_ += 2;
            return true;
        }
        std::size_t end = next;
        for (std::size_t line_break; (line_break = line_break_at(end)) != 0;)
            for (end += line_break; end < text_.size() && (text_[end] == ' ' || text_[end] == '\t');)
                ++end;
        // Without a line break the reader refuses the backslash.
        if (end == next)
            return false;
        cuts_.emplace_back(at_, end);
        at_ = end;
        return true;
    }

    /// The length of the line break at `at`, or 0.
    std::size_t line_break_at(std::size_t at) const {
        if (text_.substr(at, 2) == "\r\n")
            return 2;
        return at < text_.size() && text_[at] == '\n' ? 1 : 0;
    }

    /// A part of a key, or a whole value.
    bool read_string() {
        if (expecting_ == Expecting::Key)
            return skip_string() && count_part();
        // The reader would read on through the string as a part of the number or date before it.
        if (value_started_)
            return false;
        value_started_ = true;
        return skip_string();
    }

    /// A bare word or a string that begins a key.
    bool count_part() {
        parts_ = std::max<std::size_t>(parts_, 1);
        return within(levels_.back().depth + parts_);
    }

    void start_value(std::size_t depth) {
        expecting_ = Expecting::Value;
        value_depth_ = depth;
        value_started_ = false;
    }

    bool read_key(char c) {
        if (c == '[' && levels_.size() == 1 && parts_ == 0)
            return read_table_header();
        if (c == '}' && levels_.back().closer == '}')
            return close(c);
        ++at_;
        if (c == '.') {
            ++parts_;
            return within(levels_.back().depth + parts_);
        }
        if (c == '=') {
            start_value(levels_.back().depth + std::max<std::size_t>(parts_, 1));
            return true;
        }
        return is_bare_key_character(c) && count_part();
    }

    /// "[a.b]" or "[[a.b]]", up to its closing brackets.
    bool read_table_header() {
        ++at_;
        const bool array = at_ < text_.size() && text_[at_] == '[';
        at_ += array ? 1 : 0;
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t'))
            ++at_;
        // The reader that Debian ships asserts that a key follows here, where it should report that none does.
        if (at_ == text_.size() || !(is_bare_key_character(text_[at_]) || text_[at_] == '"' || text_[at_] == '\''))
            return false;
        std::size_t parts = 1;
        while (at_ < text_.size() && text_[at_] != ']') {
            const char c = text_[at_];
            if (c == '"' || c == '\'') {
                if (!skip_string())
                    return false;
                continue;
            }
            if (c == '.' && !within(++parts + (array ? 1 : 0)))
                return false;
            if (c != '.' && c != ' ' && c != '\t' && !is_bare_key_character(c))
                return false;
            ++at_;
        }
        const std::string_view closing = array ? "]]" : "]";
        if (text_.substr(at_, closing.size()) != closing)
            return false;
        at_ += closing.size();
        // An array of tables holds its newest table one level further down.
        levels_.front().depth = parts + (array ? 1 : 0);
        // Only a comment may follow on the line.
        expecting_ = Expecting::Value;
        value_started_ = true;
        return true;
    }

    bool read_value(char c) {
        if (c == ']' || c == '}')
            return close(c);
        if (c == ',')
            return next_element();
        // A number or a date ends only where white space or one of ",]}#" follows, and a space may go on into the
        // time of a date; anything else the reader would take into the value before it refuses it.
        if ((c == '[' || c == '{') && value_started_)
            return false;
        ++at_;
        if (c == '[') {
            levels_.push_back({']', value_depth_ + 1});
            start_value(value_depth_ + 1);
            return within(value_depth_);
        }
        if (c == '{') {
            levels_.push_back({'}', value_depth_});
            start_key();
            return true;
        }
        value_started_ = true;
        return true;
    }

    bool next_element() {
        ++at_;
        if (levels_.back().closer == ']')
            start_value(levels_.back().depth);
        else if (levels_.back().closer == '}')
            start_key();
        else
            return false;
        return true;
    }

    bool close(char closer) {
        if (levels_.size() == 1 || levels_.back().closer != closer)
            return false;
        ++at_;
        levels_.pop_back();
        expecting_ = Expecting::Value;
        value_started_ = true;
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    /// What the backslashes at the ends of lines take away, in order.
    std::vector<std::pair<std::size_t, std::size_t>> cuts_;
    std::vector<Level> levels_{{'\0', 0}};
    Expecting expecting_ = Expecting::Key;
    /// Of the key being read.
    std::size_t parts_ = 0;
    /// Of the value in the current place, and whether any of it has been read.
    std::size_t value_depth_ = 0;
    bool value_started_ = false;
};

} // namespace

std::optional<ModsToml> read_mods_toml(std::string_view document) {
    const std::optional<std::string> readable = Screening(document).readable_form();
    if (!readable)
        return std::nullopt;
    try {
        const toml::table root = toml::parse(*readable);
        ModsToml read;
        const toml::array* mods = root["mods"].as_array();
        if (!mods)
            return read;
        read.lists_mods = !mods->empty();
        for (const toml::node& mod : *mods) {
            const toml::table* table = mod.as_table();
            const toml::value<std::string>* id = table ? table->get_as<std::string>("modId") : nullptr;
            if (id)
                read.mod_ids.push_back(id->get());
            else
                read.lists_mods = false;
        }
        return read;
    } catch (const toml::parse_error&) {
        return std::nullopt;
    }
}

} // namespace game::addon_formats
