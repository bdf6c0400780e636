#pragma once
// The staff's way out of the guests' kiosk, hidden in the brand logo of every guest page: three taps
// within 3 s of the first open a prompt for the guest-device PIN, which only the server checks; when
// it accepts, every kiosk page above the table selection closes. Wrong PINs lock the prompt out for a
// while (GuestPinLock, shared by every page of the device). The PIN is never kept, shown or logged.
#include "services/guest_pin_lock.h"
#include "ui/dialog_host.h"
#include "ui/request_slot.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ApiService;
class AppShell;
class SelfOrderMessageBar;

class SelfOrderStaffLogoState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a kiosk page's state")
    // The letter shown when the logo image cannot be loaded.
    Q_PROPERTY(QString initial READ initial CONSTANT)
    Q_PROPERTY(bool unlocking READ unlocking NOTIFY unlockingChanged)
public:
    static constexpr int kTapWindowMs = 3000;
    static constexpr int kTapsToOpen = 3;
    using Clock = std::function<qint64()>; // milliseconds, monotonic

    // `api`: the page's own server client; `bar`: where failures are shown; `lock`: the device's
    // lock-out (the shared one when none is given).
    SelfOrderStaffLogoState(ApiService &api, AppShell &shell, SelfOrderMessageBar &bar, Clock clock = {},
                            GuestPinLock *lock = nullptr, QObject *parent = nullptr);

    QString initial() const { return QStringLiteral("T"); }
    bool unlocking() const { return m_unlocking; }
    int tapCount() const { return m_taps; }

    Q_INVOKABLE void tap();

signals:
    void unlockingChanged();
    // The prompt was asked for (tests).
    void promptOpened();
    // A prompt's whole run ended: cancelled, refused, failed or unlocked.
    void exitFinished();

private:
    QCoro::Task<> askAndUnlock();

    ApiService &m_api;
    AppShell &m_shell;
    SelfOrderMessageBar &m_bar;
    Clock m_clock;
    GuestPinLock &m_lock;
    int m_taps = 0;
    qint64 m_windowStart = 0;
    bool m_prompting = false;
    bool m_unlocking = false;
    RequestSlot m_slot;
};

// The PIN prompt: one hidden field of at most eight characters; the host sends what it ends with.
class SelfOrderStaffPinDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)
public:
    static constexpr int kMaxLength = 8;
    using DialogState::DialogState;

    static DialogRequest<QString> request();
    int maxLength() const { return kMaxLength; }

    Q_INVOKABLE void editPin(const QString &text);
    // "Xác nhận" and Enter: ends with the field's text, whatever it holds.
    void confirm() override;

private:
    QString m_pin;
};
