/*
 * Measures how long frames take and how long the UI thread stays blocked, and turns that into a
 * low-end verdict and freeze reports. Window signals stamp the phases of a frame, possibly on the
 * render thread, while a second thread posts questions to the UI thread; both sources end as
 * FrameTiming values in _onTimings. The counters there are plain fields, so the work is posted to
 * the thread of the singleton instead of being done where the stamps are taken. Timings are
 * ignored until init has read the stored verdict.
 */
#include "services/perf_mode.h"

#include "platform/image_cache.h"
#include "services/black_box.h"
#include "services/local_store.h"
#include "services/system_log.h"
#include "services/client_log.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>

namespace {

// Stamps shared between threads (the render thread, the watcher): always the real monotonic clock.
qint64 watcherSteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Asks the UI thread for an answer every kHeartbeatMs, one question at a time. While a question is
// unanswered the UI thread is busy; the answer tells how long it was kept waiting.
class UiHeartbeat final : public QThread
{
public:
    explicit UiHeartbeat(QObject *uiReceiver, QObject *parent) : QThread(parent), m_receiver(uiReceiver)
    {
        setObjectName(QStringLiteral("ui-heartbeat"));
    }
    // The thread must have left run() before the QThread object goes, so the destructor ends its
    // event loop and blocks until it has finished.
    ~UiHeartbeat() override
    {
        quit();
        wait();
    }

    static inline std::atomic<int> answers{0};

protected:
    void run() override
    {
        // Created inside run(), so the timer belongs to the watcher thread and keeps ticking while
        // the UI thread is blocked. The connection has no receiver object, so ask() runs on this
        // thread too.
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(PerfMode::kHeartbeatMs);
        QObject::connect(&timer, &QTimer::timeout, [this] { ask(); });
        timer.start();
        exec();
    }

private:
    void ask()
    {
        bool idle = false;
        // Sets the flag only if it was clear. During a block of one second the first question
        // stays open and the later ticks return here, so the delay is measured from the first
        // question and no questions pile up.
        if (!m_waiting->compare_exchange_strong(idle, true))
            return;
        const qint64 askedAt = watcherSteadyMs();
        // The answer may run after this watcher is deleted, so it captures the shared flag and the
        // time, not `this`. Being queued to the receiver, it runs only when that thread gets back
        // to its event loop.
        QMetaObject::invokeMethod(
            m_receiver,
            [waiting = m_waiting, askedAt] {
                const qint64 answeredAt = watcherSteadyMs();
                *waiting = false;
                answers += 1;
                // Asked at 1000 and answered at 1800 is 800 ms and counts as a stall; answered at
                // 1650 it stays below the 700 ms limit and is dropped.
                if (answeredAt - askedAt >= PerfMode::kFrozenFrameMs)
                    PerfMode::_onStall(askedAt, answeredAt);
            },
            Qt::QueuedConnection);
    }

    QObject *m_receiver;
    std::shared_ptr<std::atomic<bool>> m_waiting = std::make_shared<std::atomic<bool>>(false);
};

} // namespace

PerfMode &PerfMode::instance()
{
    // Allocated once and not deleted, so it does not depend on the order in which static objects
    // are destroyed at exit.
    static PerfMode *self = new PerfMode();
    return *self;
}

PerfMode *PerfMode::create(QQmlEngine *, QJSEngine *)
{
    // The QML engine would otherwise take ownership of the object and delete it, although C++ code
    // goes on using it.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

bool PerfMode::_decided() { return instance().m_decided; }
bool PerfMode::_listening() { return instance().m_listening; }

QCoro::Task<> PerfMode::init()
{
    auto &self = instance();
    try {
        LocalStore &prefs = store ? *store : LocalStore::instance();
        const auto stored = co_await prefs.getString(QStringLiteral("perf_low_end"));
        if (stored == QStringLiteral("1")) {
            self.m_decided = true;
            _apply();
        } else if (stored == QStringLiteral("0")) {
            self.m_decided = true;
        }
        // Set last, so frames drawn while the preference is being read are not counted. If the
        // read throws, this stays false and timings are ignored, freezes included.
        self.m_listening = true;
    } catch (...) {
        ClientLog::reportIgnored(std::current_exception(), QStringLiteral("low-end preference"));
    }
}

void PerfMode::_onTimings(const QList<FrameTiming> &timings)
{
    auto &self = instance();
    if (!self.m_listening)
        return;
    try {
        for (const auto &timing : timings) {
            const qint64 ms = timing.totalMs;
            // The start of the frame is its end minus its length. After a stall that ended at
            // 5000, a frozen frame from 4080 to 5010 began before that end and is skipped
            // entirely, also for the counts below; one that began at 5100 is new. A timing without
            // an end time cannot be compared and is logged as it is.
            if (ms >= kFrozenFrameMs && timing.endedAt >= 0) {
                // A stall inside a frame is seen both by the frame timing and by the watcher: once only.
                if (timing.endedAt - ms < self.m_frozenUntil)
                    continue;
                self.m_frozenUntil = timing.endedAt;
            }
            if (ms >= kFrozenFrameMs)
                _logFreeze(timing, ms);
            // After the verdict only freezes matter, so the counters keep the values they had when
            // it was reached.
            if (self.m_decided)
                continue;
            self.m_frames += 1;
            if (ms >= kSlowFrameMs)
                self.m_slow += 1;
            // 60 slow frames settle it at once, however few frames there were. Otherwise the share
            // decides at 2000 frames: 40 slow ones are exactly 0.02 and mean low-end, 39 do not.
            if (self.m_slow >= kSlowFramesDecide)
                _decide(true);
            else if (self.m_frames >= kFramesDecide)
                _decide(double(self.m_slow) / double(self.m_frames) >= kSlowShare);
        }
    } catch (...) {
        ClientLog::reportIgnored(std::current_exception(), QStringLiteral("frame timings"));
    }
}

void PerfMode::_decide(bool lowEndMode)
{
    auto &self = instance();
    self.m_decided = true;
    LocalStore &prefs = store ? *store : LocalStore::instance();
    // The write is not waited for. If it fails, the verdict still holds for this run, and the next
    // run measures again.
    prefs.setString(QStringLiteral("perf_low_end"), lowEndMode ? QStringLiteral("1") : QStringLiteral("0"))
        .then([] {}, [](const std::exception &) {});
    if (!lowEndMode)
        return;
    _apply();
    LogFields fields;
    fields.message = QStringLiteral("%1/%2 frame chậm (>64ms). Tắt hiệu ứng chuyển trang, hạ trần cache ảnh 48MB.")
                         .arg(self.m_slow)
                         .arg(self.m_frames);
    SystemLog::log(QStringLiteral("perf_mode"), QStringLiteral("info"), SystemLog::kAppSource,
                   QStringLiteral("Máy yếu — đã tự bật chế độ tiết kiệm hiệu năng"), fields);
}

void PerfMode::_apply()
{
    auto &self = instance();
    ImageCache::instance().setLimits(kLowEndImageCacheBytes, kLowEndImageCacheCount);
    // Reached both from a stored verdict and from a fresh one; the signal goes out only when the
    // value really changes.
    if (!self.m_lowEnd) {
        self.m_lowEnd = true;
        emit self.lowEndChanged();
    }
}

void PerfMode::_logFreeze(const FrameTiming &timing, qint64 ms)
{
    auto &self = instance();
    // The black box gets every freeze, before the limit below that holds back entries of the
    // system log.
    BlackBox::add(QStringLiteral("freeze"), QStringLiteral("%1ms @%2").arg(ms).arg(BlackBox::currentScreen));
    const qint64 now = SystemLog::steadyNow();
    // Whole seconds are compared: 29999 ms after the last entry gives 29 and is held back, 30000
    // ms gives 30 and is logged.
    if (self.m_lastFreezeLog && (now - *self.m_lastFreezeLog) / 1000 < kFreezeLogGapSeconds) {
        self.m_unloggedFreezes += 1;
        return;
    }
    self.m_lastFreezeLog = now;
    // Reads the count and clears it in one step, so each held-back freeze is mentioned in one
    // entry only.
    const int others = std::exchange(self.m_unloggedFreezes, 0);
    QString message = QStringLiteral("build %1ms · raster %2ms").arg(timing.buildMs).arg(timing.rasterMs);
    if (others > 0)
        message += QStringLiteral(" · +%1 lần khựng khác trong 30s trước").arg(others);
    LogFields fields;
    fields.message = message;
    fields.durationMs = ms;
    SystemLog::log(QStringLiteral("ui_freeze"), QStringLiteral("warn"), SystemLog::kAppSource,
                   QStringLiteral("Đứng hình %1ms").arg(ms), fields);
}

void PerfMode::_onStall(qint64 askedAt, qint64 answeredAt)
{
    // The UI thread did nothing else meanwhile: all of it is build time of the frame that waited.
    const qint64 ms = answeredAt - askedAt;
    // Taking the same path as a drawn frame gives a stall the same duplicate check, which works
    // because both use the same monotonic clock. It also adds one slow frame to the counts while
    // the verdict is open.
    FrameTiming timing;
    timing.buildMs = ms;
    timing.totalMs = ms;
    timing.endedAt = answeredAt;
    _onTimings({timing});
}

int PerfMode::_heartbeatAnswers() { return UiHeartbeat::answers; }

void PerfMode::watchUiThread()
{
    auto &self = instance();
    if (self.m_heartbeat || !QCoreApplication::instance())
        return;
    // Owned by the application object, so the thread ends before the application does.
    auto *heartbeat = new UiHeartbeat(&self, QCoreApplication::instance());
    self.m_heartbeat = heartbeat;
    heartbeat->start(QThread::HighPriority);
}

void PerfMode::watchWindow(QQuickWindow *window)
{
    if (!window)
        return;
    watchUiThread();
    // A frame starts when the GUI thread advances animations and polishes (the build), then the scene
    // graph syncs and renders (the raster), possibly on the render thread. The stamps are taken where
    // the signals are emitted and the finished frame is handed to the GUI thread.
    struct Stamps {
        std::atomic<qint64> start{-1};
        std::atomic<qint64> synced{-1};
        std::atomic<qint64> renderStart{-1};
    };
    // The four handlers share these stamps and keep them alive as long as the connections exist.
    // They are atomic because the handlers may run on different threads.
    auto stamps = std::make_shared<Stamps>();
    QPointer<QQuickWindow> guard(window);
    // Direct, so that the time is taken where the signal is emitted; a queued call would record
    // when the receiving thread got round to it.
    QObject::connect(window, &QQuickWindow::afterAnimating, window,
                     [stamps] { stamps->start = watcherSteadyMs(); }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::afterSynchronizing, window,
                     [stamps] { stamps->synced = watcherSteadyMs(); }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::beforeRendering, window,
                     [stamps] { stamps->renderStart = watcherSteadyMs(); }, Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::afterRendering, window,
        [stamps, guard] {
            const qint64 end = watcherSteadyMs();
            // Taking the start out lets it serve one frame only: a rendering without a new start
            // finds -1 and is not measured.
            const qint64 start = stamps->start.exchange(-1);
            if (start < 0 || !guard)
                return;
            const qint64 synced = stamps->synced.load();
            const qint64 renderStart = stamps->renderStart.load();
            FrameTiming timing;
            // With start 1000, synced 1012, rendering from 1013 and end 1020, build is 12, raster
            // 7 and total 20; the gap between the phases belongs to neither. A sync stamp older
            // than the start comes from an earlier frame and gives 0.
            timing.buildMs = synced >= start ? synced - start : 0;
            timing.rasterMs = renderStart >= 0 && end >= renderStart ? end - renderStart : 0;
            timing.totalMs = end - start;
            timing.endedAt = end;
            QMetaObject::invokeMethod(
                &PerfMode::instance(), [timing] { PerfMode::_onTimings({timing}); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

// After this, timings are ignored until init runs again. The image cache limits that _apply set
// are left as they are, and lowEndChanged is not emitted.
void PerfMode::_reset()
{
    auto &self = instance();
    self.m_lowEnd = false;
    self.m_decided = false;
    self.m_listening = false;
    self.m_frames = 0;
    self.m_slow = 0;
    self.m_lastFreezeLog.reset();
    self.m_unloggedFreezes = 0;
    self.m_frozenUntil = std::numeric_limits<qint64>::min();
    delete std::exchange(self.m_heartbeat, nullptr); // ends the watcher thread
    UiHeartbeat::answers = 0;
    store = nullptr;
}
