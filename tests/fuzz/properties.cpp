// Iris's "config/iris.properties", in the line rules of Java's properties files.

#include "game/addon_formats/properties.h"
#include "base/text.h"
#include "game/addon_formats/settings.h"
#include "support/files.h"

#include <cstdlib>

namespace fs = std::filesystem;

namespace {

/// Selects `pack` in a file that holds `bytes`, and reads the file back.
game::addon_formats::IrisSettings select(const fs::path& game, std::string_view bytes,
                                         const std::optional<std::string>& pack) {
    support::write_file(game / "config/iris.properties", bytes);
    const auto read = game::addon_formats::read_iris(game);
    if (!read || !game::addon_formats::write_iris(*read, pack))
        std::abort();
    const auto written = game::addon_formats::read_iris(game);
    if (!written)
        std::abort();
    return *written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const support::TempDir game;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    for (std::string_view rest = bytes; !rest.empty();) {
        const std::string text = game::addon_formats::next_logical_line(rest).text;
        (void)game::addon_formats::parse_property_line(text);
        if (base::text::is_utf8(text) &&
            game::addon_formats::unescape_property(game::addon_formats::escape_property(text)) != text)
            std::abort();
    }

    const std::string pack = "Шейдер \\ #1=.zip";
    const auto selected = select(game.path(), bytes, pack);
    if (selected.shader_pack != pack || !selected.shaders_enabled)
        std::abort();
    const auto none = select(game.path(), bytes, std::nullopt);
    if (none.shader_pack || none.shaders_enabled)
        std::abort();
    return 0;
}
