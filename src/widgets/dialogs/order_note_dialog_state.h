#pragma once
// The free-text note of an order or an order line. The caller stores what comes back, an empty text
// included; nothing means cancelled, and the old note stays.
//
//     const auto note = co_await editOrderNote(m_shell, m_note);
//     if (!ticket || !note) co_return;
//     setNote(*note);
#include "ui/dialog_host.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class AppShell;

class OrderNoteDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    // The working text: the current note at first, then what the field holds.
    Q_PROPERTY(QString note READ note NOTIFY noteChanged)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)
public:
    static constexpr QLatin1String kKey{"dialogs/order-note"};
    static constexpr int kMaxLength = 500;

    explicit OrderNoteDialogState(QString current, QObject *parent = nullptr);

    static DialogRequest<QString> request(QString current);
    // What the field keeps when its text goes from `before` to `after`: `after` within the cap (or no
    // longer than before, so a note that came in longer can still be shortened); else `before` when
    // it was full, else `after` cut at the cap.
    static QString capped(const QString &before, const QString &after);

    QString note() const { return m_note; }
    int maxLength() const { return kMaxLength; }

    // The field's text changed; gives the text the field is to keep.
    Q_INVOKABLE QString editNote(const QString &text);
    // Ends with the working text trimmed (possibly empty).
    void confirm() override;

signals:
    void noteChanged();

private:
    QString m_note;
};

QCoro::Task<std::optional<QString>> editOrderNote(AppShell &shell, QString current);
