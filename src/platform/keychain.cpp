#include "platform/keychain.h"

#include "base/condition.h"
#include "base/hand_over.h"
#include "base/stop.h"
#include "base/try.h"

#include <QThread>
#include <qt6keychain/keychain.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace platform::keychain {
namespace {

using namespace std::chrono_literals;

/// Lets a write that is under way at shut-down finish, without waiting for a prompt that nobody answers.
constexpr auto grace_after_stop = 3s;

struct Outcome {
    QKeychain::Error error;
    base::Secret data;
};

/// Shared with the job, which may outlive the wait for it.
struct Pending {
    std::mutex mutex;
    base::ConditionVariable finished;
    std::optional<Outcome> outcome;
};

/// QtKeychain queues every job of the process on the thread that started the first, so that thread must never end.
QObject* job_thread() {
    static QObject* const resident = [] {
        auto* thread = new QThread;
        auto* object = new QObject;
        object->moveToThread(thread);
        thread->start();
        return object;
    }();
    return resident;
}

/// QtKeychain has no way to wipe its buffer, but shares it with the copy that it hands out.
base::Secret take(const QByteArray& shared) {
    base::Secret data(std::string_view(shared.constData(), shared.size()));
    std::fill_n(const_cast<char*>(shared.constData()), shared.size(), '\0');
    return data;
}

template <class Job>
void start_job(const Item& item, const base::Secret& data, const std::shared_ptr<Pending>& pending) {
    auto* job = new Job(QString::fromStdString(item.service));
    job->setKey(QString::fromStdString(item.account));
    job->setInsecureFallback(false);
    const QByteArray written(data.c_str(), std::ssize(data));
    if constexpr (std::is_same_v<Job, QKeychain::WritePasswordJob>)
        job->setBinaryData(written);

    QObject::connect(job, &QKeychain::Job::finished, [job, written, pending] {
        take(written);
        Outcome outcome{job->error()};
        if constexpr (std::is_same_v<Job, QKeychain::ReadPasswordJob>)
            outcome.data = take(job->binaryData());
        const std::scoped_lock lock(pending->mutex);
        pending->outcome = std::move(outcome);
        pending->finished.notify_all();
    });
    job->start();
}

template <class Job>
std::expected<Outcome, Error> run(const Item& item, const base::Secret& data, const base::StopToken& stop) {
    const auto pending = std::make_shared<Pending>();
    base::hand_over(*job_thread(), [item, data, pending] { start_job<Job>(item, data, pending); });

    std::unique_lock lock(pending->mutex);
    const auto has_outcome = [&] { return pending->outcome.has_value(); };
    if (!pending->finished.wait(lock, stop, has_outcome) &&
        !pending->finished.wait_for(lock, grace_after_stop, has_outcome))
        return std::unexpected(Error::Stopped);
    return std::move(*pending->outcome);
}

} // namespace

std::expected<std::optional<base::Secret>, Error> read(const Item& item, const base::StopToken& stop) {
    auto outcome = TRY(run<QKeychain::ReadPasswordJob>(item, {}, stop));
    if (outcome.error == QKeychain::EntryNotFound)
        return std::nullopt;
    if (outcome.error != QKeychain::NoError)
        return std::unexpected(Error::Refused);
    return std::move(outcome.data);
}

std::expected<void, Error> write(const Item& item, const base::Secret& data, const base::StopToken& stop) {
    const auto outcome = TRY(run<QKeychain::WritePasswordJob>(item, data, stop));
    if (outcome.error != QKeychain::NoError)
        return std::unexpected(Error::Refused);
    return {};
}

std::expected<void, Error> remove(const Item& item, const base::StopToken& stop) {
    const auto outcome = TRY(run<QKeychain::DeletePasswordJob>(item, {}, stop));
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound)
        return std::unexpected(Error::Refused);
    return {};
}

} // namespace platform::keychain
