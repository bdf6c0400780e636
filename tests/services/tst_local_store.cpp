/*
 * Drives a preferences store that keeps a JSON object in memory and writes it back to disk,
 * checking both what callers get and the exact bytes in the file. A change shows in memory at
 * once; it then goes to a temporary file, is flushed and is moved into place, and the caller's
 * task ends after that. Before each case the folder is emptied and two static hooks are cleared;
 * through these hooks cases replace the flush and the move to count, delay or fail them. Two
 * further cases check how the default server address is chosen.
 */
#include "app_defaults.h"
#include "services/local_store.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <filesystem>
#include <vector>

namespace {
// A missing file reads as empty bytes, so cases that care about the difference also ask
// QFile::exists.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the folder first, because init() removes it before each case. The helper returns void
// because QVERIFY leaves the function it stands in with a plain return.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The stored text, or "<none>".
QString get(LocalStore &store, const QString &key)
{
    return QCoro::waitFor(store.getString(key)).value_or(QStringLiteral("<none>"));
}

// QCoro::waitFor does not return from a task that ends in an exception: catch it inside a coroutine.
QCoro::Task<bool> endsInStoreError(QCoro::Task<> task)
{
    try {
        // The task was taken by value, so this coroutine owns it for as long as it waits.
        co_await std::move(task);
    } catch (const LocalStoreError &) {
        co_return true;
    }
    // Reached only when the change ended without an exception.
    co_return false;
}

// Reads the file itself and not the store's memory, so it shows what a later run would load.
Json fileJson(const QString &path)
{
    return parseJson(readAll(path));
}
} // namespace

class TestLocalStore : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_file;

private slots:
    // Runs before each case and each data row. Removing the folder keeps set-aside or temporary
    // files of one row from being counted in the next.
    void init()
    {
        m_file = QDir(m_dir.path()).filePath(QStringLiteral("case/preferences.json"));
        QDir(QFileInfo(m_file).absolutePath()).removeRecursively();
        // The hooks are static and often capture a case's local variables by reference, so they
        // must not survive into the next case. An empty function takes the replacement away.
        LocalStore::setRenameForTests({});
        LocalStore::setSyncForTests({});
    }
    // No init() follows the last case, so the hooks are cleared once more here.
    void cleanupTestCase()
    {
        LocalStore::setRenameForTests({});
        LocalStore::setSyncForTests({});
    }

    // Each row takes away one more variable, which shows the order of preference. An empty value
    // means the variable is unset.
    void resolveFolderFollowsTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("appData");
        QTest::addColumn<QByteArray>("localAppData");
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QString>("expectedBase");
        QTest::newRow("APPDATA first") << QByteArray("/a") << QByteArray("/l") << QByteArray("/h") << "/a";
        QTest::newRow("LOCALAPPDATA next") << QByteArray() << QByteArray("/l") << QByteArray("/h") << "/l";
        QTest::newRow("HOME next") << QByteArray() << QByteArray() << QByteArray("/h") << "/h";
        QTest::newRow("temporary folder last") << QByteArray() << QByteArray() << QByteArray() << QDir::tempPath();
    }
    void resolveFolderFollowsTheEnvironment()
    {
        QFETCH(QByteArray, appData);
        QFETCH(QByteArray, localAppData);
        QFETCH(QByteArray, home);
        QFETCH(QString, expectedBase);
        // HOME is put back afterwards, since the rest of the process relies on it.
        const QByteArray savedHome = qgetenv("HOME");
        auto set = [](const char *name, const QByteArray &value) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        set("APPDATA", appData);
        set("LOCALAPPDATA", localAppData);
        set("HOME", home);
        // Both paths are taken before the environment is restored and compared after it. A failing
        // QCOMPARE returns at once, and placed earlier it would leave the changed variables to the
        // following cases.
        const QString folder = LocalStore::resolveFolder();
        const QString file = LocalStore::resolveFile();
        qunsetenv("APPDATA");
        qunsetenv("LOCALAPPDATA");
        qputenv("HOME", savedHome);
        QCOMPARE(folder, QDir(expectedBase).filePath(QStringLiteral("Tillora POS ERP")));
        QCOMPARE(file, QDir(folder).filePath(QStringLiteral("preferences.json")));
    }

    void missingFileIsEmptyAndFirstChangeCreatesIt()
    {
        LocalStore store(m_file);
        QCOMPARE(get(store, QStringLiteral("app_lang")), QStringLiteral("<none>"));
        // Opening the store and reading from it must not create the file; only a change does.
        QVERIFY(!QFile::exists(m_file));
        QCoro::waitFor(store.setString(QStringLiteral("app_lang"), QStringLiteral("en")));
        QCOMPARE(readAll(m_file), QByteArray(R"({"app_lang":"en"})"));
        // The temporary file became the real one through the move, so nothing is left under its
        // name.
        QVERIFY(!QFile::exists(m_file + QStringLiteral(".tmp")));
    }

    // Ten changes started together, none awaited before the next starts: one write carries every key,
    // and keys the program does not know, of any JSON type, are carried along.
    void burstOfChangesKeepsEveryKey()
    {
        writeAll(m_file, R"({"future_key":{"n":1},"count":7,"device_id":"dev_abc"})");
        LocalStore store(m_file);
        std::vector<QCoro::Task<>> pending;
        // A QCoro task starts running when it is called, so all ten values are in memory before
        // the first wait lets the event loop go on. That is what allows a single write.
        for (int i = 0; i < 10; ++i)
            pending.push_back(store.setString(QStringLiteral("k%1").arg(i), QString::number(i)));
        for (auto &task : pending)
            QCoro::waitFor(std::move(task));
        QCOMPARE(store.writeCount(), 1);

        const Json onDisk = fileJson(m_file);
        // Three keys were in the file and ten were added: 3 + 10 = 13.
        QCOMPARE(onDisk.size(), size_t(13));
        for (int i = 0; i < 10; ++i)
            QCOMPARE(qstr(onDisk.value("k" + std::to_string(i), "")), QString::number(i));
        QCOMPARE(onDisk["future_key"].dump(), std::string(R"({"n":1})"));
        QCOMPARE(onDisk["count"].dump(), std::string("7"));
        // Values of another type are kept but are not texts.
        QCOMPARE(get(store, QStringLiteral("count")), QStringLiteral("<none>"));
        QCOMPARE(get(store, QStringLiteral("device_id")), QStringLiteral("dev_abc"));
    }

    // Only a JSON object is accepted. The list and the text are valid JSON with the wrong
    // outermost type, and the middle row lacks its closing brace.
    void unreadableFileIsKeptAsideAndStoreStartsEmpty_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("a JSON list") << QByteArray(R"(["a","b"])");
        QTest::newRow("not JSON") << QByteArray("{\"app_lang\": \"vi\"");
        QTest::newRow("a JSON text") << QByteArray(R"("vi")");
    }
    void unreadableFileIsKeptAsideAndStoreStartsEmpty()
    {
        QFETCH(QByteArray, content);
        writeAll(m_file, content);
        LocalStore store(m_file);
        QCOMPARE(get(store, QStringLiteral("app_lang")), QStringLiteral("<none>"));

        // The end of the set-aside name varies, so the file is found by pattern. Exactly one match
        // means the content was put aside once.
        const QStringList aside = QDir(QFileInfo(m_file).absolutePath())
                                      .entryList({QStringLiteral("preferences.json.corrupt-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(QFileInfo(m_file).absolutePath() + QLatin1Char('/') + aside.first()), content);

        QCoro::waitFor(store.setString(QStringLiteral("app_lang"), QStringLiteral("zh")));
        QCOMPARE(readAll(m_file), QByteArray(R"({"app_lang":"zh"})"));
    }

    // Removing an absent key still writes: the spaces and the line break of the original are gone
    // afterwards although both keys remain. removeWhere() differs here, as it writes nothing
    // without a match.
    void removeRewritesEvenWhenTheKeyIsAbsent()
    {
        writeAll(m_file, "{ \"a\" : \"1\",\n \"b\" : \"2\" }");
        LocalStore store(m_file);
        QCoro::waitFor(store.remove(QStringLiteral("missing")));
        QCOMPARE(readAll(m_file), QByteArray(R"({"a":"1","b":"2"})"));
        QCoro::waitFor(store.remove(QStringLiteral("a")));
        QCOMPARE(readAll(m_file), QByteArray(R"({"b":"2"})"));
    }

    void removeWhereDropsMatchingKeysOnly()
    {
        writeAll(m_file, R"({"release::x::version":"1","release::x::notes":"n","app_lang":"vi"})");
        LocalStore store(m_file);
        QCoro::waitFor(store.removeWhere([](const QString &k) { return k.startsWith(QLatin1String("release::x::")); }));
        QCOMPARE(readAll(m_file), QByteArray(R"({"app_lang":"vi"})"));
        QCoro::waitFor(store.removeWhere([](const QString &) { return false; }));
        QCOMPARE(readAll(m_file), QByteArray(R"({"app_lang":"vi"})"));
    }

    // Every launch writes back what it read: only a real change may cost a rewrite and its flushes.
    void unchangedValuesWriteNothing()
    {
        writeAll(m_file, R"({"a":"1","n":7,"auth_token":"x"})");
        int syncs = 0;
        // Counts the flushes and reports success in one expression, as the count is above zero
        // after the increment. One flush stands for one rewrite of the file.
        LocalStore::setSyncForTests([&syncs](QFile &) { return ++syncs > 0; });
        LocalStore store(m_file);
        QCoro::waitFor(store.setString(QStringLiteral("a"), QStringLiteral("1")));
        QCoro::waitFor(store.removeWhere([](const QString &k) { return k == QLatin1String("missing"); }));
        QCOMPARE(syncs, 0);
        // contains() asks for the key alone, so it finds the number 7 that getString() would not
        // return as a text.
        QVERIFY(store.contains(QStringLiteral("n")));
        QVERIFY(!store.contains(QStringLiteral("missing")));
        // A value of another type is replaced by the text.
        QCoro::waitFor(store.setString(QStringLiteral("n"), QStringLiteral("7")));
        QCOMPARE(syncs, 1);
        QCoro::waitFor(store.removeWhere([](const QString &k) { return k == QLatin1String("auth_token"); }));
        QCOMPARE(syncs, 2);
        // The number 7 became the text "7" and kept its place after "a".
        QCOMPARE(readAll(m_file), QByteArray(R"({"a":"1","n":"7"})"));
    }

    // A change the disk refused is written by the next change, even one that changes nothing.
    void refusedChangeIsWrittenByTheNextOne()
    {
        writeAll(m_file, R"({"a":"1"})");
        bool refuse = true;
        LocalStore::setSyncForTests([&refuse](QFile &) { return !refuse; });
        LocalStore store(m_file);
        // The caller gets the error, yet memory already holds "2" while the file still has "1".
        QVERIFY(QCoro::waitFor(endsInStoreError(store.setString(QStringLiteral("a"), QStringLiteral("2")))));
        refuse = false;
        // The value equals the one in memory, so a comparison with memory alone would skip it. The
        // store has to remember that the disk is behind, or this change would never be saved.
        QCoro::waitFor(store.setString(QStringLiteral("a"), QStringLiteral("2")));
        QCOMPARE(readAll(m_file), QByteArray(R"({"a":"2"})"));
    }

    // The disk is slow: the write runs on a worker while the calling thread goes on, each caller ends
    // only when its change is on disk, and the changes made meanwhile share the next write.
    void writesLeaveTheCallingThreadAndChangesMadeMeanwhileShareOne()
    {
        QThread *const caller = QThread::currentThread();
        // The two semaphores work in opposite directions: the worker releases "entered" to say a
        // write has reached its flush, then blocks on "gate" until the test lets that one write go
        // on.
        QSemaphore entered;
        QSemaphore gate;
        QList<QThread *> writers;
        LocalStore::setSyncForTests([&](QFile &) {
            writers << QThread::currentThread();
            entered.release();
            gate.acquire();
            return true;
        });
        LocalStore store(m_file);
        auto first = store.setString(QStringLiteral("a"), QStringLiteral("1"));
        QTRY_COMPARE(entered.available(), 1); // the worker holds the first write
        auto second = store.setString(QStringLiteral("b"), QStringLiteral("2"));
        auto third = store.remove(QStringLiteral("a"));
        // Setting what the cache holds waits for the write that carries it.
        auto same = store.setString(QStringLiteral("b"), QStringLiteral("2"));
        // Reads are answered from memory, so the new value is visible while the disk is still
        // held.
        QCOMPARE(get(store, QStringLiteral("b")), QStringLiteral("2"));
        QVERIFY(!first.isReady() && !second.isReady() && !third.isReady() && !same.isReady());
        // The flush comes before the move, so a write held in its flush has not yet produced the
        // real file.
        QVERIFY(!QFile::exists(m_file));

        gate.release();
        QCoro::waitFor(std::move(first));
        // The first write carries the content as it was when that write began. The later "b" and
        // the removal of "a" are not in it.
        QCOMPARE(readAll(m_file), QByteArray(R"({"a":"1"})"));
        gate.release();
        QCoro::waitFor(std::move(same));
        QCOMPARE(readAll(m_file), QByteArray(R"({"b":"2"})"));
        // These two share the write that "same" waited for, but their tasks may resume a little
        // later, hence the polling.
        QTRY_VERIFY(second.isReady() && third.isReady());
        // Four changes, two writes: the first alone, and the other three together.
        QCOMPARE(store.writeCount(), 2);
        QCOMPARE(writers.size(), 2);
        QVERIFY(writers[0] != caller && writers[1] != caller);
    }

    // A store that goes away writes what it still holds: the write under way ends first, then what was
    // queued behind it is written on the spot.
    void storeGoingAwayWritesWhatItHolds()
    {
        writeAll(m_file, R"({"a":"1"})");
        QSemaphore gate;
        int syncs = 0;
        LocalStore::setSyncForTests([&](QFile &) {
            gate.acquire();
            ++syncs;
            return true;
        });
        auto store = std::make_unique<LocalStore>(m_file);
        auto running = store->setString(QStringLiteral("a"), QStringLiteral("2"));
        // The count rises when a write begins, not when it ends: the worker is still blocked on
        // the gate here. This makes sure the next change queues behind it.
        QTRY_COMPARE(store->writeCount(), 1);
        auto queued = store->setString(QStringLiteral("b"), QStringLiteral("3"));
        // Both permits are given before the store is destroyed. The destructor waits for the
        // running write and then makes the second one itself, so with a single permit it would
        // block forever.
        gate.release(2);
        store.reset();
        QCOMPARE(syncs, 2);
        QCOMPARE(readAll(m_file), QByteArray(R"({"a":"2","b":"3"})"));
        QVERIFY(!QFile::exists(m_file + QStringLiteral(".tmp")));
    }

    // The process's store writes what it holds when the run ends, without anyone awaiting it.
    void processStoreWritesAtTheEndOfTheRun()
    {
        const QByteArray saved = qgetenv("APPDATA");
        // The process-wide store takes its path from the environment, so the variable has to be
        // set before the first call of instance() and can be restored once the path is known.
        qputenv("APPDATA", QFile::encodeName(m_dir.filePath(QStringLiteral("process"))));
        LocalStore &store = LocalStore::instance();
        const QString file = store.file();
        if (saved.isNull())
            qunsetenv("APPDATA");
        else
            qputenv("APPDATA", saved);
        // If the store had been created earlier with another folder, the case ends here, before it
        // writes into preferences outside the test folder.
        QVERIFY(file.startsWith(m_dir.path()));
        QSemaphore gate;
        LocalStore::setSyncForTests([&gate](QFile &) {
            gate.acquire();
            return true;
        });
        // This store lives as long as the process, so the count is compared with its starting
        // value and not with zero.
        const int before = store.writeCount();
        auto first = store.setString(QStringLiteral("app_lang"), QStringLiteral("en"));
        QTRY_COMPARE(store.writeCount(), before + 1);
        auto last = store.setString(QStringLiteral("device_id"), QStringLiteral("dev_9"));
        gate.release(2);
        // Queued with a zero timer because quit() has no effect before the event loop runs. The
        // loop starts, quits, and the store writes the queued change on the way out.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        QCOMPARE(fileJson(file).dump(), std::string(R"({"app_lang":"en","device_id":"dev_9"})"));
    }

    // A refused move is tried once, then the content is written straight into the real file and
    // the temporary one is removed. The caller sees no error.
    void failedMoveWritesTheFileDirectly()
    {
        writeAll(m_file, R"({"a":"1"})");
        int moves = 0;
        LocalStore::setRenameForTests([&moves](const QString &, const QString &) {
            ++moves;
            return false;
        });
        LocalStore store(m_file);
        QCoro::waitFor(store.setString(QStringLiteral("b"), QStringLiteral("2")));
        QCOMPARE(moves, 1);
        QCOMPARE(readAll(m_file), QByteArray(R"({"a":"1","b":"2"})"));
        QVERIFY(!QFile::exists(m_file + QStringLiteral(".tmp")));
    }

    // The change stays visible in this run; the caller learns of the failure; the file is untouched.
    void otherWriteFailuresReachTheCaller()
    {
        writeAll(m_file, R"({"a":"1"})");
        // A folder of that name cannot be opened as a file, so the write fails before any flush or
        // move.
        QVERIFY(QDir().mkpath(m_file + QStringLiteral(".tmp"))); // a folder where the temporary file goes
        LocalStore store(m_file);
        QVERIFY(QCoro::waitFor(endsInStoreError(store.setString(QStringLiteral("a"), QStringLiteral("2")))));
        QCOMPARE(get(store, QStringLiteral("a")), QStringLiteral("2"));
        QCOMPARE(readAll(m_file), QByteArray(R"({"a":"1"})"));
        QDir(m_file + QStringLiteral(".tmp")).removeRecursively();
    }

    // What is moved into place was flushed to the disk first, with its whole new content: a power cut
    // right after the move cannot leave an empty or partial preferences file behind.
    void temporaryFileIsOnDiskBeforeTheMove()
    {
        writeAll(m_file, R"({"device_id":"dev_1"})");
        QStringList events;
        LocalStore::setSyncForTests([&events](QFile &file) {
            // Opened a second time by name, the file shows only what has left the buffer of the
            // first handle. The recorded text therefore proves that the content was complete when
            // the flush was asked for.
            QFile again(file.fileName());
            events << QStringLiteral("sync %1 %2").arg(QFileInfo(file.fileName()).fileName(),
                                                       QString::fromUtf8(again.open(QIODevice::ReadOnly) ? again.readAll() : QByteArray()));
            return true;
        });
        LocalStore::setRenameForTests([&events](const QString &from, const QString &to) {
            events << QStringLiteral("move %1").arg(QFileInfo(from).fileName());
            std::error_code ec;
            // This rename replaces an existing target, which QFile::rename refuses to do. The
            // error code form reports failure without throwing.
            std::filesystem::rename(from.toStdString(), to.toStdString(), ec);
            return !ec;
        });
        LocalStore store(m_file);
        QCoro::waitFor(store.setString(QStringLiteral("base_url"), QStringLiteral("https://a.example")));
        const QByteArray content = "{\"device_id\":\"dev_1\",\"base_url\":\"https://a.example\"}";
        // Keys keep their order: device_id from the file stays first and the new base_url follows
        // it.
        const QStringList expected{QStringLiteral("sync preferences.json.tmp ") + QString::fromUtf8(content),
                                   QStringLiteral("move preferences.json.tmp")};
        QCOMPARE(events, expected);
        QCOMPARE(readAll(m_file), content);
    }

    // A disk that refuses the flush leaves the old file in place: nothing unflushed replaces it.
    void failedFlushKeepsTheOldFile()
    {
        writeAll(m_file, R"({"device_id":"dev_1"})");
        int moves = 0;
        LocalStore::setSyncForTests([](QFile &) { return false; });
        LocalStore::setRenameForTests([&moves](const QString &, const QString &) {
            ++moves;
            return false;
        });
        LocalStore store(m_file);
        QVERIFY(QCoro::waitFor(endsInStoreError(store.setString(QStringLiteral("device_id"), QStringLiteral("dev_2")))));
        // The move is not even tried. A failed flush also does not lead to the direct write that
        // follows a failed move, as the old content below shows.
        QCOMPARE(moves, 0);
        QCOMPARE(get(store, QStringLiteral("device_id")), QStringLiteral("dev_2"));
        QCOMPARE(readAll(m_file), QByteArray(R"({"device_id":"dev_1"})"));
        QVERIFY(!QFile::exists(m_file + QStringLiteral(".tmp")));
    }

    // The file is read once: a change made by another process during the run is not seen, and the next
    // change replaces it.
    void fileIsReadOnce()
    {
        writeAll(m_file, R"({"a":"1"})");
        LocalStore store(m_file);
        QCOMPARE(get(store, QStringLiteral("a")), QStringLiteral("1"));
        // Changes the file behind the store's back, as another process would.
        writeAll(m_file, R"({"a":"other","z":"9"})");
        QCOMPARE(get(store, QStringLiteral("a")), QStringLiteral("1"));
        QCoro::waitFor(store.setString(QStringLiteral("b"), QStringLiteral("2")));
        // The store writes its whole memory and does not merge: "a" goes back to "1" and the
        // foreign key "z" is gone.
        QCOMPARE(readAll(m_file), QByteArray(R"({"a":"1","b":"2"})"));
    }

    // The environment replaces the build's server only where the build allows it (development builds).
    void defaultServerOverride_data()
    {
        QTest::addColumn<QString>("compiled");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<bool>("overrides");
        QTest::addColumn<QString>("expected");
        QTest::newRow("release ignores the environment")
            << "https://pos.example" << "http://attacker.example" << false << "https://pos.example";
        // Spaces around the address are trimmed, whichever source it comes from.
        QTest::newRow("development build takes it")
            << "https://pos.example" << " http://127.0.0.1:5000 " << true << "http://127.0.0.1:5000";
        // An override of spaces only counts as not set, so the compiled address is used even
        // though overriding is allowed.
        QTest::newRow("blank environment") << " https://pos.example " << "  " << true << "https://pos.example";
        QTest::newRow("nothing set") << "" << "" << true << "";
    }
    void defaultServerOverride()
    {
        QFETCH(QString, compiled);
        QFETCH(QString, environment);
        QFETCH(bool, overrides);
        QFETCH(QString, expected);
        // The choice depends on its three arguments alone, so the behaviour of a release build can
        // be checked from a development build.
        QCOMPARE(TilloraDefaults::chooseBaseUrl(compiled, environment, overrides), expected);
    }

    // This build's own answer follows its setting (the tests run a development build).
    void defaultServerOfThisBuild()
    {
        const QByteArray saved = qgetenv("TILLORA_DEFAULT_SERVER");
        // The unusual port serves as a marker: finding 4999 in the result shows that the address
        // came from the environment.
        qputenv("TILLORA_DEFAULT_SERVER", "http://127.0.0.1:4999");
        const QString url = TilloraDefaults::baseUrl();
        qunsetenv("TILLORA_DEFAULT_SERVER");
        const QString without = TilloraDefaults::baseUrl();
        // A variable that was not set before stays unset. It is restored ahead of the checks,
        // since a failing one would leave the function early.
        if (!saved.isNull())
            qputenv("TILLORA_DEFAULT_SERVER", saved);
        QVERIFY(!without.contains(QStringLiteral("4999")));
        if (TilloraDefaults::environmentOverrides())
            QVERIFY2(url.startsWith(QStringLiteral("http://127.0.0.1:4999")), qPrintable(url));
        else
            QCOMPARE(url, without);
    }

    void textIsUtf8WithoutIndentation()
    {
        LocalStore store(m_file);
        const QByteArray expected = QStringLiteral("{\"note\":\"Bàn số 5 \\\"VIP\\\"\"}").toUtf8();
        QCoro::waitFor(store.setString(QStringLiteral("note"), QStringLiteral("Bàn số 5 \"VIP\"")));
        QCOMPARE(readAll(m_file), expected);
    }
};

// Provides the event loop on which the store's tasks resume, with no display needed.
QTEST_GUILESS_MAIN(TestLocalStore)
#include "tst_local_store.moc"
