// ctest-label: integration
// The item actions against the sandbox, as Sala's storekeeper: a receipt then an issue through the
// panel's dialogs move the kitchen stock exactly; a double press, a lost reply and a dialog opened
// anew after it move it once; the SKU save reads typed money, keeps a "price includes VAT" that was
// off, refuses what it cannot read, and lays its changes onto another device's newer save; the
// create goes to the right endpoint under one key; label copies are checked before printing.
#include "api_client.h"
#include "l10n.h"
#include "services/api/warehouse_api.h"
#include "services/api_service.h"
#include "support/sandbox.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_shell.h"
#include "utils/json_read.h"
#include "utils/kv_numbers.h"
#include "warehouse_item_dialog_states.h"
#include "warehouse_screen_state.h"
#include "warehouse_sku_dialog_state.h"
#include "warehouse_sku_panel.h"
#include "widgets/confirm_dialog_state.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

// Runs a dialog's own commands and waits until it ends, so a scripted dialog answers as the
// person's dialog would.
std::function<void(DialogState &)> actionsUntilDone(std::function<void(DialogState &)> act)
{
    return [act](DialogState &state) {
        QSignalSpy ended(&state, &DialogState::finished);
        act(state);
        if (ended.isEmpty())
            ended.wait(15000);
    };
}

double skuStockOf(ApiService &api, const QString &warehouseId, const QString &id)
{
    const Json rows = runTask(api.warehouse().getInventory(warehouseId));
    for (const Json &row : rows) {
        if (kvs(at(row, "id")) == id)
            return kvn(at(row, "stock")).toDouble();
    }
    return -1;
}

Json skuRowOf(ApiService &api, const QString &warehouseId, const QString &id)
{
    const Json rows = runTask(api.warehouse().getWarehouseSkus(warehouseId));
    for (const Json &row : rows) {
        if (kvs(at(row, "id")) == id)
            return row;
    }
    return nullptr;
}

QString skuKeyOf(const Json &logged) { return kvs(at(at(logged, "headers"), "idempotency-key")); }

bool skuEnded(DialogState &state)
{
    QSignalSpy ended(&state, &DialogState::finished);
    return state.done() || ended.wait(15000);
}

// Waits until the dialog is idle again after a press that failed.
bool skuIdle(const std::function<bool()> &busy)
{
    return QTest::qWaitFor([&] { return !busy(); }, 15000);
}

} // namespace

class TestWarehouseSkuActions : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<WarehouseScreenState> m_screen;

    WarehouseScreenState &openAt(const QString &warehouseId, const QString &expand)
    {
        m_screen = std::make_unique<WarehouseScreenState>(m_api->warehouse(), *m_shell);
        m_screen->setSession(m_scope->auth());
        m_screen->preset(warehouseId, {});
        QSignalSpy done(m_screen.get(), &WarehouseScreenState::loadFinished);
        m_screen->start();
        if (!done.wait(15000))
            qFatal("the warehouse never loaded");
        m_screen->skuPanel()->toggleRow(expand);
        return *m_screen;
    }
    static bool acted(WarehouseSkuPanel &panel, const std::function<void()> &act)
    {
        QSignalSpy ended(&panel, &WarehouseSkuPanel::actionFinished);
        act();
        return ended.wait(20000);
    }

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
        WarehouseMoveDialogState::forgetUnfinished();
        sandbox::clearRequests();
    }
    void cleanup() { m_screen.reset(); }
    void cleanupTestCase() { releaseSignIn(); }

    void receiveThenIssueThroughThePanelMoveTheStockExactly()
    {
        const double start = skuStockOf(*m_api, QStringLiteral("wh-sala-bep"), QStringLiteral("ing-ca-phe"));
        auto &screen = openAt(QStringLiteral("wh-sala-bep"), QStringLiteral("ing-ca-phe"));
        WarehouseSkuPanel &panel = *screen.skuPanel();
        QCOMPARE(panel.detail().value("name").toString(), QStringLiteral("Cà phê Robusta rang"));
        QVERIFY(panel.canEdit() && panel.canCreate());
        QCOMPARE(panel.createMenu().size(), 2);

        m_dialogs->script(WarehouseMoveDialogState::kKey, actionsUntilDone([](DialogState &d) {
            auto &move = static_cast<WarehouseMoveDialogState &>(d);
            move.setField(QStringLiteral("qty"), QStringLiteral("2.5"));
            move.setField(QStringLiteral("unitCost"), QStringLiteral("320"));
            move.confirm();
        }));
        QVERIFY(acted(panel, [&] { panel.receiveOrIssue(true); }));
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã nhập kho"));
        QTRY_COMPARE(skuStockOf(*m_api, QStringLiteral("wh-sala-bep"), QStringLiteral("ing-ca-phe")), start + 2.5);
        // The panel shows the reloaded stock with its half.
        QTRY_COMPARE(panel.detail().value("fields").toList().at(1).toMap().value("value").toString(), QStringLiteral("4202.5 g"));

        m_dialogs->script(WarehouseMoveDialogState::kKey, actionsUntilDone([](DialogState &d) {
            auto &move = static_cast<WarehouseMoveDialogState &>(d);
            move.setField(QStringLiteral("qty"), QStringLiteral("1"));
            move.chooseReason(QStringLiteral("waste"));
            move.confirm();
        }));
        QVERIFY(acted(panel, [&] { panel.receiveOrIssue(false); }));
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã xuất kho"));
        QCOMPARE(skuStockOf(*m_api, QStringLiteral("wh-sala-bep"), QStringLiteral("ing-ca-phe")), start + 1.5);

        const QList<Json> receipts = sandbox::logged("POST", QStringLiteral("/api/warehouse/receive"));
        const QList<Json> issues = sandbox::logged("POST", QStringLiteral("/api/warehouse/issue"));
        QCOMPARE(receipts.size(), 1);
        QCOMPARE(issues.size(), 1);
        QCOMPARE(QString::fromStdString(sandbox::bodyOf(receipts.first()).dump()),
                 QStringLiteral(R"({"warehouse_id":"wh-sala-bep","stock_type":"inventory","item_id":"ing-ca-phe","qty":2.5,)"
                                R"("lot_no":"","expiry_date":null,"unit_cost":320,"supplier":""})"));
        QCOMPARE(sandbox::bodyOf(issues.first())["reason"], Json("waste"));
        QVERIFY(!skuKeyOf(receipts.first()).isEmpty());
        // The screen reads the kitchen again after each move.
        QTRY_VERIFY(sandbox::logged("GET", QStringLiteral("/api/inventory")).size() >= 2);
    }

    void aMoveIsDoneOnceWhateverHappensToItsReply()
    {
        const double start = skuStockOf(*m_api, QStringLiteral("wh-sala-bep"), QStringLiteral("ing-gao"));
        const Json item = Json::parse(R"({"id": "ing-gao", "name": "Gạo", "unit": "g", "stock_type": "inventory"})");

        // Bad quantities send nothing.
        WarehouseMoveDialogState refused(m_api->warehouse(), *m_shell, item, QStringLiteral("wh-sala-bep"), true);
        for (const char *qty : {"0", "-2", "", "1,5", "abc"}) {
            refused.setField(QStringLiteral("qty"), QString::fromUtf8(qty));
            refused.confirm();
            QCOMPARE(refused.errorText(), QStringLiteral("Số lượng không hợp lệ"));
        }
        refused.setField(QStringLiteral("qty"), QStringLiteral("3"));
        refused.setField(QStringLiteral("unitCost"), QStringLiteral("abc"));
        refused.confirm();
        QVERIFY(refused.errorText().contains(QStringLiteral("abc")));
        QVERIFY(sandbox::logged("POST", QStringLiteral("/api/warehouse/receive")).isEmpty());

        // A double press sends one request.
        {
            WarehouseMoveDialogState twice(m_api->warehouse(), *m_shell, item, QStringLiteral("wh-sala-bep"), true);
            twice.setField(QStringLiteral("qty"), QStringLiteral("100"));
            twice.confirm();
            twice.confirm();
            QVERIFY(skuEnded(twice));
        }
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/warehouse/receive")).size(), 1);
        QCOMPARE(skuStockOf(*m_api, QStringLiteral("wh-sala-bep"), QStringLiteral("ing-gao")), start + 100);

        // The reply of the next one is lost: the dialog says so and keeps its entries.
        sandbox::script({{"method", "POST"}, {"path", "/api/warehouse/receive"}, {"drop_reply", true}});
        {
            WarehouseMoveDialogState lost(m_api->warehouse(), *m_shell, item, QStringLiteral("wh-sala-bep"), true);
            lost.setField(QStringLiteral("qty"), QStringLiteral("40"));
            lost.confirm();
            QVERIFY(skuIdle([&] { return lost.busy() || lost.errorText().isEmpty(); }));
            QVERIFY(lost.errorText().startsWith(QStringLiteral("Chưa rõ")));
            QVERIFY(!lost.done());
        }
        // Closed and opened again (a reload in between): the same entries under the same key.
        WarehouseMoveDialogState again(m_api->warehouse(), *m_shell, item, QStringLiteral("wh-sala-bep"), true);
        QCOMPARE(again.fields().value("qty").toString(), QStringLiteral("40"));
        again.confirm();
        QVERIFY(skuEnded(again));
        const QList<Json> sent = sandbox::logged("POST", QStringLiteral("/api/warehouse/receive"));
        QCOMPARE(sent.size(), 3);
        QCOMPARE(skuKeyOf(sent.at(2)), skuKeyOf(sent.at(1)));
        QVERIFY(skuKeyOf(sent.at(1)) != skuKeyOf(sent.at(0)));
        QCOMPARE(skuStockOf(*m_api, QStringLiteral("wh-sala-bep"), QStringLiteral("ing-gao")), start + 140);

        // A second device issuing at the same time gets its own key and its own move.
        WarehouseMoveDialogState other(m_api->warehouse(), *m_shell, item, QStringLiteral("wh-sala-bep"), false);
        other.setField(QStringLiteral("qty"), QStringLiteral("40"));
        other.confirm();
        QVERIFY(skuEnded(other));
        QCOMPARE(skuStockOf(*m_api, QStringLiteral("wh-sala-bep"), QStringLiteral("ing-gao")), start + 100);
    }

    void theSkuSaveReadsTypedMoneyAndKeepsTheVatSwitch()
    {
        // A price book wrote the flag as a boolean false.
        Json row = skuRowOf(*m_api, QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-003"));
        row["price_includes_vat"] = false;
        WhSkuDialogInput input;
        input.warehouseId = QStringLiteral("wh-sala-tap-hoa");
        {
            Json body = Json::parse(R"({"price_includes_vat": false})");
            for (const char *key : {"name", "unit", "code", "vat", "price_pre_tax", "updated_at"})
                body[key] = row[key];
            body["price"] = row["price_pre_tax"];
            body["warehouse_id"] = "wh-sala-tap-hoa";
            runTask(m_api->warehouse().updateSku(QStringLiteral("sku-th-003"), body));
        }
        row = skuRowOf(*m_api, QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-003"));
        QVERIFY(row["price_includes_vat"].is_boolean() && !row["price_includes_vat"].get<bool>());
        const double preTax = kvn(row["price_pre_tax"]).toDouble();
        input.row = row;
        {
            // Saved unchanged: the price stays before VAT and the flag stays off.
            WarehouseSkuDialogState unchanged(m_api->warehouse(), *m_shell, input);
            QVERIFY(!unchanged.priceIncludesVat());
            unchanged.confirm();
            QVERIFY(skuEnded(unchanged));
        }
        row = skuRowOf(*m_api, QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-003"));
        QVERIFY(!row["price_includes_vat"].get<bool>());
        QCOMPARE(kvn(row["price_pre_tax"]).toDouble(), preTax);

        input.row = row;
        WarehouseSkuDialogState typed(m_api->warehouse(), *m_shell, input);
        typed.setField(QStringLiteral("price"), QStringLiteral("abc"));
        typed.confirm();
        QVERIFY(!typed.busy() && !typed.done());
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Giá bán: \"abc\" không phải số hợp lệ"));
        sandbox::clearRequests();
        typed.setField(QStringLiteral("price"), QStringLiteral("25.000"));
        typed.setField(QStringLiteral("cost"), QStringLiteral("18,500"));
        typed.confirm();
        typed.confirm();
        QVERIFY(skuEnded(typed));
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/skus/sku-th-003/update")).size(), 1);
        row = skuRowOf(*m_api, QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-003"));
        QCOMPARE(kvn(row["price_pre_tax"]).toDouble(), 25000.0);
        QCOMPARE(kvn(row["cost"]).toDouble(), 18500.0);
    }

    void aStaleSaveKeepsBothPeoplesChanges()
    {
        WhSkuDialogInput input;
        input.warehouseId = QStringLiteral("wh-sala-tap-hoa");
        input.row = skuRowOf(*m_api, QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-004"));
        WarehouseSkuDialogState mine(m_api->warehouse(), *m_shell, input);
        WarehouseSkuDialogState theirs(m_api->warehouse(), *m_shell, input); // a second device
        theirs.setField(QStringLiteral("name"), QStringLiteral("Sữa tươi Vinamilk 1L"));
        theirs.confirm();
        QVERIFY(skuEnded(theirs));

        mine.setField(QStringLiteral("brand"), QStringLiteral("Vinamilk Green"));
        mine.addUnit();
        mine.setUnitField(0, QStringLiteral("name"), QStringLiteral("lốc"));
        mine.setUnitField(0, QStringLiteral("factor"), QStringLiteral("4"));
        QSignalSpy replaced(&mine, &WarehouseSkuDialogState::formReplaced);
        mine.confirm();
        QVERIFY(replaced.wait(15000));
        QVERIFY(!mine.done());
        QCOMPARE(mine.fields().value("name").toString(), QStringLiteral("Sữa tươi Vinamilk 1L"));
        QCOMPARE(mine.fields().value("brand").toString(), QStringLiteral("Vinamilk Green"));
        QVERIFY(m_shell->messenger().title().startsWith(QStringLiteral("Người khác vừa lưu")));
        QVERIFY(skuIdle([&] { return mine.busy(); }));
        mine.confirm();
        QVERIFY(skuEnded(mine));
        const Json row = skuRowOf(*m_api, QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-004"));
        QCOMPARE(kvs(row["name"]), QStringLiteral("Sữa tươi Vinamilk 1L"));
        QCOMPARE(kvs(row["brand"]), QStringLiteral("Vinamilk Green"));
        QCOMPARE(kvs(row["units"][0]["name"]), QStringLiteral("lốc"));
    }

    // An edit and a label print whose replies were lost go again under their keys, done once.
    void lostRepliesAreRepeatedUnderTheirKeys()
    {
        WhSkuDialogInput input;
        input.warehouseId = QStringLiteral("wh-sala-tap-hoa");
        input.row = skuRowOf(*m_api, QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-008"));
        sandbox::script({{"method", "POST"}, {"path", "/api/skus/sku-th-008/update"}, {"drop_reply", true}});
        WarehouseSkuDialogState sku(m_api->warehouse(), *m_shell, input);
        sku.setField(QStringLiteral("name"), QStringLiteral("Khăn giấy Pulppy 10 gói"));
        sku.confirm();
        QVERIFY(skuIdle([&] { return sku.busy(); }));
        QVERIFY(!sku.done());
        QVERIFY(m_shell->messenger().title().startsWith(QStringLiteral("Chưa rõ")));
        // Without the key the repeat would be refused as stale: the first one did go through.
        sku.confirm();
        QVERIFY(skuEnded(sku));
        const QList<Json> updates = sandbox::logged("POST", QStringLiteral("/api/skus/sku-th-008/update"));
        QCOMPARE(updates.size(), 2);
        QCOMPARE(skuKeyOf(updates.at(0)), skuKeyOf(updates.at(1)));
        QCOMPARE(kvs(skuRowOf(*m_api, QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-008"))["name"]),
                 QStringLiteral("Khăn giấy Pulppy 10 gói"));

        sandbox::script({{"method", "POST"}, {"path", "/api/print/product-label"}, {"drop_reply", true}});
        WarehouseLabelDialogState label(m_api->warehouse(), *m_shell, *input.row);
        label.setCopies(QStringLiteral("4"));
        label.confirm();
        QVERIFY(skuIdle([&] { return label.busy(); }));
        QVERIFY(label.errorText().startsWith(QStringLiteral("Chưa rõ")));
        label.confirm();
        QVERIFY(skuEnded(label));
        const Json jobs = runTask(m_api->getJson(QStringLiteral("/api/print/jobs"), QStringLiteral("jobs")));
        int labels = 0;
        for (const Json &job : at(jobs, "jobs"))
            labels += kvs(at(job, "type")) == u"product_label";
        QCOMPARE(labels, 1);
    }

    // A record read without a version: the save lays its changes onto a fresh read.
    void aSaveWithoutAVersionKeepsWhatOthersSaved()
    {
        WhSkuDialogInput input;
        input.warehouseId = QStringLiteral("wh-sala-tap-hoa");
        Json row = skuRowOf(*m_api, QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-007"));
        row.erase("updated_at");
        input.row = row;
        WarehouseSkuDialogState mine(m_api->warehouse(), *m_shell, input);
        QCOMPARE(mine.version(), QString());
        WarehouseSkuDialogState theirs(m_api->warehouse(), *m_shell, input);
        theirs.setField(QStringLiteral("name"), QStringLiteral("Gạo ST25 túi 5kg"));
        theirs.confirm();
        QVERIFY(skuEnded(theirs));
        mine.setField(QStringLiteral("min_stock"), QStringLiteral("25"));
        mine.confirm();
        QVERIFY(skuEnded(mine));
        const Json saved = skuRowOf(*m_api, QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-007"));
        QCOMPARE(kvs(saved["name"]), QStringLiteral("Gạo ST25 túi 5kg"));
        QCOMPARE(kvn(saved["min_stock"]).toDouble(), 25.0);
    }

    void createAndEditGoToTheirEndpoints()
    {
        auto &screen = openAt(QStringLiteral("wh-sala-tap-hoa"), {});
        WarehouseSkuPanel &panel = *screen.skuPanel();
        const qsizetype before = screen.stockRecords().size();
        QCOMPARE(panel.createMenu().size(), 1);
        // The reply of the first create is lost; the second press goes under the same key.
        sandbox::script({{"method", "POST"}, {"path", "/api/skus"}, {"drop_reply", true}});
        m_dialogs->script(WarehouseSkuDialogState::kKey, actionsUntilDone([](DialogState &d) {
            auto &sku = static_cast<WarehouseSkuDialogState &>(d);
            QVERIFY(sku.brands().contains(QStringLiteral("Omachi")));
            sku.setField(QStringLiteral("name"), QStringLiteral("Trà xanh 0 độ"));
            sku.setField(QStringLiteral("price"), QStringLiteral("10.000"));
            sku.confirm();
            QVERIFY(skuIdle([&] { return sku.busy(); }));
            sku.confirm();
        }));
        QVERIFY(acted(panel, [&] { panel.create(QStringLiteral("sku")); }));
        // The reload was waited for: the new SKU is listed once.
        QCOMPARE(screen.stockRecords().size(), before + 1);
        const QList<Json> creates = sandbox::logged("POST", QStringLiteral("/api/skus"));
        QCOMPARE(creates.size(), 2);
        QCOMPARE(skuKeyOf(creates.at(0)), skuKeyOf(creates.at(1)));

        // A kitchen row saves as an inventory item.
        m_screen.reset();
        auto &kitchen = openAt(QStringLiteral("wh-sala-bep"), QStringLiteral("ing-tra-den"));
        m_dialogs->script(WarehouseSkuDialogState::kKey, actionsUntilDone([](DialogState &d) {
            auto &item = static_cast<WarehouseSkuDialogState &>(d);
            QVERIFY(!item.showDelete()); // the storekeeper may not delete
            item.setField(QStringLiteral("min_stock"), QStringLiteral("500"));
            item.confirm();
        }));
        QVERIFY(acted(*kitchen.skuPanel(), [&] { kitchen.skuPanel()->edit(); }));
        QCOMPARE(kitchen.skuPanel()->expandedId(), QString());
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/inventory/ing-tra-den/update")).size(), 1);
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/skus/ing-tra-den/update")).size(), 0);
    }

    void labelCopiesAreCheckedBeforePrinting()
    {
        auto &screen = openAt(QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-001"));
        WarehouseSkuPanel &panel = *screen.skuPanel();
        m_dialogs->script(WarehouseLabelDialogState::kKey, actionsUntilDone([](DialogState &d) {
            auto &label = static_cast<WarehouseLabelDialogState &>(d);
            for (const char *copies : {"abc", "0", "-2", "", "1000"}) {
                label.setCopies(QString::fromUtf8(copies));
                label.confirm();
                QCOMPARE(label.errorText(), QStringLiteral("Số tem phải là số nguyên từ 1 đến 999"));
            }
            QVERIFY(sandbox::logged("POST", QStringLiteral("/api/print/product-label")).isEmpty());
            label.setCopies(QStringLiteral("3"));
            label.confirm();
            label.confirm();
        }));
        QVERIFY(acted(panel, [&] { panel.printLabel(); }));
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã gửi 3 tem \"Mì gói Hảo Hạo 001\" ra máy in tem"));
        const QList<Json> prints = sandbox::logged("POST", QStringLiteral("/api/print/product-label"));
        QCOMPARE(prints.size(), 1);
        QCOMPARE(QString::fromStdString(sandbox::bodyOf(prints.first()).dump()), QStringLiteral(R"({"sku_id":"sku-th-001","copies":3})"));
        // The purchase prefilled from this SKU.
        const std::optional<Json> doc = panel.purchaseDocument();
        QVERIFY(doc);
        QCOMPARE(kvs((*doc)["lines"][0]["item_id"]), QStringLiteral("sku-th-001"));
        QCOMPARE((*doc)["lines"][0]["qty"], Json(1));
    }

    void deleteAsksAndNeedsTheRight()
    {
        WhSkuDialogInput input;
        input.warehouseId = QStringLiteral("wh-sala-tap-hoa");
        input.row = skuRowOf(*m_api, QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-005"));
        {
            WarehouseSkuDialogState refused(m_api->warehouse(), *m_shell, input);
            refused.remove();
            QCOMPARE(m_shell->messenger().title(), QStringLiteral("Bạn không có quyền xóa sản phẩm"));
        }
        input.mayDelete = true;
        WarehouseSkuDialogState sku(m_api->warehouse(), *m_shell, input);
        const qsizetype askedBefore = m_dialogs->asked.size();
        m_dialogs->answer(ConfirmDialogState::kKey, false);
        sku.remove();
        QCOMPARE(m_dialogs->asked.last().key, QString(ConfirmDialogState::kKey));
        // Declined, then confirmed: one delete only, after the "yes".
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        sku.remove();
        QVERIFY(skuEnded(sku));
        QCOMPARE(m_dialogs->asked.size(), askedBefore + 2);
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/skus/sku-th-005/delete")).size(), 1);
        QVERIFY(skuRowOf(*m_api, QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-005")).is_null());
    }

    void aPictureIsUploadedWithItsTypeAndSavedWithTheItem()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("photo.PNG"));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(path, "PNG"));
        const QString notAPicture = dir.filePath(QStringLiteral("notes.png"));
        QFile text(notAPicture);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("ghi chú, không phải ảnh");
        text.close();
        WhSkuDialogInput input;
        input.warehouseId = QStringLiteral("wh-sala-tap-hoa");
        input.row = skuRowOf(*m_api, QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-006"));
        WarehouseSkuDialogState sku(m_api->warehouse(), *m_shell, input);
        QVERIFY(!sku.hasImage());
        QSignalSpy replaced(&sku, &WarehouseSkuDialogState::formReplaced);
        // A file named as a picture that is none is refused before anything is sent.
        sku.uploadImageFile(notAPicture);
        QVERIFY(skuIdle([&] { return sku.busy(); }));
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Tệp này không phải ảnh, nên chưa tải lên"));
        QVERIFY(sandbox::logged("POST", QStringLiteral("/api/skus/image-upload")).isEmpty());
        QVERIFY(!sku.hasImage());
        sku.uploadImageFile(path);
        QVERIFY(replaced.wait(15000));
        QVERIFY(sku.hasImage());
        const QList<Json> uploads = sandbox::logged("POST", QStringLiteral("/api/skus/image-upload"));
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(sandbox::bodyOf(uploads.first())["mime_type"], Json("image/png"));
        QCOMPARE(sandbox::bodyOf(uploads.first())["original_name"], Json("photo.PNG"));
        QVERIFY(skuIdle([&] { return sku.busy(); }));
        sku.confirm();
        QVERIFY(skuEnded(sku));
        const QString image = kvs(skuRowOf(*m_api, QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-006"))["image"]);
        QVERIFY(image.startsWith(QStringLiteral("/api/skus/images/")));
    }

    void aNewKitchenItemIsCheckedAndMadeOnce()
    {
        L10n::setLocale(QStringLiteral("en"));
        WarehouseNewItemDialogState english(m_api->warehouse(), *m_shell, {}, QStringLiteral("supply"));
        QCOMPARE(english.fields().value("unit").toString(), QStringLiteral("pcs"));
        L10n::setLocale(QStringLiteral("vi"));
        WarehouseNewItemDialogState item(m_api->warehouse(), *m_shell, QStringLiteral("wh-sala-bep"), QStringLiteral("supply"));
        item.confirm();
        QCOMPARE(item.errorText(), QStringLiteral("Nhập tên mặt hàng"));
        item.setField(QStringLiteral("name"), QStringLiteral("Ống hút giấy"));
        item.setField(QStringLiteral("cost"), QStringLiteral("abc"));
        item.confirm();
        QVERIFY(item.errorText().contains(QStringLiteral("abc")));
        item.setField(QStringLiteral("cost"), QStringLiteral("1.500"));
        item.confirm();
        item.confirm();
        QVERIFY(skuEnded(item));
        const QList<Json> made = sandbox::logged("POST", QStringLiteral("/api/inventory"));
        QCOMPARE(made.size(), 1);
        QCOMPARE(QString::fromStdString(sandbox::bodyOf(made.first()).dump()),
                 QStringLiteral(R"({"name":"Ống hút giấy","unit":"cái","cost":1500,"item_type":"supply","warehouse_id":"wh-sala-bep"})"));

        // Without the item right there is no create button and nothing opens.
        auto &screen = openAt(QStringLiteral("wh-sala-bep"), {});
        screen.setSession(nullptr);
        QVERIFY(!screen.skuPanel()->canCreate() && !screen.skuPanel()->canEdit());
        const qsizetype asked = m_dialogs->asked.size();
        screen.skuPanel()->create(QStringLiteral("ingredient"));
        QCOMPARE(m_dialogs->asked.size(), asked);
    }
};

QTEST_MAIN(TestWarehouseSkuActions)
#include "tst_warehouse_sku_actions.moc"
