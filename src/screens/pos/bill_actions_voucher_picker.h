#pragma once
// The promotion picker of the bill and of one line: "Không áp dụng CTKM" first, then one row per
// running promotion in the given order. A tap ends with the promotion's id ("" for none); the close
// button, Escape or a tap outside with nothing. Without options only a note is shown, so a chosen
// promotion cannot be removed from here.
#include "models/retail_models.h"
#include "ui/dialog_host.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class PosVoucherPickerDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool hasOptions READ hasOptions CONSTANT)
    // The "no promotion" row is marked: no current id.
    Q_PROPERTY(bool noneCurrent READ noneCurrent CONSTANT)
    // Rows of {"id", "name", "schedule", "current"}.
    Q_PROPERTY(QVariantList options READ options CONSTANT)
public:
    static constexpr QLatin1String kKey{"pos/voucher-picker"};

    PosVoucherPickerDialogState(QString title, QList<RetailVoucher> options, std::optional<QString> currentId,
                                QObject *parent = nullptr);
    // `title` display-ready. The answer: a voucher id, "" for no promotion, or nothing.
    static DialogRequest<QString> request(QString title, QList<RetailVoucher> options,
                                          std::optional<QString> currentId);

    QString title() const { return m_title; }
    bool hasOptions() const { return !m_options.isEmpty(); }
    bool noneCurrent() const { return !m_current || m_current->isEmpty(); }
    QVariantList options() const;

    Q_INVOKABLE void chooseNone();
    Q_INVOKABLE void choose(int row);

private:
    QString m_title;
    QList<RetailVoucher> m_options;
    std::optional<QString> m_current;
};
