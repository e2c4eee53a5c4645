#include "profile/state.h"

namespace profile {
namespace {

bool look_alike(const StoredSkin& a, const StoredSkin& b) {
    if (a.model != b.model || a.custom != b.custom)
        return false;
    if (a.sha256 == b.sha256)
        return true;
    const auto pixels = check_stored_skin(a);
    return pixels && pixels == check_stored_skin(b);
}

} // namespace

PendingSkin State::shown() const {
    if (pending_)
        return *pending_;
    return {saved_ ? *saved_ : standard_skin(0)};
}

void State::set_owner(std::string_view user_id) {
    if (owner_ == user_id)
        return;
    owner_ = user_id;
    saved_.reset();
    pending_.reset();
}

void State::set_saved(StoredSkin skin) {
    saved_ = std::move(skin);
    drop_needless_edit();
}

void State::set_pending(PendingSkin edit) {
    pending_ = std::move(edit);
    drop_needless_edit();
}

void State::drop_needless_edit() {
    if (saved_ && pending_ && look_alike(*saved_, pending_->skin))
        pending_.reset();
}

auth::Result<SkinView> State::skin_view() const {
    const StoredSkin stored = shown().skin;
    const skin::Image image = TRY(check_stored_skin(stored));
    return SkinView{.image = image,
                    .preview = skin::render(image, stored.slim()),
                    .model = stored.model,
                    .pending = pending_.has_value(),
                    .custom = stored.custom,
                    .saved = saved_.has_value()};
}

} // namespace profile
