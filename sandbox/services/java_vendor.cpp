#include "sandbox/services/java_vendor.h"

#include "base/deployment.h"
#include "base/digest.h"
#include "sandbox/archives.h"

#include <fmt/core.h>

namespace sandbox {

JavaVendor::JavaVendor(Sandbox& box) : box_(box) {
    release(
        make_tar_gz({{"jdk-21.0.5+11/"},
                     {"jdk-21.0.5+11/Contents/Home/release", "JAVA_VERSION=\"21.0.5\"\n"},
                     {"jdk-21.0.5+11/Contents/Home/lib/modules", noise("modules", 64 << 10)},
                     {.name = "jdk-21.0.5+11/Contents/Home/bin/java", .content = java_script(), .permissions = 0755}}));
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

} // namespace sandbox
