#pragma once

#include "appearance/model.h"
#include "game/addon_formats/files.h"
#include "game/files.h"

/// Taking in a file of the player's. The original is only ever read.
namespace appearance {

/// The file's name, provided that an add-on of this kind may have it.
Result<std::string> source_name(const fs::path& path, game::addon_formats::Kind kind);

/// An open file that is not too large to be an add-on. What is copied is this file, even if its path is given to
/// another one meanwhile.
struct SourceFile {
    base::Descriptor file;
    std::uint64_t size;

    static Result<SourceFile> open(const fs::path& path);
};

/// Fails for more bytes than an add-on may have.
Result<void> check_source_size(std::uint64_t size);

struct SourceCopy {
    game::addon_formats::StagingFile staging;
    /// Differs from the source's when that was written to meanwhile.
    std::uint64_t size;
};

/// Copies into a staging file in `folder`, which is created and checked for room. Stops past the largest size allowed.
Result<SourceCopy> copy_to_staging(const SourceFile& source, const fs::path& folder);

/// A file under its own name in a private folder, which goes with this object.
struct StagedZip {
    game::files::TempFolder folder;
    fs::path path;

    /// Gives the finished `file` the name `name` in a fresh folder beside it.
    static Result<StagedZip> keep(const game::addon_formats::StagingFile& file, std::string_view name);
};

/// Makes the private copy on which the import of a dropped file later works.
Result<StagedZip> stage_import(const Store& store, const fs::path& path, game::addon_formats::Kind kind);

} // namespace appearance
