#pragma once
// Watches the first frames of the run; a slow machine is switched once and for all to low-end mode
// (remembered in "perf_low_end"). Frozen frames are reported all run long to the black box and, at most
// every 30 s, to the system log. A UI thread that is blocked draws no frame at all, so a watcher thread
// also asks the UI thread for an answer every few milliseconds: a late answer is a frozen frame too.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <limits>
#include <optional>

class LocalStore;
class QQmlEngine;
class QJSEngine;
class QQuickWindow;

// One frame: from the start of its work to the end of its rendering, and the two phases, in whole ms.
// `endedAt` (monotonic ms, -1 unknown) lets one stall seen both as a frame and by the watcher count once.
struct FrameTiming {
    qint64 buildMs = 0;
    qint64 rasterMs = 0;
    qint64 totalMs = 0;
    qint64 endedAt = -1;
};

class PerfMode : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool lowEnd READ lowEnd NOTIFY lowEndChanged)
public:
    static constexpr qint64 kSlowFrameMs = 64;
    static constexpr qint64 kFrozenFrameMs = 700;
    static constexpr int kSlowFramesDecide = 60;
    static constexpr int kFramesDecide = 2000;
    static constexpr double kSlowShare = 0.02;
    static constexpr int kLowEndImageCacheBytes = 50331648;
    static constexpr int kLowEndImageCacheCount = 300;
    static constexpr qint64 kFreezeLogGapSeconds = 30;
    // How often the watcher asks the UI thread; a stall is measured from the first unanswered question,
    // so it reads at most this much short.
    static constexpr int kHeartbeatMs = 50;

    static PerfMode &instance();
    static PerfMode *create(QQmlEngine *, QJSEngine *);

    static bool lowEnd() { return instance().m_lowEnd; }

    // Reads the stored verdict, then listens to frame timings. Failures are ignored.
    static QCoro::Task<> init();
    // Feeds the frame timings of a window (called by the root once its window exists) and starts
    // watching the UI thread.
    static void watchWindow(QQuickWindow *window);
    // Starts the watcher thread that notices a blocked UI thread (once a run).
    static void watchUiThread();

    // Where preferences are read from; null is the process-wide store.
    static inline LocalStore *store = nullptr;

    static void _onTimings(const QList<FrameTiming> &timings);
    static void _decide(bool lowEndMode);
    static void _apply();
    static void _logFreeze(const FrameTiming &timing, qint64 ms);
    // The UI thread answered a question asked at `askedAt` only at `answeredAt` (monotonic ms).
    static void _onStall(qint64 askedAt, qint64 answeredAt);
    // Answers the UI thread gave the watcher so far.
    static int _heartbeatAnswers();

    static bool _decided();
    static bool _listening();
    static void _reset();

signals:
    void lowEndChanged();

private:
    PerfMode() = default;

    bool m_lowEnd = false;
    bool m_decided = false;
    bool m_listening = false;
    int m_frames = 0;
    int m_slow = 0;
    std::optional<qint64> m_lastFreezeLog; // steady ms of the last "ui_freeze" entry; none yet
    int m_unloggedFreezes = 0;
    qint64 m_frozenUntil = std::numeric_limits<qint64>::min(); // end of the last frozen frame counted
    QObject *m_heartbeat = nullptr;
};
