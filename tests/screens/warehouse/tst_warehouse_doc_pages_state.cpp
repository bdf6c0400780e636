// ctest-label: integration
// Transfers and internal use against the sandbox, as Sala's storekeeper: the list by kind with a
// transfer counted once and its detail (a late detail of a row folded meanwhile dropped), the form's
// start and its catalogue (a late catalogue of an earlier source dropped), a pack-barcode line moving
// factor × quantity on the server, the save's checks and body, a double press, a lost reply and a
// second till, a lost reply then a correction (only what is still missing goes), the leave question,
// and the import of a file written by openpyxl.
#include "api_client.h"
#include "l10n.h"
#include "platform/machine_interfaces.h"
#include "services/api/warehouse_api.h"
#include "services/save_guard.h"
#include "support/sandbox_sign_in.h"
#include "utils/fmt.h"
#include "utils/json_read.h"
#include "utils/kv_numbers.h"
#include "warehouse_doc_form_page_state.h"
#include "warehouse_doc_line_list_model.h"
#include "warehouse_doc_page_state.h"
#include "widgets/confirm_dialog_state.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

const QString kWhDocSala = QStringLiteral("wh-sala");
const QString kWhDocKitchen = QStringLiteral("wh-sala-bep");
const QString kWhDocGrocery = QStringLiteral("wh-sala-tap-hoa");

// The stock of one item as a warehouse's list gives it now.
double whDocStockAt(ApiService &api, const QString &warehouseId, const QString &itemId)
{
    const Json rows = warehouseId == kWhDocKitchen ? runTask(api.warehouse().getInventory(warehouseId))
                                                   : runTask(api.warehouse().getWarehouseSkus(warehouseId));
    for (const Json &row : rows) {
        if (kvs(at(row, "id")) == itemId)
            return kvn(at(row, "stock")).toDouble();
    }
    return 0;
}

bool whDocWait(QSignalSpy &spy, int count)
{
    for (int i = 0; i < 60 && spy.size() < count; ++i)
        spy.wait(500);
    return spy.size() >= count;
}

// A picker that hands over one path, as the person would choose it.
class WhDocPicker : public FileDialogs
{
public:
    explicit WhDocPicker(QString path) : m_path(std::move(path)) {}
    QCoro::Task<std::optional<QString>> pickOne(QString, QList<FileFilter>) override
    {
        std::optional<QString> path = m_path;
        co_return path;
    }

private:
    QString m_path;
};

// A workbook written by openpyxl: a header row and the given rows (Python literals).
QString whDocOpenpyxlFile(const QTemporaryDir &dir, const QString &name, const QString &rows)
{
    const QString path = dir.filePath(name);
    const QString script = QStringLiteral(
        "import openpyxl,sys\n"
        "wb=openpyxl.Workbook(); ws=wb.active\n"
        "ws.append(['Mã hàng','Mã vạch','Tên hàng','Số lượng','Lô','Hạn sử dụng'])\n"
        "for r in %1: ws.append(r)\n"
        "wb.save(sys.argv[1])\n").arg(rows);
    QProcess p;
    p.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"),
            {QStringLiteral("-c"), script, path});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        qFatal("openpyxl could not write %s: %s", qPrintable(name), p.readAllStandardError().constData());
    return path;
}

} // namespace

class TestWarehouseDocPagesState : public QObject, protected SandboxSignIn
{
    Q_OBJECT
    QList<Json> m_warehouses;
    QList<std::pair<QString, bool>> m_toasts;

    std::unique_ptr<WarehouseDocPageState> listOf(WhDocType kind)
    {
        auto page = std::make_unique<WarehouseDocPageState>(m_api->warehouse(), m_api->documents(), *m_shell,
                                                            QStringLiteral("Bùi Hải Nam"), kind, m_warehouses, kWhDocSala);
        QSignalSpy done(page.get(), &WarehouseDocPageState::loadFinished);
        page->load();
        if (!whDocWait(done, 1))
            qFatal("the list never loaded");
        return page;
    }
    std::unique_ptr<WarehouseDocFormPageState> formOf(WhDocType kind, const QString &current = kWhDocSala,
                                                      bool waitForItems = true)
    {
        auto form = std::make_unique<WarehouseDocFormPageState>(m_api->warehouse(), m_api->documents(), *m_shell,
                                                                QStringLiteral("Bùi Hải Nam"), kind, m_warehouses, current);
        QSignalSpy items(form.get(), &WarehouseDocFormPageState::itemsFinished);
        if (waitForItems && !whDocWait(items, 1))
            qFatal("the items never came");
        return form;
    }
    static void scan(WarehouseDocFormPageState &form, const QString &code)
    {
        form.search()->setQuery(code);
        form.search()->submit();
    }
    // Saves and waits for the outcome; true when the form closed saved.
    static bool saved(WarehouseDocFormPageState &form)
    {
        QSignalSpy done(&form, &WarehouseDocFormPageState::saveFinished);
        QSignalSpy closed(&form, &WarehouseDocFormPageState::closed);
        form.save();
        whDocWait(done, 1);
        return closed.size() == 1 && closed.at(0).at(0).toBool();
    }
    void transferOnServer(const char *body)
    {
        runTask(m_api->warehouse().transferStock(Json::parse(body), RequestKey::make(QStringLiteral("t_"))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        useSandboxHome();
        L10n::setLocale(QStringLiteral("vi"));
    }
    void init()
    {
        sandbox::reset();
        signInAtSandbox(QStringLiteral("kho.nam"), QStringLiteral("7531"));
        m_warehouses.clear();
        for (const Json &w : runTask(m_api->warehouse().getWarehouses()))
            m_warehouses.append(w);
        m_toasts.clear();
        m_shell->messenger().setToastRoute([this](const QString &text, bool isError) { m_toasts.append({text, isError}); });
        sandbox::clearRequests();
    }
    void cleanup()
    {
        Machine::setFileDialogs(nullptr);
        releaseSignIn();
    }

    // ---- The list

    void listsOneKindWithATransferCountedOnce()
    {
        transferOnServer(R"({"from_warehouse_id":"wh-sala","to_warehouse_id":"wh-sala-tap-hoa","note":"Bổ sung quầy tạp hóa",
            "lines":[{"stock_type":"sku","item_id":"sku-coca","qty":48},{"stock_type":"sku","item_id":"sku-cf-hat-250","qty":35}]})");
        runTask(m_api->warehouse().issueInternalUse(Json::parse(
            R"({"warehouse_id":"wh-sala-bep","note":"","reason":"internal_use","lines":[{"stock_type":"inventory","item_id":"ing-ca-phe","qty":250}]})"),
            RequestKey::make(QStringLiteral("t_"))));
        sandbox::clearRequests();

        auto page = listOf(WhDocType::transfer);
        QVERIFY(sandbox::requestLines().contains(QStringLiteral("GET /api/warehouse/documents")));
        QCOMPARE(sandbox::logged("GET", QStringLiteral("/api/warehouse/documents")).at(0)["query"], "type=transfer");
        const QVariantMap first = page->documents()->rows().first();
        QCOMPARE(first.value("codeText").toString(), QStringLiteral("CH000001"));
        // Six stored lines (coffee from two lots, each way) are three; the value is counted once.
        QCOMPARE(first.value("linesText").toString(), QStringLiteral("3"));
        QCOMPARE(first.value("valueText").toString(), Fmt::money(48 * 7000 + 30 * 72000 + 5 * 74000));
        QCOMPARE(first.value("fromText").toString(), QStringLiteral("Kho Sala"));
        QCOMPARE(first.value("toText").toString(), QStringLiteral("Kho tạp hóa Sala"));
        QCOMPARE(first.value("createdBy").toString(), QStringLiteral("Bùi Hải Nam"));
        for (const Json &doc : page->documentRecords())
            QCOMPARE(kvs(at(doc, "type")), QStringLiteral("transfer"));

        // Two words in the other order, without accents, in capitals.
        page->setQuery(QStringLiteral("TAP HOA bo sung"));
        QCOMPARE(page->documents()->count(), 1);
        page->setQuery(QStringLiteral("bổ sung kho bếp"));
        QCOMPARE(page->documents()->count(), 0);
        page->setQuery(QStringLiteral("   "));
        QCOMPARE(page->documents()->count(), int(page->documentRecords().size()));

        // The detail lists the outgoing lines only, their quantities without the sign.
        QSignalSpy detail(page.get(), &WarehouseDocPageState::detailFinished);
        page->toggleExpand(first.value("docId").toString());
        QVERIFY(whDocWait(detail, 1));
        QCOMPARE(page->detailNote(), QStringLiteral("Bổ sung quầy tạp hóa"));
        const QVariantList lines = page->detailLines();
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0).toMap().value("qty").toString(), QStringLiteral("48"));
        QCOMPARE(lines.at(1).toMap().value("lot").toString(), QStringLiteral("RB2607"));
        QVERIFY(page->documents()->rows().first().value("expanded").toBool());
        // Tapping it again folds it without a request.
        sandbox::clearRequests();
        page->toggleExpand(first.value("docId").toString());
        QCOMPARE(page->expandedId(), QString());
        QVERIFY(sandbox::requestLines().isEmpty());

        auto internal = listOf(WhDocType::internalUse);
        QCOMPARE(internal->documents()->rows().first().value("linesText").toString(), QStringLiteral("1"));
        for (const Json &doc : internal->documentRecords())
            QCOMPARE(kvs(at(doc, "type")), QStringLiteral("internal_use"));
    }

    void aLateDetailOfAFoldedRowIsDropped()
    {
        transferOnServer(R"({"from_warehouse_id":"wh-sala","to_warehouse_id":"wh-sala-bep","note":"A",
            "lines":[{"stock_type":"sku","item_id":"sku-coca","qty":1}]})");
        transferOnServer(R"({"from_warehouse_id":"wh-sala","to_warehouse_id":"wh-sala-bep","note":"B",
            "lines":[{"stock_type":"sku","item_id":"sku-keo-dua","qty":2}]})");
        auto page = listOf(WhDocType::transfer);
        // The first row's detail is held until the second's has come.
        sandbox::hold("GET", QStringLiteral("/api/warehouse/documents/sd-1"));
        QSignalSpy detail(page.get(), &WarehouseDocPageState::detailFinished);
        page->toggleExpand(QStringLiteral("sd-1"));
        QTRY_VERIFY(!sandbox::logged("GET", QStringLiteral("/api/warehouse/documents/sd-1")).isEmpty());
        page->toggleExpand(QStringLiteral("sd-2"));
        QVERIFY(whDocWait(detail, 1));
        QCOMPARE(sandbox::release("GET", QStringLiteral("/api/warehouse/documents/sd-1")), 1);
        QVERIFY(whDocWait(detail, 2));
        QCOMPARE(page->expandedId(), QStringLiteral("sd-2"));
        QCOMPARE(page->detailNote(), QStringLiteral("B"));
        QCOMPARE(page->detailLines().first().toMap().value("name").toString(), QStringLiteral("Kẹo dừa Bến Tre 400g"));
    }

    void aFirstFailedLoadShowsItsErrorAndALaterOneKeepsTheList()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/warehouse/documents"), Json{{"error", "Máy chủ bận"}}, 0, 503);
        auto page = listOf(WhDocType::transfer);
        QVERIFY(!page->loaded());
        QCOMPARE(page->errorMessage(), QStringLiteral("Không tải được phiếu (Máy chủ bận)"));
        QSignalSpy done(page.get(), &WarehouseDocPageState::loadFinished);
        page->load();
        QVERIFY(whDocWait(done, 1));
        QVERIFY(page->loaded());
        const int shown = page->documents()->count();
        QVERIFY(shown > 0);
        sandbox::scriptReply("GET", QStringLiteral("/api/warehouse/documents"), Json{{"error", "Máy chủ bận"}}, 0, 503);
        page->load();
        QVERIFY(whDocWait(done, 2));
        QCOMPARE(page->errorMessage(), QString());
        QCOMPARE(page->documents()->count(), shown);
    }

    // ---- The form

    void startsOnTheCurrentWarehouseAndReadsItsKindOfItems()
    {
        auto kitchen = formOf(WhDocType::transfer, kWhDocKitchen);
        QCOMPARE(kitchen->fromWarehouseId(), kWhDocKitchen);
        QCOMPARE(kitchen->toWarehouseId(), kWhDocSala);
        QVERIFY(!kitchen->retailSource());
        QVERIFY(sandbox::requestLines().contains(QStringLiteral("GET /api/inventory")));
        QCOMPARE(kvs(at(kitchen->items().at(0), "id")), QStringLiteral("ing-ca-phe"));
        QVERIFY(!kitchen->dirty());

        auto use = formOf(WhDocType::internalUse, QStringLiteral("wh-none"));
        QCOMPARE(use->fromWarehouseId(), kWhDocSala);
        QCOMPARE(use->toWarehouseId(), QString());
        QCOMPARE(use->items().size(), 16);
    }

    void aLateCatalogueOfAnEarlierSourceIsDropped()
    {
        // The first source's catalogue is held until the grocery's has come.
        sandbox::hold("GET", QStringLiteral("/api/skus"));
        auto form = formOf(WhDocType::transfer, kWhDocSala, false);
        QSignalSpy items(form.get(), &WarehouseDocFormPageState::itemsFinished);
        QTRY_VERIFY(!sandbox::logged("GET", QStringLiteral("/api/skus")).isEmpty());
        form->chooseSource(kWhDocGrocery);
        // Until the grocery's own items are there, nothing of the last source is offered.
        QCOMPARE(form->items().size(), 0);
        QVERIFY(whDocWait(items, 1));
        QCOMPARE(sandbox::release("GET", QStringLiteral("/api/skus")), 1);
        QVERIFY(whDocWait(items, 2));
        QCOMPARE(form->items().size(), 240);
        QVERIFY(kvs(at(form->items().at(0), "id")).startsWith(QStringLiteral("sku-th-")));
        scan(*form, QStringLiteral("TH001"));
        QCOMPARE(form->lineCount(), 1);
        QCOMPARE(form->line(0).code(), QStringLiteral("TH001"));
        // With a line the source stays.
        QVERIFY(form->sourceLocked());
        form->chooseSource(kWhDocKitchen);
        QCOMPARE(form->fromWarehouseId(), kWhDocGrocery);
        QCOMPARE(form->items().size(), 240);
    }

    void aPackBarcodeLineMovesFactorTimesQuantity()
    {
        auto form = formOf(WhDocType::transfer);
        form->chooseTarget(kWhDocGrocery);
        scan(*form, QStringLiteral("18936012300113")); // a carton of 24 cans
        QCOMPARE(form->line(0).selectedUnit(), QStringLiteral("thùng"));
        form->line(0).qty()->setText(QStringLiteral("5"));
        // 120 cans against 96 in stock: warned, not refused.
        QCOMPARE(form->overStock(), QVariantList{true});
        form->line(0).qty()->setText(QStringLiteral("2"));
        QCOMPARE(form->overStock(), QVariantList{false});
        QCOMPARE(form->totalQtyText(), QStringLiteral("48"));
        QVERIFY(saved(*form));
        const Json sent = sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/warehouse/transfer")).at(0));
        QCOMPARE(sent["lines"][0]["qty"], 48);
        QCOMPARE(whDocStockAt(*m_api, kWhDocSala, QStringLiteral("sku-coca")), 48.0);
        QCOMPARE(whDocStockAt(*m_api, kWhDocGrocery, QStringLiteral("sku-coca")), 48.0);
    }

    void saveChecksAndBodies_data()
    {
        QTest::addColumn<bool>("transfer");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("body");
        QTest::newRow("target is the source") << true << kWhDocSala << "1" << "" << "Kho đích phải khác kho nguồn" << "";
        QTest::newRow("letters") << true << kWhDocKitchen << "abc" << "" << "Thêm ít nhất một dòng hàng" << "";
        QTest::newRow("zero") << false << "" << "0" << "" << "Thêm ít nhất một dòng hàng" << "";
        QTest::newRow("below zero") << false << "" << "-2" << "" << "Thêm ít nhất một dòng hàng" << "";
        QTest::newRow("dot groups thousands")
            << true << kWhDocKitchen << "1.000" << "  giao ca  " << ""
            << R"({"from_warehouse_id":"wh-sala","to_warehouse_id":"wh-sala-bep","note":"giao ca","lines":[{"stock_type":"sku","item_id":"sku-keo-dua","qty":1000}]})";
        QTest::newRow("comma decimal, empty note")
            << false << "" << "1,5" << "   " << ""
            << R"({"warehouse_id":"wh-sala","note":"","reason":"internal_use","lines":[{"stock_type":"sku","item_id":"sku-keo-dua","qty":1.5}]})";
        QTest::newRow("note is the reason")
            << false << "" << "3" << " pha chế " << ""
            << R"({"warehouse_id":"wh-sala","note":"pha chế","reason":"pha chế","lines":[{"stock_type":"sku","item_id":"sku-keo-dua","qty":3}]})";
    }
    void saveChecksAndBodies()
    {
        QFETCH(bool, transfer);
        QFETCH(QString, target);
        QFETCH(QString, qty);
        QFETCH(QString, note);
        QFETCH(QString, refusal);
        QFETCH(QString, body);
        auto form = formOf(transfer ? WhDocType::transfer : WhDocType::internalUse);
        if (!target.isEmpty())
            form->chooseTarget(target);
        scan(*form, QStringLiteral("BK-KD400"));
        form->line(0).qty()->setText(qty);
        form->note()->setText(note);
        QString why;
        const std::optional<Json> made = form->saveBody(&why);
        QCOMPARE(why, refusal);
        QCOMPARE(made.has_value(), refusal.isEmpty());
        if (made)
            QCOMPARE(*made, Json::parse(body.toStdString()));
        else
            QVERIFY(!saved(*form) && m_toasts.last() == std::pair(refusal, true));
    }

    void withoutWarehousesThereIsNothingToSave()
    {
        auto form = std::make_unique<WarehouseDocFormPageState>(m_api->warehouse(), m_api->documents(), *m_shell,
                                                                QString(), WhDocType::transfer, QList<Json>{}, kWhDocSala);
        QCOMPARE(form->fromWarehouseId(), QString());
        QString why;
        QVERIFY(!form->saveBody(&why));
        QCOMPARE(why, QStringLiteral("Chọn kho"));
        QVERIFY(sandbox::requestLines().isEmpty());
    }

    void aDoublePressALostReplyAndASecondTillMoveStockOncePerDocument()
    {
        const QString coca = QStringLiteral("sku-coca");
        const QString transferPath = QStringLiteral("/api/warehouse/transfer");
        auto form = formOf(WhDocType::transfer);
        scan(*form, QStringLiteral("DU-COCA330"));
        // The reply is lost: the stock moved on the server, the form does not know.
        sandbox::script(Json{{"method", "POST"}, {"path", transferPath.toStdString()}, {"drop_reply", true}});
        QVERIFY(!saved(*form));
        QVERIFY(form->inDoubt());
        QVERIFY(m_toasts.last().second);
        QCOMPARE(whDocStockAt(*m_api, kWhDocSala, coca), 95.0);
        // Another look at the list in between shows the document; the form still holds it in doubt.
        QCOMPARE(listOf(WhDocType::transfer)->documents()->rows().at(0).value("codeText").toString(), QStringLiteral("CH000001"));
        QVERIFY(form->inDoubt());
        // Pressed twice: one request, under the first press's key, answered with the first answer.
        QSignalSpy closed(form.get(), &WarehouseDocFormPageState::closed);
        form->save();
        form->save();
        QTRY_COMPARE(closed.size(), 1);
        QVERIFY(closed.at(0).at(0).toBool());
        const QList<Json> sent = sandbox::logged("POST", transferPath);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0)["headers"]["idempotency-key"], sent.at(1)["headers"]["idempotency-key"]);
        QCOMPARE(whDocStockAt(*m_api, kWhDocSala, coca), 95.0);

        // A second till's own document moves its own stock, under its own key.
        auto other = formOf(WhDocType::transfer);
        scan(*other, QStringLiteral("DU-COCA330"));
        QVERIFY(saved(*other));
        const QList<Json> all = sandbox::logged("POST", transferPath);
        QCOMPARE(all.size(), 3);
        QVERIFY(all.at(2)["headers"]["idempotency-key"] != all.at(0)["headers"]["idempotency-key"]);
        QCOMPARE(whDocStockAt(*m_api, kWhDocSala, coca), 94.0);
        auto page = listOf(WhDocType::transfer);
        QCOMPARE(page->documents()->rows().at(0).value("codeText").toString(), QStringLiteral("CH000002"));
        QCOMPARE(page->documents()->rows().at(1).value("codeText").toString(), QStringLiteral("CH000001"));
    }

    // The reply of a transfer is lost and the form is corrected before the next press: that press sends
    // the document in doubt again first, then only what the corrected form still misses, or nothing
    // and says what landed where sending more cannot make it right. Never a second 2 cans.
    void aLostReplyThenACorrection_data()
    {
        QTest::addColumn<QString>("coca");    // the can line's quantity after the correction
        QTest::addColumn<bool>("candy");      // a line of candy added
        QTest::addColumn<int>("posts");       // transfers sent in all
        QTest::addColumn<double>("cocaLeft"); // Kho Sala's cans after the press
        QTest::addColumn<QString>("told");    // the start of the toast
        QTest::addColumn<bool>("red");
        QTest::newRow("unchanged") << "2" << false << 2 << 94.0 << QString() << false;
        QTest::newRow("more cans") << "5" << false << 3 << 91.0
                                   << QStringLiteral("Phiếu CH000001 đã lưu ở lần bấm trước; vừa lập thêm phiếu CH000002") << false;
        QTest::newRow("a line added") << "2" << true << 3 << 94.0
                                      << QStringLiteral("Phiếu CH000001 đã lưu ở lần bấm trước; vừa lập thêm phiếu CH000002") << false;
        QTest::newRow("fewer cans") << "1" << false << 2 << 94.0
                                    << QStringLiteral("Phiếu CH000001 đã lưu ở lần bấm trước; phần sửa không gửi thêm") << true;
    }
    void aLostReplyThenACorrection()
    {
        QFETCH(QString, coca);
        QFETCH(bool, candy);
        QFETCH(int, posts);
        QFETCH(double, cocaLeft);
        QFETCH(QString, told);
        QFETCH(bool, red);
        const QString transferPath = QStringLiteral("/api/warehouse/transfer");
        const double candyBefore = whDocStockAt(*m_api, kWhDocSala, QStringLiteral("sku-keo-dua"));
        const int docsBefore = listOf(WhDocType::transfer)->documents()->rows().size();
        auto form = formOf(WhDocType::transfer);
        scan(*form, QStringLiteral("DU-COCA330"));
        form->line(0).qty()->setText(QStringLiteral("2"));
        sandbox::script(Json{{"method", "POST"}, {"path", transferPath.toStdString()}, {"drop_reply", true}});
        QVERIFY(!saved(*form));
        QVERIFY(form->inDoubt());
        form->line(0).qty()->setText(coca);
        if (candy)
            scan(*form, QStringLiteral("BK-KD400"));
        m_toasts.clear();
        QVERIFY(saved(*form));
        const QList<Json> sent = sandbox::logged("POST", transferPath);
        QCOMPARE(sent.size(), qsizetype(posts));
        QCOMPARE(sent.at(1)["headers"]["idempotency-key"], sent.at(0)["headers"]["idempotency-key"]);
        QCOMPARE(sandbox::bodyOf(sent.at(1)), sandbox::bodyOf(sent.at(0)));
        if (posts > 2)
            QVERIFY(sent.at(2)["headers"]["idempotency-key"] != sent.at(0)["headers"]["idempotency-key"]);
        QCOMPARE(whDocStockAt(*m_api, kWhDocSala, QStringLiteral("sku-coca")), cocaLeft);
        QCOMPARE(whDocStockAt(*m_api, kWhDocSala, QStringLiteral("sku-keo-dua")), candyBefore - (candy ? 1 : 0));
        QCOMPARE(listOf(WhDocType::transfer)->documents()->rows().size(), docsBefore + posts - 1);
        if (told.isEmpty()) {
            QVERIFY(m_toasts.isEmpty());
        } else {
            QVERIFY2(!m_toasts.isEmpty() && m_toasts.last().first.startsWith(told), qPrintable(m_toasts.value(0).first));
            QCOMPARE(m_toasts.last().second, red);
        }
    }

    void aRefusedSaveKeepsTheFormAndItsInputs()
    {
        auto form = formOf(WhDocType::internalUse);
        scan(*form, QStringLiteral("DU-COCA330"));
        form->note()->setText(QStringLiteral("thử"));
        sandbox::scriptReply("POST", QStringLiteral("/api/warehouse/internal-use"), Json{{"error", "Exception: Kho đang khóa sổ"}}, 0, 409);
        QVERIFY(!saved(*form));
        QVERIFY(!form->saving() && !form->inDoubt());
        QCOMPARE(m_toasts.last(), std::pair(QStringLiteral("Kho đang khóa sổ"), true));
        QCOMPARE(form->lineCount(), 1);
        QCOMPARE(form->note()->text(), QStringLiteral("thử"));
        QVERIFY(saved(*form));
    }

    void theSignatureTellsAChangedForm()
    {
        auto form = formOf(WhDocType::transfer);
        QVERIFY(!form->dirty());
        form->note()->setText(QStringLiteral("  "));
        QVERIFY(!form->dirty());
        form->note()->setText(QStringLiteral("a"));
        QVERIFY(form->dirty());
        form->note()->setText(QString());
        QVERIFY(!form->dirty());
        form->chooseTarget(kWhDocGrocery);
        QVERIFY(form->dirty());
        form->chooseTarget(kWhDocKitchen);
        QVERIFY(!form->dirty());
        scan(*form, QStringLiteral("BK-KD400"));
        scan(*form, QStringLiteral("DU-COCA330"));
        QVERIFY(form->dirty());
        const QString two = form->signature();
        form->line(0).qty()->setText(QStringLiteral("1.0"));
        QVERIFY(form->signature() != two);
        form->line(0).qty()->setText(QStringLiteral("1"));
        QCOMPARE(form->signature(), two);
        // Fields run together would read the same: one line whose batch holds the other line's fields.
        form->removeLine(1);
        form->line(0).lot()->setText(QStringLiteral("sku-coca|1|"));
        QVERIFY(form->signature() != two);
        form->removeLine(0);
        QVERIFY(!form->dirty());
    }

    void leavingAChangedFormAsksFirst()
    {
        auto form = formOf(WhDocType::internalUse);
        QSignalSpy closed(form.get(), &WarehouseDocFormPageState::closed);
        QSignalSpy windowClose(form.get(), &WarehouseDocFormPageState::windowCloseApproved);
        scan(*form, QStringLiteral("BK-KD400"));
        QVERIFY(form->holdsWindowClose());
        // Dismissed: the form stays; agreed: it closes, the window's close going on first.
        m_dialogs->dismiss(ConfirmDialogState::kKey);
        form->leaveForWindowClose();
        QTRY_COMPARE(m_dialogs->asked.size(), 1);
        QCOMPARE(m_dialogs->asked.at(0).state.value("title").toString(), QStringLiteral("Thoát mà không lưu?"));
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        form->leaveForWindowClose();
        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(m_dialogs->asked.size(), 2);
        QCOMPARE(windowClose.size(), 1);
        QVERIFY(!closed.at(0).at(0).toBool());
        QVERIFY(!form->holdsWindowClose());

        // Unchanged: closes at once without a question.
        auto fresh = formOf(WhDocType::transfer);
        QSignalSpy freshClosed(fresh.get(), &WarehouseDocFormPageState::closed);
        fresh->leave();
        QTRY_COMPARE(freshClosed.size(), 1);
        QCOMPARE(m_dialogs->asked.size(), 2);
    }

    void aSavedFormFoldsAndReloadsTheList()
    {
        auto page = listOf(WhDocType::transfer);
        page->toggleExpand(page->documents()->rows().first().value("docId").toString());
        page->openForm();
        QVERIFY(page->form());
        QSignalSpy items(page->form(), &WarehouseDocFormPageState::itemsFinished);
        QVERIFY(whDocWait(items, 1));
        scan(*page->form(), QStringLiteral("DU-COCA330"));
        QSignalSpy done(page.get(), &WarehouseDocPageState::loadFinished);
        page->form()->save();
        QVERIFY(whDocWait(done, 1));
        QTRY_VERIFY(!page->form());
        QCOMPARE(page->expandedId(), QString());
        QCOMPARE(page->documents()->rows().first().value("codeText").toString(), QStringLiteral("CH000001"));
    }

    // Leaving a form whose save is in doubt reads the list back: the document may be there.
    void leavingASaveInDoubtReloadsTheList()
    {
        auto page = listOf(WhDocType::internalUse);
        page->openForm();
        QSignalSpy items(page->form(), &WarehouseDocFormPageState::itemsFinished);
        QVERIFY(whDocWait(items, 1));
        scan(*page->form(), QStringLiteral("DU-COCA330"));
        sandbox::script(Json{{"method", "POST"}, {"path", "/api/warehouse/internal-use"}, {"drop_reply", true}});
        QVERIFY(!saved(*page->form()));
        QVERIFY(page->form()->inDoubt());
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        QSignalSpy done(page.get(), &WarehouseDocPageState::loadFinished);
        page->form()->leave();
        QVERIFY(whDocWait(done, 1));
        QVERIFY(!page->form());
        QCOMPARE(page->documents()->rows().first().value("codeText").toString(), QStringLiteral("XNB000001"));
    }

    // A file with bad rows adds nothing and names each by its sheet row (a blank row counted); the
    // corrected file then gives each row once, its numbers as stored or as typed in Vietnamese.
    void importsAFileWrittenByOpenpyxl()
    {
        QTemporaryDir dir;
        // Row 2 by code with a batch, row 3 by barcode only, row 4 a code that is not there, row 5
        // blank, row 6 a quantity that is not a number.
        const QString bad = whDocOpenpyxlFile(dir, QStringLiteral("xuat.xlsx"),
            QStringLiteral("[['CF-RB250', None, 'Cà phê', 1.5, 'RB2607', '31/12/2026'], [None, '8936012300116', 'Coca', '1.000', None, None],"
                           " ['KHONG-CO', None, 'Lạ', 1, None, None], [None, None, None, None, None, None],"
                           " ['TR-OL200', None, 'Trà', '2 hộp', None, None]]"));
        auto form = formOf(WhDocType::internalUse);
        Machine::setFileDialogs(std::make_shared<WhDocPicker>(bad));
        QSignalSpy imported(form.get(), &WarehouseDocFormPageState::importFinished);
        form->importFile();
        QVERIFY(whDocWait(imported, 1));
        QCOMPARE(m_toasts.last(),
                 std::pair(QStringLiteral("Không đọc được file: 2 dòng lỗi, chưa nạp dòng nào: Dòng 4, cột 1 (Mã hàng): không thấy mã "
                                          "\"KHONG-CO\". Dòng 6, cột 4 (Số lượng), giá trị \"2 hộp\": cần một số lớn hơn 0."),
                           true));
        QCOMPARE(form->lineCount(), 0);
        // Nothing of a refused file is archived.
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/documents/import-upload")).size(), 0);

        const QString good = whDocOpenpyxlFile(dir, QStringLiteral("xuat2.xlsx"),
            QStringLiteral("[['CF-RB250', None, 'Cà phê', 1.5, 'RB2607', '31/12/2026'], [None, '8936012300116', 'Coca', '1.000', None, None],"
                           " [None, None, None, None, None, None], ['TR-OL200', None, 'Trà', 1.234, None, None]]"));
        Machine::setFileDialogs(std::make_shared<WhDocPicker>(good));
        form->importFile();
        QVERIFY(whDocWait(imported, 2));
        QCOMPARE(m_toasts.last(), std::pair(QStringLiteral("Đã nạp 3 dòng từ file (bỏ qua 1 dòng trống)"), false));
        QCOMPARE(form->lineCount(), 3);
        QCOMPARE(form->line(0).code(), QStringLiteral("CF-RB250"));
        QCOMPARE(form->line(0).qty()->text(), QStringLiteral("1.5"));
        QCOMPARE(form->line(0).lot()->text(), QStringLiteral("RB2607"));
        QCOMPARE(form->line(1).selectedUnit(), QStringLiteral("lon"));
        QCOMPARE(form->line(1).qty()->text(), QStringLiteral("1000"));
        // A number cell of 1.234 is one and a bit, never a thousand; its text reads back the same.
        QCOMPARE(form->line(2).qty()->text(), QStringLiteral("1.2340"));
        QCOMPARE(form->line(2).baseQty()->toDouble(), 1.234);
        const Json archived = sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/documents/import-upload")).at(0));
        QCOMPARE(archived["source_screen"], "Kho — Xuất kho");
        // The total and the change follow the file's lines, and their edits, heard where they were made.
        QCOMPARE(form->totalQtyText(), Fmt::int0(1.5 + 1000 + 1.234));
        QVERIFY(form->dirty());
        QSignalSpy quantities(form.get(), &WarehouseDocFormPageState::quantitiesChanged);
        form->line(0).qty()->setText(QStringLiteral("10"));
        QCOMPARE(quantities.size(), 1);
        QCOMPARE(form->totalQtyText(), Fmt::int0(10 + 1000 + 1.234));

        // A zero in the third data row stops the whole file: the lines already there stay as they were.
        const QString zero = whDocOpenpyxlFile(dir, QStringLiteral("khong.xlsx"),
            QStringLiteral("[['TR-OL200', None, 'Trà', 1, None, None], ['BK-PIA4', None, 'Bánh', 2, None, None],"
                           " ['BK-HD200', None, 'Hạt', 0, None, None]]"));
        Machine::setFileDialogs(std::make_shared<WhDocPicker>(zero));
        form->importFile();
        QVERIFY(whDocWait(imported, 3));
        QCOMPARE(m_toasts.last(), std::pair(QStringLiteral("Không đọc được file: Dòng 4, cột 4 (Số lượng), giá trị \"0\": cần một số lớn hơn 0."),
                                            true));
        QCOMPARE(form->lineCount(), 3);
    }

    // A long file's rows come into the table over frames, not all in one: every line once and in
    // order, the table's rows staying the form's lines while the person removes a shown line and a
    // line not shown yet.
    void longFileComesIntoTheTableOverFrames()
    {
        QTemporaryDir dir;
        QStringList rows;
        for (int i = 1; i <= 40; ++i)
            rows << QStringLiteral("['TR-OL200', None, 'Trà', %1, None, None]").arg(i);
        const QString file = whDocOpenpyxlFile(dir, QStringLiteral("dai.xlsx"), u'[' + rows.join(QStringLiteral(", ")) + u']');
        auto form = formOf(WhDocType::internalUse);
        WarehouseDocLineListModel *table = form->lineRows();
        QAbstractItemModelTester tester(table, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Machine::setFileDialogs(std::make_shared<WhDocPicker>(file));
        QSignalSpy imported(form.get(), &WarehouseDocFormPageState::importFinished);
        form->importFile();
        QVERIFY(whDocWait(imported, 1));
        QCOMPARE(form->lineCount(), 40);
        QTRY_VERIFY(table->rowCount() > 0);
        QVERIFY(table->rowCount() < 40);
        form->removeLine(39);
        form->removeLine(0);
        QCOMPARE(form->lineCount(), 38);
        QTRY_COMPARE(table->rowCount(), 38);
        for (int row = 0; row < 38; ++row) {
            const auto *qty = table->data(table->index(row), WarehouseDocLineListModel::QtyRole).value<KvEditableText *>();
            QCOMPARE(qty->text(), QString::number(row + 2));
        }
    }
};

QTEST_MAIN(TestWarehouseDocPagesState)
#include "tst_warehouse_doc_pages_state.moc"
