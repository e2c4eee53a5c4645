#pragma once

#include "base/descriptor.h"
#include "game/java/runtime.h"

/// The runtime that the launcher unpacks into the client folder when the system has none.
namespace game::java {

/// The receipt of the managed runtime, "runtime/selected.json".
struct ManagedRuntime {
    Runtime runtime;
    /// Below the runtime's own folder.
    std::vector<profile::ManagedFile> files;

    static constexpr json::Record json_record{"ManagedRuntime"};
    static void json_fields(auto& self, auto& field) {
        field("format", self.runtime.format);
        field("java", self.runtime.java);
        field("version", self.runtime.version);
        field("architecture", self.runtime.architecture);
        field("package_sha256", self.runtime.package_sha256);
        field("files", self.files, json::Presence::Defaulted);
    }
};

/// None when the receipt is missing, unreadable, of another format or without a well-formed package digest.
std::optional<ManagedRuntime> read_managed_receipt(const profile::Store& store);

/// Whether `java` lies in a managed runtime's folder. Such a file may run only after `verify_managed`.
bool is_managed_candidate(const profile::Store& store, const fs::path& java);

/// Checks every file of the runtime against the receipt, and only then probes it.
Result<Runtime> verify_managed(const profile::Store& store, const ManagedRuntime& receipt, const Cancel& cancel);

/// Unpacks a package into a new folder and makes it the managed runtime. `package` is open on bytes that have been
/// found to have the digest `package_sha256`; they are read through it alone. A failure leaves nothing behind.
Result<Runtime> unpack_managed(const profile::Store& store, const base::Descriptor& package,
                               const std::string& package_sha256, const Cancel& cancel);

/// Removes the runtime folders, unfinished ones included, that the receipt does not name, and nothing else. While a
/// game started from the client folder runs, it may be running any of them, so all are kept until a later call. The
/// caller holds the install lock.
void remove_unused_runtimes(const profile::Store& store);

} // namespace game::java
