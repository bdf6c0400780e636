#pragma once
// The two vouchers the cashier picks by hand on a retail tab.
//
// LineVoucherDialogState: the product promotions of one cart line. "Không áp dụng CTKM" first (the
// answer ""), then one row per candidate (its id). Dismissed: nothing.
//
// ExternalVoucherDialogState ("Voucher ngoài"): an order voucher typed in or chosen among the usable
// order vouchers that have a code. The code matches ignoring case and blanks around it. "Áp dụng"
// (or Enter) with an empty field answers "" (no voucher), with a matching code that voucher's id,
// otherwise it stays open with an error. "Không dùng" and the close button answer "";
// a tap outside or Escape answers nothing, so the tab keeps its voucher.
#include "models/retail_models.h"
#include "ui/dialog_host.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

struct LineVoucherOption
{
    QString id;
    QString name;       // the voucher's display name
    QString valueText;  // "Mua 2 tặng 1" or "-12.000đ"
};

class LineVoucherDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    // Rows of {"id", "name", "valueText"}.
    Q_PROPERTY(QVariantList options READ options CONSTANT)
public:
    static constexpr QLatin1String kKey{"retail/line-voucher"};

    explicit LineVoucherDialogState(QList<LineVoucherOption> options, QObject *parent = nullptr);
    static DialogRequest<QString> request(QList<LineVoucherOption> options);

    QVariantList options() const;

    Q_INVOKABLE void chooseNone();
    Q_INVOKABLE void choose(int row);

private:
    QList<LineVoucherOption> m_options;
};

class ExternalVoucherDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    // The code field; every edit clears the error.
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // What shows under the field: "match" (the matching voucher's tile alone), "list" (the heading
    // and every offered voucher) or "empty" (none offered).
    Q_PROPERTY(QString content READ content NOTIFY tilesChanged)
    // Rows of {"id", "name", "minText", "amountText", "selected"}.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY tilesChanged)
public:
    static constexpr QLatin1String kKey{"retail/external-voucher"};

    // `subtotal`: what the tiles estimate their discount on.
    ExternalVoucherDialogState(QList<RetailVoucher> offered, std::optional<RetailVoucher> selected, double subtotal,
                               QObject *parent = nullptr);
    static DialogRequest<QString> request(QList<RetailVoucher> offered, std::optional<RetailVoucher> selected,
                                          double subtotal);

    QString code() const { return m_code; }
    void setCode(const QString &code);
    QString errorText() const { return m_error; }
    QString content() const;
    QVariantList tiles() const;

    // The offered voucher whose code is the field's text, trimmed, in any case; none for "".
    std::optional<RetailVoucher> match() const;
    // "Áp dụng" and Enter.
    Q_INVOKABLE void apply();
    void confirm() override { apply(); }
    // A tile: the matching one applies; one of the list puts its code in the field and applies.
    Q_INVOKABLE void tapTile(int row);
    // "Không dùng" and the close button.
    Q_INVOKABLE void chooseNone();

signals:
    void codeChanged();
    void errorTextChanged();
    void tilesChanged();

private:
    QVariantMap tileOf(const RetailVoucher &voucher, bool selected) const;

    QList<RetailVoucher> m_offered;
    std::optional<RetailVoucher> m_selected;
    double m_subtotal = 0;
    QString m_code;
    QString m_error;
};
