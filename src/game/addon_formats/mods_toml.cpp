#include "game/addon_formats/mods_toml.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Nothing here but the standard library and the TOML reader, so that the fuzz target can build this file with the
// reader's own assertions compiled in.

namespace appearance::archive {

namespace {

/// Far deeper than the metadata of a mod goes: the keys of the [[dependencies.<mod>]] tables are four levels down.
constexpr std::size_t max_nesting = 16;

bool is_bare_key_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

/// Tells, without building anything, whether a document nests its tables and arrays at most `max_nesting` levels
/// deep, counted as the reader would build them. The reader recurses once a level as it finishes and as it frees a
/// document, and only the nesting of arrays and inline tables has a limit there, so one dotted key of a few thousand
/// parts would overflow the stack. Where the document is not TOML, this pass may stop at once or read on: the reader
/// builds nothing beyond its first error, so a level counted too many is harmless, and none is ever missed.
class NestingCheck {
public:
    explicit NestingCheck(std::string_view document) : text_(document) {}

    bool fits() {
        if (text_.starts_with("\xEF\xBB\xBF"))
            at_ = 3;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            bool fine = true;
            if (c == ' ' || c == '\t')
                ++at_;
            else if (c == '#')
                skip_comment();
            else if (c == '\r' || c == '\n')
                end_line();
            else if (c == '"' || c == '\'')
                fine = skip_string() && count_word();
            else
                fine = expecting_ == Expecting::Key ? read_key(c) : read_value(c);
            if (!fine)
                return false;
        }
        return true;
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
                at_ += 2;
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

    /// A bare word or a string: the first part of a key, or a value.
    bool count_word() {
        if (expecting_ != Expecting::Key)
            return true;
        parts_ = std::max<std::size_t>(parts_, 1);
        return within(levels_.back().depth + parts_);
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
            value_depth_ = levels_.back().depth + std::max<std::size_t>(parts_, 1);
            expecting_ = Expecting::Value;
            return true;
        }
        return is_bare_key_character(c) && count_word();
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
        for (int bracket = 0; bracket < (array ? 2 : 1); ++bracket)
            if (at_ == text_.size() || text_[at_++] != ']')
                return false;
        // An array of tables holds its newest table one level further down.
        levels_.front().depth = parts + (array ? 1 : 0);
        expecting_ = Expecting::Value;
        return true;
    }

    bool read_value(char c) {
        if (c == '[') {
            ++at_;
            levels_.push_back({']', ++value_depth_});
            return within(value_depth_);
        }
        if (c == '{') {
            ++at_;
            levels_.push_back({'}', value_depth_});
            start_key();
            return true;
        }
        if (c == ']' || c == '}')
            return close(c);
        ++at_;
        if (c == ',' && levels_.back().closer == ']')
            value_depth_ = levels_.back().depth;
        else if (c == ',' && levels_.back().closer == '}')
            start_key();
        else if (c == ',')
            return false;
        return true;
    }

    bool close(char closer) {
        if (levels_.size() == 1 || levels_.back().closer != closer)
            return false;
        ++at_;
        levels_.pop_back();
        expecting_ = Expecting::Value;
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::vector<Level> levels_{{'\0', 0}};
    Expecting expecting_ = Expecting::Key;
    /// Of the key being read.
    std::size_t parts_ = 0;
    /// Of the value about to start.
    std::size_t value_depth_ = 0;
};

} // namespace

std::optional<ModsToml> read_mods_toml(std::string_view document) {
    if (!NestingCheck(document).fits())
        return std::nullopt;
    try {
        const toml::table root = toml::parse(document);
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

} // namespace appearance::archive
