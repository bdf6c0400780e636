#pragma once
// The lines of the order on the customer display, with their money texts.
#include "models/customer_display_models.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class CustomerLineListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the customer display")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        OptionsRole,
        PromoTextRole,
        UnitPriceTextRole,
        QtyTextRole,
        LineTotalTextRole,
    };

    explicit CustomerLineListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Nothing happens when the lines are the same.
    void replaceAll(const QList<CustomerLine> &rows);

signals:
    void countChanged();

private:
    QList<CustomerLine> m_lines;
};
