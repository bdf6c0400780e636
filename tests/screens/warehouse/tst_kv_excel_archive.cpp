// ctest-label: integration
// The import guard against the sandbox: the file is archived before its rows are applied, every
// attempt; one archived document is applied once per form; a failed archive or a failed import
// records nothing; a lost reply is retried with the same request key.
#include "kv_excel.h"

#include "api_client.h"
#include "services/save_guard.h"
#include "support/sandbox_sign_in.h"

#include <QtTest/QTest>

namespace {

const QString kUploadPath = QStringLiteral("/api/documents/import-upload");

KvSpreadsheetData kvArchiveCsv(const QByteArray &bytes, const QString &name = QStringLiteral("kiem kho.csv"))
{
    return kvSpreadsheetDataFromBytes(bytes, name);
}

} // namespace

class TestKvExcelArchive : public QObject, protected SandboxSignIn
{
    Q_OBJECT
    int m_runs = 0;

    std::function<QCoro::Task<>()> counting()
    {
        return [this]() -> QCoro::Task<> {
            ++m_runs;
            co_return;
        };
    }

private Q_SLOTS:
    void init()
    {
        sandbox::reset();
        sandbox::clearRequests();
        useSandboxHome();
        signInAtSandbox(QStringLiteral("kho.nam"), QStringLiteral("7531"));
        m_runs = 0;
    }
    void cleanup() { releaseSignIn(); }

    void appliesOneArchivedFileOncePerForm()
    {
        const KvSpreadsheetData data = kvArchiveCsv("Mã;Số lượng\n00060;2\n");
        auto form = std::make_shared<QSet<QString>>();
        runTask(kvArchiveThenImport(m_api->documents(), data, form, counting(), QStringLiteral("Kho — Nhập kiểm kho")));
        QCOMPARE(m_runs, 1);
        QCOMPARE(form->size(), 1);

        const auto sent = sandbox::logged("POST", kUploadPath);
        QCOMPARE(sent.size(), 1);
        const Json body = sandbox::bodyOf(sent[0]);
        QCOMPARE(QByteArray::fromBase64(QByteArray::fromStdString(body["data"].get<std::string>())), data.bytes);
        QCOMPARE(body["original_name"], "kiem kho.csv");
        QCOMPARE(body["mime_type"], "text/csv");
        QCOMPARE(body["source_screen"], "Kho — Nhập kiểm kho");

        // The same file again in the same form: archived again, not applied again.
        runTask(kvArchiveThenImport(m_api->documents(), data, form, counting(), QStringLiteral("Kho — Nhập kiểm kho")));
        QCOMPARE(m_runs, 1);
        QCOMPARE(sandbox::logged("POST", kUploadPath).size(), 2);
        // A newly opened form applies it.
        auto other = std::make_shared<QSet<QString>>();
        runTask(kvArchiveThenImport(m_api->documents(), data, other, counting(), QStringLiteral("Kho — Nhập kiểm kho")));
        QCOMPARE(m_runs, 2);
        QCOMPARE(*other, *form);
    }

    void failuresRecordNothing()
    {
        KvSpreadsheetData data = kvArchiveCsv("Mã,SL\nA,1\n");
        data.fileName.clear();
        auto form = std::make_shared<QSet<QString>>();

        // The archive refused: no import.
        sandbox::scriptReply("POST", kUploadPath, Json{{"error", "Ổ lưu trữ đầy"}}, 0, 507);
        try {
            runTask(kvArchiveThenImport(m_api->documents(), data, form, counting(), QStringLiteral("Kho — Xuất kho")));
            QFAIL("the archive failed");
        } catch (const ApiException &e) {
            QCOMPARE(e.message, QStringLiteral("Ổ lưu trữ đầy"));
        }
        QCOMPARE(m_runs, 0);

        // The import failed: the document is not recorded, and the same file applies after the fix.
        const auto failing = []() -> QCoro::Task<> {
            throw KvImportException(QStringLiteral("Dòng 2, cột 2 (SL), giá trị \"x\": không phải số hợp lệ."));
            co_return;
        };
        QVERIFY_THROWS_EXCEPTION(KvImportException, runTask(kvArchiveThenImport(m_api->documents(), data, form, failing,
                                                                                 QStringLiteral("Kho — Xuất kho"))));
        QVERIFY(form->isEmpty());
        runTask(kvArchiveThenImport(m_api->documents(), data, form, counting(), QStringLiteral("Kho — Xuất kho")));
        QCOMPARE(m_runs, 1);
        QCOMPARE(form->size(), 1);
        // A file without a name is archived as "import.xlsx" (and so typed as a workbook).
        const Json body = sandbox::bodyOf(sandbox::logged("POST", kUploadPath).last());
        QCOMPARE(body["original_name"], "import.xlsx");
        QCOMPARE(body["mime_type"], "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

        // No bytes: refused before anything is sent.
        KvSpreadsheetData empty = data;
        empty.bytes.clear();
        const qsizetype posted = sandbox::logged("POST", kUploadPath).size();
        QVERIFY_THROWS_EXCEPTION(KvImportException, runTask(kvArchiveThenImport(m_api->documents(), empty, form, counting(),
                                                                                 QStringLiteral("Kho — Xuất kho"))));
        QCOMPARE(sandbox::logged("POST", kUploadPath).size(), posted);
    }

    void repliesWithoutAnIdApplyEveryTime_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("runs");
        QTest::addColumn<QStringList>("recorded");
        QTest::newRow("no id at all") << R"({"ok":true})" << 2 << QStringList{};
        QTest::newRow("document_id") << R"({"document_id":9})" << 1 << QStringList{"9"};
        QTest::newRow("id before document_id") << R"({"id":"d-1","document_id":"d-2"})" << 1 << QStringList{"d-1"};
    }
    void repliesWithoutAnIdApplyEveryTime()
    {
        QFETCH(QString, reply);
        QFETCH(int, runs);
        QFETCH(QStringList, recorded);
        const KvSpreadsheetData data = kvArchiveCsv("Mã,SL\nA,1\n");
        auto form = std::make_shared<QSet<QString>>();
        for (int i = 0; i < 2; ++i) {
            sandbox::scriptReply("POST", kUploadPath, Json::parse(reply.toStdString()));
            runTask(kvArchiveThenImport(m_api->documents(), data, form, counting(), QStringLiteral("Kho — Xuất kho")));
        }
        QCOMPARE(m_runs, runs);
        QCOMPARE(*form, QSet<QString>(recorded.begin(), recorded.end()));
    }

    // A reply lost on the way: the retry of the same file carries the same request key, so the
    // library answers with the first upload.
    void aLostReplyIsRetriedWithItsKey()
    {
        const KvSpreadsheetData data = kvArchiveCsv("Mã,SL\nB,3\n");
        auto form = std::make_shared<QSet<QString>>();
        RequestKey key;
        sandbox::script({{"method", "POST"}, {"path", kUploadPath.toStdString()}, {"drop_reply", true}});
        try {
            runTask(kvArchiveThenImport(m_api->documents(), data, form, counting(), QStringLiteral("Kho — Xuất kho"), &key));
            QFAIL("the reply was dropped");
        } catch (const ApiException &e) {
            QVERIFY(outcomeUnknown(e));
        }
        QCOMPARE(m_runs, 0);
        runTask(kvArchiveThenImport(m_api->documents(), data, form, counting(), QStringLiteral("Kho — Xuất kho"), &key));
        QCOMPARE(m_runs, 1);
        const auto sent = sandbox::logged("POST", kUploadPath);
        QCOMPARE(sent.size(), 2);
        QVERIFY(!sent[0]["headers"]["idempotency-key"].get<std::string>().empty());
        QCOMPARE(sent[0]["headers"]["idempotency-key"], sent[1]["headers"]["idempotency-key"]);
        QVERIFY(!key.inDoubt());
        // The next file gets a key of its own.
        runTask(kvArchiveThenImport(m_api->documents(), kvArchiveCsv("Mã,SL\nC,1\n"), form, counting(),
                                    QStringLiteral("Kho — Xuất kho"), &key));
        QVERIFY(sandbox::logged("POST", kUploadPath).last()["headers"]["idempotency-key"]
                != sent[0]["headers"]["idempotency-key"]);
    }
};

QTEST_MAIN(TestKvExcelArchive)
#include "tst_kv_excel_archive.moc"
