#include "ui/core/poster.h"

#include <QObject>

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
    const std::scoped_lock lock(link_->mutex);
    if (link_->receiver)
        QMetaObject::invokeMethod(link_->receiver, std::move(closure), Qt::QueuedConnection);
}

void Poster::disconnect() {
    const std::scoped_lock lock(link_->mutex);
    link_->receiver = nullptr;
}

} // namespace ui
