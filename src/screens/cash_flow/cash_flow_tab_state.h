#pragma once
// What the four tabs of the cash-flow panel share: the load cycle. A tab loads when it is first
// shown and keeps its data from then on; a load shows the ring in place of the tab, a failure keeps
// the data held before and shows its text with a retry. A newer load's reply replaces an older one's:
// an answer for an earlier period choice is dropped.
#include "ui/load_status.h"
#include "ui/request_slot.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class AppShell;

class CashFlowTabState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the cash-flow panel")
    Q_PROPERTY(LoadStatus::Value status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
public:
    explicit CashFlowTabState(AppShell &shell, QObject *parent = nullptr);

    LoadStatus::Value status() const { return m_status; }
    QString errorText() const { return m_error; }

    // The tab is shown: its first load, once.
    void shown();
    // A pull, "Thử lại" or a period choice.
    Q_INVOKABLE void reload();

signals:
    void statusChanged();
    // A load ended, applied or failed (tests wait on it).
    void loadFinished();

protected:
    // Reads the server and returns what to apply; the base applies it only while the load is current.
    virtual QCoro::Task<std::function<void()>> fetch() = 0;
    void toast(const QString &text, bool isError = false);
    AppShell &m_shell;

private:
    QCoro::Task<> load();
    RequestSlot m_loadSlot;
    LoadStatus::Value m_status = LoadStatus::Loading;
    QString m_error;
    bool m_started = false;
};
