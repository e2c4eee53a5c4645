#pragma once

#include "profile/stored_skin.h"

/// The last confirmed skin of each account on each service, which is shown while the service is being asked.
namespace profile {

/// Nothing when there is no data folder to hold it.
std::optional<std::filesystem::path> cache_path(std::string_view origin, std::string_view user_id);

/// Nothing unless the file is sound and belongs to this service and this account.
std::optional<StoredSkin> read_cache(std::string_view origin, std::string_view user_id);

auth::Result<> write_cache(std::string_view origin, std::string_view user_id, const StoredSkin& skin);

} // namespace profile
