#include "providers/second_screen.h"

#include "platform/child_process_tie.h"
#include "providers/customer_display_controller.h"
#include "services/ad_media_cache.h"
#include "services/black_box.h"
#include "services/client_log.h"
#include "services/launch.h"
#include "utils/signal_wait.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcorosignal.h>

namespace {

const QString kTag = QStringLiteral("display");

class SecondScreenTimer final : public Debouncer::Timer
{
public:
    SecondScreenTimer(std::chrono::milliseconds wait, std::function<void()> fire) : m_timer(new QTimer)
    {
        m_timer->setSingleShot(true);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(fire));
        m_timer->start(wait);
    }
    ~SecondScreenTimer() override
    {
        // The timer may be the one firing right now: the event loop deletes it.
        if (m_timer) {
            m_timer->stop();
            m_timer->deleteLater();
        }
    }

private:
    QPointer<QTimer> m_timer;
};

// True once the process runs; false as soon as it fails to start, or after `limit`.
QCoro::Task<bool> startedOrFailed(QProcess *process, std::chrono::milliseconds limit)
{
    if (process->state() != QProcess::Starting)
        co_return process->state() == QProcess::Running;
    QTimer wake;
    wake.setSingleShot(true);
    bool started = false; // it may have ended again by the time this resumes
    QObject::connect(process, &QProcess::started, &wake, [&wake, &started] {
        started = true;
        wake.start(0);
    });
    QObject::connect(process, &QProcess::errorOccurred, &wake, [&wake] { wake.start(0); });
    wake.start(limit);
    co_await qCoro(&wake, &QTimer::timeout);
    co_return started || process->state() == QProcess::Running;
}

QByteArray jsonBytes(const Json &json)
{
    return QByteArray::fromStdString(json.dump());
}

} // namespace

SecondScreen &SecondScreen::instance()
{
    static SecondScreen screen;
    return screen;
}

SecondScreen::SecondScreen(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_token(m_options.token)
{
    if (!m_options.timers) {
        m_options.timers = [](std::chrono::milliseconds wait, std::function<void()> fire) -> std::unique_ptr<Debouncer::Timer> {
            return std::make_unique<SecondScreenTimer>(wait, std::move(fire));
        };
    }
    // The display must not outlive the application that feeds it: it would show a stale bill and hold
    // the port against the next run's display.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &SecondScreen::endProcessNow);
}

SecondScreen::~SecondScreen()
{
    endProcessNow();
}

void SecondScreen::endProcessNow()
{
    if (!m_process)
        return;
    m_process->disconnect(this);
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(2000);
    }
    m_process.reset();
    m_token.clear();
    m_windowOpen = false;
}

QCoro::Task<> SecondScreen::pause(std::chrono::milliseconds wait)
{
    const quint64 serial = ++m_pauseSerial;
    m_pauses[serial] = m_options.timers(wait, [this, serial] { emit pauseEnded(serial); });
    for (;;) {
        const quint64 ended = co_await qCoro(this, &SecondScreen::pauseEnded);
        if (ended == serial)
            break;
    }
    m_pauses.erase(serial);
}

bool SecondScreen::processRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

QCoro::Task<bool> SecondScreen::ping()
{
    if (m_token.isEmpty())
        co_return false; // no display of ours was started
    const QByteArray token = m_token;
    try {
        // Any other program on the port may answer 200; only ours can prove it knows the token, which
        // never travels.
        auto request = postToDisplayBridge(m_options.port, QStringLiteral("health"), token);
        co_await std::move(request);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<> SecondScreen::open(CustomerDisplayController *controller)
{
    const QPointer<CustomerDisplayController> target(controller);
    while (m_opening) {
        const bool failed = co_await qCoro(this, &SecondScreen::openFinished);
        if (failed && m_openError)
            std::rethrow_exception(m_openError);
    }
    m_opening = true;
    std::exception_ptr error;
    try {
        co_await openOnce(target);
    } catch (...) {
        error = std::current_exception();
    }
    m_opening = false;
    m_openError = error;
    emit openFinished(bool(error));
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<> SecondScreen::openOnce(QPointer<CustomerDisplayController> controller)
{
    if (co_await ping()) {
        m_windowOpen = true;
        if (controller != m_controller)
            follow(controller);
    } else {
        // A display of ours that is still starting (or stuck) is waited for, never doubled.
        if (!processRunning())
            startProcess();
        const bool started = co_await startedOrFailed(m_process.get(), std::chrono::milliseconds(10000));
        if (!started) {
            const QString reason = m_process ? m_process->errorString() : QString();
            endProcessNow();
            throw std::runtime_error("The display process did not start: " + reason.toStdString());
        }
        bool ready = false;
        for (int i = 0; i < kStartPings && !ready; ++i) {
            ready = co_await ping();
            // One that ended (its port held by another display) will not answer.
            if (!ready && !processRunning())
                break;
            if (!ready)
                co_await pause(kPingInterval);
        }
        if (!ready)
            ready = co_await ping();
        if (!ready)
            throw SecondScreenError("Màn hình phụ không khởi động được");
        m_windowOpen = true;
        BlackBox::add(kTag, QStringLiteral("isolated process ready pid=%1").arg(m_process ? m_process->processId() : 0));
        follow(controller);
    }
    m_failures = 0;
    m_pushTimer.reset();
    co_await push();
}

void SecondScreen::startProcess()
{
    BlackBox::add(kTag, QStringLiteral("start isolated process"));
    m_process = std::make_unique<QProcess>();
    m_token = DisplayBridge::newToken();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(DisplayBridge::kTokenVariable), QString::fromLatin1(m_token));
    environment.insert(QString::fromLatin1(DisplayBridge::kPortVariable), QString::number(m_options.port));
    // Our end of its standard input stays open while we run; when it closes, the display ends.
    environment.insert(QString::fromLatin1(DisplayBridge::kParentPipeVariable), QStringLiteral("1"));
    m_process->setProcessEnvironment(environment);
    m_process->setProgram(m_options.program.isEmpty() ? QCoreApplication::applicationFilePath() : m_options.program);
    m_process->setArguments({QStringLiteral("--customer-display")});
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    QProcess *process = m_process.get();
    connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus) {
        BlackBox::add(kTag, QStringLiteral("isolated process exited code=%1").arg(code));
        if (m_process.get() != process)
            return;
        // Pushes stop; the controller stays followed and the next open starts a new display. A display
        // that went by itself leaves the guest with nothing: the cashier is told.
        const bool wasOpen = m_windowOpen;
        m_windowOpen = false;
        m_token.clear();
        m_pushTimer.reset();
        if (wasOpen && !m_closing)
            setReachable(false);
    });
    // Ends with this process, a crash included, on every system.
    connect(process, &QProcess::started, this, [process] { ChildProcessTie::tie(*process); });
    m_process->start();
}

void SecondScreen::follow(CustomerDisplayController *controller)
{
    disconnect(m_follow);
    m_controller = controller;
    if (controller)
        m_follow = connect(controller, &CustomerDisplayController::changed, this, &SecondScreen::schedulePush);
    m_lastAdsJson.clear();
}

void SecondScreen::schedulePush()
{
    m_dirty = true;
    // A push under way sends the newest content again when it ends; a pending one (or a retry) will
    // read it at its start.
    if (m_pushTimer || m_pushing)
        return;
    armPush(kPushDelay);
}

void SecondScreen::armPush(std::chrono::milliseconds wait)
{
    m_pushTimer = m_options.timers(wait, [this] {
        m_pushTimer.reset();
        launch(push());
    });
}

std::chrono::milliseconds SecondScreen::retryDelay(int failures)
{
    // 150 ms, doubled at each failure in a row, at most 5 s.
    const int doublings = std::clamp(failures - 1, 0, 6);
    return std::min(kRetryDelay * (1 << doublings), kMaxRetryDelay);
}

void SecondScreen::setReachable(bool reachable)
{
    if (reachable == m_reachable)
        return;
    m_reachable = reachable;
    BlackBox::add(kTag, reachable ? QStringLiteral("display answers again") : QStringLiteral("display unreachable"));
    emit reachableChanged(reachable);
}

QCoro::Task<> SecondScreen::push()
{
    if (!m_windowOpen || !m_controller)
        co_return;
    if (m_pushing) {
        // One push at a time: this one's content goes with the next.
        m_dirty = true;
        co_return;
    }
    QPointer<SecondScreen> self(this);
    m_pushing = true;
    m_dirty = false;
    const CustomerAdConfig ads = m_controller->ads();
    const QByteArray adsJson = jsonBytes(ads.toJson());
    Json body = Json::object();
    body["data"] = m_controller->data().toJson();
    const bool withAds = adsJson != m_lastAdsJson;
    if (withAds) {
        // Files on disk instead of data URLs: the display reads them from the shared cache folder.
        auto materialize = materializeAdSources(ads.images);
        const QStringList images = co_await std::move(materialize);
        if (!self)
            co_return;
        CustomerAdConfig sent;
        sent.images = images;
        sent.secondsPerImage = ads.secondsPerImage;
        body["ads"] = sent.toJson();
    }
    const QByteArray token = m_token;
    bool ok = false;
    try {
        auto request = postToDisplayBridge(m_options.port, QStringLiteral("update"), token, jsonBytes(body));
        co_await std::move(request);
        ok = true;
    } catch (...) {
        ok = false;
    }
    if (!self)
        co_return;
    m_pushing = false;
    if (ok) {
        if (withAds)
            m_lastAdsJson = adsJson;
        m_failures = 0;
        setReachable(true);
        // What changed while this one was on its way.
        if (m_dirty && !m_pushTimer && m_windowOpen && m_controller)
            armPush(kPushDelay);
    } else if (m_windowOpen && m_controller) {
        ++m_failures;
        if (m_failures >= kTellAfter)
            setReachable(false);
        // Never given up: tried again, less often, with the content of that moment.
        m_pushTimer.reset();
        armPush(retryDelay(m_failures));
    }
    emit pushed(ok);
}

void SecondScreen::detach(bool forgetWindow)
{
    m_pushTimer.reset();
    disconnect(m_follow);
    m_controller = nullptr;
    if (forgetWindow)
        m_windowOpen = false;
    m_lastAdsJson.clear();
    m_failures = 0;
}

QCoro::Task<> SecondScreen::close()
{
    m_closing = true;
    try {
        detach(false);
        bool closed = false;
        if (!m_token.isEmpty()) {
            try {
                auto request = postToDisplayBridge(m_options.port, QStringLiteral("close"), m_token);
                co_await std::move(request);
                closed = true;
            } catch (...) {
                closed = false;
            }
        }
        if (processRunning()) {
            QProcess *process = m_process.get();
            if (!closed)
                process->kill();
            // Gone before close() ends, so an open right after starts a fresh display.
            bool ended = process->state() == QProcess::NotRunning;
            if (!ended)
                ended = co_await firstSignalWithin(process, std::chrono::milliseconds(3000), &QProcess::finished,
                                                   &QObject::destroyed);
            if (!ended && m_process.get() == process)
                process->kill();
        }
        endProcessNow();
        m_windowOpen = false;
    } catch (...) {
        ClientLog::reportIgnored(std::current_exception(), QStringLiteral("closing the customer display"));
    }
    m_closing = false;
    // Closed on purpose: nothing to warn about any more.
    setReachable(true);
}
