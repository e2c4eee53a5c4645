#pragma once

#include "ui/core/row_list.h"

#include <QtQml/qqmlregistration.h>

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

class PostList : public RowList<NewsPost> {
    Q_OBJECT
    QML_ANONYMOUS

public:
    using RowList::RowList;

    /// As long as the number of rows stays, only those that differ are announced, so that the page keeps its scroll
    /// position and its focus.
    void assign(std::vector<NewsPost> rows);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace ui
