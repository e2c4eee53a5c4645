#include "ui/core/poster.h"

#include <QObject>

#include <mutex>

namespace ui {

namespace {

/// Held while a closure is queued, and taken by the closure before it runs, so that all that a worker did before
/// posting is seen to come before the closure. Qt's queue hands the closure over inside Qt, where the race checks
/// cannot see it, and a lock within the closure could not be reached before reading it. A closure that never runs is
/// freed after `disconnect` has taken the link's lock, which its posting held. Never destroyed, for workers that post
/// as the program ends.
std::mutex& handing_over() {
    static auto* const mutex = new std::mutex;
    return *mutex;
}

} // namespace

struct Poster::Link {
    std::mutex mutex;
    QObject* receiver = nullptr;
};

Poster::Poster(QObject& receiver) : link_(std::make_shared<Link>()) {
    link_->receiver = &receiver;
}

void Poster::operator()(std::function<void()> closure) const {
    const std::scoped_lock lock(link_->mutex);
    if (!link_->receiver)
        return;
    const std::scoped_lock queuing(handing_over());
    QMetaObject::invokeMethod(
        link_->receiver,
        [closure = std::move(closure)] {
            { const std::scoped_lock handed_over(handing_over()); }
            closure();
        },
        Qt::QueuedConnection);
}

void Poster::disconnect() {
    const std::scoped_lock lock(link_->mutex);
    link_->receiver = nullptr;
}

} // namespace ui
