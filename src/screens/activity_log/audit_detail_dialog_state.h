#pragma once
// One audit entry's details: the cause, code, place, status and every other recorded field; for an
// encrypted entry only "Giải mã chi tiết", which asks a manager's PIN and has the server decrypt it.
// The decryption belongs to the row, not to the dialog: closing the dialog meanwhile changes nothing
// but the row, and a dialog still open shows the fields as soon as they arrive.
#include "activity_log_rules.h"
#include "ui/dialog_host.h"

#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class ActivityRowState;
class AuditLogTabState;

class AuditDetailDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    Q_PROPERTY(bool encrypted READ encrypted NOTIFY contentChanged)
    Q_PROPERTY(bool decrypting READ decrypting NOTIFY contentChanged)
    // {label, value}, the lines with a value.
    Q_PROPERTY(QVariantList lines READ lines NOTIFY contentChanged)
    // "Không có chi tiết bổ sung" when nothing else is shown, else "".
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY contentChanged)
    Q_PROPERTY(QString stack READ stack NOTIFY contentChanged)
public:
    static constexpr QLatin1String kKey{"database/activity/audit-detail"};

    AuditDetailDialogState(AuditLogTabState *tab, ActivityLogRules::Entry entry, QObject *parent = nullptr);
    static DialogRequest<bool> request(AuditLogTabState *tab, ActivityLogRules::Entry entry);

    QString title() const { return m_title; }
    bool encrypted() const { return m_encrypted; }
    bool decrypting() const;
    QVariantList lines() const { return m_lines; }
    QString emptyText() const { return m_emptyText; }
    QString stack() const { return m_stack; }

    Q_INVOKABLE void decrypt();

signals:
    void contentChanged();

private:
    void rebuild();

    QPointer<AuditLogTabState> m_tab;
    ActivityLogRules::Entry m_entry;
    QPointer<ActivityRowState> m_row;
    QString m_title;
    bool m_encrypted = false;
    QVariantList m_lines;
    QString m_emptyText;
    QString m_stack;
};
