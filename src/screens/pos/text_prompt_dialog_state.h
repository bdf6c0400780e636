#pragma once
// A dialog with one text field, shared by the bill's actions (line note, new price, cancel reason,
// order discount):
//     const auto text = co_await m_shell.dialogs().ask(TextPromptDialogState::request(title, label, initial));
// "OK" gives the field's text trimmed, Enter in the field the text as typed, "Hủy" nothing.
#include "ui/dialog_host.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class TextPromptDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    // A message above the field ("" for none).
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // The number keyboard (digits and separators only).
    Q_PROPERTY(bool numeric READ numeric CONSTANT)
    // The field hides what is typed (a PIN).
    Q_PROPERTY(bool secret READ secret CONSTANT)
    Q_PROPERTY(QString okLabel READ okLabel CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
public:
    static constexpr QLatin1String kKey{"pos/text-prompt"};
    // The manager's PIN, asked with the same dialog in its secret form.
    static constexpr QLatin1String kPinKey{"pos/manager-pin"};

    TextPromptDialogState(QString title, QString label, QString initialText, bool numeric = false,
                          QString message = {}, bool secret = false, QObject *parent = nullptr);

    // Texts are display-ready.
    static DialogRequest<QString> request(QString title, QString label, QString initialText, bool numeric = false);
    // "Xác nhận quyền" with the message and an obscured field of digits labelled "PIN Quản lý / Admin".
    static DialogRequest<QString> pinRequest(QString message);

    QString title() const { return m_title; }
    QString label() const { return m_label; }
    QString message() const { return m_message; }
    QString text() const { return m_text; }
    void setText(const QString &text);
    bool numeric() const { return m_numeric; }
    bool secret() const { return m_secret; }
    QString okLabel() const;
    QString cancelLabel() const;

    // "OK": the text trimmed (a PIN prompt stays open while it is empty).
    Q_INVOKABLE void confirm() override;
    // Enter in the field: the text as typed (a PIN trimmed, and only when not empty).
    Q_INVOKABLE void submit();

signals:
    void textChanged();

private:
    QString m_title;
    QString m_label;
    QString m_message;
    QString m_text;
    bool m_numeric;
    bool m_secret;
};
