#include "ui/chrome/shell_model.h"

#include "base/url.h"
#include "ui/core/convert.h"

#include <QDesktopServices>

namespace ui {
namespace {

std::optional<base::Url> https_url(const QString& text) {
    auto url = base::Url::parse(text.toStdString());
    if (!url || url->scheme() != "https" || url->host().empty() || url->has_credentials())
        return std::nullopt;
    return url;
}

bool open_in_browser(const base::Url& url) {
    return QDesktopServices::openUrl(QUrl(to_qt(url.text())));
}

} // namespace

ShellModel::ShellModel(QString terms_url) : terms_url_(std::move(terms_url)) {}

void ShellModel::navigate(Page page) {
    if (page < Page::Home || page > Page::News)
        return;
    if (page == Page::Profile && !account_service_available_) {
        open_dialog("Вход недоступен", "Система аккаунтов недоступна, поэтому профиль открыть нельзя.");
        return;
    }
    set_current_page(page);
    set_settings_over_auth(false);
    Q_EMIT navigated(page);
}

void ShellModel::open_settings() {
    if (signed_in_)
        navigate(Page::Settings);
    else
        set_settings_over_auth(true);
    show_window();
}

void ShellModel::open_dialog(const QString& title, const QString& text) {
    set_dialog_title(title);
    set_status_text(text);
    set_dialog_open(true);
}

void ShellModel::close_dialog() {
    set_dialog_open(false);
    focus_main();
}

void ShellModel::open_link(const QString& link) {
    const auto url = https_url(link);
    if (!url || !open_in_browser(*url))
        set_notice_text("Не удалось открыть ссылку в браузере.");
}

void ShellModel::open_document(const QString& keyword) {
    const auto url = keyword == "terms" ? https_url(terms_url_) : std::nullopt;
    if (!url || url->port() || url->query())
        set_notice_text("Неизвестный документ или некорректный HTTPS-адрес");
    else if (!open_in_browser(*url))
        set_notice_text("Не удалось открыть документ в браузере.");
}

QStringList ShellModel::droppable_paths(const QList<QUrl>& urls) const {
    if (!signed_in_ || dialog_open_)
        return {};
    QStringList paths;
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

QString ShellModel::refused_drop(int files, const QString& first) {
    if (files == 1)
        return QString("Файл не принят: сначала %1, затем перетащите его ещё раз.").arg(first);
    const int last = files % 10;
    const bool teen = files % 100 >= 11 && files % 100 <= 14;
    QString counted;
    if (last == 1 && !teen)
        counted = QString("%1 файл не принят").arg(files);
    else if (last >= 2 && last <= 4 && !teen)
        counted = QString("%1 файла не приняты").arg(files);
    else
        counted = QString("%1 файлов не приняты").arg(files);
    return QString("%1: сначала %2, затем перетащите их ещё раз.").arg(counted, first);
}

bool ShellModel::close_launcher() {
    if (!close_guard_ || !close_guard_()) {
        close_confirmed();
        return true;
    }
    set_current_page(Page::Profile);
    set_settings_over_auth(false);
    show_window();
    return false;
}

} // namespace ui
