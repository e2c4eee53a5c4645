#pragma once

#include "base/descriptor.h"
#include "game/download/downloader.h"
#include "game/profile/store.h"

namespace game::install {

/// The install lock. It is held until this descriptor and every duplicate of it are closed.
using Lock = base::Descriptor;

/// Takes the lock that every writer of the client folder holds, creating the folders of the layout first, and clears
/// what saves of the profile's records that a kill cut short left beside them. It never waits: while anyone has the
/// lock, this process included, it fails with `Busy`.
Result<Lock> lock(const profile::Store& store);

/// A client folder together with the downloader that fills it.
class Manager : public profile::Store {
public:
    using Store::Store;

    const download::Downloader& downloader() const { return downloader_; }

    Result<Lock> lock() const { return install::lock(*this); }

    /// Copies the files of `jobs` that `previous` holds intact into `staging`, so that they need no download. The
    /// caller holds the lock.
    Result<void> seed_previous(const profile::Installation& previous, const fs::path& staging,
                               const std::vector<download::Job>& jobs, const Cancel& cancel) const;

    /// Takes the lock, removes unfinished downloads and returns their size in bytes.
    Result<std::uint64_t> clean_partial_files(const Cancel& cancel) const;

private:
    download::Downloader downloader_ = download::Downloader::installer();
};

} // namespace game::install
