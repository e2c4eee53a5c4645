#pragma once

#include "base/json_record.h"
#include "game/download/downloader.h"

namespace game::metadata {

/// An entry of the publisher's list of versions.
struct VersionRef {
    std::string id;
    std::string url;
    std::string sha1;

    static constexpr json::Record json_record{"VersionRef", json::UnknownKeys::Ignore, json::ArrayForm::Accept};
    static void json_fields(auto& self, auto& field) {
        field("id", self.id);
        field("url", self.url);
        field("sha1", self.sha1);
    }
};

struct Version {
    json::Value document;
    VersionRef reference;
};

/// The publisher's document of version `id`, proved against the digest in the list of versions. Writes nothing.
Result<Version> fetch_version(const download::Downloader& downloader, std::string_view id, const Cancel& cancel);

} // namespace game::metadata
