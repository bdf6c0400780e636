#pragma once
// The sheet of one bill line: its quantity (a line not saved yet), its note, and its price (a line
// not saved yet). It ends with the working quantity and what was chosen, also when it is dismissed
// (then without a choice): the caller applies both after it has closed.
//     const auto outcome = co_await m_shell.dialogs().ask(LineEditSheetState::request(*line));
#include "models/pos_models.h"
#include "ui/dialog_host.h"

#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class LineEditSheetState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString itemName READ itemName CONSTANT)
    // A saved line: no quantity buttons, no price tiles; only its note can change.
    Q_PROPERTY(bool saved READ saved CONSTANT)
    Q_PROPERTY(int quantity READ quantity NOTIFY quantityChanged)
    // "3×" on a saved line.
    Q_PROPERTY(QString savedQuantityText READ savedQuantityText CONSTANT)
    // The line will be removed when the sheet closes.
    Q_PROPERTY(bool showZeroHint READ showZeroHint NOTIFY quantityChanged)
    Q_PROPERTY(QString noteSubtitle READ noteSubtitle CONSTANT)
    Q_PROPERTY(QString priceSubtitle READ priceSubtitle CONSTANT)
    Q_PROPERTY(bool priceOverridden READ priceOverridden CONSTANT)
public:
    static constexpr QLatin1String kKey{"pos/line-edit-sheet"};
    static inline const QString kNote = QStringLiteral("note");
    static inline const QString kPrice = QStringLiteral("price");
    static inline const QString kReset = QStringLiteral("reset");

    explicit LineEditSheetState(const CartItem &line, QObject *parent = nullptr);
    // Ends with {"choice": "note" | "price" | "reset" | "", "qty": working quantity}.
    static DialogRequest<QVariantMap> request(const CartItem &line);

    QString itemName() const { return m_name; }
    bool saved() const { return m_saved; }
    int quantity() const { return m_qty; }
    QString savedQuantityText() const { return QString::number(m_qty) + u'×'; }
    bool showZeroHint() const { return !m_saved && m_qty < 1; }
    QString noteSubtitle() const { return m_note; }
    QString priceSubtitle() const { return m_priceSubtitle; }
    bool priceOverridden() const { return m_overridden; }

    Q_INVOKABLE void decrease();
    Q_INVOKABLE void increase();
    Q_INVOKABLE void chooseNote() { end(kNote); }
    Q_INVOKABLE void choosePrice() { end(kPrice); }
    Q_INVOKABLE void chooseReset() { end(kReset); }
    // Dismissed: the quantity still counts.
    Q_INVOKABLE void dismiss() { end(QString()); }

signals:
    void quantityChanged();

private:
    void end(const QString &choice);

    QString m_name;
    bool m_saved;
    int m_qty;
    QString m_note;
    QString m_priceSubtitle;
    bool m_overridden;
};
