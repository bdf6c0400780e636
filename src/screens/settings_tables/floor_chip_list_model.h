#pragma once
// The table chips of the floor plan editor: the placed ones on the canvas (at their cells) or the ones
// in the tray. A change that keeps the same tables in the same order updates rows in place, so a chip
// being dragged keeps its item.
#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class FloorChipListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the floor plan editor")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        TableIdRole = Qt::UserRole + 1,
        CodeRole,
        SeatsTextRole, // "<n> chỗ"
        CellXRole,     // in cells
        CellYRole,
    };
    Q_ENUM(Role)

    struct Chip {
        QString tableId;
        QString code;
        int seats = 4;
        double x = -1;
        double y = -1;
        bool operator==(const Chip &) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }
    const Chip &at(int row) const { return m_rows.at(row); }
    int rowOf(const QString &tableId) const;

    void sync(const QList<Chip> &chips);
    // Texts follow the language.
    void retranslate();

signals:
    void countChanged();

private:
    QList<Chip> m_rows;
};
