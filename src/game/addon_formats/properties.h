#pragma once

#include <string>
#include <string_view>

/// The line rules of Java's properties files.
namespace game::addon_formats {

struct LogicalLine {
    /// The physical lines joined, without their indents, continuation marks and endings.
    std::string text;
    /// The same lines as they stand in the file.
    std::string_view bytes;
};

/// Takes one logical line off the front of `text`.
LogicalLine next_logical_line(std::string_view& text);

/// Both unescaped. A comment has an empty key.
struct Property {
    std::string key;
    std::string value;
};

Property parse_property_line(std::string_view line);

/// From Latin-1 with escapes to UTF-8. A malformed "\u" makes the whole result empty.
std::string unescape_property(std::string_view escaped);

/// From UTF-8 to printable ASCII.
std::string escape_property(std::string_view text);

} // namespace game::addon_formats
