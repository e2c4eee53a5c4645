#include "game/metadata/template.h"

#include <algorithm>

namespace game::metadata {

Template::Template(std::string_view text) {
    std::size_t from = 0;
    for (std::size_t open = text.find("${"); open != std::string_view::npos; open = text.find("${", open)) {
        const std::size_t close = text.find('}', open + 2);
        if (close == std::string_view::npos)
            break;
        // "${}" names nothing and stays as text.
        if (close == open + 2) {
            open += 2;
            continue;
        }
        add_text(text.substr(from, open - from));
        pieces_.push_back({std::string(text.substr(open + 2, close - open - 2)), true});
        from = open = close + 1;
    }
    add_text(text.substr(from));
}

Template Template::plain(std::string_view text) {
    Template result;
    result.add_text(text);
    return result;
}

Template Template::filled(const Variables& variables) const {
    Template result;
    for (const Piece& piece : pieces_) {
        const auto value = piece.placeholder ? variables.find(piece.text) : variables.end();
        if (value != variables.end())
            result.add_text(value->second);
        else if (piece.placeholder)
            result.pieces_.push_back(piece);
        else
            result.add_text(piece.text);
    }
    return result;
}

std::vector<std::string_view> Template::open() const {
    std::vector<std::string_view> names;
    for (const Piece& piece : pieces_) {
        if (piece.placeholder)
            names.emplace_back(piece.text);
    }
    return names;
}

bool Template::is_placeholder(std::string_view name) const {
    return pieces_.size() == 1 && pieces_[0].placeholder && pieces_[0].text == name;
}

std::string Template::text() const {
    std::string text;
    for (const Piece& piece : pieces_)
        text += piece.placeholder ? "${" + piece.text + "}" : piece.text;
    return text;
}

void Template::add_text(std::string_view text) {
    if (text.empty())
        return;
    if (!pieces_.empty() && !pieces_.back().placeholder)
        pieces_.back().text += text;
    else
        pieces_.push_back({std::string(text), false});
}

Result<std::string> substitute(const Template& text, const Variables& variables) {
    const Template result = text.filled(variables);
    if (!result.open().empty())
        return invalid("Неподдерживаемый параметр версии: {}", result.text());
    return result.text();
}

} // namespace game::metadata
