#include "game/java/selection.h"

#include "base/text.h"
#include "game/diagnostics.h"
#include "game/files.h"
#include "game/java/managed.h"
#include "platform/jdk_home.h"

#include <algorithm>
#include <cstdlib>

namespace game::java {

namespace {

using Found = Result<std::optional<Runtime>>;

/// A candidate that fails is passed over; only cancellation ends the search.
Found unless_rejected(Result<Runtime> candidate) {
    if (candidate)
        return std::move(*candidate);
    if (candidate.error().kind == ErrorKind::Cancelled)
        return std::unexpected(std::move(candidate).error());
    return std::nullopt;
}

std::vector<fs::path> system_candidates(const Cancel& cancel) {
    std::vector<fs::path> candidates;
    if (const auto home = platform::jdk_home(cancel.token()))
        candidates.push_back(*home / "bin/java");
    if (const char* home = std::getenv("JAVA_HOME"))
        candidates.push_back(fs::path(home) / "bin/java");
    if (const char* search_path = std::getenv("PATH"))
        for (const auto folder : base::text::split(search_path, ':'))
            candidates.push_back(fs::path(folder) / "java");
    return candidates;
}

/// A path into the managed runtime is left to `try_managed`, which checks its files before running it.
Found try_recorded(const profile::Store& store, std::string_view source, const std::optional<fs::path>& java,
                   const Cancel& cancel) {
    if (!java || is_managed_candidate(store, *java))
        return std::nullopt;
    return unless_rejected(check_candidate(store, source, *java, cancel));
}

Found try_managed(const profile::Store& store, const Cancel& cancel) {
    const auto receipt = read_managed_receipt(store);
    if (!receipt)
        return std::nullopt;
    auto runtime = verify_managed(store, *receipt, cancel);
    if (!runtime && runtime.error().kind != ErrorKind::Cancelled)
        diagnostics::record(store, "java.managed.unavailable", json::Object{{"reason", runtime.error().message}});
    return unless_rejected(std::move(runtime));
}

} // namespace

Found discover(const Cancel& cancel) {
    std::vector<fs::path> tried;
    for (const auto& java : system_candidates(cancel)) {
        TRY(cancel.check());
        const auto is_same = [&](const fs::path& earlier) { return written_alike(earlier, java); };
        if (!files::is_file(java) || std::ranges::any_of(tried, is_same))
            continue;
        tried.push_back(java);
        if (auto runtime = TRY(unless_rejected(probe(java, cancel))))
            return runtime;
    }
    return std::nullopt;
}

Found locate(const profile::Store& store, const profile::GameProfile& profile, const Cancel& cancel) {
    const auto& saved = profile.java_preferred ? profile.java_preferred : profile.java_override;
    if (auto runtime = TRY(try_recorded(store, "saved", saved, cancel)))
        return runtime;
    if (auto runtime = TRY(try_managed(store, cancel)))
        return runtime;
    if (profile.installation)
        if (auto runtime = TRY(try_recorded(store, "installation", profile.installation->java, cancel)))
            return runtime;
    return discover(cancel);
}

Found find(const profile::Store& store, Search search, const Cancel& cancel) {
    const auto profile = TRY(store.load());
    if (search == Search::SystemFirst) {
        if (auto runtime = TRY(discover(cancel))) {
            TRY(store.set_java_choice(runtime->java, profile::Preference::Clear));
            log_selection(store, *runtime);
            return runtime;
        }
    }
    if (auto runtime = TRY(locate(store, profile, cancel))) {
        TRY(persist(store, *runtime));
        return runtime;
    }
    TRY(cancel.check());
    diagnostics::record(store, "java.unavailable", json::Object{{"required", "21 ARM64"}});
    return std::nullopt;
}

Result<void> persist(const profile::Store& store, const Runtime& runtime) {
    const auto profile = TRY(store.load());
    if (!profile.java_override || !written_alike(*profile.java_override, runtime.java))
        TRY(store.set_java_choice(runtime.java, profile::Preference::Keep));
    log_selection(store, runtime);
    return {};
}

void log_selection(const profile::Store& store, const Runtime& runtime) {
    diagnostics::record(store, "java.selected",
                        json::Object{{"path", files::java_path(runtime.java)},
                                     {"version", runtime.version},
                                     {"architecture", runtime.architecture},
                                     {"persisted", true}});
}

} // namespace game::java
