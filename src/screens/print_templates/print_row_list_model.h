#pragma once
// The rows of the template being edited, one card each. A new row list is applied as the smallest
// change (one row's data, an insert, a removal or a move), so the cards of the other rows, and the
// text field the user is typing in, stay as they are.
#include "utils/json.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class PrintRowListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the print template designer")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { RowIdRole = Qt::UserRole + 1, RowTypeRole, RowRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }

    void replaceAll(const Json &rows);
    // A row as the card shows it: its keys, and the values read as the editor reads them
    // (alignValue, boldValue, fontSizeText, dataText, hasPicture, labelText, logoScaleValue, qtyOn,
    // modsOn, noteOn, textValue).
    static QVariantMap display(const Json &row);

signals:
    void countChanged();

private:
    QList<Json> m_rows;
    QStringList m_ids;
};
