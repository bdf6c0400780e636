#pragma once
// A short trail of what this process was doing, written and flushed line by line, so that the next
// start can tell that a run ended without warning, keep a copy of its trail and report it. Static.
#include <QDateTime>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>

class ApiService;
class QQuickItem;

class BlackBox
{
public:
    BlackBox() = delete;

    // The tag of the screen that opened last; stands in every line, log entry and error report.
    static inline QString currentScreen = QStringLiteral("boot");

    // Opens this role's trail ("main", "display"); an unclean previous trail is copied and, when an
    // API service is given, reported.
    static void init(const QString &role, ApiService *api = nullptr);
    static void add(const QString &tag, const QString &text);
    // A press at `scenePos` of the window whose items start at `root`: a "tap" line with its place,
    // unless a PIN pad, PIN field or password field is on screen, where the places would spell the
    // PIN; then one line says that PIN entry was on screen, however many presses it took.
    static void addPress(QQuickItem *root, QPointF scenePos);
    // A visible item under `root` takes a secret: a text field that hides what is typed, a keyboard
    // capture of a PIN pad, or an item that says so with a true `hidesPresses` property (a PIN pad).
    static bool secretEntryShown(const QQuickItem *root);
    static void markCleanExit();
    // The newest lines (at most 40), oldest first, joined with line feeds.
    static QString recentTrace();
    static bool previousRunUnclean();

    // The folder of the trails, unless set (tests): "tillora_blackbox" in the user's own cache folder
    // (the temporary folder on Windows, which is the user's own there). Whatever folder it is, it is
    // made readable by this user only, and the trails in it too.
    static inline QString dirOverride;
    // Read, never written: crash dumps of the program.
    static inline QString crashDumpDir = QStringLiteral("C:/CrashDumps");
    // Crash report timing: first attempt after `reportDelay`, then every `reportRetry`, 8 attempts at most.
    static inline std::chrono::milliseconds reportDelay{6000};
    static inline std::chrono::milliseconds reportRetry{30000};
    static constexpr int kMaxReportAttempts = 8;

    static QString _dir();
    static QString _currentPath();
    static QString _safeReadTail(const QString &path);
    static void _pruneOldCrashFiles();
    static QString _findCrashDumps(const QDateTime &crashedAt);
    static QCoro::Task<> _reportPreviousCrash(QString tail, QDateTime modified);
    static void _writeLine(const QString &line);

    // Crash report progress (tests): attempts made, and whether the report got through.
    static int _reportAttempts();
    static bool _reportDelivered();
    static bool _reportFinished();
    // Closes the file and forgets every piece of state (tests only).
    static void _reset();
};
