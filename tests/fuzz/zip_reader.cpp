// A downloaded JAR or ZIP as the installer reads it: the directory, then each entry within its declared size.

#include "game/zip.h"
#include "support/files.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const support::TempDir folder;
    const fs::path path = folder / "archive.zip";
    support::write_file(path, std::string_view(reinterpret_cast<const char*>(data), size));

    const auto reader = game::ZipReader::open(path);
    if (!reader)
        return 0;
    for (const game::ZipEntry& entry : reader->entries()) {
        (void)entry.is_folder();
        (void)entry.is_link();
        (void)reader->read(entry, 1 << 20);
    }
    if (!reader->entries().empty())
        (void)reader->find(reader->entries().back().name);
    return 0;
}
