#pragma once

#include "base/secret.h"
#include "base/stop.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

/// The user's protected store of passwords: the Keychain on macOS, the Secret Service on Linux. Nothing is ever kept
/// in a plain file instead.
///
/// The calls block, for as long as the system asks the user for leave, so they are not for the UI thread. After a stop
/// request they wait a moment at most. They need a `QCoreApplication`.
namespace platform::keychain {

struct Item {
    std::string service;
    std::string account;
};

enum class Error : std::uint8_t { Refused, Stopped };

/// Nothing when there is no such item.
std::expected<std::optional<base::Secret>, Error> read(const Item& item, const base::StopToken& stop);

/// Adds the item or replaces its data.
std::expected<void, Error> write(const Item& item, const base::Secret& data, const base::StopToken& stop);

/// A missing item counts as removed.
std::expected<void, Error> remove(const Item& item, const base::StopToken& stop);

} // namespace platform::keychain
