#include "ui/core/poster.h"

#include "base/hand_over.h"

#include <mutex>

namespace ui {

struct Poster::Link {
    std::mutex mutex;
    QObject* receiver = nullptr;
};

Poster::Poster(QObject& receiver) : link_(std::make_shared<Link>()) {
    link_->receiver = &receiver;
}

void Poster::operator()(std::function<void()> closure) const {
    // A closure that never runs is freed after `disconnect` has taken the link's lock, which its posting held.
    const std::scoped_lock lock(link_->mutex);
    if (link_->receiver)
        base::hand_over(*link_->receiver, std::move(closure));
}

void Poster::disconnect() {
    const std::scoped_lock lock(link_->mutex);
    link_->receiver = nullptr;
}

} // namespace ui
