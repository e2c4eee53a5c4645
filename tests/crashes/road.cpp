#include "road.h"

#include "appearance/execute.h"
#include "base/deployment.h"
#include "controller/completion.h"
#include "game/profile/store.h"

namespace crashes {
namespace {

using game::controller::Operation;
using game::controller::State;

class SignedOut : public game::auth::Account {
    std::expected<json::Value, game::auth::AccountError> game_request(game::auth::Request, std::stop_token) override {
        return std::unexpected(game::auth::AccountError{"tavrel_session_required", "Войдите в лаунчер.", true});
    }
};

game::Result<std::string> operate(const fs::path& root, Operation::Kind kind) {
    SignedOut account;
    game::controller::Context context{account, std::string(deployment::manifest_url), game::profile::Store(root)};
    const Operation operation{kind};
    const auto result = game::controller::run_operation(operation, context, {}, [](const auto&) {});
    const auto completion = game::controller::conclude({operation, {}}, result, context, false);
    const std::string said = completion.message.value_or(completion.standing.status);
    if (!completion.succeeded)
        return std::unexpected(result ? game::Error::invalid(said) : result.error());
    if (kind == Operation::Kind::Install && completion.standing.state != State::Ready)
        return game::invalid("not ready to play: {}", completion.standing.status);
    return said;
}

game::Result<std::string> replace(const fs::path& root, const fs::path& file, appearance::Kind kind) {
    const auto outcome = appearance::execute(game::profile::Store(root), appearance::ImportZip{file, kind, true});
    if (!outcome)
        return std::unexpected(outcome.error());
    if (const auto* done = std::get_if<appearance::Done>(&*outcome))
        return done->message;
    return game::invalid("the file was not replaced");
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
    if (step.starts_with("replace-pack="))
        return replace(root, step.substr(step.find('=') + 1), appearance::Kind::ResourcePack);
    if (step.starts_with("replace-mod="))
        return replace(root, step.substr(step.find('=') + 1), appearance::Kind::Mod);
    return game::invalid("unknown request: {}", step);
}

} // namespace crashes
