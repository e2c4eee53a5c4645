#pragma once

#include "auth/task.h"
#include "profile/state.h"

namespace profile {

/// Told of a result that comes ahead of the final one.
using Interim = std::function<void(Update)>;

/// Carries out one request for the signed-in player. It blocks, and belongs on the account thread.
Update handle_request(State& state, auth::TaskContext& account, const Request& request, const Interim& interim);

} // namespace profile
