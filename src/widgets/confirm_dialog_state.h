#pragma once
// A yes-or-no question. Asked from a state with
//     const auto sure = co_await m_shell.dialogs().ask(ConfirmDialogState::request(title, message));
//     if (!ticket || !sure) co_return;
#include "ui/dialog_host.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class ConfirmDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(bool danger READ danger CONSTANT)
public:
    static constexpr QLatin1String kKey{"widgets/confirm-dialog"};

    // Texts are display-ready; empty labels take "Xác nhận" and "Hủy".
    ConfirmDialogState(QString title, QString message, QString confirmLabel = {}, QString cancelLabel = {},
                       bool danger = false, QObject *parent = nullptr);

    static DialogRequest<bool> request(QString title, QString message, QString confirmLabel = {},
                                       QString cancelLabel = {}, bool danger = false);

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    QString confirmLabel() const { return m_confirmLabel; }
    QString cancelLabel() const { return m_cancelLabel; }
    bool danger() const { return m_danger; }

private:
    QString m_title;
    QString m_message;
    QString m_confirmLabel;
    QString m_cancelLabel;
    bool m_danger;
};
