#include "services/perf_mode.h"

#include "services/black_box.h"
#include "services/local_store.h"
#include "services/system_log.h"
#include "services/client_log.h"

#include <QJSEngine>
#include <QPixmapCache>
#include <QQuickWindow>

#include <atomic>

PerfMode &PerfMode::instance()
{
    static PerfMode *self = new PerfMode();
    return *self;
}

PerfMode *PerfMode::create(QQmlEngine *, QJSEngine *)
{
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
            if (ms >= kFrozenFrameMs)
                _logFreeze(timing, ms);
            if (self.m_decided)
                continue;
            self.m_frames += 1;
            if (ms >= kSlowFrameMs)
                self.m_slow += 1;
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
    // Qt keeps no count limit for decoded images; the byte limit is what bounds memory.
    QPixmapCache::setCacheLimit(kLowEndImageCacheBytes / 1024);
    if (!self.m_lowEnd) {
        self.m_lowEnd = true;
        emit self.lowEndChanged();
    }
}

void PerfMode::_logFreeze(const FrameTiming &timing, qint64 ms)
{
    auto &self = instance();
    BlackBox::add(QStringLiteral("freeze"), QStringLiteral("%1ms @%2").arg(ms).arg(BlackBox::currentScreen));
    const QDateTime now = SystemLog::now();
    if (self.m_lastFreezeLog.msecsTo(now) / 1000 < kFreezeLogGapSeconds) {
        self.m_unloggedFreezes += 1;
        return;
    }
    self.m_lastFreezeLog = now;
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

void PerfMode::watchWindow(QQuickWindow *window)
{
    if (!window)
        return;
    // A frame starts when the GUI thread advances animations and polishes (the build), then the scene
    // graph syncs and renders (the raster), possibly on the render thread. The stamps are taken where
    // the signals are emitted and the finished frame is handed to the GUI thread.
    struct Stamps {
        QElapsedTimer clock;
        std::atomic<qint64> start{-1};
        std::atomic<qint64> synced{-1};
        std::atomic<qint64> renderStart{-1};
    };
    auto stamps = std::make_shared<Stamps>();
    stamps->clock.start();
    QPointer<QQuickWindow> guard(window);
    QObject::connect(window, &QQuickWindow::afterAnimating, window,
                     [stamps] { stamps->start = stamps->clock.elapsed(); }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::afterSynchronizing, window,
                     [stamps] { stamps->synced = stamps->clock.elapsed(); }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::beforeRendering, window,
                     [stamps] { stamps->renderStart = stamps->clock.elapsed(); }, Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::afterRendering, window,
        [stamps, guard] {
            const qint64 end = stamps->clock.elapsed();
            const qint64 start = stamps->start.exchange(-1);
            if (start < 0 || !guard)
                return;
            const qint64 synced = stamps->synced.load();
            const qint64 renderStart = stamps->renderStart.load();
            FrameTiming timing;
            timing.buildMs = synced >= start ? synced - start : 0;
            timing.rasterMs = renderStart >= 0 && end >= renderStart ? end - renderStart : 0;
            timing.totalMs = end - start;
            QMetaObject::invokeMethod(
                &PerfMode::instance(), [timing] { PerfMode::_onTimings({timing}); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

void PerfMode::_reset()
{
    auto &self = instance();
    self.m_lowEnd = false;
    self.m_decided = false;
    self.m_listening = false;
    self.m_frames = 0;
    self.m_slow = 0;
    self.m_lastFreezeLog = QDateTime::fromMSecsSinceEpoch(0);
    self.m_unloggedFreezes = 0;
    store = nullptr;
}
