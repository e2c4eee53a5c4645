#include "appearance/controller.h"

#include "appearance/actions.h"
#include "base/text.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

namespace appearance {

using namespace std::chrono_literals;

std::string Controller::State::line() const {
    if (imports_held == 0)
        return status;
    if (imports_held == 1)
        return "Файл будет добавлен, когда завершится текущая операция.";
    return fmt::format("Файлов в очереди: {}. Добавим их, когда завершится текущая операция.", imports_held);
}

void Controller::act(std::string_view action, const std::string& value) {
    dispatch(action, value);
    host_.publish_state();
}

void Controller::import(fs::path path) {
    if (!batch_) {
        batch_.emplace();
        // The list of the batch before goes with its sum, which the new one's results will take the place of.
        state_.refused.clear();
        state_.brief.clear();
    }
    ++batch_->files;
    drops_.push_back({std::move(path), host_.shown_game_folder(), view_.tab()});
    pump_imports();
}

void Controller::refresh_if_idle() {
    if (state_.busy || asking())
        return;
    launch({}, Asked::Quietly);
    host_.publish_state();
}

// Actions

void Controller::dispatch(std::string_view action, const std::string& value) {
    if (action == "search") {
        view_.search(value);
        host_.publish_view();
    } else if (action == "source") {
        if (const Card* card = view_.find(value))
            open_source(card->item);
    } else if (action == "mod-source") {
        if (const auto chosen = view_.chosen(); view_.tab() == game::addon_formats::Kind::Mod && chosen.size() == 1)
            open_source(*chosen.front());
    } else if (action == "cancel") {
        auto question = close_question();
        // A file on its own is told what became of it as the batch's sum names one among others.
        if (question) {
            const std::string kept_out = "Замена отменена, прежний файл остался в игре.";
            tell(kept_out);
            if (question->zip && batch_)
                batch_->refused.push_back({question->zip->staged.path.filename().string(), kept_out});
        }
        // Deleting the private copy is no work for the window's thread.
        if (question)
            start_thread([question = std::move(question)]() mutable { question.reset(); });
        pump_imports();
    } else if (action == "refresh") {
        launch({});
    } else if (!asking() && change_view(action, value)) {
        host_.publish_view();
    } else if (!state_.busy && (action == "replace" || !host_.game_files_busy())) {
        request_work(action, value);
    } else if (action == "apply-selection") {
        // The bar that confirmed it has closed, so nothing else would tell the player.
        tell("Дождитесь завершения текущей операции.");
    }
}

bool Controller::change_view(std::string_view action, std::string_view value) {
    if (action == "filter")
        return view_.toggle_filter(value);
    if (action == "select")
        return view_.toggle_selected(value);
    if (action == "catalog-view" && (value == "installed" || value == "available"))
        return view_.show_installed(value == "installed");
    const auto tab = tab_named(value);
    return action == "category" && tab && view_.open_tab(*tab);
}

void Controller::request_work(std::string_view action, const std::string& value) {
    if (action == "replace")
        confirm_replace();
    else if (action == "choose-zip")
        choose_and_import(std::nullopt);
    else if (action == "catalog-zip")
        choose_and_import(value);
    else if (const auto selection = selection_action_named(value); action == "apply-selection" && selection)
        apply_selection(*selection);
    else if (auto request = plain_request(action, value, view_.tab()))
        launch({std::move(request)});
}

void Controller::open_source(const Item& item) {
    if (catalog::is_trusted_https(item.source))
        host_.open_link(item.source);
}

void Controller::choose_and_import(std::optional<std::string> entry_id) {
    const game::addon_formats::Kind kind = view_.tab();
    const auto chosen =
        host_.choose_file(kind == game::addon_formats::Kind::Mod ? "Выберите JAR мода NeoForge" : "Выберите ZIP");
    if (!chosen)
        tell(chosen.error().message);
    else if (const auto& path = *chosen)
        launch({entry_id ? Request(ImportForEntry{*entry_id, *path}) : Request(ImportZip{*path, kind})});
}

void Controller::apply_selection(SelectionAction action) {
    const auto items = view_.candidates(action);
    if (!allowed(action, view_.tab(), items)) {
        tell("Выберите дополнения, подходящие для этого действия.");
        return;
    }
    ApplySelection request{.kind = view_.tab(), .action = action};
    for (const Item* item : items)
        request.ids.push_back(item->id);
    launch({std::move(request)});
}

void Controller::confirm_replace() {
    // Only a private copy can wait in the queue for the game to end; for any other file the question stays open.
    if (!question_ || (host_.game_files_busy() && !question_->zip))
        return;
    auto [import, game_folder, zip] = *close_question();
    if (zip)
        zip->replace = true;
    launch({import.entry_id ? Request(ImportForEntry{*import.entry_id, import.source, true})
                            : Request(ImportZip{import.source, import.kind, true}),
            game_folder, std::move(zip)});
}

std::optional<Controller::Question> Controller::close_question() {
    state_.confirm_text.clear();
    return std::exchange(question_, std::nullopt);
}

// Jobs

void Controller::launch(Job job, Asked asked) {
    if (state_.busy || (job.request && host_.game_files_busy())) {
        if (job.zip)
            put_back(std::move(*job.zip));
        else
            tell("Дождитесь окончания работы с игровыми файлами.");
        return;
    }

    const auto* selection = job.request ? std::get_if<ApplySelection>(&*job.request) : nullptr;
    const Ticket ticket{.dropped = job.zip ? std::optional(job.zip->staged.path.filename().string()) : std::nullopt,
                        .installs = selection && selection->action == SelectionAction::Install,
                        .quiet = asked == Asked::Quietly,
                        .generation = selection ? std::optional(view_.generation()) : std::nullopt};
    state_.busy = true;
    if (!ticket.quiet)
        tell(selection ? "Выполняем выбранное действие…" : "Проверяем файлы…");
    start_thread([this, ticket, job = std::move(job)]() mutable {
        const auto report = std::make_shared<Report>(run_job(std::move(job), closing_));
        if (report->cards)
            prepare_pictures(
                *report->cards, [this](const fs::path& file) { host_.prepare_picture(file); }, closing_);
        host_.post_result([this, report, ticket] { finish(std::move(*report), ticket); });
    });
}

void Controller::finish(Report report, const Ticket& ticket) {
    state_.busy = false;
    if (report.zip && !report.outcome) {
        put_back(std::move(*report.zip));
        host_.publish_state();
        return;
    }
    // A queued file got through, and its result takes the line.
    if (ticket.dropped)
        state_.imports_held = 0;

    if (report.cards) {
        host_.keep_pictures(pictures_of(*report.cards));
        view_.set_cards(std::move(*report.cards));
        if (report.outcome && ticket.generation == view_.generation())
            view_.clear_selection();
        host_.publish_view();
    }
    if (!ticket.quiet)
        show_outcome(std::move(report), ticket);
    pump_imports();
}

void Controller::show_outcome(Report report, const Ticket& ticket) {
    if (!report.outcome && ticket.dropped) {
        refuse_import(*ticket.dropped, report.outcome.error().message);
    } else if (!report.outcome) {
        tell(report.outcome.error().message);
        if (ticket.installs)
            host_.report_failed_install(state_.status);
    } else if (const auto* done = std::get_if<Done>(&*report.outcome)) {
        tell(done->message);
        if (ticket.dropped && batch_)
            ++batch_->added;
    } else {
        question_ = Question{std::get<PendingReplace>(*report.outcome), report.game_folder, std::move(report.zip)};
        // Any longer, a name could push the question out of the bar that asks it.
        constexpr std::size_t longest_name = 48;
        state_.confirm_text = fmt::format("В игровом каталоге уже есть «{}». Заменить этот файл?",
                                          base::text::shorten_middle(question_->import.existing_name, longest_name));
        tell(question_->import.notice);
    }
}

void Controller::forget_finished_threads() {
    std::erase_if(threads_, [](const auto& thread) { return thread.wait_for(0s) == std::future_status::ready; });
}

// The import queue

void Controller::pump_imports() {
    state_.imports_waiting = !drops_.empty() || !queued_.empty() || (question_ && question_->zip);
    if (!state_.imports_waiting)
        state_.imports_held = 0;
    if (state_.busy) {
        // The result of the running job pumps again.
    } else if (!drops_.empty()) {
        stage_next_drop();
    } else if (!queued_.empty()) {
        import_next_zip();
    } else if (batch_ && !state_.imports_waiting) {
        // A file on its own has said what became of it.
        if (batch_->files > 1)
            sum_up_batch();
        batch_.reset();
    }
    host_.publish_state();
}

/// Copying does not wait for the game, so the player is free to move or delete the original at once.
void Controller::stage_next_drop() {
    state_.busy = true;
    start_thread([this, drop = drops_.front()] {
        const auto zip = std::make_shared<Result<QueuedZip>>(stage_drop(drop));
        host_.post_result([this, zip, file = drop.path.filename().string()] {
            state_.busy = false;
            if (*zip)
                queued_.push_back(std::move(**zip));
            else
                refuse_import(file, zip->error().message);
            pump_imports();
        });
    });
    drops_.pop_front();
}

void Controller::import_next_zip() {
    if (asking())
        return schedule_pump();
    if (host_.game_files_busy()) {
        hold_imports();
        return schedule_pump();
    }
    QueuedZip zip = std::move(queued_.front());
    queued_.pop_front();
    launch({ImportZip{zip.staged.path, zip.kind, zip.replace}, zip.game_folder, std::move(zip)});
}

/// At the front, so that the file keeps its turn.
void Controller::put_back(QueuedZip zip) {
    queued_.push_front(std::move(zip));
    hold_imports();
    schedule_pump();
}

/// Counted while nothing of the queue runs, and kept through the retries, so that the line stands still.
void Controller::hold_imports() {
    state_.imports_held = drops_.size() + queued_.size();
}

void Controller::schedule_pump() {
    if (std::exchange(pump_scheduled_, true))
        return;
    host_.run_later(250ms, [this] {
        pump_scheduled_ = false;
        pump_imports();
    });
}

void Controller::refuse_import(const std::string& file, const std::string& reason) {
    tell(reason);
    if (batch_)
        batch_->refused.push_back({file, reason});
}

void Controller::tell(std::string status) {
    state_.status = std::move(status);
    state_.refused.clear();
    state_.brief.clear();
}

void Controller::sum_up_batch() {
    state_.status = batch_->summary();
    state_.refused = batch_->refused;
    state_.brief = state_.refused.empty() ? std::string() : batch_->brief();
}

/// The files refused for one reason are named together.
std::string DropBatch::summary() const {
    if (refused.empty())
        return fmt::format("Добавлено файлов: {}.", added);
    // Any longer, a name could push its reason out of the two lines of the status.
    constexpr std::size_t longest_name = 32;
    std::string text = fmt::format("Добавлено {} из {}.", added, files);
    std::vector<std::string_view> reasons;
    for (const auto& [file, reason] : refused) {
        if (std::ranges::find(reasons, reason) != reasons.end())
            continue;
        reasons.push_back(reason);
        std::vector<std::string> names;
        for (const auto& [other, why] : refused) {
            if (why == reason)
                names.push_back(fmt::format("«{}»", base::text::shorten_middle(other, longest_name)));
        }
        text += fmt::format(" {}: {}", fmt::join(names, ", "), reason);
    }
    return text;
}

std::string DropBatch::brief() const {
    return fmt::format("Добавлено {} из {}. Не добавлено файлов: {}. Нажмите, чтобы увидеть причины.", added, files,
                       refused.size());
}

} // namespace appearance
