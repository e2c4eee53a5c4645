#include "ui/news/post_list.h"

namespace ui {
namespace {

enum Role { Body = Qt::UserRole, Date, Heading, Note, NoteHeading, Title, Url };

} // namespace

void PostList::assign(std::vector<NewsPost> rows) {
    if (rows.size() != rows_.size()) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
        return;
    }
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (rows_[row] == rows[row])
            continue;
        rows_[row] = std::move(rows[row]);
        const QModelIndex changed = index(static_cast<int>(row));
        Q_EMIT dataChanged(changed, changed);
    }
}

int PostList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant PostList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const NewsPost& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Body:
        return row.body;
    case Date:
        return row.date;
    case Heading:
        return row.heading;
    case Note:
        return row.note;
    case NoteHeading:
        return row.note_heading;
    case Title:
        return row.title;
    case Url:
        return row.url;
    default:
        return {};
    }
}

QHash<int, QByteArray> PostList::roleNames() const {
    return {{Body, "body"},   {Date, "date"}, {Heading, "heading"}, {Note, "note"}, {NoteHeading, "note_heading"},
            {Title, "title"}, {Url, "url"}};
}

} // namespace ui
