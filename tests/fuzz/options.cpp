// The game's "options.txt", as the add-on manager and the client defaults read and edit it.

#include "game/addon_formats/settings.h"
#include "game/client_defaults/seed.h"
#include "support/files.h"

#include <cstdlib>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const support::TempDir game;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const fs::path file = game / "options.txt";

    support::write_file(file, bytes);
    (void)game::client_defaults::seed_options(game.path());

    support::write_file(file, bytes);
    auto options = game::addon_formats::read_options(game.path());
    if (!options)
        return 0;
    options->resource_packs.push_back("file/Пакет \"1\".zip");
    options->incompatible_resource_packs.clear();
    if (!game::addon_formats::write_options(*options))
        std::abort();

    // The lists read back as they were written, and restoring gives back every byte.
    const auto written = game::addon_formats::read_options(game.path());
    if (!written || written->resource_packs != options->resource_packs || !written->incompatible_resource_packs.empty())
        std::abort();
    if (!game::addon_formats::restore_options(*options) || support::read_file(file) != bytes)
        std::abort();
    return 0;
}
