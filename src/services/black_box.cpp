/*
 * Keeps one text trail per role on disk and treats a trail without a clean-exit line as proof that
 * the run before it broke off. init() has to come first: it reads and copies the old trail, then
 * truncates it for the new run and may start a coroutine that posts the old tail. From then on
 * add() and addPress() feed both the file and a short in-memory list, which recentTrace() hands to
 * error reports. markCleanExit() ends the trail. Everything shares one process-wide state, and
 * failures here go to the log without reaching the caller.
 */
#include "services/black_box.h"

#include "services/api/pos_api.h"
#include "services/api_service.h"
#include "services/client_log.h"
#include "services/system_log.h"
#include "utils/log_categories.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <cmath>
#include <memory>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Outlives every call, so the report coroutine can hold a reference to it across its waits.
struct BlackBoxState {
    QString role;
    std::unique_ptr<QFile> file;
    bool previousRunUnclean = false;
    // Filled even when no trail file is open, so recentTrace() still works after a failed init().
    QStringList recent;
    int attempts = 0;
    bool delivered = false;
    // Set when the report is delivered and also when the attempts run out; `delivered` tells the
    // two apart.
    bool finished = false;
    // Turns null by itself when the service is destroyed, which the retry loop checks before each
    // attempt.
    QPointer<ApiService> api;
    int generation = 0; // a reset abandons a report still waiting
    bool pressesHidden = false; // the last press was made while a secret was being entered
};

BlackBoxState &blackBoxState()
{
    static BlackBoxState s;
    return s;
}

QString localStamp(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")); }

constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerOnlyDir = kOwnerOnlyFile | QFileDevice::ExeOwner;

// The trails hold what the staff did: their folder is this user's alone. A folder that someone else
// made or that leads elsewhere (a link planted in a shared folder) is not used.
void makePrivateDir(const QString &path)
{
    if (!QDir().mkpath(path))
        throw std::runtime_error("cannot create the black-box folder");
#ifndef Q_OS_WIN
    // lstat does not follow a link at the end of the path, so a link to a directory fails the
    // S_ISDIR test. The owner is compared before the permissions are touched. Each refusal throws,
    // and init() then runs without a trail.
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::geteuid())
        throw std::runtime_error("the black-box folder is not this user's own folder");
#endif
    if (!QFile::setPermissions(path, kOwnerOnlyDir))
        throw std::runtime_error("cannot make the black-box folder private");
}

// A text field that hides what is typed (password, no echo, or hidden until edited).
bool hidesTyping(const QQuickItem *item)
{
    // Echo mode 0 is TextInput's normal mode, which shows the typed text; every other mode hides
    // it at least in part.
    return item->inherits("QQuickTextInput") && item->property("echoMode").toInt() != 0;
}

} // namespace

QString BlackBox::_dir()
{
    if (!dirOverride.isEmpty())
        return dirOverride;
#ifdef Q_OS_WIN
    const QString base = QDir::tempPath();
#else
    // The temporary folder is shared by every user of the machine here.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
#endif
    return base + QStringLiteral("/tillora_blackbox");
}

// The role is part of the name, so processes with different roles do not truncate each other's
// trail. init() must have stored the role before this is called.
QString BlackBox::_currentPath()
{
    return _dir() + QStringLiteral("/bb_") + blackBoxState().role + QStringLiteral("_current.log");
}

bool BlackBox::previousRunUnclean() { return blackBoxState().previousRunUnclean; }

// Keeps the end of the file, as the clean-exit line is the last one written and the lines before a
// crash matter most. A file that cannot be opened gives an empty text, which init() takes as
// nothing to report.
QString BlackBox::_safeReadTail(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    return text.size() <= 16000 ? text : text.right(16000);
}

void BlackBox::_pruneOldCrashFiles()
{
    const QString marker = QStringLiteral("bb_") + blackBoxState().role + QStringLiteral("_crash_");
    QStringList copies;
    const auto entries = QDir(_dir()).entryInfoList(QDir::Files | QDir::Hidden);
    for (const auto &info : entries) {
        if (info.absoluteFilePath().contains(marker))
            copies.append(info.absoluteFilePath());
    }
    // The names end in a year-first time stamp, so descending text order is newest first. With
    // seven copies, indexes 5 and 6, the two oldest, are removed.
    std::sort(copies.begin(), copies.end(), std::greater<>());
    for (qsizetype i = 5; i < copies.size(); ++i)
        QFile::remove(copies.at(i));
}

// The order matters: the old trail must be read and copied before the same path is opened with
// Truncate, which erases it. A missing, blank or cleanly ended trail does not count as a crash. If
// a step throws, the file is dropped and the program goes on with the in-memory lines only.
void BlackBox::init(const QString &role, ApiService *api)
{
    auto &s = blackBoxState();
    try {
        s.role = role;
        s.previousRunUnclean = false;
        s.file.reset();
        s.pressesHidden = false;
        makePrivateDir(_dir());
        const QString current = _currentPath();
        QString tail;
        QDateTime modified;
        if (QFile::exists(current)) {
            tail = _safeReadTail(current);
            if (!tail.trimmed().isEmpty() && !tail.contains(QLatin1String("## CLEAN-EXIT"))) {
                s.previousRunUnclean = true;
                // Taken before the file is rewritten; it stands for the time of the crash when
                // dumps are matched.
                modified = QFileInfo(current).lastModified();
                const QString stamp = SystemLog::now().toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss"));
                const QString copy = _dir() + QStringLiteral("/bb_") + role + QStringLiteral("_crash_") + stamp
                    + QStringLiteral(".log");
                if (QFile::copy(current, copy))
                    QFile::setPermissions(copy, kOwnerOnlyFile);
                // Runs after the new copy is made, so that copy counts among the five that are
                // kept.
                _pruneOldCrashFiles();
            }
        }
        auto file = std::make_unique<QFile>(current);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerOnlyFile))
            throw std::runtime_error(file->errorString().toStdString());
        // A trail left by an older version may have been readable by others.
        file->setPermissions(kOwnerOnlyFile);
        s.file = std::move(file);
        const auto info = DiagnosticsInfo::current();
        _writeLine(QStringLiteral("## START role=%1 app=%2+%3 os=%4")
                       .arg(role, info.version, QString::number(info.buildNumber), info.osVersion));
        // Must be set before the report starts, because the coroutine takes the service from the
        // shared state. The task is not awaited: it runs on by itself through its delays while
        // init() returns.
        s.api = api;
        if (s.previousRunUnclean && api)
            _reportPreviousCrash(tail, modified);
    } catch (const std::exception &e) {
        s.file.reset();
        qCWarning(lcDiag) << "BlackBox init failed (non-fatal): " << e.what();
    }
}

void BlackBox::_writeLine(const QString &line)
{
    // Without an open file, before init(), after a failed one or after markCleanExit(), the line
    // is dropped silently.
    QFile *file = blackBoxState().file.get();
    if (!file)
        return;
    // Past 2 MiB the trail starts again from nothing, which bounds its size. The seek is needed
    // because resizing does not move the write position back to the start.
    if (file->pos() > 2097152) {
        file->resize(0);
        file->seek(0);
    }
    file->write(line.toUtf8() + '\n');
    // Hands the line to the operating system at once, so it survives if this process dies right
    // afterwards.
    file->flush();
}

void BlackBox::add(const QString &tag, const QString &text)
{
    try {
        QString line = localStamp(SystemLog::now()) + QStringLiteral(" [") + currentScreen + QStringLiteral("] ") + tag
                       + QStringLiteral(": ") + text;
        // The limit covers the whole line, with time stamp, screen and tag, so a long text loses
        // its end.
        if (line.size() > 300)
            line.truncate(300);
        auto &recent = blackBoxState().recent;
        // Remembered before the write, so the line reaches recentTrace() whether or not a file is
        // open.
        recent.append(line);
        while (recent.size() > 40)
            recent.removeFirst();
        _writeLine(line);
    } catch (...) {
        // Not reported: a report writes to the black box itself.
        qCWarning(lcDiag) << "black box line not written:" << ClientLog::_errorText(std::current_exception());
    }
}

// Searches the item tree depth first and stops at the first match. An invisible item ends the
// search of its branch, since its children cannot be on screen either.
bool BlackBox::secretEntryShown(const QQuickItem *root)
{
    if (!root || !root->isVisible())
        return false;
    if (hidesTyping(root) || root->inherits("PinKeyCapture") || root->property("hidesPresses").toBool())
        return true;
    const auto children = root->childItems();
    return std::any_of(children.cbegin(), children.cend(),
                       [](const QQuickItem *child) { return secretEntryShown(child); });
}

void BlackBox::addPress(QQuickItem *root, QPointF scenePos)
{
    try {
        auto &s = blackBoxState();
        if (secretEntryShown(root)) {
            // Only the first press of a hidden series writes a line: three presses on a PIN pad
            // give one. A press recorded with its place clears the flag, so the next PIN entry is
            // noted again.
            if (!s.pressesHidden)
                add(QStringLiteral("tap"), QStringLiteral("PIN entry on screen, places not recorded"));
            s.pressesHidden = true;
            return;
        }
        s.pressesHidden = false;
        add(QStringLiteral("tap"),
            QStringLiteral("(%1,%2)").arg(std::lround(scenePos.x())).arg(std::lround(scenePos.y())));
    } catch (...) {
        qCWarning(lcDiag) << "press not written:" << ClientLog::_errorText(std::current_exception());
    }
}

// Closing the file after the marker keeps later add() calls from writing behind it; they still
// reach the in-memory list.
void BlackBox::markCleanExit()
{
    try {
        _writeLine(QStringLiteral("## CLEAN-EXIT"));
        blackBoxState().file.reset();
    } catch (...) {
        qCWarning(lcDiag) << "clean exit not marked:" << ClientLog::_errorText(std::current_exception());
    }
}

QString BlackBox::recentTrace() { return blackBoxState().recent.join(QLatin1Char('\n')); }

QString BlackBox::_findCrashDumps(const QDateTime &crashedAt)
{
    try {
        QDir dir(crashDumpDir);
        if (crashDumpDir.isEmpty() || !dir.exists())
            return {};
        const QString program =
            QCoreApplication::applicationFilePath().split(QRegularExpression(QStringLiteral("[\\\\/]"))).last().toLower();
        QFileInfoList dumps;
        for (const auto &info : dir.entryInfoList(QDir::Files)) {
            const QString path = info.absoluteFilePath().toLower();
            // The program's file name must occur in the dump's path; both sides are lower-cased,
            // so case does not matter.
            if (!path.endsWith(QLatin1String(".dmp")) || !path.contains(program))
                continue;
            // Whole minutes are compared, before or after the crash: a dump 30 min 59 s away gives
            // 30 and is kept, one 31 min away is skipped.
            if (qAbs(info.lastModified().msecsTo(crashedAt)) / 60000 > 30)
                continue;
            dumps.append(info);
        }
        std::sort(dumps.begin(), dumps.end(),
                  [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() > b.lastModified(); });
        QStringList names;
        // Names the two newest matches at most, to keep the message short.
        for (qsizetype i = 0; i < dumps.size() && i < 2; ++i)
            names.append(dumps.at(i).absoluteFilePath());
        return names.join(QStringLiteral(", "));
    } catch (...) {
        qCWarning(lcDiag) << "crash dumps not listed:" << ClientLog::_errorText(std::current_exception());
        return {};
    }
}

// Takes its arguments by value because they must outlive the caller's variables during the waits.
// With the default timing and failures that return at once, the attempts start at 6 s, 36 s and so
// on up to 216 s, and after the eighth it gives up.
QCoro::Task<> BlackBox::_reportPreviousCrash(QString tail, QDateTime modified)
{
    auto &s = blackBoxState();
    // Remembered so that each wake-up can tell whether _reset() ran meanwhile; if so, this report
    // must leave the state alone.
    const int generation = s.generation;
    s.attempts = 0;
    s.delivered = false;
    s.finished = false;
    co_await QCoro::sleepFor(reportDelay);
    while (generation == blackBoxState().generation) {
        s.attempts += 1;
        try {
            // A service that is gone counts as a failed attempt, and the loop still waits and
            // tries again.
            if (!s.api)
                throw std::runtime_error("no API service");
            const auto info = DiagnosticsInfo::current();
            QString message = QStringLiteral("App thoát bất thường lần chạy trước (nghi crash native).");
            const QString dumps = _findCrashDumps(modified);
            if (!dumps.isEmpty())
                message += QStringLiteral(" Minidump: ") + dumps;
            Json body = Json::object();
            body["app"] = sstr(info.appId);
            body["version"] = sstr(info.version + QLatin1Char('+') + QString::number(info.buildNumber));
            body["kind"] = "crash";
            body["screen"] = sstr(QStringLiteral("blackbox:") + s.role);
            body["message"] = sstr(message);
            // The trail holds whatever the app was doing (tap positions, paths, texts): redacted like
            // every other diagnostic.
            body["stack"] = sstr(SystemLog::redactDiagnostic(tail, 16000));
            co_await ClientLog::_post(*s.api, std::move(body));
            // The state may have been reset while the request was under way, so it is checked
            // before success is recorded.
            if (generation != blackBoxState().generation)
                co_return;
            s.delivered = true;
            s.finished = true;
            co_return;
        } catch (...) {
            // Sent again later; reporting the failure would go through the same server.
            qCInfo(lcDiag) << "crash report not sent:" << ClientLog::_errorText(std::current_exception());
        }
        if (generation != blackBoxState().generation)
            co_return;
        if (s.attempts >= kMaxReportAttempts) {
            s.finished = true;
            co_return;
        }
        co_await QCoro::sleepFor(reportRetry);
    }
}

int BlackBox::_reportAttempts() { return blackBoxState().attempts; }
bool BlackBox::_reportDelivered() { return blackBoxState().delivered; }
bool BlackBox::_reportFinished() { return blackBoxState().finished; }

void BlackBox::_reset()
{
    auto &s = blackBoxState();
    s.file.reset();
    s.role.clear();
    s.previousRunUnclean = false;
    s.recent.clear();
    s.attempts = 0;
    s.delivered = false;
    s.finished = false;
    s.api = nullptr;
    s.pressesHidden = false;
    // Counted up rather than cleared: a waiting report holds the old number and stops when it sees
    // a different one.
    s.generation += 1;
    currentScreen = QStringLiteral("boot");
}
