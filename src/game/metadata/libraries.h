#pragma once

#include "base/json_record.h"
#include "game/download/downloader.h"

namespace game::metadata {

/// A downloadable file of a version document.
struct Artifact {
    /// Empty for a file that another step produces.
    std::string url;
    std::string sha1;
    std::uint64_t size = 0;
    /// Below the libraries folder.
    std::optional<std::string> path;

    download::Job job(fs::path target) const;

    static constexpr json::Record json_record{"Artifact", json::UnknownKeys::Ignore, json::ArrayForm::Accept};
    static void json_fields(auto& self, auto& field) {
        field("url", self.url);
        field("sha1", self.sha1);
        field("size", self.size);
        field("path", self.path);
    }
};

/// Reads an artifact and checks the form of its digest.
Result<Artifact> artifact(const json::Value& value);

/// The safe relative path of "group:artifact:version[:classifier][@extension]" in a Maven repository.
Result<std::string> maven_path(std::string_view coordinate);

struct Libraries {
    /// In the order of the document.
    std::vector<download::Job> jobs;
    /// The archives that hold native libraries; sorted, each once.
    std::vector<fs::path> natives;
};

/// The libraries that this platform needs, placed below `folder`.
Result<Libraries> library_jobs(const json::Array& libraries, const fs::path& folder);

/// `library_jobs` of a document's `libraries`, which must be there.
Result<Libraries> libraries(const json::Value& document, const fs::path& folder);

/// The libraries of both documents, one version of each and sorted by name; the later entry wins.
Result<json::Array> merged_libraries(const json::Value& base, const json::Value& overriding);

} // namespace game::metadata
