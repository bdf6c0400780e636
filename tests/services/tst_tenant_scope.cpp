/*
 * Checks how a server address becomes an origin, a host and a settings key, which saved address is
 * used at start-up, and how older keys in the preferences file move to the scoped ones. The first
 * tests call the TenantScope functions on plain strings, row by row from their _data slots. The
 * last one goes through a real file: it writes the row's JSON, runs restoreAtStart on a LocalStore
 * over it, and compares both the returned scope and what reached the disk. It then repeats the
 * start on the same file, where no further write may happen.
 */
#include "api_client.h"
#include "services/local_store.h"
#include "services/tenant_scope.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

// The folder lives as long as the test object, so all migration rows share it and each needs a
// file name of its own.
class TestTenantScope : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void originOf_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("host");
        // The path goes too: an origin is only scheme, host and any port that is not the scheme's
        // default.
        QTest::newRow("default port dropped, case folded")
            << "https://Host.Example:443/api" << "https://host.example" << "host.example";
        QTest::newRow("other port kept") << "https://a.example:8443" << "https://a.example:8443" << "a.example";
        QTest::newRow("http default port dropped") << "http://a.example:80/x" << "http://a.example" << "a.example";
        // Without a scheme, a private address gets http and port 3000; a written port, as in the
        // localhost row below, replaces the 3000.
        QTest::newRow("private address gets its port")
            << "192.168.1.5" << "http://192.168.1.5:3000" << "192.168.1.5";
        QTest::newRow("localhost keeps a written port")
            << "localhost:4000" << "http://localhost:4000" << "localhost";
        // The expected values come from the functions under test, so this row shows that an empty
        // address and the production address agree, not what the origin is.
        const QString prodOrigin = TenantScope::originOf(TilloraApiClient::productionBaseUrl());
        QTest::newRow("empty is the production server")
            << "" << prodOrigin << TenantScope::hostOf(TilloraApiClient::productionBaseUrl());
    }
    void originOf()
    {
        QFETCH(QString, url);
        QFETCH(QString, origin);
        QFETCH(QString, host);
        // Two empty origins would compare equal below, so an empty expectation fails first.
        QVERIFY(!origin.isEmpty());
        QCOMPARE(TenantScope::originOf(url), origin);
        QCOMPARE(TenantScope::hostOf(url), host);
        QCOMPARE(TenantScope::serverUrlKey(url), QStringLiteral("server_url@") + origin);
    }

    void keysAndOriginChanges()
    {
        QCOMPARE(TenantScope::tenantKey(QStringLiteral("https://a.example"), QStringLiteral("branch_id")),
                 QStringLiteral("t::https://a.example::branch_id"));
        QVERIFY(!TenantScope::originChanged(QStringLiteral("https://A.example/"), QStringLiteral("https://a.example:443")));
        QVERIFY(TenantScope::originChanged(QStringLiteral("https://a.example"), QStringLiteral("https://b.example")));
        // The bare address stands for port 3000, so port 3001 is another origin.
        QVERIFY(TenantScope::originChanged(QStringLiteral("192.168.1.5"), QStringLiteral("192.168.1.5:3001")));
    }

    // The order is the scoped address if acceptable, then the legacy one if it shares the
    // default's origin, then the default.
    void resolveServerUrl_data()
    {
        QTest::addColumn<QString>("defaultUrl");
        QTest::addColumn<QString>("legacy");
        QTest::addColumn<QString>("scoped");
        QTest::addColumn<QString>("expected");
        const QString def = QStringLiteral("https://pos.example");
        QTest::newRow("nothing saved") << def << "" << "" << def;
        QTest::newRow("scoped address wins") << def << "https://pos.example" << "https://other.example/"
                                             << "https://other.example";
        // Plain http is accepted here because the address is private; the rows below refuse it for
        // a public name and for 8.8.8.8.
        QTest::newRow("scoped private address") << def << "" << "192.168.1.5" << "http://192.168.1.5:3000";
        QTest::newRow("scoped localhost ignored") << def << "" << "http://localhost:3000" << def;
        QTest::newRow("scoped loopback ignored") << def << "" << "127.0.0.1:3000" << def;
        QTest::newRow("scoped plain http to a public name ignored") << def << "" << "http://pos.other.example" << def;
        QTest::newRow("scoped plain http to a public address ignored") << def << "" << "http://8.8.8.8:3000" << def;
        QTest::newRow("scoped blank falls to legacy") << def << "https://pos.example/" << "   " << def;
        // Origins are compared, but the legacy address is returned as it was written, with its
        // capitals and port.
        QTest::newRow("legacy on same origin") << def << "https://POS.example:443" << ""
                                               << "https://POS.example:443";
        QTest::newRow("legacy on another origin") << def << "https://old.example" << "" << def;
        QTest::newRow("default normalised") << "pos.example/" << "" << "" << "https://pos.example";
    }
    void resolveServerUrl()
    {
        QFETCH(QString, defaultUrl);
        QFETCH(QString, legacy);
        QFETCH(QString, scoped);
        QFETCH(QString, expected);
        QCOMPARE(TenantScope::resolveServerUrl(defaultUrl, legacy, scoped), expected);
    }

    // The start-up moves the older keys onto the scoped ones, so a second server gets its own branch.
    void restoreAtStartMigratesOlderKeys_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("serverUrl");
        QTest::addColumn<QString>("branchId");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("first start")
            << QByteArray("{}") << "https://pos.example" << "<none>"
            << QByteArray("{\"server_url@https://pos.example\":\"https://pos.example\"}");
        // Two origins are in play: the address is stored under the default server's origin
        // (pos.example), the branch under that of the server in use (b.example). Branch 7 moves to
        // the new key and all three auth_token keys go, while app_lang and the old address key
        // stay.
        QTest::newRow("host-scoped address and branch, tokens deleted")
            << QByteArray("{\"server_url@pos.example\":\"https://b.example\",\"t::b.example::branch_id\":\"7\","
                          "\"auth_token\":\"x\",\"t::https://b.example::auth_token\":\"y\",\"t::b.example::auth_token\":\"z\",\"app_lang\":\"en\"}")
            << "https://b.example" << "7"
            << QByteArray("{\"server_url@pos.example\":\"https://b.example\",\"app_lang\":\"en\","
                          "\"server_url@https://pos.example\":\"https://b.example\",\"t::https://b.example::branch_id\":\"7\"}");
        // Branch 2 wins over the host-scoped 1 and the global 0, and both older keys are deleted.
        QTest::newRow("scoped branch preferred over older ones")
            << QByteArray("{\"server_url@https://pos.example\":\"https://b.example\",\"t::https://b.example::branch_id\":\"2\","
                          "\"t::b.example::branch_id\":\"1\",\"branch_id\":\"0\"}")
            << "https://b.example" << "2"
            << QByteArray("{\"server_url@https://pos.example\":\"https://b.example\",\"t::https://b.example::branch_id\":\"2\"}");
        QTest::newRow("global branch on the same origin")
            << QByteArray("{\"server_url\":\"https://pos.example/\",\"branch_id\":\"3\"}") << "https://pos.example/"
            << "3"
            << QByteArray("{\"server_url\":\"https://pos.example/\",\"server_url@https://pos.example\":\"https://pos.example\","
                          "\"t::https://pos.example::branch_id\":\"3\"}");
        // Branch 3 belongs to old.example; carried over, it would select a wrong branch on
        // pos.example. The old server_url itself stays.
        QTest::newRow("global branch of another server is dropped")
            << QByteArray("{\"server_url\":\"https://old.example\",\"branch_id\":\"3\"}") << "https://pos.example"
            << "<none>"
            << QByteArray("{\"server_url\":\"https://old.example\",\"server_url@https://pos.example\":\"https://pos.example\"}");
    }
    void restoreAtStartMigratesOlderKeys()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, serverUrl);
        QFETCH(QString, branchId);
        QFETCH(QByteArray, after);
        const QString path = QDir(m_dir.path()).filePath(QString::fromLatin1(QTest::currentDataTag()) + ".json");
        {
            // The block closes the file, so its content is on disk before the store reads it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        // What each write put on disk (read back as it is flushed).
        QStringList flushed;
        // Parsing and dumping again, as is done with the expected JSON, keeps differences in
        // spacing out of the comparison.
        LocalStore::setSyncForTests([&flushed](QFile &file) {
            QFile written(file.fileName());
            if (written.open(QIODevice::ReadOnly))
                flushed << qstr(parseJson(written.readAll()).dump());
            return true;
        });
        // The hook is static and refers to the local list, so it must be removed even when a check
        // returns early. Declared after the list and before the stores, the guard runs once the
        // stores are gone and while the list still exists.
        const auto unhook = qScopeGuard([] { LocalStore::setSyncForTests({}); });
        LocalStore store(path);
        const RestoredScope restored = TenantScope::restoreAtStart(&store, QStringLiteral("https://pos.example"));
        // The list of writes is complete only once the store has finished writing.
        QCoro::waitFor(store.written());
        QCOMPARE(restored.serverUrl, TilloraApiClient::normalizeBaseUrl(serverUrl));
        QCOMPARE(restored.branchId.value_or(QStringLiteral("<none>")), branchId);
        // One write: the branch's copy never reaches the disk apart from the deletion of its older keys.
        QCOMPARE(flushed, QStringList{qstr(parseJson(after).dump())});

        // The next launch finds everything in place: it writes nothing.
        flushed.clear();
        LocalStore again(path);
        const RestoredScope second = TenantScope::restoreAtStart(&again, QStringLiteral("https://pos.example"));
        QCoro::waitFor(again.written());
        QCOMPARE(second.branchId, restored.branchId);
        QCOMPARE(flushed, QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestTenantScope)
#include "tst_tenant_scope.moc"
