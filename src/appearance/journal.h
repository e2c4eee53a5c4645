#pragma once

#include "appearance/catalog.h"

namespace appearance::remote_addons {

/// A catalog mod as it was installed: its own JAR and the libraries it needs.
struct Group {
    std::string primary;
    std::vector<catalog::Download> files;

    static constexpr json::Record json_record{"Group"};
    static void json_fields(auto& self, auto& field) {
        field("primary", self.primary);
        field("files", self.files);
    }
};

/// The journal of mods installed from the catalog, "appearance-managed-mods.json".
struct Registry {
    /// By catalog id.
    std::map<std::string, Group> groups;
    /// The JARs that the launcher itself put into the mods folder, by their names in ASCII lower case. A JAR that a
    /// group lists and this does not was there before, and stays when the group goes.
    std::map<std::string, catalog::Download> owned;

    /// Whether some group needs this JAR.
    bool lists_file(std::string_view file_name) const;

    static constexpr json::Record json_record{"Registry"};
    static void json_fields(auto& self, auto& field) {
        field("groups", self.groups);
        field("owned", self.owned);
    }
};

/// Empty when there is no file.
Result<Registry> read_journal(const Store& store);

/// The caller holds the installation lock.
Result<void> write_journal(const Store& store, const Registry& journal);

} // namespace appearance::remote_addons
