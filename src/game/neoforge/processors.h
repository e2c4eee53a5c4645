#pragma once

#include "game/neoforge/installer.h"

/// The loader's client is not downloaded but made, by small Java programs that its installer lists.
namespace game::neoforge {

/// The download of the publisher's mappings to the place in `installation` where the processors look for them.
Result<download::Job> mappings_job(const Installer& installer, const fs::path& installation,
                                   const json::Value& game_document);

/// The class that the manifest of a processor's JAR says to run.
Result<std::string> main_class(const fs::path& jar);

struct Workplace {
    /// Already holds the client JAR, the mappings and the libraries of the install profile.
    fs::path installation;
    fs::path java;
    /// Gets one log for each step.
    fs::path logs;
};

/// Runs the client's processors one after another, checks what they made and writes the loader's version document.
/// A failure leaves the files as they are; the next attempt runs every processor again.
Result<void> run_processors(const Installer& installer, const json::Value& game_document, const Workplace& place,
                            const Cancel& cancel, const download::ProgressCallback& progress);

} // namespace game::neoforge
