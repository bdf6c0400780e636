// ctest-label: integration
// The purchase form against the sandbox, as Sala's storekeeper: where it starts, the checks before a
// save, the body it sends, a pack picked by its barcode, the newest warehouse's items only, a draft's
// line without an item, and draft and completion acting once (double press, lost reply, a failed
// completion retried on the same draft, a lost reply then a correction, a second device on an older
// version merged line by line; an item made from a row and a quick supplier made once after a lost reply).
#include "api_client.h"
#include "l10n.h"
#include "purchase_doc_form_state.h"
#include "kv_excel.h"
#include "kv_item_search_field_state.h"
#include "services/api/contacts_api.h"
#include "services/api/purchase_api.h"
#include "services/api/warehouse_api.h"
#include "support/finished_calls.h"
#include "support/sandbox.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_messenger.h"
#include "utils/fmt.h"
#include "utils/json_read.h"
#include "utils/kv_numbers.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

const QVariantList pfWarehouses{QVariantMap{{"id", "wh-sala"}, {"name", "Kho Sala"}, {"type", "retail"}},
                                QVariantMap{{"id", "wh-sala-bep"}, {"name", "Kho bếp Sala"}, {"type", "kitchen"}},
                                QVariantMap{{"id", "wh-sala-tap-hoa"}, {"name", "Kho tạp hóa Sala"}, {"type", "retail"}}};

QVariantMap pfRequest(const QVariant &existing = {}, const QString &mode = QStringLiteral("purchaseIn"),
                      const QVariantList &warehouses = pfWarehouses, const QString &current = {})
{
    return {{"mode", mode}, {"warehouses", warehouses}, {"currentWarehouseId", current}, {"existing", existing}};
}

QVariantMap pfLine(const QString &itemId, const QString &name, double qty, double cost)
{
    return {{"item_type", "sku"}, {"item_id", itemId}, {"name", name}, {"unit", "gói"}, {"qty", qty}, {"unit_cost", cost}};
}

int pfCount(const char *method, const QString &path) { return int(sandbox::logged(method, path).size()); }

// A supplier's sheet written by openpyxl (tests/support/spreadsheet_fixtures.py "purchase", or
// another of its kinds).
QByteArray pfSupplierSheet(const QString &kind = QStringLiteral("purchase"))
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nhap.xlsx"));
    QProcess p;
    p.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"),
            {qEnvironmentVariable("TILLORA_SOURCE_DIR") + QStringLiteral("/tests/support/spreadsheet_fixtures.py"),
             kind, path});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        qFatal("spreadsheet_fixtures.py purchase failed: %s", p.readAllStandardError().constData());
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("no sheet written");
    return f.readAll();
}

} // namespace

class TestPurchaseDocFormState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::vector<std::unique_ptr<PurchaseDocFormState>> m_forms;

    PurchaseDocFormState &form(const QVariantMap &request = pfRequest(), bool load = true)
    {
        auto f = std::make_unique<PurchaseDocFormState>(m_api->purchase(), m_api->warehouse(), m_api->contacts(), m_api->documents(),
                                                        *m_shell, request);
        if (load) {
            QSignalSpy done(f.get(), &PurchaseDocFormState::loadFinished);
            f->start();
            if (!done.wait(15000))
                qFatal("the references never loaded");
        }
        m_forms.push_back(std::move(f));
        return *m_forms.back();
    }
    static bool saved(PurchaseDocFormState &f, const std::function<void()> &press)
    {
        QSignalSpy done(&f, &PurchaseDocFormState::saveFinished);
        press();
        return done.wait(15000);
    }
    QString toast() const { return m_shell->messenger().title(); }
    // The document as the server holds it now.
    Json serverDoc(const QString &id)
    {
        const Json reply = runTask(m_api->purchase().getPurchaseOrders(QString()));
        for (const Json &d : kvMapList(at(reply, "orders"))) {
            if (kvs(at(d, "id")) == id)
                return d;
        }
        return nullptr;
    }
    void chooseEaTu(PurchaseDocFormState &f) { f.chooseSupplier(QStringLiteral("sup-ea-tu")); }

private Q_SLOTS:
    void initTestCase()
    {
        useSandboxHome();
        L10n::setLocale(QStringLiteral("vi"));
        signInAtSandbox(QStringLiteral("kho.nam"), QStringLiteral("7531"));
    }
    void init()
    {
        sandbox::reset();
        runTask(m_scope->auth()->login(QStringLiteral("kho.nam"), QStringLiteral("7531"), QStringLiteral("sala")));
        sandbox::clearRequests();
        m_shell->messenger().toast(QString());
    }
    void cleanup() { m_forms.clear(); }
    void cleanupTestCase() { releaseSignIn(); }

    void startingWarehouse_data()
    {
        QTest::addColumn<QVariant>("existing");
        QTest::addColumn<QVariantList>("warehouses");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the document's own") << QVariant(QVariantMap{{"warehouse_id", "wh-sala-bep"}}) << pfWarehouses
                                            << "wh-sala-tap-hoa" << "wh-sala-bep";
        QTest::newRow("the caller's, listed") << QVariant() << pfWarehouses << "wh-sala-tap-hoa" << "wh-sala-tap-hoa";
        QTest::newRow("the caller's, not listed: the first") << QVariant() << pfWarehouses << "wh-q1" << "wh-sala";
        QTest::newRow("no warehouses: none") << QVariant() << QVariantList() << "wh-sala" << "";
    }
    void startingWarehouse()
    {
        QFETCH(QVariant, existing);
        QFETCH(QVariantList, warehouses);
        QFETCH(QString, current);
        QFETCH(QString, expected);
        auto &f = form(pfRequest(existing, QStringLiteral("purchaseIn"), warehouses, current), false);
        QCOMPARE(f.warehouseId(), expected);
    }

    void dateNormalised_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("d/m/yyyy") << "5/3/2026" << "2026-03-05";
        QTest::newRow("dd/mm/yyyy") << "25/12/2026" << "2026-12-25";
        QTest::newRow("two-digit year unchanged") << "05/03/26" << "05/03/26";
        QTest::newRow("iso unchanged") << "2026-3-5" << "2026-3-5";
        QTest::newRow("text around unchanged") << "5/3/2026 x" << "5/3/2026 x";
    }
    void dateNormalised()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QCOMPARE(PurchaseDocFormState::normalizeDate(typed), sent);
    }

    // The checks stop a save with their message and send nothing; a draft skips the completion's.
    void checksBeforeSending_data()
    {
        QTest::addColumn<bool>("supplier");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<bool>("completing");
        QTest::addColumn<QString>("message"); // empty: sent
        QTest::newRow("no supplier, no name") << false << "1" << "5000" << false << "Chọn nhà cung cấp hoặc nhập tên nơi mua";
        QTest::newRow("only zero quantities") << true << "0" << "5000" << false << "Thêm ít nhất một dòng hàng";
        QTest::newRow("unreadable quantity") << true << "abc" << "5000" << true << "Thêm ít nhất một dòng hàng";
        QTest::newRow("cost too large") << true << "2" << "2000000000" << true
                                        << "1 dòng có đơn giá bất thường (vd \"Cà phê hạt Robusta 250g\"): Số tiền quá lớn bất thường — nghi lệch cột / mã vạch lọt vào cột giá. Hãy soát lại cột giá / mã vạch trước khi Hoàn thành.";
        QTest::newRow("negative cost") << true << "2" << "-1" << true
                                       << "1 dòng có đơn giá bất thường (vd \"Cà phê hạt Robusta 250g\"): Số tiền âm. Hãy soát lại cột giá / mã vạch trước khi Hoàn thành.";
        QTest::newRow("odd cost kept in a draft") << true << "2" << "2000000000" << false << "";
    }
    void checksBeforeSending()
    {
        QFETCH(bool, supplier);
        QFETCH(QString, qty);
        QFETCH(QString, cost);
        QFETCH(bool, completing);
        QFETCH(QString, message);
        auto &f = form();
        if (supplier)
            chooseEaTu(f);
        f.search()->scan(QStringLiteral("8936012300017"));
        QCOMPARE(int(f.docLines().size()), 1);
        f.docLines()[0]->qty()->setText(qty);
        f.docLines()[0]->cost()->setText(cost);
        QSignalSpy finished(&f, &PurchaseDocFormState::finished);
        if (message.isEmpty()) {
            QVERIFY(saved(f, [&] { completing ? f.complete() : f.saveDraft(); }));
            QCOMPARE(finished.size(), 1);
            QCOMPARE(finished[0][0].toBool(), true);
            return;
        }
        completing ? f.complete() : f.saveDraft();
        QCOMPARE(toast(), message);
        QVERIFY(!f.saving());
        QCOMPARE(pfCount("POST", "/api/purchase"), 0);
        QCOMPARE(finished.size(), 0);
    }

    // What a receipt and a return send: keys in order, lines with a quantity only, batch and dates on
    // receipts only, VAT only while switched on, the manual name only without a supplier.
    void bodyAsSent()
    {
        auto &f = form();
        f.manualSupplier()->setText(QStringLiteral("  Chợ Bình Điền "));
        f.invoiceNo()->setText(QStringLiteral(" HD-9 "));
        f.vatText()->setText(QStringLiteral("12.000"));
        f.search()->scan(QStringLiteral("8936012300017"));
        f.search()->scan(QStringLiteral("8936012300017"));
        f.docLines()[0]->qty()->setText(QStringLiteral("3"));
        f.docLines()[0]->lot()->setText(QStringLiteral(" L1 "));
        f.docLines()[0]->exp()->setText(QStringLiteral("5/3/2027"));
        f.docLines()[1]->qty()->setText(QString());
        Json body = f.body();
        QCOMPARE(QString::fromStdString(body.dump()),
                 QStringLiteral(R"({"supplier_id":null,"supplier_name_manual":"Chợ Bình Điền","warehouse_id":"wh-sala","note":"","lines":[{"item_type":"sku","item_id":"sku-cf-hat-250","name":"Cà phê hạt Robusta 250g","unit":"gói","uom":"gói","qty":3,"unit_cost":72000,"lot_no":"L1","expiry_date":"2027-03-05"}],"vat_amount":0,"invoice_no":"HD-9"})"));
        f.setVatOn(true);
        QCOMPARE(at(f.body(), "vat_amount"), Json(12000));
        QCOMPARE(f.totalText(), Fmt::money(3 * 72000 + 12000));

        auto &ret = form(pfRequest(QVariantMap{{"supplier_id", "sup-ea-tu"},
                                               {"lines", QVariantList{QVariantMap{{"item_type", "sku"}, {"item_id", "sku-cf-hat-250"},
                                                                                  {"name", "x"}, {"qty", "2"}, {"unit_cost", 1000},
                                                                                  {"lot_no", "L9"}, {"expiry_date", "2027-01-01"}}}}},
                                   QStringLiteral("purchaseReturn")));
        body = ret.body();
        QCOMPARE(at(body, "supplier_name_manual"), Json(""));
        QVERIFY(!body.contains("vat_amount") && body.contains("vat_refund") && !body.contains("invoice_no"));
        const Json &line = at(body, "lines")[0];
        QVERIFY(!line.contains("lot_no") && !line.contains("expiry_date"));
        QCOMPARE(at(line, "qty"), Json(2));
        // Opened on a prefill, the form is clean until something changes.
        QVERIFY(!ret.dirty());
        // A saved receipt line's dates show as they are typed and go back as they came.
        auto &draft = form(pfRequest(QVariantMap{{"lines", QVariantList{QVariantMap{{"item_type", "sku"}, {"item_id", "sku-cf-hat-250"},
                                                                                    {"name", "x"}, {"qty", "2"}, {"unit_cost", 1000},
                                                                                    {"mfg_date", "2026-11-02"},
                                                                                    {"expiry_date", "2027-06-30"}}}}}));
        QCOMPARE(draft.docLines()[0]->mfg()->text(), QStringLiteral("02/11/2026"));
        QCOMPARE(draft.docLines()[0]->exp()->text(), QStringLiteral("30/06/2027"));
        const Json again = at(draft.body(), "lines")[0];
        QCOMPARE(at(again, "mfg_date"), Json("2026-11-02"));
        QCOMPARE(at(again, "expiry_date"), Json("2027-06-30"));
        ret.docLines()[0]->qty()->setText(QStringLiteral("3"));
        QVERIFY(ret.dirty());
    }

    // A pack's barcode starts the line in the pack at the pack's cost (its factor times the base cost
    // when it lists none), so completing untouched records what was bought.
    void packBarcodeStartsAtThePacksCost_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("cost");
        QTest::newRow("pack with its cost") << "18936012300106" << "thùng" << "80000";
        QTest::newRow("pack without a cost: factor times base") << "18936012300137" << "thùng" << "156000";
        QTest::newRow("second pack of an item") << "8936012301169" << "lốc" << "40000";
        QTest::newRow("the base unit's own code") << "DU-COCA330" << "lon" << "7000";
    }
    void packBarcodeStartsAtThePacksCost()
    {
        QFETCH(QString, code);
        QFETCH(QString, unit);
        QFETCH(QString, cost);
        auto &f = form();
        f.search()->scan(code);
        QCOMPARE(int(f.docLines().size()), 1);
        QCOMPARE(f.docLines()[0]->selectedUnit(), unit);
        QCOMPARE(f.docLines()[0]->cost()->text(), cost);
        QCOMPARE(at(at(f.body(), "lines")[0], "unit_cost"), Json(cost.toLongLong()));
    }

    // Only the newest warehouse's items are offered, whichever reply comes last; the selector is
    // fixed while there are lines.
    void newestWarehouseWins()
    {
        auto &f = form();
        const int loads = pfCount("GET", "/api/skus");
        sandbox::delayRoute("GET", QStringLiteral("/api/skus"), 2000);
        FinishedCalls calls;
        QSignalSpy applied(&f, &PurchaseDocFormState::suppliersChanged);
        QSignalSpy done(&f, &PurchaseDocFormState::loadFinished);
        f.chooseWarehouse(QStringLiteral("wh-sala-tap-hoa"));
        QTRY_COMPARE_WITH_TIMEOUT(pfCount("GET", "/api/skus"), loads + 1, 10000);
        f.chooseWarehouse(QStringLiteral("wh-sala-bep"));
        QVERIFY(done.wait(10000));
        QVERIFY(f.items().size() > 0);
        QCOMPARE(kvs(at(f.items()[0], "stock_type")), QStringLiteral("inventory"));
        applied.clear();
        // The grocery reply arrives late and changes nothing.
        QVERIFY(calls.waitFor(QStringLiteral("GET"), QStringLiteral("/api/skus"), pfCount("GET", "/api/skus") - loads));
        QCOMPARE(applied.count(), 0);
        QCOMPARE(kvs(at(f.items()[0], "stock_type")), QStringLiteral("inventory"));
        QVERIFY(!f.loading());

        f.addItem(f.items()[0]);
        QVERIFY(f.warehouseLocked());
        QCOMPARE(f.docLines()[0]->stockType(), QStringLiteral("inventory"));
        f.chooseWarehouse(QStringLiteral("wh-sala"));
        QCOMPARE(f.warehouseId(), QStringLiteral("wh-sala-bep"));
        f.removeLine(0);
        QVERIFY(!f.warehouseLocked());
    }

    // A draft's line saved without an item comes back unmatched: the draft saves, completion is
    // refused until it is matched or deleted. A line comes back with the warehouse's own item (its
    // code), or with what the line says when the warehouse no longer has it.
    void draftLineWithoutItemStaysUnmatched()
    {
        const QVariantMap existing{{"id", "po-1"}, {"code", "PN000001"}, {"warehouse_id", "wh-sala"},
                                   {"supplier_id", "sup-ea-tu"}, {"version", 1},
                                   {"lines", QVariantList{pfLine("sku-cf-hat-250", "Cà phê hạt Robusta 250g", 20, 72000),
                                                          pfLine("", "Bột cacao 500g", 6, 95000),
                                                          pfLine("sku-da-ngung", "Trà đã ngừng bán", 2, 50000)}}};
        auto &f = form(pfRequest(existing));
        QCOMPARE(f.title(), QStringLiteral("Nhập hàng PN000001"));
        QCOMPARE(int(f.docLines().size()), 3);
        QVERIFY(f.lines()[1].toMap().value("unmatched").toBool());
        QVERIFY(!f.lines()[0].toMap().value("unmatched").toBool());
        QVERIFY(!f.lines()[2].toMap().value("unmatched").toBool());
        QCOMPARE(f.lines()[0].toMap().value("code").toString(), QStringLiteral("CF-RB250"));
        QCOMPARE(f.lines()[2].toMap().value("code").toString(), QStringLiteral("sku-da-ngung"));
        QCOMPARE(f.lines()[2].toMap().value("name").toString(), QStringLiteral("Trà đã ngừng bán"));
        f.removeLine(2);
        f.complete();
        QCOMPARE(toast(), QStringLiteral("Còn 1 dòng CHƯA KHỚP MÃ — bấm \"Khớp mã\" trên từng dòng trước khi Hoàn thành"));
        QCOMPARE(pfCount("POST", "/api/purchase"), 0);
        QVERIFY(saved(f, [&] { f.saveDraft(); }));
        const Json doc = serverDoc(QStringLiteral("po-1"));
        QCOMPARE(kvs(at(doc, "status")), QStringLiteral("draft"));
        QCOMPARE(kvs(at(at(doc, "lines")[1], "item_id")), QString());
        f.removeLine(1);
    }

    // A code scanned while the warehouse's items are read is held for them; when the read fails it is
    // answered still (here: not found), never kept waiting.
    void scanDuringAFailedLoadIsAnswered()
    {
        auto &f = form(pfRequest(), false);
        sandbox::scriptReply("GET", QStringLiteral("/api/skus"), Json{{"error", "Máy chủ bận"}}, 300, 500);
        QSignalSpy done(&f, &PurchaseDocFormState::loadFinished);
        f.start();
        f.search()->scan(QStringLiteral("8936012300017"));
        QCOMPARE(toast(), QString());
        QVERIFY(done.wait(15000));
        QCOMPARE(toast(), QStringLiteral("Không thấy mã \"8936012300017\" trong kho này"));
        QVERIFY(f.docLines().empty());
    }

    // Double press: one draft, one completion; the stock moves once.
    void doublePressActsOnce()
    {
        auto &f = form();
        chooseEaTu(f);
        f.search()->scan(QStringLiteral("8936012300017"));
        f.docLines()[0]->qty()->setText(QStringLiteral("5"));
        const Json before = runTask(m_api->warehouse().getWarehouseSkus(QStringLiteral("wh-sala")));
        sandbox::delayRoute("POST", QStringLiteral("/api/purchase"), 800);
        QSignalSpy finished(&f, &PurchaseDocFormState::finished);
        f.complete();
        f.complete();
        f.saveDraft();
        QVERIFY(f.saving());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 15000);
        QCOMPARE(finished[0][0].toBool(), true);
        QCOMPARE(pfCount("POST", "/api/purchase"), 1);
        QCOMPARE(pfCount("POST", "/api/purchase/" + f.savedId() + "/complete"), 1);
        QCOMPARE(kvs(at(serverDoc(f.savedId()), "status")), QStringLiteral("received"));
        const Json after = runTask(m_api->warehouse().getWarehouseSkus(QStringLiteral("wh-sala")));
        const auto stockOf = [](const Json &list) {
            for (const Json &s : list) {
                if (kvs(at(s, "id")) == u"sku-cf-hat-250")
                    return kvn(at(s, "stock")).toDouble();
            }
            return -1.0;
        };
        QCOMPARE(stockOf(after), stockOf(before) + 5);
    }

    // A save's reply lost, then the next press, maybe after a correction: the earlier save is repeated
    // first under its key (the server answers what it did), and the correction goes as an edit of the
    // draft it made. One document, holding the correction; stock moved once, by what it holds; nobody
    // told of "another person".
    void lostSaveThenACorrectionIsOneDocument_data()
    {
        QTest::addColumn<bool>("existing");     // po-1 (a draft on the server) or a new receipt
        QTest::addColumn<bool>("firstComplete"); // the first press: "Hoàn thành" (else "Lưu tạm")
        QTest::addColumn<QString>("corrected"); // the quantity typed before the second press ("" none)
        QTest::addColumn<bool>("secondComplete");
        QTest::addColumn<double>("finalQty");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("saves"); // POST /api/purchase in all
        QTest::newRow("new, draft lost, same press again") << false << false << "" << false << 20.0 << "draft" << 2;
        QTest::newRow("new, draft lost, corrected, draft") << false << false << "45" << false << 45.0 << "draft" << 3;
        QTest::newRow("new, completion's save lost, corrected, completed")
            << false << true << "45" << true << 45.0 << "received" << 3;
        QTest::newRow("draft's update lost, corrected, draft") << true << false << "45" << false << 45.0 << "draft" << 3;
        QTest::newRow("draft's update lost, corrected, completed") << true << false << "45" << true << 45.0 << "received" << 3;
    }
    void lostSaveThenACorrectionIsOneDocument()
    {
        QFETCH(bool, existing);
        QFETCH(bool, firstComplete);
        QFETCH(QString, corrected);
        QFETCH(bool, secondComplete);
        QFETCH(double, finalQty);
        QFETCH(QString, status);
        QFETCH(int, saves);
        const auto stockOf = [&] {
            for (const Json &s : runTask(m_api->warehouse().getWarehouseSkus(QStringLiteral("wh-sala")))) {
                if (kvs(at(s, "id")) == u"sku-cf-hat-250")
                    return kvn(at(s, "stock")).toDouble();
            }
            return -1.0;
        };
        const double before = stockOf();
        const Json draft = serverDoc(QStringLiteral("po-1"));
        auto &f = existing ? form(pfRequest(toVariant(draft))) : form();
        if (!existing) {
            chooseEaTu(f);
            f.search()->scan(QStringLiteral("8936012300017"));
            f.docLines()[0]->qty()->setText(QStringLiteral("20"));
        } else {
            f.note()->setText(QStringLiteral("Giao chiều"));
        }
        sandbox::script({{"method", "POST"}, {"path", "/api/purchase"}, {"drop_reply", true}});
        QVERIFY(saved(f, [&] { firstComplete ? f.complete() : f.saveDraft(); }));
        QVERIFY(f.savedId() == (existing ? QStringLiteral("po-1") : QString()));
        if (!corrected.isEmpty())
            f.docLines()[0]->qty()->setText(corrected);
        QSignalSpy finished(&f, &PurchaseDocFormState::finished);
        QVERIFY(saved(f, [&] { secondComplete ? f.complete() : f.saveDraft(); }));
        QCOMPARE(finished.size(), 1);
        QVERIFY2(!toast().contains(QStringLiteral("người khác")), qPrintable(toast()));

        const QList<Json> posts = sandbox::logged("POST", "/api/purchase");
        QCOMPARE(int(posts.size()), saves);
        const auto keyOf = [](const Json &entry) { return kvs(at(at(entry, "headers"), "idempotency-key")); };
        QVERIFY(!keyOf(posts[0]).isEmpty());
        QCOMPARE(keyOf(posts[1]), keyOf(posts[0])); // the lost save, repeated as it was
        QCOMPARE(sandbox::bodyOf(posts[1]), sandbox::bodyOf(posts[0]));
        if (saves == 3) {
            QVERIFY(keyOf(posts[2]) != keyOf(posts[0]));
            const Json edit = sandbox::bodyOf(posts[2]);
            QCOMPARE(kvs(at(edit, "id")), f.savedId());
            // The edit goes on from the version the lost save made, its line under the id it was given.
            QCOMPARE(at(edit, "version"), Json(existing ? 2 : 1));
            QVERIFY(!kvs(at(at(edit, "lines")[0], "id")).isEmpty());
        }
        int mine = 0;
        for (const Json &d : kvMapList(at(runTask(m_api->purchase().getPurchaseOrders(QString())), "orders")))
            mine += kvs(at(d, "supplier_id")) == u"sup-ea-tu" && kvs(at(d, "id")) != u"po-1" && kvs(at(d, "id")) != u"po-6";
        QCOMPARE(mine, existing ? 0 : 1);
        const Json doc = serverDoc(f.savedId());
        QCOMPARE(kvs(at(doc, "status")), status);
        QCOMPARE(at(doc, "lines").size(), size_t(1));
        QCOMPARE(kvn(at(at(doc, "lines")[0], "qty")).toDouble(), finalQty);
        if (existing)
            QCOMPARE(kvs(at(doc, "note")), QStringLiteral("Giao chiều"));
        QCOMPARE(stockOf(), before + (status == u"received" ? finalQty : 0));
    }

    // Saved, then the completion refused: the form keeps the draft's id, and the next press
    // completes that draft instead of creating a second one. A lost completion reply is asked again
    // under its key.
    void failedCompletionKeepsTheDraft()
    {
        auto &f = form();
        chooseEaTu(f);
        f.search()->scan(QStringLiteral("8936012300017"));
        sandbox::script({{"method", "POST"}, {"path", "/api/purchase/po-101/complete"}, {"status", 503},
                         {"body", {{"error", "Máy chủ đang bảo trì"}}}});
        QVERIFY(saved(f, [&] { f.complete(); }));
        QCOMPARE(toast(), QStringLiteral("Máy chủ đang bảo trì"));
        QCOMPARE(f.savedId(), QStringLiteral("po-101"));
        QCOMPARE(kvs(at(serverDoc("po-101"), "status")), QStringLiteral("draft"));

        sandbox::script({{"method", "POST"}, {"path", "/api/purchase/po-101/complete"}, {"drop_reply", true}});
        QVERIFY(saved(f, [&] { f.complete(); }));
        QCOMPARE(kvs(at(serverDoc("po-101"), "status")), QStringLiteral("received"));
        QSignalSpy finished(&f, &PurchaseDocFormState::finished);
        QVERIFY(saved(f, [&] { f.complete(); }));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(pfCount("POST", "/api/purchase"), 2);
        const QList<Json> completions = sandbox::logged("POST", "/api/purchase/po-101/complete");
        QCOMPARE(completions.size(), 3);
        QCOMPARE(kvs(at(at(completions[2], "headers"), "idempotency-key")),
                 kvs(at(at(completions[1], "headers"), "idempotency-key")));
        QVERIFY(serverDoc("po-102").is_null());
    }

    // Two devices on the same draft: the later save, made on the older version, is refused; the form
    // takes in the other device's changes where this person changed nothing (line by line), keeps what
    // this person typed, names in words what both changed, and the next press saves onto the new version.
    void secondDeviceOnAnOlderVersion_data()
    {
        QTest::addColumn<QString>("theirs"); // "note", "qty" (the first line's), "add" (a line)
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QString>("clash"); // the places named, "" none
        QTest::newRow("both the note") << "note" << "note" << "Ghi chú";
        QTest::newRow("their note, my line added") << "note" << "add" << "";
        QTest::newRow("their quantity, my note") << "qty" << "note" << "";
        QTest::newRow("both the same line's quantity") << "qty" << "qty" << "Số lượng";
    }
    void secondDeviceOnAnOlderVersion()
    {
        QFETCH(QString, theirs);
        QFETCH(QString, mine);
        QFETCH(QString, clash);
        const Json draft = serverDoc(QStringLiteral("po-1"));
        const QVariant existing = toVariant(draft);
        auto &a = form(pfRequest(existing));
        auto &b = form(pfRequest(existing));
        const auto change = [&](PurchaseDocFormState &f, const QString &what, const QString &who) {
            if (what == u"note")
                f.note()->setText(QStringLiteral("máy ") + who);
            else if (what == u"qty")
                f.docLines()[0]->qty()->setText(who == u"A" ? QStringLiteral("30") : QStringLiteral("35"));
            else
                f.search()->scan(QStringLiteral("8936012300116"));
        };
        change(a, theirs, QStringLiteral("A"));
        QVERIFY(saved(a, [&] { a.saveDraft(); }));
        change(b, mine, QStringLiteral("B"));
        QSignalSpy finished(&b, &PurchaseDocFormState::finished);
        QVERIFY(saved(b, [&] { b.saveDraft(); }));
        QVERIFY(toast().startsWith(QStringLiteral("Phiếu vừa được người khác sửa")));
        QCOMPARE(toast().contains(QStringLiteral("Cả hai cùng sửa")), !clash.isEmpty());
        if (!clash.isEmpty())
            QVERIFY2(toast().endsWith(QStringLiteral("Cả hai cùng sửa: ") + clash), qPrintable(toast()));
        QCOMPARE(finished.size(), 0);
        // Told, the person saves again: onto the version now on the server, both people's work kept
        // (this person's where both changed the same place).
        QVERIFY(saved(b, [&] { b.saveDraft(); }));
        QCOMPARE(finished.size(), 1);
        const Json now = serverDoc(QStringLiteral("po-1"));
        QCOMPARE(now["version"], Json(3));
        const QString note = mine == u"note" ? QStringLiteral("máy B") : theirs == u"note" ? QStringLiteral("máy A") : QString();
        QCOMPARE(kvs(at(now, "note")), note);
        const double qty = mine == u"qty" ? 35 : theirs == u"qty" ? 30 : 20;
        QCOMPARE(kvn(at(at(now, "lines")[0], "qty")).toDouble(), qty);
        QCOMPARE(kvs(at(at(now, "lines")[0], "id")), kvs(at(at(draft, "lines")[0], "id")));
        QCOMPARE(at(now, "lines").size(), size_t(mine == u"add" ? 2 : 1));
    }

    // "Hoàn thành" whose completion reply was lost: the next press repeats that completion first. When
    // the form was changed meanwhile, the change cannot go to a received document: it is not sent, the
    // person is told, and the stock moved once, by what was completed.
    void lostCompletionThenACorrectionSendsNothingMore()
    {
        auto &f = form();
        chooseEaTu(f);
        f.search()->scan(QStringLiteral("8936012300017"));
        f.docLines()[0]->qty()->setText(QStringLiteral("40"));
        const auto stockOf = [&] {
            for (const Json &s : runTask(m_api->warehouse().getWarehouseSkus(QStringLiteral("wh-sala")))) {
                if (kvs(at(s, "id")) == u"sku-cf-hat-250")
                    return kvn(at(s, "stock")).toDouble();
            }
            return -1.0;
        };
        const double before = stockOf();
        sandbox::script({{"method", "POST"}, {"path", "/api/purchase/po-101/complete"}, {"drop_reply", true}});
        QVERIFY(saved(f, [&] { f.complete(); }));
        QCOMPARE(f.savedId(), QStringLiteral("po-101"));
        f.docLines()[0]->qty()->setText(QStringLiteral("45"));
        QSignalSpy finished(&f, &PurchaseDocFormState::finished);
        QVERIFY(saved(f, [&] { f.saveDraft(); }));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toBool(), true);
        QVERIFY2(toast().startsWith(QStringLiteral("Phiếu PN000101 đã hoàn thành ở lần bấm trước")), qPrintable(toast()));
        QCOMPARE(pfCount("POST", "/api/purchase"), 1);
        const QList<Json> completions = sandbox::logged("POST", "/api/purchase/po-101/complete");
        QCOMPARE(completions.size(), 2);
        QCOMPARE(kvs(at(at(completions[1], "headers"), "idempotency-key")), kvs(at(at(completions[0], "headers"), "idempotency-key")));
        QCOMPARE(stockOf(), before + 40);
        QCOMPARE(kvn(at(at(serverDoc("po-101"), "lines")[0], "qty")).toDouble(), 40.0);
    }

    // A supplier's sheet: two rows of one item and batch merge at the weighted cost, codes of no item
    // stay red until matched; the same file twice is refused; completed, the stock moves exactly as
    // the sheet says.
    void importFromSupplierSheet()
    {
        auto &f = form();
        chooseEaTu(f);
        const KvSpreadsheetData data = kvSpreadsheetDataFromBytes(pfSupplierSheet(), QStringLiteral("nhap.xlsx"));
        runTask(f.importData(data));
        QCOMPARE(toast(), QStringLiteral("Đã nạp 4 dòng — 2 dòng CHƯA KHỚP MÃ, bấm \"Khớp mã\" trên từng dòng"));
        QCOMPARE(int(f.docLines().size()), 3);
        const auto &coca = *f.docLines()[0];
        QCOMPARE(kvs(at(coca.item(), "id")), QStringLiteral("sku-coca"));
        QCOMPARE(coca.qty()->text(), QStringLiteral("40"));
        QCOMPARE(coca.cost()->text(), QStringLiteral("175"));
        QCOMPARE(coca.lot()->text(), QStringLiteral("L-001"));
        const QVariantList rows = f.lines();
        QVERIFY(rows[1].toMap().value("unmatched").toBool());
        QVERIFY(rows[2].toMap().value("unmatched").toBool());
        QCOMPARE(f.docLines()[2]->cost()->text(), QStringLiteral("95000"));

        runTask(f.importData(data));
        QCOMPARE(toast(), QStringLiteral("File này đã được nạp vào phiếu hiện tại."));
        QCOMPARE(int(f.docLines().size()), 3);
        QCOMPARE(pfCount("POST", "/api/documents/import-upload"), 2);

        f.complete();
        QVERIFY(toast().startsWith(QStringLiteral("Còn 2 dòng CHƯA KHỚP MÃ")));

        // The unknown code is the Robusta by its name: proposed first, chosen.
        const auto pick = [&](const QString &value) {
            m_dialogs->script(PurchaseMatchDialogState::kKey, [value](DialogState &s) {
                auto &d = static_cast<PurchaseMatchDialogState &>(s);
                d.confirm(); // nothing chosen yet: stays open
                d.choose(value);
                d.confirm();
            });
        };
        pick(QStringLiteral("sku-cf-hat-250"));
        QSignalSpy changed(&f, &PurchaseDocFormState::linesChanged);
        f.matchLine(1);
        QVERIFY(changed.wait(10000));
        const QVariantList offered = m_dialogs->asked.last().state.value("options").toList();
        QCOMPARE(offered.first().toMap().value("value").toString(), QStringLiteral("sku-cf-hat-250"));
        QCOMPARE(offered.last().toMap().value("value").toString(), QStringLiteral("__skip__"));
        QCOMPARE(kvs(at(f.docLines()[1]->item(), "id")), QStringLiteral("sku-cf-hat-250"));
        QCOMPARE(f.docLines()[1]->qty()->text(), QStringLiteral("5"));
        QCOMPARE(f.docLines()[1]->cost()->text(), QStringLiteral("70000"));

        // A new item from its row; its price-book price refused: the item still joins the form and
        // the line, the failure is said, and nothing is created twice.
        sandbox::scriptReply("POST", QStringLiteral("/api/warehouse/price-book/entry"),
                             Json{{"error", "Máy chủ đang bảo trì"}}, 0, 503);
        pick(QStringLiteral("__new__"));
        changed.clear();
        f.matchLine(2);
        QVERIFY(changed.wait(10000));
        QVERIFY(toast().startsWith(QStringLiteral("Đã tạo hàng hóa nhưng chưa lưu được giá của bảng giá: Giá sỉ")));
        const QString created = kvs(at(f.docLines()[2]->item(), "id"));
        QVERIFY(created.startsWith(QStringLiteral("sku-")));
        QVERIFY(!f.lines()[2].toMap().value("unmatched").toBool());
        QCOMPARE(pfCount("POST", "/api/skus"), 1);
        const Json madeBody = sandbox::bodyOf(sandbox::logged("POST", "/api/skus").first());
        QCOMPARE(at(madeBody, "price"), Json(150000));
        QCOMPARE(at(madeBody, "code"), Json("NEW-CACAO"));
        const Json bookBody = sandbox::bodyOf(sandbox::logged("POST", "/api/warehouse/price-book/entry").first());
        QCOMPARE(at(bookBody, "book_id"), Json("pb-si"));
        QCOMPARE(at(bookBody, "price"), Json(140000));
        // The new item is found by its code from now on.
        f.search()->scan(QStringLiteral("NEW-CACAO"));
        QCOMPARE(kvs(at(f.docLines().back()->item(), "id")), created);
        f.removeLine(int(f.docLines().size()) - 1);

        const Json before = runTask(m_api->warehouse().getWarehouseSkus(QStringLiteral("wh-sala")));
        QVERIFY(saved(f, [&] { f.complete(); }));
        const Json after = runTask(m_api->warehouse().getWarehouseSkus(QStringLiteral("wh-sala")));
        const auto field = [](const Json &list, const QString &id, const char *key) {
            for (const Json &s : list) {
                if (kvs(at(s, "id")) == id)
                    return kvn(at(s, key)).toDouble();
            }
            return -1.0;
        };
        QCOMPARE(field(after, "sku-coca", "stock"), field(before, "sku-coca", "stock") + 40);
        QCOMPARE(field(after, "sku-cf-hat-250", "stock"), field(before, "sku-cf-hat-250", "stock") + 5);
        QCOMPARE(field(after, created, "stock"), 6.0);
        QCOMPARE(field(after, created, "cost"), 95000.0);
        const Json sent = sandbox::bodyOf(sandbox::logged("POST", "/api/purchase").first());
        QCOMPARE(at(sent, "lines").size(), size_t(3));
        QCOMPARE(at(at(sent, "lines")[0], "unit_cost"), Json(175));
        QCOMPARE(at(at(sent, "lines")[0], "expiry_date"), Json("2027-12-31"));
    }

    // The supplier's sheet before it was mended: every bad row named by the row the sheet shows, no
    // line added and nothing archived; the mended file then gives each of its rows once.
    void failedThenCorrectedImportGivesEachRowOnce()
    {
        auto &f = form();
        chooseEaTu(f);
        runTask(f.importData(kvSpreadsheetDataFromBytes(pfSupplierSheet(QStringLiteral("purchase-bad")), QStringLiteral("nhap.xlsx"))));
        QCOMPARE(toast(), QStringLiteral("Không đọc được file: 3 dòng lỗi, chưa nạp dòng nào: Dòng 4, cột 4 (Số lượng), giá trị "
                                         "\"abc\": cần một số lớn hơn 0. Dòng 6, cột 5 (Đơn giá nhập), giá trị \"-70000\": cần "
                                         "một số không âm. Dòng 7, cột 8 (Giá bán), giá trị \"150k\": cần một số không âm."));
        QVERIFY(m_shell->messenger().isError());
        QCOMPARE(int(f.docLines().size()), 0);
        QCOMPARE(f.lineRows()->rowCount(), 0);
        QCOMPARE(pfCount("POST", "/api/documents/import-upload"), 0);

        runTask(f.importData(kvSpreadsheetDataFromBytes(pfSupplierSheet(), QStringLiteral("nhap.xlsx"))));
        QCOMPARE(toast(), QStringLiteral("Đã nạp 4 dòng — 2 dòng CHƯA KHỚP MÃ, bấm \"Khớp mã\" trên từng dòng"));
        QCOMPARE(int(f.docLines().size()), 3);
        QCOMPARE(f.lineRows()->rowCount(), 3);
        QCOMPARE(f.docLines()[0]->qty()->text(), QStringLiteral("40"));
        QCOMPARE(f.docLines()[1]->qty()->text(), QStringLiteral("5"));
        QCOMPARE(f.docLines()[2]->qty()->text(), QStringLiteral("6"));
        QCOMPARE(pfCount("POST", "/api/documents/import-upload"), 1);
    }

    // A second import pressed while the first still runs does nothing: the file is archived once and
    // its lines are not doubled; the warehouse stays meanwhile.
    void importPressedAgainWhileRunning()
    {
        auto &f = form();
        chooseEaTu(f);
        const KvSpreadsheetData data = kvSpreadsheetDataFromBytes(pfSupplierSheet(), QStringLiteral("nhap.xlsx"));
        auto first = f.importData(data);
        QVERIFY(f.importing());
        f.chooseWarehouse(QStringLiteral("wh-sala-tap-hoa"));
        QCOMPARE(f.warehouseId(), QStringLiteral("wh-sala"));
        runTask(f.importData(data));
        f.importFile();
        runTask(std::move(first));
        QVERIFY(!f.importing());
        QCOMPARE(toast(), QStringLiteral("Đã nạp 4 dòng — 2 dòng CHƯA KHỚP MÃ, bấm \"Khớp mã\" trên từng dòng"));
        QCOMPARE(int(f.docLines().size()), 3);
        QCOMPARE(f.lineRows()->rowCount(), 3);
        QCOMPARE(pfCount("POST", "/api/documents/import-upload"), 1);
    }

    // A file longer than a screen: its lines come into the table over several frames. Every line is
    // there once, in the file's order, the totals are the file's, and the table's rows stay the
    // form's lines while the person removes and adds lines meanwhile.
    void longFileComesIntoTheTableInOrder()
    {
        // The 500 products the long delivery note names; row i is product i + 1 (its code of the
        // supplier's own on rows 0 and 97).
        QCOMPARE(sandbox::request("POST", QStringLiteral("/__sandbox/skus/add"), Json{{"count", 500}}).status, 200);
        auto &f = form();
        chooseEaTu(f);
        QAbstractItemModelTester tester(f.lineRows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const KvSpreadsheetData data = kvSpreadsheetDataFromBytes(pfSupplierSheet(QStringLiteral("delivery-120")),
                                                                  QStringLiteral("giao.xlsx"));
        auto importing = f.importData(data);
        // The first rows are in the table, others still to come: the person removes the first line
        // and picks an item.
        QTRY_VERIFY(f.lineRows()->count() > 0);
        QVERIFY(f.importing());
        QVERIFY(f.lineRows()->count() < int(f.docLines().size()));
        f.removeLine(0);
        f.search()->scan(QStringLiteral("8936012300017"));
        runTask(std::move(importing));
        QCOMPARE(int(f.docLines().size()), 120);
        QCOMPARE(f.lineRows()->rowCount(), 120);
        const QVariantList rows = f.lines();
        double sum = 0;
        for (int i = 1; i < 120; ++i) {
            const QString product = QStringLiteral("SP%1").arg(i + 1, 4, 10, QLatin1Char('0'));
            QVERIFY2(rows[i - 1].toMap().value("name").toString().endsWith(product), qPrintable(product));
            QCOMPARE(rows[i - 1].toMap().value("unmatched").toBool(), i == 97);
            sum += (1 + i % 7) * (1000 + (i % 13) * 250);
        }
        const KvDocLine &picked = *f.docLines().back();
        QCOMPARE(rows.last().toMap().value("name").toString(), picked.name());
        sum += picked.lineTotal().toDouble();
        QCOMPARE(f.subtotalText(), Fmt::money(sum));
        QCOMPARE(f.countLabel(), QStringLiteral("Tổng tiền hàng (120)"));
    }

    // "Lưu tạm" pressed while a long file is read: the save waits for the file's lines and sends
    // them all, once.
    void savePressedDuringAnImportSendsTheWholeFile()
    {
        QCOMPARE(sandbox::request("POST", QStringLiteral("/__sandbox/skus/add"), Json{{"count", 500}}).status, 200);
        auto &f = form();
        chooseEaTu(f);
        const KvSpreadsheetData data = kvSpreadsheetDataFromBytes(pfSupplierSheet(QStringLiteral("delivery-120")),
                                                                  QStringLiteral("giao.xlsx"));
        auto importing = f.importData(data);
        QSignalSpy finished(&f, &PurchaseDocFormState::finished);
        f.saveDraft();
        QVERIFY(f.saving());
        f.saveDraft();
        runTask(std::move(importing));
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toBool(), true);
        QCOMPARE(pfCount("POST", "/api/purchase"), 1);
        const Json sent = sandbox::bodyOf(sandbox::logged("POST", "/api/purchase").first());
        QCOMPARE(at(sent, "lines").size(), size_t(120));
        QCOMPARE(at(at(sent, "lines")[119], "qty"), Json(1 + 119 % 7));
        QCOMPARE(at(at(sent, "lines")[119], "unit_cost"), Json(1000 + (119 % 13) * 250));
    }

    // Rows merge into the first line of their item, batch and expiry, lines typed before the file
    // included, and the rows of one file into each other; another batch is a line of its own.
    void importMergesIntoTheFirstMatchingLine()
    {
        auto &f = form();
        chooseEaTu(f);
        Json coca;
        for (const Json &item : f.items()) {
            if (kvs(at(item, "id")) == u"sku-coca")
                coca = item;
        }
        QVERIFY(coca.is_object());
        f.addItem(coca);
        f.addItem(coca);
        QCOMPARE(int(f.docLines().size()), 2);
        f.docLines()[0]->qty()->setText(QStringLiteral("3"));
        f.docLines()[0]->cost()->setText(QStringLiteral("100"));
        f.docLines()[1]->qty()->setText(QStringLiteral("1"));
        f.docLines()[1]->cost()->setText(QStringLiteral("1"));
        KvSpreadsheetData data;
        data.fileName = QStringLiteral("gop.csv");
        data.headers = {QStringLiteral("Mã vạch"), QStringLiteral("Số lượng"), QStringLiteral("Đơn giá nhập"), QStringLiteral("Số lô")};
        data.rows = {{QStringLiteral("8936012300116"), QStringLiteral("7"), QStringLiteral("200"), QString()},
                     {QStringLiteral("8936012300116"), QStringLiteral("1"), QStringLiteral("300"), QStringLiteral("L9")},
                     {QStringLiteral("8936012300116"), QStringLiteral("2"), QString(), QString()},
                     {QStringLiteral("8936012300116"), QStringLiteral("1"), QStringLiteral("500"), QStringLiteral("l9 ")}};
        data.bytes = QByteArrayLiteral("Mã vạch,Số lượng,Đơn giá nhập,Số lô\n");
        runTask(f.importData(data));
        QCOMPARE(toast(), QStringLiteral("Đã nạp 4 dòng từ file"));
        QCOMPARE(int(f.docLines().size()), 3);
        QCOMPARE(f.docLines()[0]->qty()->text(), QStringLiteral("12"));
        QCOMPARE(f.docLines()[0]->cost()->text(), QStringLiteral("170"));
        QCOMPARE(f.docLines()[1]->qty()->text(), QStringLiteral("1"));
        QCOMPARE(f.docLines()[1]->cost()->text(), QStringLiteral("1"));
        QCOMPARE(f.docLines()[2]->lot()->text(), QStringLiteral("L9"));
        QCOMPARE(f.docLines()[2]->qty()->text(), QStringLiteral("2"));
        QCOMPARE(f.docLines()[2]->cost()->text(), QStringLiteral("400"));
    }

    // The unit button steps through every unit of the item and comes back round; the line lists its
    // chosen unit first, which must not trap the steps between two units.
    void unitButtonReachesEveryUnit()
    {
        auto &f = form();
        f.search()->scan(QStringLiteral("8936012300116"));
        QCOMPARE(int(f.docLines().size()), 1);
        QStringList seen{f.docLines()[0]->selectedUnit()};
        for (int i = 0; i < 3; ++i) {
            f.cycleUnit(0);
            seen << f.docLines()[0]->selectedUnit();
        }
        QCOMPARE(seen, (QStringList{QStringLiteral("lon"), QStringLiteral("lốc"), QStringLiteral("thùng"), QStringLiteral("lon")}));
    }

    // The quick supplier: an empty name sends nothing; a new one comes first and is chosen.
    void quickSupplier()
    {
        auto &f = form();
        const auto typed = [&](const QString &name) {
            m_dialogs->script(PurchaseSupplierDialogState::kKey, [name](DialogState &s) {
                auto &d = static_cast<PurchaseSupplierDialogState &>(s);
                d.name()->setText(name);
                d.phone()->setText(QStringLiteral(" 0909 000 111 "));
                d.confirm();
            });
        };
        typed(QStringLiteral("  "));
        f.quickCreateSupplier();
        QTRY_COMPARE(toast(), QStringLiteral("Tên NCC không được trống"));
        QCOMPARE(pfCount("POST", "/api/partners"), 0);

        typed(QStringLiteral(" Chợ Bình Điền "));
        QSignalSpy changed(&f, &PurchaseDocFormState::suppliersChanged);
        f.quickCreateSupplier();
        QVERIFY(changed.wait(10000));
        QCOMPARE(toast(), QStringLiteral("Đã thêm NCC \"Chợ Bình Điền\""));
        QCOMPARE(f.supplierOptions()[1].toMap().value("label").toString(), QStringLiteral("Chợ Bình Điền"));
        QCOMPARE(f.supplierId(), f.supplierOptions()[1].toMap().value("value").toString());
        QCOMPARE(kvs(at(sandbox::bodyOf(sandbox::logged("POST", "/api/partners").first()), "phone")), QStringLiteral("0909 000 111"));
        QCOMPARE(kvs(at(sandbox::bodyOf(sandbox::logged("POST", "/api/partners").first()), "partner_type")), QStringLiteral("supplier"));

        // Its reply lost: the next press settles it under its key and chooses it, asking nothing.
        typed(QStringLiteral("Đá viên Sương Mai"));
        sandbox::script({{"method", "POST"}, {"path", "/api/partners"}, {"drop_reply", true}});
        f.quickCreateSupplier();
        QTRY_VERIFY_WITH_TIMEOUT(toast().startsWith(QStringLiteral("Chưa rõ nhà cung cấp đã được thêm chưa")), 10000);
        const qsizetype asked = m_dialogs->asked.size();
        changed.clear();
        f.quickCreateSupplier();
        QVERIFY(changed.wait(10000));
        QCOMPARE(m_dialogs->asked.size(), asked);
        QCOMPARE(toast(), QStringLiteral("Đã thêm NCC \"Đá viên Sương Mai\""));
        const QList<Json> posts = sandbox::logged("POST", "/api/partners");
        QCOMPARE(posts.size(), 3);
        QCOMPARE(kvs(at(at(posts[2], "headers"), "idempotency-key")), kvs(at(at(posts[1], "headers"), "idempotency-key")));
        int named = 0;
        for (const Json &p : kvMapList(at(runTask(m_api->contacts().getPartners(QStringLiteral("supplier"))), "partners")))
            named += kvs(at(p, "name")) == u"Đá viên Sương Mai" && kvs(at(p, "id")) == f.supplierId();
        QCOMPARE(named, 1);
    }

    // "Tạo mặt hàng mới từ dòng Excel" whose reply was lost: the next "Khớp mã" settles it under its key
    // before asking anything; the item, made once, resolves its line and gets its price-book price once.
    void itemFromARowWhoseReplyWasLostIsMadeOnce()
    {
        auto &f = form();
        chooseEaTu(f);
        runTask(f.importData(kvSpreadsheetDataFromBytes(pfSupplierSheet(), QStringLiteral("nhap.xlsx"))));
        QVERIFY(f.lines()[2].toMap().value("unmatched").toBool());
        m_dialogs->script(PurchaseMatchDialogState::kKey, [](DialogState &s) {
            auto &d = static_cast<PurchaseMatchDialogState &>(s);
            d.choose(QStringLiteral("__new__"));
            d.confirm();
        });
        sandbox::script({{"method", "POST"}, {"path", "/api/skus"}, {"drop_reply", true}});
        f.matchLine(2);
        QTRY_VERIFY_WITH_TIMEOUT(toast().startsWith(QStringLiteral("Chưa rõ mặt hàng đã được tạo chưa")), 10000);
        QVERIFY(f.lines()[2].toMap().value("unmatched").toBool());
        const qsizetype asked = m_dialogs->asked.size();
        QSignalSpy changed(&f, &PurchaseDocFormState::linesChanged);
        f.matchLine(2);
        QVERIFY(changed.wait(10000));
        QCOMPARE(m_dialogs->asked.size(), asked);
        QVERIFY(!f.lines()[2].toMap().value("unmatched").toBool());
        const QList<Json> made = sandbox::logged("POST", "/api/skus");
        QCOMPARE(made.size(), 2);
        QCOMPARE(kvs(at(at(made[1], "headers"), "idempotency-key")), kvs(at(at(made[0], "headers"), "idempotency-key")));
        int named = 0;
        for (const Json &sku : runTask(m_api->warehouse().getWarehouseSkus(QStringLiteral("wh-sala"))))
            named += kvs(at(sku, "code")) == u"NEW-CACAO";
        QCOMPARE(named, 1);
        QCOMPARE(kvs(at(f.docLines()[2]->item(), "code")), QStringLiteral("NEW-CACAO"));
        QCOMPARE(pfCount("POST", "/api/warehouse/price-book/entry"), 1);
    }

    // Leaving: clean closes at once; with changes it asks, and "Ở lại" keeps the form.
    void leavingAsksOnlyWhenChanged()
    {
        auto &f = form();
        QSignalSpy finished(&f, &PurchaseDocFormState::finished);
        f.leave();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toBool(), false);

        auto &g = form();
        g.search()->scan(QStringLiteral("8936012300017"));
        QVERIFY(g.dirty());
        QStringList asked;
        m_dialogs->script(PurchaseLeaveDialogState::kKey, [&](DialogState &s) {
            asked << QStringLiteral("leave");
            static_cast<PurchaseLeaveDialogState &>(s).choose(QStringLiteral("stay"));
        });
        QSignalSpy closed(&g, &PurchaseDocFormState::finished);
        g.leave();
        QTRY_COMPARE(asked.size(), 1);
        QCOMPARE(closed.size(), 0);
        m_dialogs->script(PurchaseLeaveDialogState::kKey, [&](DialogState &s) {
            static_cast<PurchaseLeaveDialogState &>(s).choose(QStringLiteral("discard"));
        });
        g.leave();
        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(closed[0][0].toBool(), false);
        QCOMPARE(pfCount("POST", "/api/purchase"), 0);
    }
};

QTEST_MAIN(TestPurchaseDocFormState)
#include "tst_purchase_doc_form_state.moc"
