#include "services/local_store.h"
#include "utils/log_categories.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QtGlobal>
#include <qcoro/qcorofuture.h>

#include <coroutine>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// std::filesystem::rename replaces an existing target atomically (QFile::rename refuses to).
bool defaultRename(const QString &from, const QString &to)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), ec);
    return !ec;
}

LocalStore::RenameFn &renameFn()
{
    static LocalStore::RenameFn fn = defaultRename;
    return fn;
}

bool defaultSync(QFile &file)
{
#ifdef Q_OS_WIN
    return ::_commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

LocalStore::SyncFn &syncFn()
{
    static LocalStore::SyncFn fn = defaultSync;
    return fn;
}

// Makes a finished move survive a power cut too (the folder's entry). Best effort: where a folder
// cannot be opened this way the file itself is already on disk.
void syncFolder([[maybe_unused]] const QString &folder)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#endif
}

// Writes the whole file and flushes it to the disk, so that what is moved into place is never a file
// whose content still sits in the cache when the power goes.
void writeWhole(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw LocalStoreError(QStringLiteral("cannot open %1: %2").arg(path, f.errorString()).toStdString());
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw LocalStoreError(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()).toStdString());
    if (!syncFn()(f))
        throw LocalStoreError(QStringLiteral("cannot flush %1 to disk").arg(path).toStdString());
    f.close();
}

// One rewrite of the file: the reason it failed, empty when it is on disk. Runs on any thread.
QString writeFile(const QString &path, const QByteArray &text)
{
    try {
        const QFileInfo info(path);
        if (!QDir().mkpath(info.absolutePath()))
            throw LocalStoreError(QStringLiteral("cannot create %1").arg(info.absolutePath()).toStdString());
        const QString tmp = path + QStringLiteral(".tmp");
        try {
            writeWhole(tmp, text);
        } catch (const LocalStoreError &) {
            // The file in place stays as it was; a half-written temporary file is of no use.
            QFile::remove(tmp);
            throw;
        }
        if (!renameFn()(tmp, path)) {
            writeWhole(path, text);
            QFile::remove(tmp);
        }
        syncFolder(info.absolutePath());
        return {};
    } catch (const LocalStoreError &e) {
        return QString::fromStdString(e.what());
    }
}

// One thread for the writes of every store: a flush to disk takes milliseconds to tens of them, which
// the UI thread does not wait for.
QThreadPool *storeWorker()
{
    static QThreadPool *const pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        qAddPostRoutine([] { storeWorker()->waitForDone(); });
        return p;
    }();
    return pool;
}

// Ends when `write` has ended; throws when it failed. A store that went away meanwhile still wrote what
// it held, but its callers are not resumed: they would go on with a store that is gone.
QCoro::Task<> awaitWrite(QFuture<QString> write, QPointer<LocalStore> store)
{
    const QString error = co_await write;
    if (!store)
        co_await std::suspend_always{};
    if (!error.isEmpty())
        throw LocalStoreError(error.toStdString());
}

} // namespace

LocalStore &LocalStore::instance()
{
    static LocalStore *store = [] {
        auto *s = new LocalStore();
        // The process store is never destroyed: what it still holds is written at the end of the run.
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, s, &LocalStore::flushNow);
        qAddPostRoutine([] { instance().flushNow(); });
        return s;
    }();
    return *store;
}

LocalStore::LocalStore(QString file, QObject *parent) : QObject(parent), m_file(std::move(file)) {}

LocalStore::~LocalStore()
{
    flushNow();
}

QString LocalStore::resolveFolder()
{
    QString base;
    for (const char *name : {"APPDATA", "LOCALAPPDATA", "HOME"}) {
        if (!qEnvironmentVariableIsEmpty(name)) {
            base = qEnvironmentVariable(name);
            break;
        }
    }
    if (base.isEmpty())
        base = QDir::tempPath();
    return QDir(base).filePath(QString::fromLatin1(kFolderName));
}

QString LocalStore::resolveFile()
{
    return QDir(resolveFolder()).filePath(QString::fromLatin1(kFileName));
}

QString LocalStore::file()
{
    if (m_file.isEmpty())
        m_file = resolveFile();
    return m_file;
}

void LocalStore::setRenameForTests(RenameFn fn)
{
    renameFn() = fn ? std::move(fn) : RenameFn(defaultRename);
}

void LocalStore::setSyncForTests(SyncFn fn)
{
    syncFn() = fn ? std::move(fn) : SyncFn(defaultSync);
}

const Json &LocalStore::read()
{
    if (m_loaded)
        return m_cache;
    m_loaded = true;
    m_cache = Json::object();
    const QString path = file();
    if (!QFileInfo::exists(path))
        return m_cache;
    QFile f(path);
    bool ok = false;
    if (f.open(QIODevice::ReadOnly)) {
        const Json doc = parseJson(f.readAll());
        f.close();
        if (!doc.is_discarded() && doc.is_object()) {
            m_cache = doc;
            ok = true;
        }
    }
    if (!ok) {
        // The store starts empty and the next change overwrites the file: keep the old content aside
        // so a damaged file can still be looked at.
        const QString aside = path + QStringLiteral(".corrupt-")
            + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
        if (!QFile::copy(path, aside))
            qCWarning(lcStore, "Preferences file %s is unreadable and could not be kept aside", qPrintable(path));
        else
            qCWarning(lcStore, "Preferences file %s is unreadable; kept as %s", qPrintable(path), qPrintable(aside));
    }
    return m_cache;
}

QFuture<QString> LocalStore::changed()
{
    if (!m_next) {
        m_next = std::make_shared<QPromise<QString>>();
        m_next->start();
    }
    if (!m_current && !m_writeQueued) {
        // Queued: the changes made until the loop turns share the write.
        m_writeQueued = true;
        QMetaObject::invokeMethod(this, &LocalStore::startWrite, Qt::QueuedConnection);
    }
    return m_next->future();
}

QFuture<QString> LocalStore::pending() const
{
    if (m_next)
        return m_next->future();
    if (m_current)
        return m_current->future();
    return QtFuture::makeReadyFuture(QString());
}

void LocalStore::startWrite()
{
    m_writeQueued = false;
    if (m_current || !m_next)
        return;
    m_current = std::exchange(m_next, {});
    ++m_writeCount;
    storeWorker()->start([this, write = m_current, path = file(), text = QByteArray::fromStdString(m_cache.dump())] {
        const QString error = writeFile(path, text);
        // Posted before the write's end is announced: a store going away waits for that end, so this
        // never reaches a store that is gone (its posted events go with it).
        QMetaObject::invokeMethod(this, [this, write, error] { finishWrite(write, error); }, Qt::QueuedConnection);
        write->addResult(error);
        write->finish();
    });
}

void LocalStore::finishWrite(const std::shared_ptr<QPromise<QString>> &write, const QString &error)
{
    if (write != m_current)
        return; // flushNow took care of it
    m_current.reset();
    ended(error);
    if (m_next && !m_writeQueued) {
        m_writeQueued = true;
        QMetaObject::invokeMethod(this, &LocalStore::startWrite, Qt::QueuedConnection);
    }
}

void LocalStore::ended(const QString &error)
{
    m_unwritten = !error.isEmpty();
    if (m_unwritten)
        qCWarning(lcStore, "Preferences not saved: %s", qPrintable(error));
}

void LocalStore::flushNow()
{
    if (const auto running = m_current) {
        QFuture<QString> done = running->future();
        done.waitForFinished();
        finishWrite(running, done.result());
    }
    if (!m_next)
        return;
    const auto write = std::exchange(m_next, {});
    ++m_writeCount;
    const QString error = writeFile(file(), QByteArray::fromStdString(m_cache.dump()));
    ended(error);
    write->addResult(error);
    write->finish();
}

bool LocalStore::contains(const QString &key)
{
    return read().contains(sstr(key));
}

std::optional<QString> LocalStore::value(const QString &key)
{
    const Json &map = read();
    const auto it = map.find(sstr(key));
    if (it == map.end() || !it->is_string())
        return std::nullopt;
    return qstr(it->get<std::string>());
}

QCoro::Task<std::optional<QString>> LocalStore::getString(QString key)
{
    co_return value(key);
}

// The cache changes before the call returns, so later reads of this run see the change even when the
// disk refuses it, and every change applies to the map that holds the earlier ones. Only the wait for
// the disk is a coroutine.
void LocalStore::put(const QString &key, const QString &value)
{
    const std::string k = sstr(key);
    std::string v = sstr(value);
    // Every start writes back what it read: a rewrite (and its flushes to disk) only for a real change.
    const auto it = read().find(k);
    if (!m_unwritten && it != read().end() && it->is_string() && it->get_ref<const std::string &>() == v)
        return;
    m_cache[k] = std::move(v);
    changed();
}

void LocalStore::erase(const QString &key)
{
    read();
    m_cache.erase(sstr(key));
    changed();
}

void LocalStore::eraseWhere(const std::function<bool(const QString &key)> &test)
{
    Json kept = Json::object();
    for (const auto &[k, v] : read().items()) {
        if (!test(qstr(k)))
            kept[k] = v;
    }
    if (!m_unwritten && kept.size() == m_cache.size())
        return;
    m_cache = std::move(kept);
    changed();
}

QCoro::Task<> LocalStore::written()
{
    return awaitWrite(pending(), this);
}

QCoro::Task<> LocalStore::setString(QString key, QString value)
{
    put(key, value);
    return written();
}

QCoro::Task<> LocalStore::remove(QString key)
{
    erase(key);
    return written();
}

QCoro::Task<> LocalStore::removeWhere(std::function<bool(const QString &key)> test)
{
    eraseWhere(test);
    return written();
}
