#pragma once
// The application's one preferences file: a JSON object of text values, read once and cached. A
// change that alters the cache is written by rewriting the whole file (temporary file flushed to disk,
// then moved into place) on a worker thread; changes made while a write is queued or running share
// the next write. A call that changes nothing writes nothing.
#include "utils/json.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stdexcept>

// A change that is visible in this run but could not be written to disk.
class LocalStoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class QFile;

class LocalStore : public QObject
{
    Q_OBJECT
public:
    static constexpr auto kFolderName = "Tillora POS ERP";
    static constexpr auto kFileName = "preferences.json";

    // The process-wide store, created on first use.
    static LocalStore &instance();

    // `file` empty: resolved from the environment on first use.
    explicit LocalStore(QString file = {}, QObject *parent = nullptr);

    // The folder of the preferences file: APPDATA, LOCALAPPDATA, HOME (the first one set), else the
    // temporary folder; then "Tillora POS ERP". Reads the environment on every call.
    static QString resolveFolder();
    static QString resolveFile();

    // The file this store uses (resolved once).
    QString file();

    // Operations are coroutines taking their arguments by value.
    QCoro::Task<std::optional<QString>> getString(QString key);
    // End when the write holding the change is on disk; throw LocalStoreError when it cannot be
    // written (the change stays visible in this run).
    QCoro::Task<> setString(QString key, QString value);
    QCoro::Task<> remove(QString key);
    QCoro::Task<> removeWhere(std::function<bool(const QString &key)> test);

    // Writes what is not on disk yet and waits for it, on the calling thread (the end of the run).
    void flushNow();
    // The number of rewrites of the file this store started (tests, benchmarks).
    int writeCount() const { return m_writeCount; }

    // Moves a file onto another one; replaceable so tests can make the move fail.
    using RenameFn = std::function<bool(const QString &from, const QString &to)>;
    static void setRenameForTests(RenameFn fn);
    // Flushes a written file to the disk (fsync); replaceable so tests can watch or fail it.
    using SyncFn = std::function<bool(QFile &file)>;
    static void setSyncForTests(SyncFn fn);

    ~LocalStore() override;

signals:
    // A write ended: the changes up to `through` are on disk, or `error` says why they are not.
    void writeFinished(quint64 through, QString error);

private:
    const Json &read();
    QCoro::Task<> changed();
    void startWrite();

    QString m_file;
    bool m_loaded = false;
    Json m_cache = Json::object();
    // Changes counted in the order they were made; the last counted change sent to disk.
    quint64 m_changes = 0;
    quint64 m_sent = 0;
    bool m_writeQueued = false;
    bool m_writing = false;
    QFuture<QString> m_inflight;
    int m_writeCount = 0;
};
