#pragma once
// Watches the first frames of the run; a slow machine is switched once and for all to low-end mode
// (remembered in "perf_low_end"). Frozen frames are reported all run long to the black box and, at most
// every 30 s, to the system log.
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class LocalStore;
class QQmlEngine;
class QJSEngine;
class QQuickWindow;

// One frame: from the start of its work to the end of its rendering, and the two phases, in whole ms.
struct FrameTiming {
    qint64 buildMs = 0;
    qint64 rasterMs = 0;
    qint64 totalMs = 0;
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
    static constexpr qint64 kFreezeLogGapSeconds = 30;

    static PerfMode &instance();
    static PerfMode *create(QQmlEngine *, QJSEngine *);

    static bool lowEnd() { return instance().m_lowEnd; }

    // Reads the stored verdict, then listens to frame timings. Failures are ignored.
    static QCoro::Task<> init();
    // Feeds the frame timings of a window (called by the root once its window exists).
    static void watchWindow(QQuickWindow *window);

    // Where preferences are read from; null is the process-wide store.
    static inline LocalStore *store = nullptr;

    static void _onTimings(const QList<FrameTiming> &timings);
    static void _decide(bool lowEndMode);
    static void _apply();
    static void _logFreeze(const FrameTiming &timing, qint64 ms);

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
    QDateTime m_lastFreezeLog = QDateTime::fromMSecsSinceEpoch(0);
    int m_unloggedFreezes = 0;
};
