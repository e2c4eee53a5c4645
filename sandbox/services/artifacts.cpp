#include "sandbox/services/artifacts.h"

#include "base/digest.h"
#include "base/text.h"
#include "sandbox/archives.h"

#include <fmt/format.h>

namespace sandbox {

json::Value json_literal(std::string_view text) {
    return json::parse(text).value();
}

json::Object publish_artifact(Sandbox& box, const std::string& url, std::string bytes) {
    json::Object description{{"url", url}, {"sha1", base::sha1(bytes)}, {"size", bytes.size()}};
    box.serve(url, std::move(bytes));
    return description;
}

json::Object publish_library(Sandbox& box, std::string_view repository, std::string_view coordinate, std::string jar) {
    const auto parts = base::text::split(coordinate, ':');
    const auto classifier = parts.size() > 3 ? fmt::format("-{}", parts[3]) : "";
    const auto path = fmt::format("{0}/{1}/{2}/{1}-{2}{3}.jar", base::text::replace_all(parts.at(0), ".", "/"),
                                  parts.at(1), parts.at(2), classifier);
    auto artifact = publish_artifact(box, fmt::format("{}/{}", repository, path), std::move(jar));
    artifact.set("path", path);
    return {{"name", coordinate}, {"downloads", json::Object{{"artifact", std::move(artifact)}}}};
}

std::string empty_jar(std::string_view module) {
    return make_zip(
        {{"META-INF/MANIFEST.MF", fmt::format("Manifest-Version: 1.0\nAutomatic-Module-Name: {}\n", module)}});
}

} // namespace sandbox
