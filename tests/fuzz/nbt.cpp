// A "servers.dat" of the game's folder, as the launcher reads and edits it.

#include "game/client_defaults/nbt.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto document = game::nbt::Document::decode(bytes);
    if (!document)
        return 0;

    // What is not changed is written back exactly.
    if (document->encode() != bytes)
        std::abort();

    auto entries = document->root.compounds("servers");
    if (!entries)
        return 0;
    for (game::nbt::Compound& entry : *entries) {
        (void)entry.string("name");
        if (entry.string("ip"))
            entry.set_string("ip", "play.example:25565");
        entry.set_byte("hidden", entry.byte("hidden").value_or(1));
    }
    entries->emplace_back().set_string("name", "Tavrel");
    document->root.set_compounds("servers", *entries);

    const auto edited = game::nbt::Document::decode(document->encode());
    if (!edited || edited->root.compounds("servers")->size() != entries->size())
        std::abort();
    return 0;
}
