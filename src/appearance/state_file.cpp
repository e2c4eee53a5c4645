#include "appearance/state_file.h"

#include "game/diagnostics.h"

#include <fmt/format.h>

namespace appearance {

Result<std::string> set_aside(const Store& store, const fs::path& path, const game::Error& why) {
    const fs::path aside = TRY(game::files::set_aside_unreadable(path));
    game::diagnostics::record(store, "addons.record.unreadable",
                              json::Object{{"record", game::files::java_path(path)},
                                           {"set_aside_as", game::files::java_path(aside)},
                                           {"reason", why.message}});
    return fmt::format("Файл «{}» не читается; он отложен как «{}».", game::files::java_path(path.filename()),
                       game::files::java_path(aside.filename()));
}

} // namespace appearance
