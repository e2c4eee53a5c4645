#pragma once

#include "base/json.h"

namespace game::profile {
class Store;
}

namespace game::diagnostics {

/// Appends one line to launcher-diagnostics.jsonl in the logs folder, or in the game folder while there is none.
/// A line that cannot be written whole goes to standard error and leaves the log as it was, so the log holds only
/// whole lines; the work at hand is never disturbed. Launchers that share the game folder append one at a time, so a
/// line taken back is never another's. A line that has not had its turn after two seconds goes to standard error too,
/// and so do the lines after it, without waiting, until that turn has come; so does a line whose wait cannot begin, as
/// in a process that has no thread left to wait with. On a file system without locks the lines are appended without
/// waiting for a turn.
///
///     diagnostics::record(store, "java.check", json::Object{{"path", files::java_path(java)}});
void record(const profile::Store& store, std::string_view stage, json::Value fields = json::Object());

} // namespace game::diagnostics
