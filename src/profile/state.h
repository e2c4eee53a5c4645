#pragma once

#include "profile/requests.h"
#include "profile/stored_skin.h"

namespace profile {

/// A change of skin that is only previewed. Its `skin.revision` is that of the saved skin it was made from, which lets
/// the service notice that another device has saved since.
struct PendingSkin {
    StoredSkin skin;
    /// It returns the account to the standard skin.
    bool reset = false;
};

/// One account's saved skin and the edit on top of it. It is kept on the account thread.
class State {
public:
    const std::string& owner() const { return owner_; }
    const std::optional<StoredSkin>& saved() const { return saved_; }
    const std::optional<PendingSkin>& pending() const { return pending_; }

    /// The edit, or else the saved skin, or else the standard one.
    PendingSkin shown() const;
    std::int64_t saved_revision() const { return saved_ ? saved_->revision : 0; }

    /// Another owner starts with nothing.
    void set_owner(std::string_view user_id);

    /// After either of these, an edit that looks just like the saved skin is gone.
    void set_saved(StoredSkin skin);
    void set_pending(PendingSkin edit);
    void discard_pending() { pending_.reset(); }

    auth::Result<SkinView> skin_view() const;

private:
    void drop_needless_edit();

    std::string owner_;
    std::optional<StoredSkin> saved_;
    std::optional<PendingSkin> pending_;
};

} // namespace profile
