#include "base/hand_over.h"

#include <QObject>

#include <mutex>

namespace base {
namespace {

/// Held while a closure is queued, and taken by the closure before it runs, so that the race checks see the hand-over
/// that Qt makes: a lock within the closure could not be reached before reading it. Never destroyed, for threads that
/// hand over as the program ends.
std::mutex& handing_over() {
    static auto* const mutex = new std::mutex;
    return *mutex;
}

} // namespace

void hand_over(QObject& receiver, std::function<void()> closure) {
    const std::scoped_lock queuing(handing_over());
    QMetaObject::invokeMethod(
        &receiver,
        [closure = std::move(closure)] {
            { const std::scoped_lock handed_over(handing_over()); }
            closure();
        },
        Qt::QueuedConnection);
}

} // namespace base
