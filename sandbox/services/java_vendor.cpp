#include "sandbox/services/java_vendor.h"

#include "base/deployment.h"
#include "base/digest.h"
#include "sandbox/archives.h"

#include <fmt/format.h>

namespace sandbox {
namespace {

constexpr std::string_view info_plist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>CFBundleExecutable</key>
    <string>libjli.dylib</string>
    <key>CFBundleIdentifier</key>
    <string>net.temurin.21.jdk</string>
    <key>CFBundleName</key>
    <string>Eclipse Temurin 21</string>
    <key>CFBundlePackageType</key>
    <string>BNDL</string>
    <key>CFBundleShortVersionString</key>
    <string>21.0.5</string>
    <key>JavaVM</key>
    <dict>
        <key>JVMPlatformVersion</key>
        <string>21.0.5+11</string>
        <key>JVMVendor</key>
        <string>Eclipse Adoptium</string>
    </dict>
</dict>
</plist>
)";

constexpr std::string_view release_file = R"(IMPLEMENTOR="Eclipse Adoptium"
JAVA_RUNTIME_VERSION="21.0.5+11-LTS"
JAVA_VERSION="21.0.5"
OS_ARCH="aarch64"
OS_NAME="Darwin"
)";

/// As the vendor's archives store links: with every permission.
ArchiveEntry link(std::string name, std::string target) {
    return {.name = std::move(name),
            .content = std::move(target),
            .type = ArchiveEntry::Type::Symlink,
            .permissions = 0777};
}

constexpr std::pair<std::string_view, std::string_view> notices[] = {
    {"ADDITIONAL_LICENSE_INFO", "ADDITIONAL INFORMATION ABOUT LICENSING\n"},
    {"ASSEMBLY_EXCEPTION", "OPENJDK ASSEMBLY EXCEPTION\n"},
    {"LICENSE", "The GNU General Public License (GPL)\nVersion 2, June 1991\n"},
    {"cldr.md", "## Unicode Common Local Data Repository (CLDR)\n"},
};

} // namespace

JavaVendor::JavaVendor(Sandbox& box, std::optional<std::string> archive) : box_(box) {
    release(archive ? std::move(*archive) : make_tar_gz(jdk_entries()));
}

json::Object JavaVendor::release(std::string archive) {
    const auto link = fmt::format("{}jdk-21.0.5/OpenJDK21U-jdk_aarch64_mac.tar.gz", deployment::java_releases_url);
    json::Object package{{"link", link}, {"checksum", base::sha256(archive)}, {"size", archive.size()}};
    box_.route("GET", link, [](const Request&) {
        return Response{.status = 302, .headers = {{"Location", std::string(storage_url)}}};
    });
    box_.serve(storage_url, std::move(archive));
    offer(package);
    return package;
}

void JavaVendor::offer(json::Value package) {
    const json::Array releases{json::Object{{"binary", json::Object{{"package", std::move(package)}}}}};
    box_.route("GET", deployment::java_api_url, [releases](const Request& request) {
        const Fields wanted{{"architecture", "aarch64"}, {"image_type", "jdk"}, {"os", "mac"}, {"vendor", "eclipse"}};
        return json_response(200, request.query == wanted ? releases : json::Array());
    });
}

std::string JavaVendor::java_script() {
    return fmt::format(R"(#!/bin/sh
if [ "$1" = -XshowSettings:properties ]; then
    printf '%s\n' 'Property settings:' '    java.specification.version = 21' '    java.version = 21.0.5' \
        '    os.arch = aarch64' >&2
    exit 0
fi
exec '{}' -XX:+IgnoreUnrecognizedVMOptions "$@"
)",
                       TAVREL_SYSTEM_JAVA);
}

std::vector<ArchiveEntry> JavaVendor::jdk_entries() {
    const std::string contents = std::string(jdk_folder) + "/Contents/";
    const std::string home = contents + "Home/";
    std::vector<ArchiveEntry> entries{
        {std::string(jdk_folder) + "/"},
        {contents},
        {contents + "Info.plist", std::string(info_plist)},
        {contents + "MacOS/"},
        link(contents + "MacOS/libjli.dylib", "../Home/lib/libjli.dylib"),
        {home},
        {home + "release", std::string(release_file)},
        {home + "bin/"},
        {.name = home + "bin/java", .content = java_script(), .permissions = 0755},
        {home + "lib/"},
        {home + "lib/libjli.dylib", noise("libjli", 4 << 10)},
        {home + "lib/modules", noise("modules", 64 << 10)},
        {home + "man/"},
        link(home + "man/ja", "ja_JP.UTF-8"),
        {home + "man/ja_JP.UTF-8/man1/java.1", ".TH JAVA 1 (ja_JP)\n"},
        {home + "man/man1/java.1", ".TH JAVA 1\n"},
        {home + "legal/"},
    };
    // Each module's folder links to the notices of java.base that it shares.
    const auto add_module = [&](std::string_view module, const std::vector<std::string_view>& shared) {
        const auto folder = fmt::format("{}legal/{}/", home, module);
        entries.push_back({folder});
        for (const auto notice : shared)
            entries.push_back(link(folder + std::string(notice), fmt::format("../java.base/{}", notice)));
    };
    const std::vector<std::string_view> shared{"ADDITIONAL_LICENSE_INFO", "ASSEMBLY_EXCEPTION", "LICENSE"};
    add_module("jdk.localedata", {"ADDITIONAL_LICENSE_INFO", "ASSEMBLY_EXCEPTION", "LICENSE", "cldr.md"});
    entries.push_back({home + "legal/jdk.localedata/thaidict.md", "## Thai dictionary\n"});
    add_module("java.sql", shared);
    entries.push_back({home + "legal/java.base/"});
    for (const auto& [notice, text] : notices)
        entries.push_back({fmt::format("{}legal/java.base/{}", home, notice), std::string(text)});
    for (const auto module : {"java.compiler", "java.logging", "jdk.zipfs"})
        add_module(module, shared);
    return entries;
}

} // namespace sandbox
