#include "platform/choose_path.h"

#include <QApplication>
#include <QFileDialog>
#include <QThread>

namespace platform {

std::expected<std::optional<std::filesystem::path>, std::string> choose_path(std::string_view title, Choose what) {
    if (!qApp || QThread::currentThread() != qApp->thread())
        return std::unexpected("Диалог доступен только в главном окне.");

    QFileDialog panel(nullptr, QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())), QDir::homePath());
    panel.setFileMode(what == Choose::Folder ? QFileDialog::Directory : QFileDialog::ExistingFile);
    panel.setOption(QFileDialog::ShowDirsOnly, what == Choose::Folder);
    if (panel.exec() != QDialog::Accepted)
        return std::nullopt;

    const QString chosen = panel.selectedFiles().value(0);
    if (chosen.isEmpty())
        return std::unexpected("Не удалось получить выбранный путь.");
    return QFile::encodeName(chosen).toStdString();
}

} // namespace platform
