#include "ui/appearance/card_list.h"

#include <algorithm>

namespace ui {
namespace {

enum Role { Author = Qt::UserRole, Description, Id, Title, Image, Upload, Enabled, HasImage, HasSource, Selected };

} // namespace

void CardList::assign(std::vector<AppearanceItem> rows) {
    if (!std::ranges::equal(rows, rows_, {}, &AppearanceItem::id, &AppearanceItem::id)) {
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

int CardList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant CardList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const AppearanceItem& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Author:
        return row.author;
    case Description:
        return row.description;
    case Id:
        return row.id;
    case Title:
        return row.title;
    case Image:
        return row.image;
    case Upload:
        return row.upload;
    case Enabled:
        return row.enabled;
    case HasImage:
        return !row.image.isEmpty();
    case HasSource:
        return row.has_source;
    case Selected:
        return row.selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> CardList::roleNames() const {
    return {{Author, "author"},        {Description, "description"}, {Id, "id"},           {Title, "title"},
            {Image, "image"},          {Upload, "upload"},           {Enabled, "enabled"}, {HasImage, "has_image"},
            {HasSource, "has_source"}, {Selected, "selected"}};
}

} // namespace ui
