#include "ui/settings/settings_model.h"

#include <fmt/core.h>

#include <algorithm>

namespace ui {
namespace {

void print_problem(std::string_view message) {
    fmt::print(stderr, "Launcher settings: {}\n", message);
}

} // namespace

SettingsModel::SettingsModel(const std::filesystem::path& file) {
    const settings::Loaded loaded = settings::load(file);
    if (!loaded.problem.empty())
        print_problem(loaded.problem);
    settings_ = loaded.settings;

    const auto remembered = settings::preset_index({settings_.window.width, settings_.window.height});
    if (remember_size() && remembered)
        set_window_size_index(*remembered);

    if (!loaded.saving_allowed) {
        show_status("Файл недоступен для записи", true);
        return;
    }
    saver_.emplace(file, [this](int sequence, const game::Result<>& result) {
        if (!result)
            print_problem(result.error().message);
        post([this, sequence, failed = !result] { settings_saved(sequence, failed); });
    });
}

SettingsModel::~SettingsModel() {
    if (saver_)
        saver_->save(settings_, ++save_sequence_);
}

QSize SettingsModel::window_size() const {
    const settings::Size preset = settings::window_presets[window_size_index_];
    return {preset.width, preset.height};
}

void SettingsModel::set_ram_gb(int gb) {
    gb = std::clamp(gb, settings::min_ram_gb, settings::max_ram_gb);
    if (gb == settings_.ram_gb)
        return;
    settings_.ram_gb = gb;
    request_settings_save();
}

void SettingsModel::select_window_size(int index) {
    if (!is_offered(index))
        return;
    store_window_size(index);
    set_window_size_index(index);
    Q_EMIT window_size_chosen();
    request_settings_save();
}

void SettingsModel::set_remember_size(bool on) {
    settings_.window.remember_size = on;
    if (on && is_offered(window_size_index_))
        store_window_size(window_size_index_);
    request_settings_save();
}

void SettingsModel::set_minimize_to_tray_on_play(bool on) {
    settings_.window.minimize_to_tray_on_play = on;
    request_settings_save();
}

void SettingsModel::set_minimize_to_tray_on_close(bool on) {
    settings_.window.minimize_to_tray_on_close = on;
    request_settings_save();
}

void SettingsModel::refresh_window_sizes(const settings::Display& display) {
    const int count = settings::fitting_presets(display);
    QStringList rows;
    for (const auto [width, height] : std::span(settings::window_presets).first(count))
        rows << QString("%1×%2").arg(width).arg(height);
    set_window_sizes(rows);

    const int largest = std::max(count - 1, 0);
    if (window_size_index_ > largest) {
        set_window_size_index(largest);
        Q_EMIT window_size_chosen();
    }
}

void SettingsModel::store_window_size(int index) {
    settings_.window.width = settings::window_presets[index].width;
    settings_.window.height = settings::window_presets[index].height;
}

void SettingsModel::request_settings_save() {
    Q_EMIT settings_changed();
    // Without a saver the status has said so since the start.
    if (!saver_)
        return;
    show_status("Сохранение…", false);
    saver_->save(settings_, ++save_sequence_);
}

void SettingsModel::settings_saved(int sequence, bool failed) {
    if (sequence == save_sequence_)
        show_status(failed ? "Не удалось сохранить" : "Сохранено", failed);
}

void SettingsModel::show_status(const QString& text, bool error) {
    set_settings_status(text);
    set_settings_status_error(error);
}

} // namespace ui
