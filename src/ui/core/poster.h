#pragma once

#include <functional>
#include <memory>

class QObject;

namespace ui {

/// Carries closures from any thread to the thread of one receiver. Copies share the receiver and may outlive it.
class Poster {
public:
    explicit Poster(QObject& receiver);

    /// Runs `closure` later from the receiver's event loop, in the order posted; drops it if the receiver goes first.
    void operator()(std::function<void()> closure) const;

    /// The receiver calls this as it is destroyed.
    void disconnect();

private:
    struct Link;
    std::shared_ptr<Link> link_;
};

} // namespace ui
