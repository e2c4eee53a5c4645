#pragma once

#include "auth/error.h"
#include "base/json_record.h"
#include "profile/skin/image.h"

namespace profile {

/// A skin as the account service and the cache hold it. Trust it only after `check_stored_skin`.
struct StoredSkin {
    std::string png_base64;
    /// "classic" or "slim".
    std::string model;
    /// Of the PNG, in lower-case hexadecimal.
    std::string sha256;
    /// The service's counter of changes to the account's skin.
    std::int64_t revision = 0;
    /// Uploaded by the player, as opposed to the standard skin.
    bool custom = false;

    bool slim() const { return model == "slim"; }
    bool operator==(const StoredSkin&) const = default;

    static constexpr json::Record json_record{"StoredSkin", json::UnknownKeys::Ignore, json::ArrayForm::Accept};
    static void json_fields(auto& self, auto& field) {
        field("png_base64", self.png_base64);
        field("model", self.model);
        field("sha256", self.sha256);
        field("revision", self.revision);
        field("custom", self.custom);
    }
};

constexpr bool is_model(std::string_view text) {
    return text == "classic" || text == "slim";
}

StoredSkin custom_skin(std::string_view png, std::string model, std::int64_t revision);
StoredSkin standard_skin(std::int64_t revision);

/// The skin's pixels, provided that the record is sound and holds a skin that suits its model.
auth::Result<skin::Image> check_stored_skin(const StoredSkin& stored);

} // namespace profile
