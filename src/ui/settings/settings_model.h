#pragma once

#include "settings/load.h"
#include "settings/saver.h"
#include "settings/window_sizes.h"
#include "ui/core/view_model.h"

#include <QSize>
#include <QStringList>

namespace ui {

/// Owns the launcher's settings. Every change shows at once and is saved in the background.
class SettingsModel : public ui::ViewModel {
    Q_OBJECT
    MODEL_SINGLETON(SettingsModel, Settings)

    Q_PROPERTY(int ram_gb READ ram_gb NOTIFY settings_changed FINAL)
    Q_PROPERTY(int min_ram_gb READ min_ram_gb CONSTANT FINAL)
    Q_PROPERTY(int max_ram_gb READ max_ram_gb CONSTANT FINAL)
    Q_PROPERTY(bool remember_size READ remember_size NOTIFY settings_changed FINAL)
    Q_PROPERTY(bool minimize_to_tray_on_play READ minimize_to_tray_on_play NOTIFY settings_changed FINAL)
    Q_PROPERTY(bool minimize_to_tray_on_close READ minimize_to_tray_on_close NOTIFY settings_changed FINAL)

    /// The presets that fit the display, such as "1200×700"; a row's index is the preset's.
    MODEL_PROPERTY(QStringList, window_sizes, {})
    MODEL_PROPERTY(int, window_size_index, settings::default_window_preset)

    MODEL_PROPERTY(QString, settings_status, "Сохранено")
    MODEL_PROPERTY(bool, settings_status_error, false)

public:
    explicit SettingsModel(const std::filesystem::path& file);
    /// Writes the final snapshot.
    ~SettingsModel() override;

    int ram_gb() const { return settings_.ram_gb; }
    static int min_ram_gb() { return settings::min_ram_gb; }
    static int max_ram_gb() { return settings::max_ram_gb; }
    bool remember_size() const { return settings_.window.remember_size; }
    bool minimize_to_tray_on_play() const { return settings_.window.minimize_to_tray_on_play; }
    bool minimize_to_tray_on_close() const { return settings_.window.minimize_to_tray_on_close; }

    /// The size of the selected preset.
    QSize window_size() const;

    Q_INVOKABLE void set_ram_gb(int gb);
    Q_INVOKABLE void reset_ram_gb() { set_ram_gb(settings::default_ram_gb); }
    Q_INVOKABLE void select_window_size(int index);
    Q_INVOKABLE void set_remember_size(bool on);
    Q_INVOKABLE void set_minimize_to_tray_on_play(bool on);
    Q_INVOKABLE void set_minimize_to_tray_on_close(bool on);

    /// Offers the presets that fit `display`. A selected one that does not gives way to the largest that does, but
    /// stays in the file for the day the larger display is back.
    void refresh_window_sizes(const settings::Display& display);

Q_SIGNALS:
    void settings_changed();
    /// The window should take `window_size()`.
    void window_size_chosen();

private:
    bool is_offered(int index) const { return index >= 0 && index < window_sizes_.size(); }
    void store_window_size(int index);
    void request_settings_save();
    void settings_saved(int sequence, bool failed);
    void show_status(const QString& text, bool error);

    settings::Settings settings_;
    int save_sequence_ = 0;
    /// Absent when saving is not allowed.
    std::optional<settings::Saver> saver_;
};

} // namespace ui
