#include "services/local_store.h"
#include "utils/log_categories.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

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

} // namespace

LocalStore &LocalStore::instance()
{
    static LocalStore *store = new LocalStore();
    return *store;
}

LocalStore::LocalStore(QString file, QObject *parent) : QObject(parent), m_file(std::move(file)) {}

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

void LocalStore::write(Json map)
{
    // The cache changes first, so later reads of this run see the change even when the disk refuses it.
    m_cache = std::move(map);
    m_loaded = true;
    m_unwritten = true;

    const QString path = file();
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw LocalStoreError(QStringLiteral("cannot create %1").arg(info.absolutePath()).toStdString());

    const QByteArray text = QByteArray::fromStdString(m_cache.dump());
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
    m_unwritten = false;
    syncFolder(info.absolutePath());
}

bool LocalStore::contains(const QString &key)
{
    return read().contains(sstr(key));
}

QCoro::Task<std::optional<QString>> LocalStore::getString(QString key)
{
    const Json &map = read();
    const auto it = map.find(sstr(key));
    if (it == map.end() || !it->is_string())
        co_return std::nullopt;
    co_return qstr(it->get<std::string>());
}

// Changes run to completion on the caller's thread without suspending: each one is applied to the map
// that already holds every earlier change, and one rewrite ends before the next begins. A change that
// changes nothing writes nothing.
QCoro::Task<> LocalStore::setString(QString key, QString value)
{
    const std::string k = sstr(key);
    const std::string v = sstr(value);
    // Every start writes back what it read: a rewrite (and its flushes to disk) only for a real change.
    if (const auto it = read().find(k); !m_unwritten && it != read().end() && it->is_string()
        && it->get_ref<const std::string &>() == v)
        co_return;
    Json map = read();
    map[k] = v;
    write(std::move(map));
    co_return;
}

QCoro::Task<> LocalStore::remove(QString key)
{
    Json map = read();
    map.erase(sstr(key));
    write(std::move(map));
    co_return;
}

QCoro::Task<> LocalStore::removeWhere(std::function<bool(const QString &key)> test)
{
    Json kept = Json::object();
    for (const auto &[k, v] : read().items()) {
        if (!test(qstr(k)))
            kept[k] = v;
    }
    if (!m_unwritten && kept.size() == read().size())
        co_return;
    write(std::move(kept));
    co_return;
}
