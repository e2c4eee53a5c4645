#include "ui/appearance/card_list.h"

#include <algorithm>

namespace ui {
namespace {

enum Role { Author = Qt::UserRole, Description, Id, Title, Image, Upload, Enabled, HasImage, HasSource, Selected };

} // namespace

void CardList::assign(std::vector<AppearanceItem> rows) {
    const bool same_cards = std::ranges::equal(rows, this->rows(), {}, &AppearanceItem::id, &AppearanceItem::id);
    replace(std::move(rows), same_cards);
}

QVariant CardList::data(const QModelIndex& index, int role) const {
    const AppearanceItem* found = row_at(index);
    if (!found)
        return {};
    const AppearanceItem& row = *found;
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
