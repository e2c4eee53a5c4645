#pragma once

#include "ui/core/row_list.h"

#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace ui {

/// One row of the add-ons list; each field is the role of the same name.
struct AppearanceItem {
    QString author;
    QString description;
    QString id;
    QString title;
    /// Empty, and the role `has_image` false, when there is no picture.
    QUrl image;
    /// The last row, which offers to load a file and has nothing else set.
    bool upload = false;
    bool enabled = false;
    bool has_source = false;
    bool selected = false;

    bool operator==(const AppearanceItem&) const = default;
};

class CardList : public RowList<AppearanceItem> {
    Q_OBJECT
    QML_ANONYMOUS

public:
    using RowList::RowList;

    /// While the same cards stand in the same order, only those that differ are announced, so that the list keeps its
    /// scroll position and its focus.
    void assign(std::vector<AppearanceItem> rows);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace ui
