#pragma once

#include "game/cancel.h"
#include "game/ipc/challenge.h"
#include "platform/local_socket.h"

/// The channel's frames: a 4-byte big-endian length and that much JSON.
namespace game::ipc {

/// The body of one frame, of 1 to 8192 bytes.
Result<std::string> read_frame(const platform::LocalSocket& connection, const Cancel& cancel);

/// The request in one frame, whatever operation it names.
Result<Challenge> read_request(const platform::LocalSocket& connection, const Cancel& cancel);

/// Fails for a body of more than 16384 bytes.
Result<void> write_frame(const platform::LocalSocket& connection, std::string_view body, const Cancel& cancel);

} // namespace game::ipc
