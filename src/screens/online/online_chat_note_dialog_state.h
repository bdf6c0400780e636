#pragma once
// The staff note of a conversation ("Ghi chú hội thoại"): four lines filled with the note kept. "Lưu"
// ends with the text trimmed (possibly empty); "Đóng" or a tap outside ends with nothing, and nothing
// is sent.
#include "ui/dialog_host.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class OnlineChatNoteDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString note READ note NOTIFY noteChanged)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)
public:
    static constexpr QLatin1String kKey{"online/chat-note"};
    // The server keeps at most this many characters.
    static constexpr int kMaxLength = 1000;

    explicit OnlineChatNoteDialogState(QString current, QObject *parent = nullptr);
    static DialogRequest<QString> request(QString current);

    QString note() const { return m_note; }
    int maxLength() const { return kMaxLength; }

    Q_INVOKABLE void editNote(const QString &text);
    void confirm() override;

signals:
    void noteChanged();

private:
    QString m_note;
};
