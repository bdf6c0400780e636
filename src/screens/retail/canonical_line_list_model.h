#pragma once
// The lines of a server-held retail order as the canonical panel shows them, in the server's order.
#include "services/retail_canonical.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class CanonicalLineListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the retail screen")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        QtyRole,
        // The line's total as the server priced it.
        AmountTextRole,
        // "120.000đ × 2"
        PriceTextRole,
        // The promotion's label, "" when none shows.
        PromoTextRole,
        // The line has a server id: it can be stepped and removed.
        EditableRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_lines.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void replaceAll(QList<CanonicalLine> lines);
    const CanonicalLine *at(int row) const;

signals:
    void countChanged();

private:
    QList<CanonicalLine> m_lines;
};
