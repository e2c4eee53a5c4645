#include "road.h"

#include "appearance/catalog_images.h"
#include "appearance/execute.h"
#include "base/deployment.h"
#include "base/stop.h"
#include "controller/completion.h"
#include "game/process/identity.h"
#include "game/process/watch.h"
#include "game/profile/store.h"
#include "platform/data_dir.h"
#include "profile/cache.h"
#include "settings/load.h"
#include "settings/saver.h"
#include "support/game/scripted_account.h"

#include <fmt/format.h>

#include <csignal>
#include <future>

namespace crashes {
namespace {

using game::controller::Operation;
using game::controller::State;

class SignedOut : public game::auth::Account {
    std::expected<json::Value, game::auth::AccountError> game_request(game::auth::Request, base::StopToken) override {
        return std::unexpected(game::auth::AccountError{"tavrel_session_required", "Войдите в лаунчер.", true});
    }
};

game::Result<std::string> operate(const fs::path& root, const Operation& operation, game::auth::Account& account,
                                  const game::download::ProgressCallback& progress) {
    game::controller::Context context{account, std::string(deployment::manifest_url), game::profile::Store(root)};
    const auto result = game::controller::run_operation(operation, context, {}, progress);
    const auto completion = game::controller::conclude({operation, {}}, result, context, false);
    std::string said = completion.message.value_or(completion.standing.status);
    if (!completion.succeeded)
        return std::unexpected(result ? game::Error::invalid(said) : result.error());
    if (operation.kind == Operation::Kind::Install && completion.standing.state != State::Ready)
        return game::invalid("not ready to play: {}", completion.standing.status);
    return said;
}

game::Result<std::string> operate(const fs::path& root, Operation::Kind kind) {
    SignedOut account;
    return operate(root, {kind}, account, [](const auto&) {});
}

/// The account service admits the player, and the player closes the game as soon as its window is up.
game::Result<std::string> play(const fs::path& root) {
    game::ScriptedAccount account;
    return operate(root, {.kind = Operation::Kind::Play, .ram_gb = 2}, account,
                   [&](const game::download::Progress& report) {
                       if (report.title != game::process::started_title)
                           return;
                       if (const auto game = game::process::attached(root); game && *game)
                           ::kill((*game)->pid, SIGTERM);
                   });
}

game::Result<std::string> done(const appearance::Outcome& outcome) {
    if (!outcome)
        return std::unexpected(outcome.error());
    if (const auto* done = std::get_if<appearance::Done>(&*outcome))
        return done->message;
    return game::invalid("the request was not carried out");
}

game::Result<std::string> replace(const fs::path& root, const fs::path& file, game::addon_formats::Kind kind) {
    return done(appearance::execute(game::profile::Store(root), appearance::ImportZip{file, kind, true}));
}

/// As the add-ons page does it: with the catalog as the service has it now.
game::Result<std::string> change_addon(const fs::path& root, const appearance::Request& request) {
    const game::profile::Store store(root);
    TRY(appearance::catalog::refresh_with_images(store.cache_dir(), {}));
    return done(appearance::execute(store, request));
}

/// The player moves the memory slider once, and the settings saver writes the file.
game::Result<std::string> change_settings() {
    const auto data = platform::data_dir();
    if (!data)
        return game::invalid("{}", data.error());
    const fs::path file = settings::file_in(*data);
    settings::Loaded loaded = settings::load(file);
    if (!loaded.saving_allowed)
        return game::invalid("Файл недоступен для записи: {}", loaded.problem);
    loaded.settings.ram_gb =
        loaded.settings.ram_gb == settings::max_ram_gb ? settings::min_ram_gb : loaded.settings.ram_gb + 1;
    std::promise<game::Result<>> written;
    {
        settings::Saver saver(file, [&](int, const game::Result<>& result) { written.set_value(result); });
        saver.save(loaded.settings, 1);
    }
    TRY(written.get_future().get());
    return fmt::format("Сохранено: {} ГБ", loaded.settings.ram_gb);
}

/// The account service confirms a new skin, which is kept for the next start.
game::Result<std::string> change_skin() {
    constexpr std::string_view origin = "https://account.example";
    const auto earlier = profile::read_cache(origin, "player");
    if (const auto cached =
            profile::write_cache(origin, "player", profile::standard_skin(earlier ? earlier->revision + 1 : 1));
        !cached)
        return game::invalid("{}", cached.error().message);
    return std::string("Скин сохранён.");
}

} // namespace

game::Result<std::string> take_step(const fs::path& root, std::string_view step) {
    using Kind = Operation::Kind;
    if (step == "boot")
        return operate(root, Kind::Boot);
    if (step == "install")
        return operate(root, Kind::Install);
    if (step == "updates")
        return operate(root, Kind::Updates);
    if (step == "play")
        return play(root);
    if (step == "settings")
        return change_settings();
    if (step == "skin")
        return change_skin();
    if (step.starts_with("install-addon="))
        return change_addon(root, appearance::InstallEntry{std::string(step.substr(step.find('=') + 1))});
    if (step.starts_with("remove-mod="))
        return change_addon(root, appearance::ApplySelection{{std::string(step.substr(step.find('=') + 1))},
                                                             game::addon_formats::Kind::Mod,
                                                             appearance::SelectionAction::Remove});
    if (step.starts_with("replace-pack="))
        return replace(root, step.substr(step.find('=') + 1), game::addon_formats::Kind::ResourcePack);
    if (step.starts_with("replace-mod="))
        return replace(root, step.substr(step.find('=') + 1), game::addon_formats::Kind::Mod);
    return game::invalid("unknown request: {}", step);
}

} // namespace crashes
