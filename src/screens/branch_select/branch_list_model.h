#pragma once
// The branches as tiles, in the server's order: what each tile shows, and which one is the session's.
#include "models/pos_models.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class BranchListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, DetailRole, SelectedRole };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }

    // Resets the model only when the rows differ from those shown (the session notifies often).
    void replaceAll(const QList<Branch> &rows);
    // Marks the tile of `branchId` (none when no branch has that id).
    void setSelectedId(const QString &branchId);
    const Branch &at(int row) const { return m_rows.at(row); }

    // The tile's two lines: the name, else the id; the address, else the code, else the id.
    static QString nameOf(const Branch &branch);
    static QString detailOf(const Branch &branch);

signals:
    void countChanged();

private:
    QList<Branch> m_rows;
    QString m_selectedId;
};
