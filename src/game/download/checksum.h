#pragma once

#include "base/descriptor.h"
#include "base/digest.h"
#include "game/cancel.h"

#include <optional>

namespace game::download {

/// The digest that a file should have, in hexadecimal of either case.
struct Checksum {
    base::Digest::Algorithm algorithm;
    std::string text;

    static Checksum sha1(std::string text) { return {base::Digest::Algorithm::Sha1, std::move(text)}; }
    static Checksum sha256(std::string text) { return {base::Digest::Algorithm::Sha256, std::move(text)}; }

    /// Fails unless the text has the form of such a digest.
    Result<void> validate() const;

    /// Whether the file exists and has this digest.
    Result<bool> verify(const fs::path& path, const Cancel& cancel) const;

    /// The file, open for reading, when it exists and has this digest; none otherwise. What is read through it later
    /// is what was checked, whatever takes the place of its path meanwhile.
    Result<std::optional<base::Descriptor>> open_verified(const fs::path& path, const Cancel& cancel) const;

    bool operator==(const Checksum&) const = default;
};

/// Whether `path` is a regular file of that size and digest. A symbolic link is an error.
Result<bool> existing_matches(const fs::path& path, std::optional<std::uint64_t> size, const Checksum& checksum,
                              const Cancel& cancel);

} // namespace game::download
