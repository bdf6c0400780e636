#pragma once
// A list of display-ready rows, one map of values per row, read by role name: for lists whose rows are
// built whole by a state (cards, job rows, stock rows) and replaced on each load.
#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class MapRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    // roles: the keys of a row the views read, in role order.
    explicit MapRowsModel(QList<QByteArray> roles, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void replaceAll(QList<QVariantMap> rows);
    // One row changed in place: its delegate stays (a field being typed in keeps its focus).
    void setRow(int row, QVariantMap values);
    const QList<QVariantMap> &rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }

signals:
    void countChanged();

private:
    QList<QByteArray> m_roles;
    QList<QVariantMap> m_rows;
};
