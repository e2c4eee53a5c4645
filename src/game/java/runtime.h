#pragma once

#include "game/cancel.h"
#include "game/profile/store.h"

namespace game::java {

/// A Java 21 for ARM64 that has been seen to run.
struct Runtime {
    std::uint32_t format = 1;
    /// The executable, with every link resolved.
    fs::path java;
    std::string version;
    std::string architecture;
    /// The digest of the package it came from; only the managed runtime has one.
    std::optional<std::string> package_sha256;
};

/// Judges what `java -XshowSettings:properties` printed.
Result<Runtime> parse_properties(const fs::path& java, std::string_view properties);

/// Runs `java` for at most ten seconds to learn what it is. Every failure but cancellation has the kind `Java`.
Result<Runtime> probe(const fs::path& java, const Cancel& cancel);

/// `probe`, with the verdict and the `source` of the candidate, such as "manual", put in the diagnostics log.
Result<Runtime> check_candidate(const profile::Store& store, std::string_view source, const fs::path& java,
                                const Cancel& cancel);

/// Whether two paths differ in nothing but doubled slashes and "." components.
bool written_alike(const fs::path& a, const fs::path& b);

/// Whether two paths are written alike or lead to the same file.
bool equivalent_path(const fs::path& a, const fs::path& b);

} // namespace game::java
