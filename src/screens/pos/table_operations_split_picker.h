#pragma once
// Picks the saved lines a guest pays apart: one tick row per line (quantity × name, the line's
// amount). "Tách và thanh toán riêng" is offered while at least one line and fewer than all are
// ticked, and ends with the ticked ids in the order they were ticked; "Hủy" with nothing.
#include "providers/pos_provider.h"
#include "ui/dialog_host.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class SplitItemsDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString title READ title CONSTANT)
    // Rows of {"id", "label", "amount"}.
    Q_PROPERTY(QVariantList rows READ rows CONSTANT)
    Q_PROPERTY(QStringList ticked READ ticked NOTIFY tickedChanged)
    Q_PROPERTY(bool canSplit READ canSplit NOTIFY tickedChanged)
public:
    static constexpr QLatin1String kKey{"pos/split-items"};

    SplitItemsDialogState(QString tableCode, QList<CartItemPtr> lines, QObject *parent = nullptr);
    // The answer: the ticked line ids, in the order ticked.
    static DialogRequest<QStringList> request(QString tableCode, QList<CartItemPtr> lines);

    QString title() const;
    QVariantList rows() const;
    QStringList ticked() const { return m_ticked; }
    bool canSplit() const { return !m_ticked.isEmpty() && m_ticked.size() < m_lines.size(); }

    Q_INVOKABLE void toggle(int row);
    // "Tách và thanh toán riêng": only while canSplit.
    void confirm() override;

signals:
    void tickedChanged();

private:
    QString m_tableCode;
    QList<CartItemPtr> m_lines;
    QStringList m_ticked;
};
