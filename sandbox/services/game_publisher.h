#pragma once

#include "sandbox/sandbox.h"

namespace sandbox {

/// The game's publisher: the list of versions, the document of 1.21.1, and the libraries, client and assets it names.
class GamePublisher {
public:
    static constexpr std::string_view libraries_url = "https://libraries.minecraft.net";

    /// Two of the names in the asset index share one of these objects.
    static constexpr std::size_t asset_count = 200;

    explicit GamePublisher(Sandbox& box);

    /// Replaces one member of the version document and lists the result under its new digest.
    void amend(const std::string& key, json::Value value);

    /// Publishes another asset index; the objects that were served stay.
    void replace_asset_index(const json::Value& index);

    const json::Value& document() const { return document_; }

private:
    void publish_document();

    Sandbox& box_;
    json::Value document_;
};

} // namespace sandbox
