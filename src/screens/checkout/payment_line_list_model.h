#pragma once
// The checkout's payment lines as the view lists them: method icon, "<label> · <reference>", amount.
#include "models/retail_models.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class PaymentLineListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the checkout dialog")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { IconRole = Qt::UserRole + 1, TitleRole, AmountTextRole, MethodKeyRole };
    // The label of a method key (the listed method's label, else the key itself).
    using LabelOf = std::function<QString(const QString &methodKey)>;

    explicit PaymentLineListModel(LabelOf labelOf, QObject *parent = nullptr);

    void replaceAll(const QList<PaymentLine> &lines);
    int count() const { return int(m_lines.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    LabelOf m_labelOf;
    QList<PaymentLine> m_lines;
};
