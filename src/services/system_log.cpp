/*
 * Collects diagnostic entries in a bounded queue, keeps a copy on disk and uploads them in
 * batches. log() applies a rate limit, _entry builds the JSON and _enqueue appends it and
 * schedules a write; _flush posts the queue on a timer, or at once for errors. All methods share
 * one SystemLogState. Entries may be logged before attach(), but nothing is uploaded until it has
 * been called; it first takes in the previous run's queue, then settles the device id and starts
 * the timer.
 */
#include "services/system_log.h"

#include "app_flavor.h"
#include "services/api_service.h"
#include "services/black_box.h"
#include "services/local_store.h"
#include "services/client_log.h"
#include "utils/log_categories.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSysInfo>
#include <QTimer>
#include <QtGlobal>

#include <set>

namespace {

struct Queued {
    quint64 seq; // identity of a queued entry: a finished upload removes exactly what it sent
    Json entry;
};

// The state behind the static methods. failures and skip drive the upload back-off, the window
// fields and dropped drive the rate limit, and uploading lets one _flush run at a time across its
// waits. The QPointer turns null by itself when the API service is destroyed.
struct SystemLogState {
    QPointer<ApiService> api;
    bool attached = false;
    QTimer *flushTimer = nullptr;
    QTimer *persistTimer = nullptr;
    bool uploading = false;
    int failures = 0;
    int skip = 0;
    std::optional<qint64> windowStart; // steady ms; none: the first entry opens a window
    int windowCount = 0;
    int dropped = 0;
    std::deque<Queued> queue;
    quint64 nextSeq = 0;
    bool restored = false;
    std::optional<QString> queueFile;
};

SystemLogState &systemLogState()
{
    static SystemLogState s;
    return s;
}

QString base36(quint64 value) { return QString::number(value, 36); }

// The bound itself is excluded: randomBelow(1000) gives 0 to 999.
quint64 randomBelow(quint32 bound) { return QRandomGenerator::global()->bounded(bound); }

// Reduces text to printable ASCII so that it can go into an HTTP header: "Máy 1" becomes "M?y 1".
// A character outside the basic plane takes two UTF-16 units and gives two question marks.
QString printable(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            c = QLatin1Char('?');
    }
    return out.trimmed();
}

// An unset value becomes JSON null, while a set but empty text stays "".
Json textOrNull(const std::optional<QString> &text) { return text ? Json(sstr(*text)) : Json(nullptr); }

Json queueAsJson()
{
    Json list = Json::array();
    for (const auto &q : systemLogState().queue)
        list.push_back(q.entry);
    return list;
}

template<typename Fn>
void startDetached(Fn fn)
{
    // Upload failures are handled inside; this only keeps stray failures off the event loop.
    fn().then([] {}, [](const std::exception &e) { qCWarning(lcDiag) << "SystemLog task failed:" << e.what(); });
}

} // namespace

DiagnosticsInfo DiagnosticsInfo::current()
{
    const AppFlavor &flavor = AppFlavor::current();
    DiagnosticsInfo info;
    info.appId = flavor.applicationId;
    info.version = flavor.applicationVersion;
    info.buildNumber = flavor.buildNumber;
    info.osVersion = QSysInfo::prettyProductName();
    return info;
}

QDateTime SystemLog::now() { return clock ? clock() : QDateTime::currentDateTime(); }

// Used for the rate limit because it never runs backwards; a change of the system time can neither
// stretch nor cut short a window.
qint64 SystemLog::steadyNow()
{
    if (steadyClock)
        return steadyClock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString SystemLog::_newEventId()
{
    // The clock gives milliseconds, so the microsecond digits are filled with a random 0 to 999. A
    // second random part follows, to tell apart entries made in the same millisecond.
    const qint64 us = now().toMSecsSinceEpoch() * 1000 + randomBelow(1000);
    return QStringLiteral("evt_") + base36(quint64(us)) + base36(randomBelow(1048575));
}

QString SystemLog::newCorrelationId(const QString &flowName)
{
    return QStringLiteral("co_") + flowName + QLatin1Char('_') + base36(quint64(now().toMSecsSinceEpoch()))
           + base36(randomBelow(1048575));
}

// Goes to the black box only; no entry is queued for upload.
void SystemLog::flowStarted(const QString &name, const QString &id)
{
    BlackBox::add(QStringLiteral("flow"), name + QStringLiteral(" start (") + id + QLatin1Char(')'));
}

QHash<QString, QString> SystemLog::requestHeaders()
{
    const auto info = DiagnosticsInfo::current();
    QHash<QString, QString> headers;
    // The device header is left out while no id is known, for instance before attach() has read
    // it; the other headers are always set.
    const QString device = printable(deviceId);
    if (!device.isEmpty())
        headers.insert(QStringLiteral("x-device-id"), device);
    headers.insert(QStringLiteral("x-app-version"), printable(info.version));
    headers.insert(QStringLiteral("x-build-number"), QString::number(info.buildNumber));
    headers.insert(QStringLiteral("x-platform"), QStringLiteral("windows"));
    headers.insert(QStringLiteral("x-os-version"), printable(info.osVersion));
    return headers;
}

// Records who, where and on which screen at the moment of the call, so a later sign-out does not
// change entries already queued. User, branch and device keys are present even when null, whereas
// the LogFields keys appear only if set. Title, message, endpoint, stack trace and extra go
// through the sanitizers; a new field with free text needs the same.
Json SystemLog::_entry(const QString &eventType, const QString &level, const QString &source, const QString &title,
                       const LogFields &f)
{
    const auto info = DiagnosticsInfo::current();
    Json e = Json::object();
    e["eventId"] = sstr(_newEventId());
    e["timestamp"] = sstr(now().toUTC().toString(Qt::ISODateWithMs));
    e["level"] = sstr(level);
    e["source"] = sstr(source);
    e["eventType"] = sstr(eventType);
    e["title"] = sstr(_secureSanitize(title, 300));
    e["message"] = sstr(_secureSanitize(f.message, 3000));
    e["username"] = textOrNull(username);
    e["userId"] = textOrNull(userId);
    e["branchId"] = textOrNull(branchId);
    e["branchName"] = textOrNull(branchName);
    e["deviceId"] = deviceId.isEmpty() ? Json(nullptr) : Json(sstr(deviceId));
    e["deviceName"] = deviceName.isEmpty() ? Json(nullptr) : Json(sstr(deviceName));
    e["appVersion"] = sstr(info.version);
    e["buildNumber"] = sstr(QString::number(info.buildNumber));
    e["platform"] = "windows";
    e["osVersion"] = sstr(info.osVersion);
    e["screen"] = sstr(BlackBox::currentScreen);
    if (f.action)
        e["action"] = sstr(*f.action);
    if (f.endpoint)
        e["endpoint"] = sstr(_secureSanitize(*f.endpoint, 1000));
    if (f.method)
        e["method"] = sstr(*f.method);
    if (f.statusCode)
        e["statusCode"] = *f.statusCode;
    if (f.durationMs)
        e["durationMs"] = *f.durationMs;
    if (f.correlationId)
        e["correlationId"] = sstr(*f.correlationId);
    if (f.exceptionType)
        e["exceptionType"] = sstr(*f.exceptionType);
    if (f.stackTrace)
        e["stackTrace"] = sstr(_secureSanitize(*f.stackTrace, 6000));
    if (!f.extra.is_null())
        e["extra"] = _sanitizeExtra(f.extra);
    return e;
}

// Never throws to its caller: an error inside is written to the debug log and the entry is lost.
// At most 60 calls per window get through; the rest are only counted.
void SystemLog::log(const QString &eventType, const QString &level, const QString &source, const QString &title,
                    const LogFields &fields)
{
    try {
        auto &s = systemLogState();
        const qint64 t = steadyNow();
        // Whole seconds are compared, so at 60,999 ms the result is 60 and the window still holds;
        // it ends at 61,000 ms. No timer closes it: the next call does, and it first queues the
        // count of dropped entries, which is itself not counted against the limit.
        if (!s.windowStart || (t - *s.windowStart) / 1000 > 60) {
            if (s.dropped > 0) {
                LogFields summary;
                _enqueue(_entry(QStringLiteral("log_dropped"), QStringLiteral("warn"), kAppSource,
                                QStringLiteral("Đã bỏ %1 dòng log do vượt trần tốc độ").arg(s.dropped), summary));
                s.dropped = 0;
            }
            s.windowStart = t;
            s.windowCount = 0;
        }
        s.windowCount += 1;
        if (s.windowCount > 60) {
            s.dropped += 1;
            return;
        }
        LogFields f = fields;
        if (!f.correlationId)
            f.correlationId = currentCorrelationId();
        _enqueue(_entry(eventType, level, source, title, f));
        // Errors do not wait for the timer, but _flush still applies its own checks: during an
        // upload this does nothing, and during back-off it only uses up one skip.
        if (level == QLatin1String("error") || level == QLatin1String("fatal"))
            startDetached(&SystemLog::_flush);
    } catch (const std::exception &e) {
        qCWarning(lcDiag) << "SystemLog.log swallowed: " << e.what();
    } catch (...) {
        qCWarning(lcDiag) << "SystemLog.log swallowed: unknown error";
    }
}

void SystemLog::_enqueue(Json entry)
{
    auto &s = systemLogState();
    s.queue.push_back(Queued{s.nextSeq++, std::move(entry)});
    // At 300 entries the oldest give way to the new one. This can happen while _flush is waiting
    // for a reply, which is why it removes sent entries by seq and not by position.
    while (s.queue.size() > 300)
        s.queue.pop_front();
    _persistQueueSoon();
}

void SystemLog::_persistQueueSoon()
{
    auto &s = systemLogState();
    if (!s.persistTimer) {
        s.persistTimer = new QTimer();
        s.persistTimer->setSingleShot(true);
        QObject::connect(s.persistTimer, &QTimer::timeout, [] { _persistNow(); });
    }
    // Starting a running timer begins the delay again, so a burst of entries leads to one write
    // after the last of them.
    s.persistTimer->start(persistDelay);
}

void SystemLog::_persistNow()
{
    try {
        auto &s = systemLogState();
        if (s.persistTimer)
            s.persistTimer->stop();
        // Never write before the previous run's queue was taken in, or its entries would be lost.
        _restoreQueueFromDisk();
        const QString path = _resolveQueueFile();
        if (path.isEmpty())
            return;
        QDir().mkpath(QFileInfo(path).absolutePath());
        std::string text = queueAsJson().dump();
        // Drops the older half until the text fits: 300 entries become 150, then 75, 38, 19 and
        // 10. With 10 or fewer the file is written whatever its size. The entries leave the queue
        // in memory too, not just the file.
        while (qstr(text).size() > 262144 && s.queue.size() >= 11) {
            const size_t half = s.queue.size() / 2;
            s.queue.erase(s.queue.begin(), s.queue.begin() + half);
            text = queueAsJson().dump();
        }
        // QSaveFile writes beside the target and replaces it at commit, so a crash in between
        // leaves the previous file whole.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(QByteArray::fromStdString(text));
        file.commit();
    } catch (...) {
        qCWarning(lcDiag) << "system log queue not kept:" << ClientLog::_errorText(std::current_exception());
    }
}

// Settled at the first call and kept, so reading and writing use the same file even if the
// environment changes during the run.
QString SystemLog::_resolveQueueFile()
{
    auto &s = systemLogState();
    if (!s.queueFile) {
        QString base = qEnvironmentVariable("APPDATA");
        if (base.isEmpty())
            base = qEnvironmentVariable("LOCALAPPDATA");
        if (base.isEmpty())
            base = QDir::tempPath();
        s.queueFile = QDir(base).filePath(QStringLiteral("Tillora POS ERP/syslog_queue.json"));
    }
    return *s.queueFile;
}

void SystemLog::_restoreQueueFromDisk()
{
    auto &s = systemLogState();
    if (s.restored)
        return;
    // Set before the attempt, so an unreadable file is tried only once. A second restore would put
    // the same entries into the queue again.
    s.restored = true;
    try {
        const QString path = _resolveQueueFile();
        QFile file(path);
        if (path.isEmpty() || !file.exists() || !file.open(QIODevice::ReadOnly))
            return;
        const Json list = parseJson(file.readAll());
        if (list.is_discarded() || !list.is_array())
            return;
        std::deque<Queued> restored;
        for (const auto &element : list) {
            if (restored.size() >= 300)
                break;
            if (element.is_object())
                restored.push_back(Queued{s.nextSeq++, element});
        }
        // Older entries go in front to keep the order of time. They get fresh seq numbers, higher
        // than those of entries already logged in this run, so seq tells entries apart but does
        // not give their order. The queue may pass 300 here until the next _enqueue trims it.
        s.queue.insert(s.queue.begin(), restored.begin(), restored.end());
    } catch (...) {
        qCWarning(lcDiag) << "system log queue not restored:" << ClientLog::_errorText(std::current_exception());
    }
}

QCoro::Task<> SystemLog::_initDeviceIdentity()
{
    const auto makeId = [](qint64 time) {
        return QStringLiteral("dev_") + base36(quint64(time)) + base36(randomBelow(16777215));
    };
    bool known = false;
    try {
        LocalStore &prefs = store ? *store : LocalStore::instance();
        auto stored = co_await prefs.getString(QStringLiteral("device_id"));
        QString id = stored.value_or(QString());
        deviceName = QSysInfo::machineHostName();
        if (!id.isEmpty()) {
            deviceId = id;
            co_return;
        }
        id = makeId(now().toMSecsSinceEpoch());
        // In use from here on, while the disk takes the new id: the store holds it at once, and when
        // this write fails it writes it again with its next change, so the id the requests carry is
        // the one the next start reads. This still ends only once the id is on disk.
        deviceId = id;
        known = true;
        co_await prefs.setString(QStringLiteral("device_id"), id);
    } catch (...) {
        // Reached with known still false when the store failed before an id was chosen. This id is
        // not stored, so it lasts for this run only.
        if (!known)
            deviceId = makeId(now().toMSecsSinceEpoch() * 1000 + randomBelow(1000));
    }
}

// May be called again, for example with another API service: the restore runs only once and the
// existing timer is restarted. The interval starts only after the device identity is settled,
// which can take a disk read and a write.
QCoro::Task<> SystemLog::attach(ApiService *api)
{
    auto &s = systemLogState();
    s.api = api;
    s.attached = true;
    // The previous run's queue goes in front now, before any upload or write can touch the queue.
    _restoreQueueFromDisk();
    co_await _initDeviceIdentity();
    if (s.flushTimer)
        s.flushTimer->stop();
    else {
        s.flushTimer = new QTimer();
        QObject::connect(s.flushTimer, &QTimer::timeout, [] { startDetached(&SystemLog::_flush); });
    }
    s.flushTimer->start(flushInterval);
}

QCoro::Task<> SystemLog::_flush()
{
    auto &s = systemLogState();
    if (!s.attached || s.uploading || s.queue.empty())
        co_return;
    // Back-off is counted in calls, not in time. After the third failure in a row three calls
    // return here and the fourth tries again; the count stops growing at 8.
    if (s.skip > 0) {
        s.skip -= 1;
        co_return;
    }
    s.uploading = true;
    try {
        // Goes on until the queue is empty, including entries logged during a wait. A queue of 95
        // is sent as 40, 40 and 15. A failed batch ends the loop and stays queued.
        while (!s.queue.empty()) {
            if (!s.api)
                throw std::runtime_error("no API service");
            Json batch = Json::array();
            std::set<quint64> sent;
            for (const auto &q : s.queue) {
                if (batch.size() >= 40)
                    break;
                batch.push_back(q.entry);
                sent.insert(q.seq);
            }
            Json body = Json::object();
            body["entries"] = std::move(batch);
            co_await s.api->postJson(QStringLiteral("/api/system-logs"), std::move(body),
                                     QStringLiteral("system-log gửi thất bại"), std::chrono::milliseconds(8000));
            // The queue may have changed during the wait. If entries 1 to 40 were sent and 1 to 5
            // were pushed out meanwhile, this removes 6 to 40; removing the first 40 would lose
            // five unsent entries.
            std::erase_if(s.queue, [&](const Queued &q) { return sent.count(q.seq) > 0; });
            s.failures = 0;
        }
        // Brings the file in line with the emptied queue, so the next start does not send the same
        // entries again.
        _persistQueueSoon();
    } catch (const std::exception &e) {
        s.failures += 1;
        s.skip = std::clamp(s.failures, 1, 8);
        qCWarning(lcDiag).noquote() << QStringLiteral("SystemLog flush failed (%1 dòng chờ): ").arg(s.queue.size()) << e.what();
    } catch (...) {
        s.failures += 1;
        s.skip = std::clamp(s.failures, 1, 8);
    }
    // Every path after the flag was set must reach this line; a return in between would block all
    // later uploads.
    s.uploading = false;
}

QList<Json> SystemLog::_queued()
{
    QList<Json> out;
    for (const auto &q : systemLogState().queue)
        out.append(q.entry);
    return out;
}

int SystemLog::_skipCount() { return systemLogState().skip; }
int SystemLog::_failureCount() { return systemLogState().failures; }
bool SystemLog::_persistPending() { return systemLogState().persistTimer && systemLogState().persistTimer->isActive(); }

// Clears the state as if nothing had been logged, but keeps the stopped timers for reuse. nextSeq
// runs on, so an upload still waiting cannot remove newer entries by a repeated number. The
// replaceable clocks are left as they are.
void SystemLog::_reset()
{
    auto &s = systemLogState();
    if (s.flushTimer)
        s.flushTimer->stop();
    if (s.persistTimer)
        s.persistTimer->stop();
    s.api = nullptr;
    s.attached = false;
    s.uploading = false;
    s.failures = 0;
    s.skip = 0;
    s.windowStart.reset();
    s.windowCount = 0;
    s.dropped = 0;
    s.queue.clear();
    s.restored = false;
    s.queueFile.reset();
    username.reset();
    userId.reset();
    branchId.reset();
    branchName.reset();
    deviceId.clear();
    deviceName.clear();
    store = nullptr;
}
