#pragma once

#include <QAbstractListModel>

#include <vector>

namespace ui {

/// A list model over plain rows. Subclasses name the roles and read them out of `rows()`.
template <class Row>
class RowList : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    const std::vector<Row>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

protected:
    /// When `same_rows` holds, only the rows that differ are announced, so that a view keeps its scroll position and
    /// its focus; otherwise the whole list is new.
    void replace(std::vector<Row> rows, bool same_rows) {
        if (!same_rows) {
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

    /// The row that `index` stands for, or null.
    const Row* row_at(const QModelIndex& index) const {
        return index.isValid() && index.row() < rowCount() ? &rows_[static_cast<std::size_t>(index.row())] : nullptr;
    }

private:
    std::vector<Row> rows_;
};

} // namespace ui
