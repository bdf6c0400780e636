#pragma once
// The application's one preferences file: a JSON object of text values, read once and cached. A real
// change is written by rewriting the whole file (temporary file flushed to disk, then moved into
// place) on a worker thread; changes made while a write is queued or running share the next write.
#include "utils/json.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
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
    // Whether the file holds the key, with a value of any type.
    bool contains(const QString &key);
    // End when the file on disk holds the change; throw LocalStoreError when it cannot be written (the
    // change stays visible in this run). Setting a key to the text it holds, or removing by a test that
    // matches nothing, writes nothing (it still waits for a write of an earlier change that is under
    // way); `remove` always rewrites.
    QCoro::Task<> setString(QString key, QString value);
    QCoro::Task<> remove(QString key);
    QCoro::Task<> removeWhere(std::function<bool(const QString &key)> test);

    // The same changes for callers that go on while the disk takes them: the cache changes at once and
    // the write is queued, shared with every change made until it starts. Each write holds the whole
    // cache, so the disk never has a later change without the earlier ones. `written()` ends when every
    // change made so far is on disk and throws LocalStoreError when the write that carries them failed.
    std::optional<QString> value(const QString &key);
    void put(const QString &key, const QString &value);
    void erase(const QString &key);
    void eraseWhere(const std::function<bool(const QString &key)> &test);
    QCoro::Task<> written();

    // Moves a file onto another one; replaceable so tests can make the move fail.
    using RenameFn = std::function<bool(const QString &from, const QString &to)>;
    static void setRenameForTests(RenameFn fn);
    // Flushes a written file to the disk (fsync); replaceable so tests can watch or fail it.
    using SyncFn = std::function<bool(QFile &file)>;
    static void setSyncForTests(SyncFn fn);

    // Writes what is not on disk yet, on the calling thread, after the write under way (a store going
    // away, the end of the run).
    void flushNow();
    // The rewrites of the file this store started (tests, benchmarks).
    int writeCount() const { return m_writeCount; }

    ~LocalStore() override;

private:
    const Json &read();
    // Counts a change of the cache: the write that will carry it, queued when none runs.
    QFuture<QString> changed();
    // The write that will put the cache on disk, or one that has ended when none is due or runs.
    QFuture<QString> pending() const;
    void startWrite();
    void finishWrite(const std::shared_ptr<QPromise<QString>> &write, const QString &error);
    void ended(const QString &error);

    QString m_file;
    bool m_loaded = false;
    Json m_cache = Json::object();
    // The cache holds a change the disk refused: the next change writes even when it changes nothing.
    bool m_unwritten = false;
    // The write that will carry the changes not handed to one yet, and the write on the worker; each
    // ends with the reason it failed, empty when it is on disk.
    std::shared_ptr<QPromise<QString>> m_next;
    std::shared_ptr<QPromise<QString>> m_current;
    bool m_writeQueued = false;
    int m_writeCount = 0;
};
