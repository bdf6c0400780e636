#pragma once
// The state of one settings panel. The navigator makes it when its section is chosen, starts its load
// and closes it when another section is chosen; a closed panel applies no reply that was still on its
// way. A panel takes its tickets through begin(), which also turns them false once it is closed:
//
//     QCoro::Task<> StaffPanelState::load()
//     {
//         const auto ticket = begin(m_loadSlot);
//         setLoading(true);
//         auto rows = co_await m_api.settings().getSettingsUsers();
//         if (!ticket) co_return;
//         ...
//     }
//
// Its view frames itself with SettingsPanelScaffold and passes `loading` and the error (when
// `failed`) to SettingsStateView when the panel wants them shown.
#include "ui/request_slot.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class AppShell;

class SettingsPanelState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings navigator")
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // An error to show; its text may be empty.
    Q_PROPERTY(bool failed READ failed NOTIFY errorChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
public:
    explicit SettingsPanelState(QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    QString errorText() const { return m_errorText; }
    bool isOpen() const { return !m_openGuard.isNull(); }

    // Loads (again): the navigator when the panel opens, then the refresh and retry buttons. Nothing
    // once the panel is closed.
    Q_INVOKABLE void reload();
    // Its section is no longer shown: every reply still on its way is dropped, and closed() runs once.
    void close();

    // Work the person has not saved yet. The navigator asks before anything drops it (another section),
    // and a panel asks the same before it drops such work itself (another view of the section).
    virtual bool hasUnsavedWork() const { return false; }
    // The one question before unsaved work is dropped: true when the person lets it go.
    static QCoro::Task<bool> askToDropUnsavedWork(AppShell &shell);

signals:
    void loadingChanged();
    void errorChanged();

protected:
    // The panel's own load; the default has nothing to load.
    virtual QCoro::Task<> load();
    // After close(): work the panel still holds (an edit waiting for its timer) is finished or let go.
    virtual void closed() {}
    // A ticket of `slot` that turns false when a newer request of the slot starts, when the panel is
    // closed and when it is gone; false at once on a closed panel.
    [[nodiscard]] RequestSlot::Ticket begin(RequestSlot &slot) const { return slot.begin(m_openGuard.data()); }
    void setLoading(bool loading);
    void setError(const QString &text);
    void clearError();

private:
    // Lives exactly while the panel is open; the tickets watch it.
    QPointer<QObject> m_openGuard;
    bool m_loading = false;
    bool m_failed = false;
    QString m_errorText;
};
