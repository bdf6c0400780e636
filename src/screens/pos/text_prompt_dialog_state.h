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
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // The number keyboard (digits and separators only).
    Q_PROPERTY(bool numeric READ numeric CONSTANT)
    Q_PROPERTY(QString okLabel READ okLabel CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
public:
    static constexpr QLatin1String kKey{"pos/text-prompt"};

    TextPromptDialogState(QString title, QString label, QString initialText, bool numeric = false,
                          QObject *parent = nullptr);

    // Texts are display-ready.
    static DialogRequest<QString> request(QString title, QString label, QString initialText, bool numeric = false);

    QString title() const { return m_title; }
    QString label() const { return m_label; }
    QString text() const { return m_text; }
    void setText(const QString &text);
    bool numeric() const { return m_numeric; }
    QString okLabel() const;
    QString cancelLabel() const;

    // "OK": the text trimmed.
    Q_INVOKABLE void confirm() override;
    // Enter in the field: the text as typed.
    Q_INVOKABLE void submit();

signals:
    void textChanged();

private:
    QString m_title;
    QString m_label;
    QString m_text;
    bool m_numeric;
};
