#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace ui {

/// One row of the news list; each field is the role of the same name.
struct NewsPost {
    QString body;
    QString date;
    QString heading;
    QString note;
    QString note_heading;
    QString title;
    /// Empty when the post has no link that may be opened.
    QString url;

    bool operator==(const NewsPost&) const = default;
};

class PostList : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    using QAbstractListModel::QAbstractListModel;

    /// As long as the number of rows stays, only those that differ are announced, so that the page keeps its scroll
    /// position and its focus.
    void assign(std::vector<NewsPost> rows);

    const std::vector<NewsPost>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<NewsPost> rows_;
};

} // namespace ui
