#pragma once

#include "game/files.h"
#include "support/game/client.h"
#include "support/results.h"

#include <cstdlib>

namespace game {

using support::failed;
using support::must;
using support::read_file;
using support::succeeded;
using support::write_file;

inline json::Value parsed(std::string_view text) {
    return must(json::parse(text));
}

inline void write_script(const fs::path& path, const std::string& body) {
    write_file(path, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all);
}

inline void flip_byte(const fs::path& path) {
    auto bytes = read_file(path);
    bytes.back() ^= 1;
    write_file(path, bytes);
}

/// An empty client folder on a system that has no Java of its own.
class ClientTest : public testing::Test, protected support::Client {
protected:
    explicit ClientTest(const fs::path& name = "client") : Client(name) {
        ::unsetenv("JAVA_HOME");
        ::setenv("PATH", (box.state() / "bin").c_str(), 1);
    }

    /// The titles of the reports, without immediate repeats.
    std::vector<std::string> titles() const {
        std::vector<std::string> seen;
        for (const auto& report : reports)
            if (seen.empty() || seen.back() != report.title)
                seen.push_back(report.title);
        return seen;
    }

    std::string diagnostics() const { return read_file(manager.logs_dir() / "launcher-diagnostics.jsonl"); }

    Cancel cancel;
    std::vector<download::Progress> reports;
    download::ProgressCallback progress = [this](download::Progress report) { reports.push_back(std::move(report)); };
};

} // namespace game
