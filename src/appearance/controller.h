#pragma once

#include "appearance/job.h"

#include <deque>
#include <functional>
#include <future>

namespace appearance {

/// What the controller needs of the window. All but `post_result` and `prepare_picture` are called on the window's
/// thread.
class Host {
public:
    /// Runs `closure` on the window's thread, unless the controller is destroyed first.
    virtual void post_result(std::function<void()> closure) = 0;
    virtual void run_later(std::chrono::milliseconds delay, std::function<void()> closure) = 0;

    /// Called on the worker for each card's picture, before the cards are published, until the controller is being
    /// destroyed.
    virtual void prepare_picture(const fs::path& file) = 0;
    /// The cards now listed have the pictures of `files`, and no others: any other picture may be let go.
    virtual void keep_pictures(const std::vector<fs::path>& files) = 0;

    /// Whether the game, or an operation on it, is using the game folder.
    virtual bool game_files_busy() const = 0;
    /// The game folder that the player sees, once it is known.
    virtual std::optional<fs::path> shown_game_folder() const = 0;

    /// Asks the player for a file; nothing when they cancel.
    virtual Result<std::optional<fs::path>> choose_file(std::string_view title) = 0;
    virtual void open_link(std::string_view link) = 0;
    virtual void report_failed_install(std::string_view message) = 0;

    /// `Controller::view` has changed.
    virtual void publish_view() = 0;
    /// `Controller::state` may have changed.
    virtual void publish_state() = 0;

protected:
    ~Host() = default;
};

/// A dropped file that was not added, and why.
struct RefusedFile {
    /// As it was dropped, however long.
    std::string name;
    std::string reason;

    bool operator==(const RefusedFile&) const = default;
};

/// The files dropped since the import queue was last empty. Each result writes over the one before, so once the queue
/// is empty again the status line sums them up.
///
/// Outside `Controller`, which holds an optional one: inside, clang cannot yet tell that it can be made from nothing.
struct DropBatch {
    std::size_t files = 0;
    std::size_t added = 0;
    /// In the order in which they were refused. A file whose replacement the player declined is among them.
    std::vector<RefusedFile> refused;

    /// How many were added, and each other file with its reason; long names are shortened in the middle.
    std::string summary() const;
    /// How many were added and how many were not, for a line too short for the summary.
    std::string brief() const;
};

/// The rules of the add-ons page. It turns the page's actions into changes of the view or into jobs, runs one job at a
/// time on a worker thread, and imports dropped files in their order whenever nothing else is in the way.
///
/// It lives on the window's thread. Destroying it ends a download and waits for the rest of the running job.
class Controller {
public:
    struct State {
        /// A job is running or a dropped file is being copied.
        bool busy = false;
        bool imports_waiting = false;
        /// Dropped files that are held up until the game, or whoever holds its files, lets them go.
        std::size_t imports_held = 0;
        /// The question whether to replace a file, while it is open.
        std::string confirm_text;
        /// What the last action came to, or that it is under way.
        std::string status;
        /// While `status` sums up a batch of dropped files that were not all added: the files left out, each with its
        /// reason in full, and a shorter sum for a line that cannot hold `status`. Empty otherwise.
        std::vector<RefusedFile> refused;
        std::string brief;

        /// What the status line says: while imports are held up, that they will follow, and else `status`.
        std::string line() const;
    };

    explicit Controller(Host& host) : host_(host) {}
    ~Controller() { closing_.request(game::CancelMode::Shutdown); }

    /// An action that is unknown, or out of place just now, is ignored.
    void act(std::string_view action, const std::string& value);

    /// Queues a dropped file as an add-on of the open tab. Files dropped one after another while the queue is busy
    /// make one batch, whose result counts and names every one of them, a file of another type among them.
    void import(fs::path path);

    /// Tells whether the page is asking to confirm a removal. Meanwhile the view stands still and imports wait.
    void set_remove_confirm(bool open) { remove_confirm_ = open; }

    /// A refresh that the player did not ask for. It is skipped where it would get in their way, and leaves the status
    /// line alone, so that the result of their last action stays there to be read.
    void refresh_if_idle();

    const State& state() const { return state_; }
    const View& view() const { return view_; }

private:
    /// An import that waits for the answer to `State::confirm_text`.
    struct Question {
        PendingReplace import;
        fs::path game_folder;
        std::optional<QueuedZip> zip;
    };

    /// Whether the player asked for a job. One that they did not ask for leaves the status line to the last one they
    /// did, whatever it comes to; its cards are shown all the same.
    enum class Asked { ByPlayer, Quietly };

    /// What the result of a job is judged by.
    struct Ticket {
        /// The name of the dropped file that the job imports.
        std::optional<std::string> dropped;
        bool installs = false;
        bool quiet = false;
        /// Of the selection that the job works on.
        std::optional<std::uint64_t> generation;
    };

    bool asking() const { return remove_confirm_ || question_; }

    void dispatch(std::string_view action, const std::string& value);
    bool change_view(std::string_view action, std::string_view value);
    void request_work(std::string_view action, const std::string& value);
    void open_source(const Item& item);
    void choose_and_import(std::optional<std::string> entry_id);
    void apply_selection(SelectionAction action);
    void confirm_replace();
    std::optional<Question> close_question();

    void launch(Job job, Asked asked = Asked::ByPlayer);
    void finish(Report report, const Ticket& ticket);
    void show_outcome(Report report, const Ticket& ticket);

    void pump_imports();
    void stage_next_drop();
    void import_next_zip();
    void put_back(QueuedZip zip);
    void hold_imports();
    void schedule_pump();
    void refuse_import(const std::string& file, const std::string& reason);
    /// Says what the last action came to, which is no batch's sum.
    void tell(std::string status);
    void sum_up_batch();

    /// Runs `work` on a thread of its own, which the controller waits for when it is destroyed.
    template <class Work>
    void start_thread(Work work) {
        forget_finished_threads();
        threads_.push_back(std::async(std::launch::async, std::move(work)));
    }
    void forget_finished_threads();

    Host& host_;
    State state_;
    View view_;
    bool remove_confirm_ = false;
    std::optional<Question> question_;

    std::deque<DropRequest> drops_;
    std::deque<QueuedZip> queued_;
    bool pump_scheduled_ = false;
    std::optional<DropBatch> batch_;

    game::Cancel closing_;
    /// Each waits for its thread when it is destroyed.
    std::vector<std::future<void>> threads_;
};

} // namespace appearance
