#include "game/ipc/challenge.h"

#include "base/text.h"

#include <algorithm>

namespace game::ipc {

namespace {

constexpr std::size_t token_length = 43;
constexpr std::size_t key_length = 59;

bool is_base64url(std::string_view text, std::size_t length) {
    return text.size() == length &&
           std::ranges::all_of(text, [](char c) { return base::text::is_alnum(c) || c == '-' || c == '_'; });
}

} // namespace

bool valid_challenge(const auth::ServerChallenge& challenge) {
    return is_base64url(challenge.connection_id, token_length) && is_base64url(challenge.challenge_id, token_length) &&
           is_base64url(challenge.nonce, token_length) && is_base64url(challenge.server_public_key, key_length) &&
           is_base64url(challenge.client_public_key, key_length);
}

std::unexpected<Error> denied(std::string message) {
    return std::unexpected(Error(ErrorKind::ConnectionAuth, std::move(message)));
}

} // namespace game::ipc
