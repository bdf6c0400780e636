#pragma once
// The customer-display window of the main process: a second process of the same program, started with
// "--customer-display" and fed over the loopback bridge. It follows one CustomerDisplayController and
// posts its content 30 ms after a change (changes in between travel together), one post at a time:
// what changes while one is on its way goes in the next, read when it starts, so a slow display ends
// on the newest content. A failed post is tried again with the content of that moment, 150 ms later
// and twice as long after each further failure (at most 5 s), never given up; from the third failure
// in a row, or when the display process ends by itself, reachableChanged(false) tells the cashier.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <map>
#include <memory>
#include <stdexcept>

#include "platform/display_bridge_http.h"
#include "platform/second_window_placement.h"
#include "providers/customer_display_controller.h"
#include "utils/debouncer.h"

// The display process did not come up ("Màn hình phụ không khởi động được").
class SecondScreenError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

struct SecondScreenOptions
{
    // The display program; empty: this executable.
    QString program;
    quint16 port = DisplayBridge::kDefaultPort;
    // Empty: Qt timers.
    Debouncer::TimerFactory timers;
    // Tests: the token of a display that runs already (a fresh random one is made for each start).
    QByteArray token;
};

class SecondScreen : public QObject
{
    Q_OBJECT
public:
    static constexpr int kStartPings = 50;
    static constexpr auto kPingInterval = std::chrono::milliseconds(100);
    static constexpr auto kPushDelay = std::chrono::milliseconds(30);
    static constexpr auto kRetryDelay = std::chrono::milliseconds(150);
    static constexpr auto kMaxRetryDelay = std::chrono::milliseconds(5000);
    // Failures in a row before the cashier is told.
    static constexpr int kTellAfter = 3;

    using Options = SecondScreenOptions;

    static SecondScreen &instance();
    explicit SecondScreen(Options options = {}, QObject *parent = nullptr);
    ~SecondScreen() override;

    // Makes sure the display process runs (starting it when it does not answer) and follows
    // `controller`. Opens run one at a time: a call made meanwhile waits, fails with the running one's
    // error or then opens again. Throws SecondScreenError when the display does not come up.
    QCoro::Task<> open(CustomerDisplayController *controller);
    // Stops following, asks the display to close and ends the process when it does not. Never throws.
    QCoro::Task<> close();

    CustomerDisplayController *following() const { return m_controller; }
    bool windowOpen() const { return m_windowOpen; }
    int failures() const { return m_failures; }
    // False while the display does not take what is sent (or ended by itself).
    bool reachable() const { return m_reachable; }
    // The wait before the next try after `failures` failed pushes in a row.
    static std::chrono::milliseconds retryDelay(int failures);
    // The display process this instance started, while it runs.
    QProcess *process() const { return m_process.get(); }

signals:
    // A push ended (tests).
    void pushed(bool ok);
    // An open ended; `failed` with its error kept for the calls that waited for it.
    void openFinished(bool failed);
    void pauseEnded(quint64 serial);
    // The display stopped (false) or started again (true) taking the content.
    void reachableChanged(bool reachable);

private:
    QCoro::Task<> openOnce(QPointer<CustomerDisplayController> controller);
    QCoro::Task<bool> ping();
    void startProcess();
    bool processRunning() const;
    void follow(CustomerDisplayController *controller);
    void schedulePush();
    void armPush(std::chrono::milliseconds wait);
    void setReachable(bool reachable);
    QCoro::Task<> push();
    void detach(bool forgetWindow);
    QCoro::Task<> pause(std::chrono::milliseconds wait);
    void endProcessNow();

    Options m_options;
    std::unique_ptr<QProcess> m_process;
    // Handed to the display process at its start; only an answer that carries it is ours.
    QByteArray m_token;
    bool m_windowOpen = false;
    QPointer<CustomerDisplayController> m_controller;
    QMetaObject::Connection m_follow;
    std::unique_ptr<Debouncer::Timer> m_pushTimer;
    QByteArray m_lastAdsJson;
    int m_failures = 0;
    bool m_pushing = false;
    bool m_dirty = false;
    bool m_reachable = true;
    bool m_closing = false;
    bool m_opening = false;
    std::exception_ptr m_openError;
    std::map<quint64, std::unique_ptr<Debouncer::Timer>> m_pauses;
    quint64 m_pauseSerial = 0;
};
