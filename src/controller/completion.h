#pragma once

#include "controller/run_operation.h"

namespace game::controller {

/// An operation with the standing that the window showed when it was submitted.
struct Command {
    Operation operation;
    Standing previous;
};

/// What the end of an operation means for the window. An empty optional changes nothing.
struct Completion {
    Operation::Kind kind;
    bool succeeded = false;
    /// A pack poll that never had anything to show.
    bool stayed_quiet = false;

    Standing standing;
    std::optional<ClientInfo> client;
    std::optional<std::string> pack_status;
    std::optional<std::string> message;
    /// Nothing was ever installed, so the player is still to choose where.
    std::optional<bool> needs_install_folder;
    /// Files of a finished installation are damaged, which only a repair mends.
    std::optional<bool> needs_repair;

    /// Why the chosen folder will not do; the chooser opens again with it.
    std::optional<std::string> install_folder_error;
    /// Opens the notice dialog over `message`.
    std::optional<std::string> notice_title;
    bool open_settings = false;
};

/// Judges the result of `command` and records it in the diagnostics log. Keeps in `context` what a check of the
/// client's files found, which outlasts the operations that do not check them.
Completion conclude(const Command& command, const Result<Outcome>& result, Context& context, bool stayed_quiet);

} // namespace game::controller
