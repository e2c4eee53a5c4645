#include "ui/news/post_list.h"

namespace ui {
namespace {

enum Role { Body = Qt::UserRole, Date, Heading, Note, NoteHeading, Title, Url };

} // namespace

void PostList::assign(std::vector<NewsPost> rows) {
    const bool same_count = rows.size() == this->rows().size();
    replace(std::move(rows), same_count);
}

QVariant PostList::data(const QModelIndex& index, int role) const {
    const NewsPost* found = row_at(index);
    if (!found)
        return {};
    const NewsPost& row = *found;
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
