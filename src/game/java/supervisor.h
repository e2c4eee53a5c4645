#pragma once

#include "game/cancel.h"

#include <functional>
#include <vector>

namespace game::java {

/// A long run of Java that needs no input.
struct LoggedRun {
    fs::path java;
    std::vector<std::string> arguments;
    fs::path working_folder;
    /// Both output streams are appended to it, line by line.
    fs::path log;
    std::chrono::milliseconds time_limit;
};

/// Gets a shortened line of output now and then; called from other threads, but never twice at once.
using LineReport = std::function<void(std::string)>;

/// Succeeds when the child exits with status 0 and its output is in the log. A child that fails after saying that a
/// disk is full fails with `NoSpace`, as a full disk does everywhere, and the log's place. On cancellation or at the
/// time limit the child is killed; it is gone when this returns.
Result<void> run_logged(const LoggedRun& run, const Cancel& cancel, const LineReport& report);

} // namespace game::java
