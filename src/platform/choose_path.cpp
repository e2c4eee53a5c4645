#include "platform/choose_path.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QThread>

namespace platform {
namespace {

/// "325 байт", "1,46 кБ": Qt's Russian has one form of "bytes" for every count, and Latin units beyond them.
QString size_text(qint64 bytes) {
    if (bytes >= 1024)
        return QLocale().formattedDataSize(bytes, 2, QLocale::DataSizeTraditionalFormat);
    const bool few = bytes % 10 >= 2 && bytes % 10 <= 4 && (bytes % 100 < 12 || bytes % 100 > 14);
    return QString("%1 %2").arg(bytes).arg(few ? "байта" : "байт");
}

/// The list of a panel drawn by Qt itself, with sizes and dates as the application's locale writes them: Qt's own
/// list writes them as the system's locale does.
class InOwnLocale : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        constexpr int size_column = 1;
        constexpr int date_column = 3;
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex entry = mapToSource(index);
        if (index.column() == size_column && !files->isDir(entry))
            return size_text(files->size(entry));
        if (index.column() == date_column)
            return QLocale().toString(files->lastModified(entry), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

std::expected<std::optional<std::filesystem::path>, std::string> choose_path(std::string_view title, Choose what) {
    if (!qApp || QThread::currentThread() != qApp->thread())
        return std::unexpected("Диалог доступен только в главном окне.");

    QFileDialog panel(nullptr, QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())), QDir::homePath());
    panel.setFileMode(what == Choose::Folder ? QFileDialog::Directory : QFileDialog::ExistingFile);
    panel.setOption(QFileDialog::ShowDirsOnly, what == Choose::Folder);
    // A native panel has no use for it.
    panel.setProxyModel(new InOwnLocale(&panel));
    if (panel.exec() != QDialog::Accepted)
        return std::nullopt;

    const QString chosen = panel.selectedFiles().value(0);
    if (chosen.isEmpty())
        return std::unexpected("Не удалось получить выбранный путь.");
    return QFile::encodeName(chosen).toStdString();
}

} // namespace platform
