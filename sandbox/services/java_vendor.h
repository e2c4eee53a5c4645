#pragma once

#include "sandbox/archives.h"
#include "sandbox/sandbox.h"

namespace sandbox {

/// The vendor of Java: its API, and the storage to which the address of a release redirects.
class JavaVendor {
public:
    static constexpr std::string_view storage_url = "https://objects.githubusercontent.com/releases/jdk.tar.gz";

    /// Serves `archive`, a tar.gz, as the newest JDK; by default one of the vendor's shape.
    explicit JavaVendor(Sandbox& box, std::optional<std::string> archive = std::nullopt);

    /// Serves `archive` as the newest JDK and returns the description of the package, as the API now gives it.
    json::Object release(std::string archive);

    /// Makes the API answer with this description, whatever is served.
    void offer(json::Value package);

    /// A script that tells a probe that it is Java 21 on ARM64, and for anything else becomes this system's Java.
    static std::string java_script();

    /// The entries of a JDK laid out as the vendor's macOS archive: a bundle whose duplicate legal notices are
    /// relative links to those of java.base, with a link to a folder among them, and some links stored before
    /// their targets.
    static std::vector<ArchiveEntry> jdk_entries();

    /// The folder at the top of `jdk_entries`.
    static constexpr std::string_view jdk_folder = "jdk-21.0.5+11";

private:
    Sandbox& box_;
};

} // namespace sandbox
