// ctest-label: integration
// The template link of an empty document form against the sandbox: the template of the form's kind
// is written where the user chose and confirmed; a cancel writes and says nothing; a double press
// saves once; the purchase template takes its price-book columns from the server, and none when
// that read fails.
#include "kv_excel_empty_import_state.h"

#include "support/sandbox_sign_in.h"
#include "ui/app_messenger.h"

#include <QDir>
#include <QSignalSpy>
#include <qcoro/qcorosignal.h>
#include <QtTest/QTest>

class TestKvExcelEmptyImportState : public QObject, protected SandboxSignIn
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_outDir;
    int m_asked = 0;
    bool m_hold = false; // the dialog stays open until proceed()

    QString outPath(const QString &name) const { return m_outDir->filePath(name); }

    KvSavePathAsk answer(std::optional<QString> path)
    {
        return [this, path](QString title, QString suggested) -> QCoro::Task<std::optional<QString>> {
            ++m_asked;
            m_lastSuggested = suggested;
            m_lastTitle = title;
            if (m_hold)
                co_await qCoro(this, &TestKvExcelEmptyImportState::proceed);
            co_return path;
        };
    }
    QString m_lastSuggested, m_lastTitle;

    QStringList writtenHeaders(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("<not written>")};
        return kvSpreadsheetDataFromBytes(f.readAll(), path).headers;
    }

Q_SIGNALS:
    void proceed();

private Q_SLOTS:
    void init()
    {
        m_outDir = std::make_unique<QTemporaryDir>();
        m_hold = false;
        sandbox::reset();
        useSandboxHome();
        signInAtSandbox(QStringLiteral("kho.nam"), QStringLiteral("7531"));
        m_asked = 0;
    }
    void cleanup() { releaseSignIn(); }

    void savesTheTemplateOfItsKind()
    {
        const QString path = outPath(QStringLiteral("kiem"));
        KvExcelEmptyImportState state(m_api->warehouse(), m_shell->messenger(), KvTemplateKind::stocktake, answer(path));
        QSignalSpy saved(&state, &KvExcelEmptyImportState::templateSaved);
        m_hold = true;
        state.saveTemplate();
        QVERIFY(state.savingTemplate());
        state.saveTemplate(); // a double press while the dialog of the first is open
        emit proceed();
        QTRY_COMPARE(saved.size(), 1);
        QVERIFY(!state.savingTemplate());
        QCOMPARE(m_asked, 1);
        QCOMPARE(m_lastSuggested, QStringLiteral("MauFileKiemKho.xlsx"));
        QCOMPARE(m_lastTitle, QStringLiteral("Lưu file mẫu"));
        QCOMPARE(writtenHeaders(path + QStringLiteral(".xlsx")).size(), 13);
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã lưu file mẫu vào ") + path + QStringLiteral(".xlsx"));
    }

    void aCancelWritesAndSaysNothing()
    {
        KvExcelEmptyImportState state(m_api->warehouse(), m_shell->messenger(), KvTemplateKind::issue, answer(std::nullopt));
        QSignalSpy saving(&state, &KvExcelEmptyImportState::savingTemplateChanged);
        state.saveTemplate();
        QTRY_VERIFY(!state.savingTemplate() && saving.size() == 2);
        QCOMPARE(m_asked, 1);
        QVERIFY(!m_shell->messenger().shown());
        QVERIFY(QDir(m_outDir->path()).isEmpty());
    }

    void purchaseColumnsFollowThePriceBooks_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("books");
        QTest::addColumn<int>("columns");
        // The branch's two books (the sandbox's own), the general price without a column.
        QTest::newRow("two books besides the general price") << 200 << QString() << 16;
        QTest::newRow("the read fails") << 500 << R"({"error":"Lỗi máy chủ"})" << 14;
    }
    void purchaseColumnsFollowThePriceBooks()
    {
        QFETCH(int, status);
        QFETCH(QString, books);
        QFETCH(int, columns);
        if (!books.isEmpty())
            sandbox::scriptReply("GET", QStringLiteral("/api/warehouse/price-books"), Json::parse(books.toStdString()), 0, status);
        const QString path = outPath(QStringLiteral("nhap.XLSX"));
        KvExcelEmptyImportState state(m_api->warehouse(), m_shell->messenger(), KvTemplateKind::purchaseIn, answer(path));
        QSignalSpy saved(&state, &KvExcelEmptyImportState::templateSaved);
        state.saveTemplate();
        QTRY_COMPARE(saved.size(), 1);
        const QStringList headers = writtenHeaders(path); // written as chosen, capitals and all
        QCOMPARE(headers.size(), columns);
        if (columns == 16)
            QCOMPARE(headers.mid(11, 2), (QStringList{"Giá theo bảng giá — Giá sỉ", "Giá theo bảng giá — Giá thành viên"}));
        QFile::remove(path);
    }
};

QTEST_MAIN(TestKvExcelEmptyImportState)
#include "tst_kv_excel_empty_import_state.moc"
