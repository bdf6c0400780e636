#pragma once
// One system-log entry: its badges, message, the field table, the extra data as indented JSON, the
// stack trace, "Đánh dấu đã xử lý" and "Copy JSON". A successful resolve is written into the row the
// list shows (the same object) and reported to the row at once, so the row's mark does not depend on
// how the dialog is closed. Ends with whether the entry is resolved.
#include "activity_log_rules.h"
#include "ui/dialog_host.h"

#include <QColor>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class ApiServiceDatabaseApi;
class AppShell;

class SystemLogDetailDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString levelText READ levelText CONSTANT)
    Q_PROPERTY(QColor levelColor READ levelColor CONSTANT)
    Q_PROPERTY(bool levelFilled READ levelFilled CONSTANT)
    Q_PROPERTY(QString sourceText READ sourceText CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    // {label, value}: the field table's lines with a value.
    Q_PROPERTY(QVariantList lines READ lines NOTIFY contentChanged)
    Q_PROPERTY(QString extraJson READ extraJson CONSTANT)
    Q_PROPERTY(QString stack READ stack CONSTANT)
    Q_PROPERTY(bool resolved READ resolved NOTIFY contentChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QColor resolvedColor READ resolvedColor CONSTANT)
public:
    static constexpr QLatin1String kKey{"database/activity/system-detail"};

    SystemLogDetailDialogState(ApiServiceDatabaseApi &api, AppShell &shell, std::shared_ptr<Json> row,
                               bool resolved, std::function<void()> onResolved = {}, QObject *parent = nullptr);
    static DialogRequest<bool> request(ApiServiceDatabaseApi &api, AppShell &shell, std::shared_ptr<Json> row,
                                       bool resolved, std::function<void()> onResolved);

    QString levelText() const;
    QColor levelColor() const;
    bool levelFilled() const;
    QString sourceText() const;
    QString title() const;
    QString message() const;
    QVariantList lines() const { return m_lines; }
    QString extraJson() const;
    QString stack() const;
    bool resolved() const { return m_resolved; }
    bool busy() const { return m_busy; }
    QColor resolvedColor() const { return QColor(0x16, 0xA3, 0x4A); }

    Q_INVOKABLE void markResolved();
    Q_INVOKABLE void copyJson();
    // "Đóng": ends with the mark.
    Q_INVOKABLE void close();
    QCoro::Task<> resolveTask();
    // What "Copy JSON" puts on the clipboard.
    QString rowJson() const;

signals:
    void contentChanged();
    void busyChanged();
    void resolveFinished();

private:
    void rebuildLines();

    ApiServiceDatabaseApi &m_api;
    AppShell &m_shell;
    std::shared_ptr<Json> m_row;
    std::function<void()> m_onResolved;
    QVariantList m_lines;
    bool m_resolved = false;
    bool m_busy = false;
};
