#pragma once

#include <QObject>

namespace ui {
class FramelessWindow;
class SettingsModel;
class ShellModel;
} // namespace ui

namespace app {

/// Decides how large the window is and where, when it is put away, and what closing it means.
class WindowRules : public QObject {
public:
    /// Sizes and centres the window, which is not yet shown.
    WindowRules(ui::FramelessWindow& window, ui::ShellModel& shell, ui::SettingsModel& settings);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow_display();
    void fit_display();
    void apply_chosen_size();
    void close();
    void put_away();
    void bring_back();

    ui::FramelessWindow& window_;
    ui::ShellModel& shell_;
    ui::SettingsModel& settings_;
    QList<QMetaObject::Connection> display_connections_;
};

} // namespace app
