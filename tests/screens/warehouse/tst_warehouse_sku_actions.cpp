// ctest-label: integration
// The item actions against the sandbox, as Sala's storekeeper: a receipt then an issue through the
// panel's dialogs move the kitchen stock exactly; a double press, a lost reply and a dialog opened
// anew after it move it once; the SKU save reads typed money, keeps a "price includes VAT" that was
// off, refuses what it cannot read, and lays its changes onto another device's newer save; the
// create goes to the right endpoint under one key; label copies are checked before printing. A lost
// reply then a correction: a move or a print sends only what is still missing (or nothing, saying what
// landed), a create becomes an edit of what it made, an edit goes on from the version it left; two
// managers' unit rows meet row by row and a clash is named in words.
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
    // The act is captured by value because the returned function runs later, when the panel opens
    // the dialog and the caller's temporary lambda is gone.
    return [act](DialogState &state) {
        // The spy is armed before the commands run, so a dialog that ends inside act is counted as
        // well.
        QSignalSpy ended(&state, &DialogState::finished);
        act(state);
        // wait() looks for a new emission, so calling it after the dialog has already ended would
        // sit out the whole 15 seconds.
        if (ended.isEmpty())
            ended.wait(15000);
    };
}

// Asks the server afresh on each call, so the figure is what the sandbox holds and not what a
// screen has cached. The value is the row's "stock" as a double.
double skuStockOf(ApiService &api, const QString &warehouseId, const QString &id)
{
    const Json rows = runTask(api.warehouse().getInventory(warehouseId));
    for (const Json &row : rows) {
        if (kvs(at(row, "id")) == id)
            return kvn(at(row, "stock")).toDouble();
    }
    // An item that is not listed gives -1, which keeps a missing row apart from a row with zero
    // stock.
    return -1;
}

// Reads the whole SKU list of the warehouse and picks one row, including its current "updated_at".
// Tests read it again after a save when they need the new version for the next dialog.
Json skuRowOf(ApiService &api, const QString &warehouseId, const QString &id)
{
    const Json rows = runTask(api.warehouse().getWarehouseSkus(warehouseId));
    for (const Json &row : rows) {
        if (kvs(at(row, "id")) == id)
            return row;
    }
    // A null Json stands for "not listed"; the delete test relies on it to show that the SKU is
    // gone.
    return nullptr;
}

QString skuKeyOf(const Json &logged) { return kvs(at(at(logged, "headers"), "idempotency-key")); }

// Covers both orders of events: done() catches a dialog that ended before the spy existed, the
// wait catches one that ends later. False means nothing ended within 15 seconds.
bool skuEnded(DialogState &state)
{
    QSignalSpy ended(&state, &DialogState::finished);
    return state.done() || ended.wait(15000);
}

// Waits until the dialog is idle again after a press that failed.
bool skuIdle(const std::function<bool()> &busy)
{
    // The caller supplies the condition for "still busy". Where the failure text matters, callers
    // add errorText().isEmpty() to it, so the wait goes on until the dialog is idle and the text
    // is there.
    return QTest::qWaitFor([&] { return !busy(); }, 15000);
}

} // namespace

// Each test drives the real dialogs and panel against the sandbox server, then checks three sides:
// the message shown, the requests logged and the rows stored. Qt Test runs init() before every
// test and every data row, so tests share no server state. The dialogs are either built directly
// by a test, or opened by the panel and answered through m_dialogs, which must be scripted before
// the panel action starts. Lost replies are scripted on the sandbox in the same way, ahead of the
// press they are to hit.
class TestWarehouseSkuActions : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<WarehouseScreenState> m_screen;

    // Builds a fresh screen, waits for its load and then toggles the given row, so callers get a
    // panel with its data in place. The reference is good until m_screen is replaced or reset,
    // which cleanup() does after each test.
    WarehouseScreenState &openAt(const QString &warehouseId, const QString &expand)
    {
        m_screen = std::make_unique<WarehouseScreenState>(m_api->warehouse(), *m_shell);
        m_screen->setSession(m_scope->auth());
        m_screen->preset(warehouseId, {});
        // Armed before start(), so the end of the load cannot slip past it.
        QSignalSpy done(m_screen.get(), &WarehouseScreenState::loadFinished);
        m_screen->start();
        if (!done.wait(15000))
            qFatal("the warehouse never loaded");
        // Toggled only after the load, when the rows exist. Tests that need no open row pass an
        // empty id.
        m_screen->skuPanel()->toggleRow(expand);
        return *m_screen;
    }
    // Runs one panel action and reports whether it finished. The spy is set up first, and the wait
    // needs an actionFinished that comes after act() has returned. Its 20 seconds are longer than
    // the 15 a scripted dialog may spend waiting for its own end.
    static bool acted(WarehouseSkuPanel &panel, const std::function<void()> &act)
    {
        QSignalSpy ended(&panel, &WarehouseSkuPanel::actionFinished);
        act();
        return ended.wait(20000);
    }

private Q_SLOTS:
    // Runs once for the whole class. The locale is fixed to Vietnamese because the tests compare
    // the messages word for word.
    void initTestCase()
    {
        useSandboxHome();
        L10n::setLocale(QStringLiteral("vi"));
        signInAtSandbox(QStringLiteral("kho.nam"), QStringLiteral("7531"));
    }
    // Puts the server and the client back to a known start before each test and each data row. The
    // order matters: the sandbox is reset, then the storekeeper signs in to it, and the request
    // log is emptied last.
    void init()
    {
        sandbox::reset();
        runTask(m_scope->auth()->login(QStringLiteral("kho.nam"), QStringLiteral("7531"), QStringLiteral("sala")));
        // Unfinished sends outlive the dialog object that made them; that is how a dialog opened
        // anew can take up a lost one. Without these two calls, a lost reply in one test would
        // refill the dialog of the next.
        WarehouseMoveDialogState::forgetUnfinished();
        WarehouseSkuDialogState::forgetUnfinished();
        // Emptied after the login, so its requests do not show up when a test counts what it sent.
        sandbox::clearRequests();
    }
    // The screen was built on m_api and m_shell, so it goes after each test, well before
    // releaseSignIn() ends the sign-in.
    void cleanup() { m_screen.reset(); }
    void cleanupTestCase() { releaseSignIn(); }

    // Follows one receipt and one issue from the panel button through the dialog to the server and
    // back to the panel. With 4200 g at the start, the receipt of 2.5 gives 4202.5 and the issue
    // of 1 gives 4201.5, so a rounded half would show.
    void receiveThenIssueThroughThePanelMoveTheStockExactly()
    {
        const double start = skuStockOf(*m_api, QStringLiteral("wh-sala-bep"), QStringLiteral("ing-ca-phe"));
        auto &screen = openAt(QStringLiteral("wh-sala-bep"), QStringLiteral("ing-ca-phe"));
        WarehouseSkuPanel &panel = *screen.skuPanel();
        QCOMPARE(panel.detail().value("name").toString(), QStringLiteral("Cà phê Robusta rang"));
        QVERIFY(panel.canEdit() && panel.canCreate());
        // The kitchen offers two kinds of thing to create; the warehouse wh-sala-tap-hoa offers
        // one, as the endpoint test checks.
        QCOMPARE(panel.createMenu().size(), 2);

        // Scripted before receiveOrIssue() is called, since the panel opens the dialog itself and
        // the answer has to be waiting under the dialog's key.
        m_dialogs->script(WarehouseMoveDialogState::kKey, actionsUntilDone([](DialogState &d) {
            // The script is registered under this dialog's own key, which is what makes the
            // static_cast valid. A script under another key must cast to that key's type.
            auto &move = static_cast<WarehouseMoveDialogState &>(d);
            move.setField(QStringLiteral("qty"), QStringLiteral("2.5"));
            move.setField(QStringLiteral("unitCost"), QStringLiteral("320"));
            move.confirm();
        }));
        QVERIFY(acted(panel, [&] { panel.receiveOrIssue(true); }));
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã nhập kho"));
        // Each retry of QTRY_COMPARE evaluates the call again and so reads the stock from the
        // server anew.
        QTRY_COMPARE(skuStockOf(*m_api, QStringLiteral("wh-sala-bep"), QStringLiteral("ing-ca-phe")), start + 2.5);
        // The panel shows the reloaded stock with its half.
        QTRY_COMPARE(panel.detail().value("fields").toList().at(1).toMap().value("value").toString(), QStringLiteral("4202.5 g"));

        m_dialogs->script(WarehouseMoveDialogState::kKey, actionsUntilDone([](DialogState &d) {
            auto &move = static_cast<WarehouseMoveDialogState &>(d);
            move.setField(QStringLiteral("qty"), QStringLiteral("1"));
            // An issue carries a reason, unlike the receipt above; its code is checked in the
            // logged body below.
            move.chooseReason(QStringLiteral("waste"));
            move.confirm();
        }));
        QVERIFY(acted(panel, [&] { panel.receiveOrIssue(false); }));
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã xuất kho"));
        // The sum of both moves: start + 2.5 - 1.
        QCOMPARE(skuStockOf(*m_api, QStringLiteral("wh-sala-bep"), QStringLiteral("ing-ca-phe")), start + 1.5);

        const QList<Json> receipts = sandbox::logged("POST", QStringLiteral("/api/warehouse/receive"));
        const QList<Json> issues = sandbox::logged("POST", QStringLiteral("/api/warehouse/issue"));
        QCOMPARE(receipts.size(), 1);
        QCOMPARE(issues.size(), 1);
        // The dumped text is compared whole, so the names, the order and the types of the fields
        // count too: 2.5 and 320 go as numbers, the empty batch as "" and the missing expiry date
        // as null. A field added to the receipt must be added here.
        QCOMPARE(QString::fromStdString(sandbox::bodyOf(receipts.first()).dump()),
                 QStringLiteral(R"({"warehouse_id":"wh-sala-bep","stock_type":"inventory","item_id":"ing-ca-phe","qty":2.5,)"
                                R"("lot_no":"","expiry_date":null,"unit_cost":320,"supplier":""})"));
        QCOMPARE(sandbox::bodyOf(issues.first())["reason"], Json("waste"));
        QVERIFY(!skuKeyOf(receipts.first()).isEmpty());
        // The screen reads the kitchen again after each move.
        QTRY_VERIFY(sandbox::logged("GET", QStringLiteral("/api/inventory")).size() >= 2);
    }

    // Goes through the ways one move could be booked twice. The stock tells the result: +100 for
    // the double press, +40 for the lost receipt and its repeat together, -40 for the issue, which
    // leaves start + 100.
    void aMoveIsDoneOnceWhateverHappensToItsReply()
    {
        const double start = skuStockOf(*m_api, QStringLiteral("wh-sala-bep"), QStringLiteral("ing-gao"));
        const Json item = Json::parse(R"({"id": "ing-gao", "name": "Gạo", "unit": "g", "stock_type": "inventory"})");

        // Bad quantities send nothing.
        WarehouseMoveDialogState refused(m_api->warehouse(), *m_shell, item, QStringLiteral("wh-sala-bep"), true);
        // "12 gói" is in the list so that a number followed by text is refused and not cut down to
        // 12. The error is there as soon as confirm() returns, so no wait is needed.
        for (const char *qty : {"0", "-2", "", "12 gói", "abc"}) {
            refused.setField(QStringLiteral("qty"), QString::fromUtf8(qty));
            refused.confirm();
            QCOMPARE(refused.errorText(), QStringLiteral("Số lượng không hợp lệ"));
        }
        // The quantity is made valid first, so the refusal that follows can only come from the
        // cost.
        refused.setField(QStringLiteral("qty"), QStringLiteral("3"));
        refused.setField(QStringLiteral("unitCost"), QStringLiteral("abc"));
        refused.confirm();
        QVERIFY(refused.errorText().contains(QStringLiteral("abc")));
        // Six presses were refused up to here, five for the quantity and one for the cost, and
        // none reached the server.
        QVERIFY(sandbox::logged("POST", QStringLiteral("/api/warehouse/receive")).isEmpty());

        // A double press sends one request.
        {
            WarehouseMoveDialogState twice(m_api->warehouse(), *m_shell, item, QStringLiteral("wh-sala-bep"), true);
            twice.setField(QStringLiteral("qty"), QStringLiteral("100"));
            twice.confirm();
            // Comes before the event loop has run again, so the first request is still on its way
            // when the second press arrives.
            twice.confirm();
            QVERIFY(skuEnded(twice));
        }
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/warehouse/receive")).size(), 1);
        QCOMPARE(skuStockOf(*m_api, QStringLiteral("wh-sala-bep"), QStringLiteral("ing-gao")), start + 100);

        // The reply of the next one is lost: the dialog says so and keeps its entries.
        sandbox::script({{"method", "POST"}, {"path", "/api/warehouse/receive"}, {"drop_reply", true}});
        {
            // The block ends this dialog while its move is still in doubt, as closing it would.
            // What it typed has to survive elsewhere for the next dialog to find.
            WarehouseMoveDialogState lost(m_api->warehouse(), *m_shell, item, QStringLiteral("wh-sala-bep"), true);
            lost.setField(QStringLiteral("qty"), QStringLiteral("40"));
            lost.confirm();
            // Waits for the error text as well as for idle, because the checks after it read that
            // text.
            QVERIFY(skuIdle([&] { return lost.busy() || lost.errorText().isEmpty(); }));
            QVERIFY(lost.errorText().startsWith(QStringLiteral("Chưa rõ")));
            // A reply in doubt must not end the dialog, or the person could not press again.
            QVERIFY(!lost.done());
        }
        // Closed and opened again (a reload in between): the same entries under the same key.
        WarehouseMoveDialogState again(m_api->warehouse(), *m_shell, item, QStringLiteral("wh-sala-bep"), true);
        QCOMPARE(again.fields().value("qty").toString(), QStringLiteral("40"));
        // Pressed with nothing changed, so this is a pure repeat of the receipt of 40.
        again.confirm();
        QVERIFY(skuEnded(again));
        const QList<Json> sent = sandbox::logged("POST", QStringLiteral("/api/warehouse/receive"));
        // The three requests in order: 0 is the receipt of 100, 1 the lost receipt of 40, 2 its
        // repeat. Only 1 and 2 are the same move, so only they share a key.
        QCOMPARE(sent.size(), 3);
        QCOMPARE(skuKeyOf(sent.at(2)), skuKeyOf(sent.at(1)));
        QVERIFY(skuKeyOf(sent.at(1)) != skuKeyOf(sent.at(0)));
        // 100 + 40. Had the repeat been booked as a move of its own, this would be start + 180.
        QCOMPARE(skuStockOf(*m_api, QStringLiteral("wh-sala-bep"), QStringLiteral("ing-gao")), start + 140);

        // A second device issuing at the same time gets its own key and its own move.
        WarehouseMoveDialogState other(m_api->warehouse(), *m_shell, item, QStringLiteral("wh-sala-bep"), false);
        // The same item and the same quantity as the receipt just repeated, so a key drawn from
        // those alone would not keep the two moves apart.
        other.setField(QStringLiteral("qty"), QStringLiteral("40"));
        other.confirm();
        QVERIFY(skuEnded(other));
        // 140 - 40: the issue was booked in full and was not taken for a repeat.
        QCOMPARE(skuStockOf(*m_api, QStringLiteral("wh-sala-bep"), QStringLiteral("ing-gao")), start + 100);
    }

    // Brings the SKU to "price excludes VAT" by a direct update, then saves it through the dialog
    // twice: once untouched and once with typed amounts. The flag and the price before VAT are
    // read back from the server after the untouched save.
    void theSkuSaveReadsTypedMoneyAndKeepsTheVatSwitch()
    {
        // A price book wrote the flag as a boolean false.
        Json row = skuRowOf(*m_api, QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-003"));
        row["price_includes_vat"] = false;
        WhSkuDialogInput input;
        input.warehouseId = QStringLiteral("wh-sala-tap-hoa");
        {
            // Besides the flag, the body carries the fields of the row just read, with its
            // "updated_at", so the update names the version it is based on.
            Json body = Json::parse(R"({"price_includes_vat": false})");
            for (const char *key : {"name", "unit", "code", "vat", "price_pre_tax", "updated_at"})
                body[key] = row[key];
            // With the flag off, the selling price is the price before VAT, so both fields get the
            // same number.
            body["price"] = row["price_pre_tax"];
            body["warehouse_id"] = "wh-sala-tap-hoa";
            runTask(m_api->warehouse().updateSku(QStringLiteral("sku-th-003"), body));
        }
        // Read again because the update above changed the row; the dialog must start from the new
        // version and the new flag.
        row = skuRowOf(*m_api, QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-003"));
        // The type is tested first, since get<bool>() throws on a value that is not a boolean.
        QVERIFY(row["price_includes_vat"].is_boolean() && !row["price_includes_vat"].get<bool>());
        const double preTax = kvn(row["price_pre_tax"]).toDouble();
        input.row = row;
        {
            // Saved unchanged: the price stays before VAT and the flag stays off.
            WarehouseSkuDialogState unchanged(m_api->warehouse(), *m_shell, input);
            // The dialog has to read a boolean false as off; falling back to "on" here would turn
            // the stored price into one with VAT at the next save.
            QVERIFY(!unchanged.priceIncludesVat());
            unchanged.confirm();
            QVERIFY(skuEnded(unchanged));
        }
        row = skuRowOf(*m_api, QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-003"));
        QVERIFY(!row["price_includes_vat"].get<bool>());
        // An untouched save must not work VAT into or out of the price, or every save would shift
        // it a little.
        QCOMPARE(kvn(row["price_pre_tax"]).toDouble(), preTax);

        // The untouched save was a save too, so the next dialog is given the row as it stands
        // after it.
        input.row = row;
        WarehouseSkuDialogState typed(m_api->warehouse(), *m_shell, input);
        typed.setField(QStringLiteral("price"), QStringLiteral("abc"));
        typed.confirm();
        // The refusal is immediate: the dialog has neither started a request nor ended. This
        // dialog reports it through the messenger and not through an error text of its own.
        QVERIFY(!typed.busy() && !typed.done());
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Giá bán: \"abc\" không phải số hợp lệ"));
        // The direct update and the untouched save went to the same endpoint. They are dropped
        // from the log so that the count below covers only the typed save.
        sandbox::clearRequests();
        // Both the dot and the comma are used as thousands marks: "25.000" is read as 25000 and
        // "18,500" as 18500, not as 25 and 18.5.
        typed.setField(QStringLiteral("price"), QStringLiteral("25.000"));
        typed.setField(QStringLiteral("cost"), QStringLiteral("18,500"));
        typed.confirm();
        typed.confirm();
        QVERIFY(skuEnded(typed));
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/skus/sku-th-003/update")).size(), 1);
        row = skuRowOf(*m_api, QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-003"));
        // The typed 25000 lands as the price before VAT unchanged, because the flag is still off.
        QCOMPARE(kvn(row["price_pre_tax"]).toDouble(), 25000.0);
        QCOMPARE(kvn(row["cost"]).toDouble(), 18500.0);
    }

    // Two dialogs start from one version of the row. The later save does not go through at the
    // first press: the form is refilled with the other person's name and the own brand and unit,
    // and the person presses again after seeing it.
    void aStaleSaveKeepsBothPeoplesChanges()
    {
        WhSkuDialogInput input;
        input.warehouseId = QStringLiteral("wh-sala-tap-hoa");
        input.row = skuRowOf(*m_api, QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-004"));
        WarehouseSkuDialogState mine(m_api->warehouse(), *m_shell, input);
        // Built from the same input before either saves, so both hold the same version.
        WarehouseSkuDialogState theirs(m_api->warehouse(), *m_shell, input); // a second device
        theirs.setField(QStringLiteral("name"), QStringLiteral("Sữa tươi Vinamilk 1L"));
        theirs.confirm();
        QVERIFY(skuEnded(theirs));

        mine.setField(QStringLiteral("brand"), QStringLiteral("Vinamilk Green"));
        mine.addUnit();
        // Index 0 is the added row as long as this SKU has no units of its own. The test with
        // sku-coca counts the existing units first and uses that as the index.
        mine.setUnitField(0, QStringLiteral("name"), QStringLiteral("lốc"));
        mine.setUnitField(0, QStringLiteral("factor"), QStringLiteral("4"));
        // Must exist before confirm(), as this signal and not finished marks the end of the first
        // press.
        QSignalSpy replaced(&mine, &WarehouseSkuDialogState::formReplaced);
        mine.confirm();
        QVERIFY(replaced.wait(15000));
        QVERIFY(!mine.done());
        // The name was left alone here, so the other person's value comes in; the brand was
        // changed only here, so it stays.
        QCOMPARE(mine.fields().value("name").toString(), QStringLiteral("Sữa tươi Vinamilk 1L"));
        QCOMPARE(mine.fields().value("brand").toString(), QStringLiteral("Vinamilk Green"));
        QVERIFY(m_shell->messenger().title().startsWith(QStringLiteral("Người khác vừa lưu")));
        // A press while the dialog is busy sends nothing, so the second one has to wait until the
        // merge is over.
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
        // The sandbox carries the request out and withholds only the answer. The entry hits one
        // request: the repeat under the same path is answered normally.
        sandbox::script({{"method", "POST"}, {"path", "/api/skus/sku-th-008/update"}, {"drop_reply", true}});
        WarehouseSkuDialogState sku(m_api->warehouse(), *m_shell, input);
        sku.setField(QStringLiteral("name"), QStringLiteral("Khăn giấy Pulppy 10 gói"));
        sku.confirm();
        QVERIFY(skuIdle([&] { return sku.busy(); }));
        QVERIFY(!sku.done());
        // The wording says that the outcome is unknown. Calling it a failure would be wrong, since
        // the save did happen.
        QVERIFY(m_shell->messenger().title().startsWith(QStringLiteral("Chưa rõ")));
        // Without the key the repeat would be refused as stale: the first one did go through.
        sku.confirm();
        QVERIFY(skuEnded(sku));
        // Two requests but one save: the shared key lets the server know the second as a repeat.
        const QList<Json> updates = sandbox::logged("POST", QStringLiteral("/api/skus/sku-th-008/update"));
        QCOMPARE(updates.size(), 2);
        QCOMPARE(skuKeyOf(updates.at(0)), skuKeyOf(updates.at(1)));
        QCOMPARE(kvs(skuRowOf(*m_api, QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-008"))["name"]),
                 QStringLiteral("Khăn giấy Pulppy 10 gói"));

        sandbox::script({{"method", "POST"}, {"path", "/api/print/product-label"}, {"drop_reply", true}});
        // Takes the row as it was before the rename; only the print job matters here.
        WarehouseLabelDialogState label(m_api->warehouse(), *m_shell, *input.row);
        label.setCopies(QStringLiteral("4"));
        label.confirm();
        QVERIFY(skuIdle([&] { return label.busy(); }));
        QVERIFY(label.errorText().startsWith(QStringLiteral("Chưa rõ")));
        label.confirm();
        QVERIFY(skuEnded(label));
        const Json jobs = runTask(m_api->getJson(QStringLiteral("/api/print/jobs"), QStringLiteral("jobs")));
        // Adds 1 for each label job, whatever its number of copies. Two requests were sent, and
        // one job is the proof that the second printed nothing.
        int labels = 0;
        for (const Json &job : at(jobs, "jobs"))
            labels += kvs(at(job, "type")) == u"product_label";
        QCOMPARE(labels, 1);
    }

    // A receipt of 40 whose reply is lost, corrected and pressed again from the dialog opened anew: the
    // receipt in doubt goes again first under its key (the server answers what it did); then only what
    // the correction still misses goes, or nothing and the dialog says what landed. Never 40 + 45.
    void aLostMoveThenACorrection_data()
    {
        // The rows differ in how the corrected entry compares with the 40 already booked. Two
        // posts mean the lost one and its repeat; a third is the remainder. "moved" carries a
        // sign, so an issue is negative, and "red" is the error flag of the dialog's result.
        QTest::addColumn<bool>("receive");
        QTest::addColumn<QString>("qty");    // the quantity after the correction
        QTest::addColumn<QString>("lot");    // the batch after the correction (receipts)
        QTest::addColumn<int>("posts");
        QTest::addColumn<double>("moved");   // the stock's change in all
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("red");
        // 45 - 40 = 5, so a third request brings the missing 5 g and the text names both parts.
        QTest::newRow("receipt, more") << true << "45" << "" << 3 << 45.0
                                       << QStringLiteral("Lần bấm trước đã nhập 40 g vào kho; vừa nhập thêm 5 g cho đủ 45 g.") << false;
        // Nothing was corrected, so the repeat settles it and the usual success text is shown.
        QTest::newRow("receipt, the same") << true << "40" << "" << 2 << 40.0 << QStringLiteral("Đã nhập kho") << false;
        // A receipt cannot take goods back out, so the stock stays at +40 and the red text points
        // to an issue instead.
        QTest::newRow("receipt, less") << true << "35" << "" << 2 << 40.0
                                       << QStringLiteral("Lần bấm trước đã nhập 40 g vào kho, nhiều hơn 35 g vừa sửa; không gửi thêm. Cần bớt thì lập phiếu xuất.") << true;
        // The quantity is higher, yet nothing more is sent: the 40 g were booked without the batch
        // L2, so adding 5 g under it would not make the entry true.
        QTest::newRow("receipt, another batch") << true << "45" << "L2" << 2 << 40.0
                                                << QStringLiteral("Lần bấm trước đã nhập 40 g vào kho với thông tin cũ; phần sửa không gửi thêm. Cần chỉnh thì lập phiếu nhập hoặc xuất mới.") << true;
        // The same sum as the first row in the other direction: 40 and then 5 leave the stock.
        QTest::newRow("issue, more") << false << "45" << "" << 3 << -45.0
                                     << QStringLiteral("Lần bấm trước đã xuất 40 g khỏi kho; vừa xuất thêm 5 g cho đủ 45 g.") << false;
    }
    void aLostMoveThenACorrection()
    {
        QFETCH(bool, receive);
        QFETCH(QString, qty);
        QFETCH(QString, lot);
        QFETCH(int, posts);
        QFETCH(double, moved);
        QFETCH(QString, told);
        QFETCH(bool, red);
        const QString path = receive ? QStringLiteral("/api/warehouse/receive") : QStringLiteral("/api/warehouse/issue");
        const double start = skuStockOf(*m_api, QStringLiteral("wh-sala-bep"), QStringLiteral("ing-gao"));
        const Json item = Json::parse(R"({"id": "ing-gao", "name": "Gạo", "unit": "g", "stock_type": "inventory"})");
        sandbox::script({{"method", "POST"}, {"path", path.toStdString()}, {"drop_reply", true}});
        {
            WarehouseMoveDialogState lost(m_api->warehouse(), *m_shell, item, QStringLiteral("wh-sala-bep"), receive);
            lost.setField(QStringLiteral("qty"), QStringLiteral("40"));
            lost.confirm();
            QVERIFY(skuIdle([&] { return lost.busy() || lost.errorText().isEmpty(); }));
            QVERIFY(lost.errorText().startsWith(QStringLiteral("Chưa rõ")));
        }
        WarehouseMoveDialogState again(m_api->warehouse(), *m_shell, item, QStringLiteral("wh-sala-bep"), receive);
        // The doubt is shown as soon as the dialog opens, before any press, so the person knows
        // that an earlier move is still open.
        QVERIFY(again.errorText().startsWith(QStringLiteral("Chưa rõ")));
        again.setField(QStringLiteral("qty"), qty);
        // For rows with an empty batch this sets what was there already and so does not count as a
        // correction.
        again.setField(QStringLiteral("lot"), lot);
        // A spy of its own instead of skuEnded(), because the text and the error flag are read
        // from the argument of the finished signal.
        QSignalSpy ended(&again, &DialogState::finished);
        again.confirm();
        // This press falls into the chain of repeat and remainder, which must not start a second
        // time.
        again.confirm();
        QVERIFY(ended.wait(15000));
        const QVariantMap result = ended.first().first().toMap();
        QCOMPARE(result.value("text").toString(), told);
        QCOMPARE(result.value("isError").toBool(), red);
        const QList<Json> sent = sandbox::logged("POST", path);
        QCOMPARE(sent.size(), qsizetype(posts));
        QCOMPARE(skuKeyOf(sent.at(1)), skuKeyOf(sent.at(0)));
        // The repeat carries the old body with 40, not the corrected one; a key must stand for one
        // and the same content.
        QCOMPARE(sandbox::bodyOf(sent.at(1)), sandbox::bodyOf(sent.at(0)));
        // The remainder is a new move: it has its own key, or the server would answer it as the
        // repeat, and its quantity is the difference, not 45.
        if (posts == 3) {
            QVERIFY(skuKeyOf(sent.at(2)) != skuKeyOf(sent.at(0)));
            QCOMPARE(sandbox::bodyOf(sent.at(2))["qty"], Json(5));
        }
        QCOMPARE(skuStockOf(*m_api, QStringLiteral("wh-sala-bep"), QStringLiteral("ing-gao")), start + moved);
        // The series is over: the next dialog for this item starts empty and sends its own move.
        WarehouseMoveDialogState next(m_api->warehouse(), *m_shell, item, QStringLiteral("wh-sala-bep"), receive);
        // Once the doubt is settled the remembered entries are dropped; otherwise the next receipt
        // would be taken for a correction of this one.
        QCOMPARE(next.fields().value("qty").toString(), QString());
        QCOMPARE(next.errorText(), QString());
    }

    // Labels are printed once per press: 4 labels whose reply is lost, then 6 asked for, prints 2 more;
    // then 3 asked for prints nothing and says 4 were printed.
    void aLostLabelPrintThenACorrection_data()
    {
        // "printed" is the number of labels over all jobs: for "more" it is 4 + 2 = 6, for "fewer"
        // it stays 4, because printed labels cannot be called back.
        QTest::addColumn<QString>("copies");
        QTest::addColumn<int>("printed");
        QTest::addColumn<QString>("told");
        QTest::newRow("more") << "6" << 6 << QStringLiteral("Lần bấm trước đã in 4 tem; vừa in thêm 2 cho đủ 6.");
        QTest::newRow("fewer") << "3" << 4 << QStringLiteral("Lần bấm trước đã in 4 tem; không in thêm.");
        QTest::newRow("the same") << "4" << 4 << QStringLiteral("Đã gửi 4 tem \"Mì gói Hảo Hạo 001\" ra máy in tem");
    }
    void aLostLabelPrintThenACorrection()
    {
        QFETCH(QString, copies);
        QFETCH(int, printed);
        QFETCH(QString, told);
        const Json sku = skuRowOf(*m_api, QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-001"));
        sandbox::script({{"method", "POST"}, {"path", "/api/print/product-label"}, {"drop_reply", true}});
        {
            WarehouseLabelDialogState lost(m_api->warehouse(), *m_shell, sku);
            lost.setCopies(QStringLiteral("4"));
            lost.confirm();
            QVERIFY(skuIdle([&] { return lost.busy() || lost.errorText().isEmpty(); }));
        }
        WarehouseLabelDialogState again(m_api->warehouse(), *m_shell, sku);
        // The remembered number of copies is filled in again, so the correction starts from what
        // was asked for.
        QCOMPARE(again.copies(), QStringLiteral("4"));
        again.setCopies(copies);
        QSignalSpy ended(&again, &DialogState::finished);
        again.confirm();
        QVERIFY(ended.wait(15000));
        QCOMPARE(ended.first().first().toMap().value("text").toString(), told);
        const Json jobs = runTask(m_api->getJson(QStringLiteral("/api/print/jobs"), QStringLiteral("jobs")));
        // Sums the copies here instead of counting jobs, since a correction upward leaves two
        // jobs, one of 4 and one of 2.
        int labels = 0;
        for (const Json &job : at(jobs, "jobs")) {
            if (kvs(at(job, "type")) == u"product_label")
                labels += kvn(at(at(job, "payload"), "copies")).toInt();
        }
        QCOMPARE(labels, printed);
    }

    // A create whose reply is lost, the dialog opened again (it shows the same entries) and the name
    // corrected: the create goes again first under its key, then the correction as an edit of the SKU it
    // made, at the version it left. One SKU, holding the correction; nobody is blamed.
    void aLostSkuCreateThenACorrection()
    {
        // The row is left unset, which makes the dialog one for a new SKU.
        WhSkuDialogInput input;
        input.warehouseId = QStringLiteral("wh-sala-tap-hoa");
        // The list may hold any number of SKUs, so the test compares with the count before and
        // expects exactly one more.
        const qsizetype before = runTask(m_api->warehouse().getWarehouseSkus(input.warehouseId)).size();
        sandbox::script({{"method", "POST"}, {"path", "/api/skus"}, {"drop_reply", true}});
        {
            WarehouseSkuDialogState first(m_api->warehouse(), *m_shell, input);
            first.setField(QStringLiteral("name"), QStringLiteral("Trà xanh 0 độ"));
            first.setField(QStringLiteral("price"), QStringLiteral("10.000"));
            first.confirm();
            QVERIFY(skuIdle([&] { return first.busy(); }));
            QVERIFY(!first.done());
        }
        WarehouseSkuDialogState again(m_api->warehouse(), *m_shell, input);
        // The same input opens the dialog with the lost entries, the sign that the unfinished
        // create was found again.
        QCOMPARE(again.fields().value("name").toString(), QStringLiteral("Trà xanh 0 độ"));
        again.setField(QStringLiteral("name"), QStringLiteral("Trà xanh Không Độ 455ml"));
        again.confirm();
        QVERIFY(skuEnded(again));
        // The correction meets a version that the person's own create has just made. It must not
        // be reported as someone else's save.
        QVERIFY(!m_shell->messenger().title().contains(QStringLiteral("Người khác")));
        const QList<Json> creates = sandbox::logged("POST", QStringLiteral("/api/skus"));
        // The log is matched on the full path, so the edit under /api/skus/.../update is not among
        // these two.
        QCOMPARE(creates.size(), 2);
        QCOMPARE(skuKeyOf(creates.at(1)), skuKeyOf(creates.at(0)));
        const Json rows = runTask(m_api->warehouse().getWarehouseSkus(input.warehouseId));
        QCOMPARE(rows.size(), std::size_t(before + 1));
        QString made;
        // The id is known only to the server. The search uses the beginning that the first and the
        // corrected name share, so it finds the SKU whichever of them was stored.
        for (const Json &row : rows) {
            if (kvs(at(row, "name")).startsWith(QStringLiteral("Trà xanh")))
                made = kvs(at(row, "id"));
        }
        QVERIFY(!made.isEmpty());
        const QList<Json> edits = sandbox::logged("POST", QStringLiteral("/api/skus/%1/update").arg(made));
        QCOMPARE(edits.size(), 1);
        // The correction is a different request from the create, so it needs a key of its own.
        QVERIFY(skuKeyOf(edits.first()) != skuKeyOf(creates.first()));
        QCOMPARE(kvs(skuRowOf(*m_api, input.warehouseId, made)["name"]), QStringLiteral("Trà xanh Không Độ 455ml"));
    }

    // An edit whose reply is lost and then corrected: one version step per press, and the correction is
    // not taken for another person's change.
    void aLostSkuEditThenACorrection()
    {
        WhSkuDialogInput input;
        input.warehouseId = QStringLiteral("wh-sala-tap-hoa");
        input.row = skuRowOf(*m_api, input.warehouseId, QStringLiteral("sku-th-009"));
        const QString path = QStringLiteral("/api/skus/sku-th-009/update");
        sandbox::script({{"method", "POST"}, {"path", path.toStdString()}, {"drop_reply", true}});
        WarehouseSkuDialogState sku(m_api->warehouse(), *m_shell, input);
        sku.setField(QStringLiteral("min_stock"), QStringLiteral("20"));
        sku.confirm();
        QVERIFY(skuIdle([&] { return sku.busy(); }));
        QVERIFY(!sku.done());
        // Corrected in the same open dialog this time, not in one opened anew.
        sku.setField(QStringLiteral("min_stock"), QStringLiteral("25"));
        sku.confirm();
        QVERIFY(skuEnded(sku));
        QVERIFY(!m_shell->messenger().title().contains(QStringLiteral("Người khác")));
        const QList<Json> sent = sandbox::logged("POST", path);
        // The first request sets 20 and loses its reply, the second repeats it under the same key,
        // the third sets 25.
        QCOMPARE(sent.size(), 3);
        QCOMPARE(skuKeyOf(sent.at(1)), skuKeyOf(sent.at(0)));
        QVERIFY(skuKeyOf(sent.at(2)) != skuKeyOf(sent.at(0)));
        // The third request must name the version that the first one left behind. With the old
        // "updated_at" the person's own save would look like a clash.
        QVERIFY(sandbox::bodyOf(sent.at(2))["updated_at"] != sandbox::bodyOf(sent.at(0))["updated_at"]);
        QCOMPARE(kvn(skuRowOf(*m_api, input.warehouseId, QStringLiteral("sku-th-009"))["min_stock"]).toDouble(), 25.0);
    }

    // Two managers add an alternative unit to one SKU at once: both units stay. When both change the same
    // unit, the one saving later is told in words which place it was, never by its key.
    void twoManagersEditTheUnitsOfOneSku()
    {
        WhSkuDialogInput input;
        input.warehouseId = QStringLiteral("wh-sala");
        input.row = skuRowOf(*m_api, input.warehouseId, QStringLiteral("sku-coca"));
        // Both dialogs start with this many units, so in each of them the added row gets this
        // number as its index.
        const qsizetype seeded = qsizetype(at(*input.row, "units").size());
        WarehouseSkuDialogState mine(m_api->warehouse(), *m_shell, input);
        WarehouseSkuDialogState theirs(m_api->warehouse(), *m_shell, input);
        theirs.addUnit();
        theirs.setUnitField(int(seeded), QStringLiteral("name"), QStringLiteral("hộp"));
        theirs.setUnitField(int(seeded), QStringLiteral("factor"), QStringLiteral("6"));
        // The first unit is the one both sides change: 30 here and 48 below. The added units do
        // not clash.
        theirs.setUnitField(0, QStringLiteral("factor"), QStringLiteral("30"));
        theirs.confirm();
        QVERIFY(skuEnded(theirs));

        mine.addUnit();
        mine.setUnitField(int(seeded), QStringLiteral("name"), QStringLiteral("két"));
        mine.setUnitField(int(seeded), QStringLiteral("factor"), QStringLiteral("12"));
        mine.setUnitField(0, QStringLiteral("factor"), QStringLiteral("48"));
        QSignalSpy replaced(&mine, &WarehouseSkuDialogState::formReplaced);
        mine.confirm();
        QVERIFY(replaced.wait(15000));
        QVERIFY(m_shell->messenger().title().startsWith(QStringLiteral("Người khác vừa lưu")));
        // Only the factor of the shared unit is listed. The two added units are merged without a
        // word, and the field is called by its label.
        QCOMPARE(m_shell->messenger().body(), QStringLiteral("Cả hai cùng sửa: Số đơn vị gốc của đơn vị quy đổi"));
        QVERIFY(!m_shell->messenger().body().contains(QStringLiteral("units")));
        // The own new unit and the other person's stand side by side in the form.
        QCOMPARE(mine.units().size(), seeded + 2);
        QVERIFY(skuIdle([&] { return mine.busy(); }));
        // Pressing again after the notice is the decision to keep the own value, which is why 48
        // and not 30 is stored in the end.
        mine.confirm();
        QVERIFY(skuEnded(mine));
        QStringList names;
        const Json saved = skuRowOf(*m_api, input.warehouseId, QStringLiteral("sku-coca"));
        for (const Json &unit : saved["units"])
            names << kvs(at(unit, "name"));
        QVERIFY2(names.contains(QStringLiteral("hộp")) && names.contains(QStringLiteral("két")), qPrintable(names.join(',')));
        QCOMPARE(names.size(), seeded + 2);
        QCOMPARE(kvn(saved["units"][0]["factor"]).toDouble(), 48.0);
    }

    // A record read without a version: the save lays its changes onto a fresh read.
    void aSaveWithoutAVersionKeepsWhatOthersSaved()
    {
        WhSkuDialogInput input;
        input.warehouseId = QStringLiteral("wh-sala-tap-hoa");
        Json row = skuRowOf(*m_api, QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-007"));
        // Taken out of the local copy only; the server still has its version, and both dialogs
        // start without one.
        row.erase("updated_at");
        input.row = row;
        WarehouseSkuDialogState mine(m_api->warehouse(), *m_shell, input);
        QCOMPARE(mine.version(), QString());
        WarehouseSkuDialogState theirs(m_api->warehouse(), *m_shell, input);
        theirs.setField(QStringLiteral("name"), QStringLiteral("Gạo ST25 túi 5kg"));
        theirs.confirm();
        QVERIFY(skuEnded(theirs));
        // A different field from the one the other dialog saved, so the two changes can be joined
        // without asking.
        mine.setField(QStringLiteral("min_stock"), QStringLiteral("25"));
        mine.confirm();
        // One press is enough here, whereas a stale save stops to show the merged form. Both
        // values are checked afterwards, as writing the whole old form would bring the old name
        // back.
        QVERIFY(skuEnded(mine));
        const Json saved = skuRowOf(*m_api, QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-007"));
        QCOMPARE(kvs(saved["name"]), QStringLiteral("Gạo ST25 túi 5kg"));
        QCOMPARE(kvn(saved["min_stock"]).toDouble(), 25.0);
    }

    // The warehouse decides where a save goes: rows of the shop warehouse go to /api/skus, rows of
    // the kitchen to /api/inventory.
    void createAndEditGoToTheirEndpoints()
    {
        auto &screen = openAt(QStringLiteral("wh-sala-tap-hoa"), {});
        WarehouseSkuPanel &panel = *screen.skuPanel();
        const qsizetype before = screen.stockRecords().size();
        QCOMPARE(panel.createMenu().size(), 1);
        // The reply of the first create is lost; the second press goes under the same key.
        sandbox::script({{"method", "POST"}, {"path", "/api/skus"}, {"drop_reply", true}});
        // The script presses twice with a wait between, so the dialog ends only with the second
        // press. A QVERIFY that fails in here leaves only the lambda, not the test method, though
        // the test is still marked as failed.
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
        // The screen and panel references from above are dead after the reset; from here on only
        // kitchen may be used.
        auto &kitchen = openAt(QStringLiteral("wh-sala-bep"), QStringLiteral("ing-tra-den"));
        m_dialogs->script(WarehouseSkuDialogState::kKey, actionsUntilDone([](DialogState &d) {
            auto &item = static_cast<WarehouseSkuDialogState &>(d);
            QVERIFY(!item.showDelete()); // the storekeeper may not delete
            item.setField(QStringLiteral("min_stock"), QStringLiteral("500"));
            item.confirm();
        }));
        QVERIFY(acted(*kitchen.skuPanel(), [&] { kitchen.skuPanel()->edit(); }));
        // The row is closed again after the save.
        QCOMPARE(kitchen.skuPanel()->expandedId(), QString());
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/inventory/ing-tra-den/update")).size(), 1);
        // The other endpoint is checked for silence too, so that a save sent to both would be
        // noticed.
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/skus/ing-tra-den/update")).size(), 0);
    }

    void labelCopiesAreCheckedBeforePrinting()
    {
        auto &screen = openAt(QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-001"));
        WarehouseSkuPanel &panel = *screen.skuPanel();
        // The whole check runs inside the one open dialog: five bad entries are refused in turn
        // and the dialog stays usable for the good one. "1000" is the first number above the upper
        // limit.
        m_dialogs->script(WarehouseLabelDialogState::kKey, actionsUntilDone([](DialogState &d) {
            auto &label = static_cast<WarehouseLabelDialogState &>(d);
            for (const char *copies : {"abc", "0", "-2", "", "1000"}) {
                label.setCopies(QString::fromUtf8(copies));
                label.confirm();
                QCOMPARE(label.errorText(), QStringLiteral("Số tem phải là số nguyên từ 1 đến 999"));
            }
            // Looked at before the valid press, while an empty log still means that the refused
            // ones sent nothing.
            QVERIFY(sandbox::logged("POST", QStringLiteral("/api/print/product-label")).isEmpty());
            label.setCopies(QStringLiteral("3"));
            label.confirm();
            label.confirm();
        }));
        QVERIFY(acted(panel, [&] { panel.printLabel(); }));
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã gửi 3 tem \"Mì gói Hảo Hạo 001\" ra máy in tem"));
        const QList<Json> prints = sandbox::logged("POST", QStringLiteral("/api/print/product-label"));
        // Two presses in a row, one job sent.
        QCOMPARE(prints.size(), 1);
        QCOMPARE(QString::fromStdString(sandbox::bodyOf(prints.first()).dump()), QStringLiteral(R"({"sku_id":"sku-th-001","copies":3})"));
        // The purchase prefilled from this SKU.
        const std::optional<Json> doc = panel.purchaseDocument();
        // Tested before it is dereferenced below, since the panel may return no document.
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
            // mayDelete has not been set yet, so the refusal comes from the dialog itself, without
            // a question or a request.
            WarehouseSkuDialogState refused(m_api->warehouse(), *m_shell, input);
            refused.remove();
            QCOMPARE(m_shell->messenger().title(), QStringLiteral("Bạn không có quyền xóa sản phẩm"));
        }
        input.mayDelete = true;
        WarehouseSkuDialogState sku(m_api->warehouse(), *m_shell, input);
        // The log of asked dialogs runs on through the session, so the test compares with the
        // number before.
        const qsizetype askedBefore = m_dialogs->asked.size();
        // The first press is answered with "no". The single delete counted at the end shows that
        // this one sent nothing.
        m_dialogs->answer(ConfirmDialogState::kKey, false);
        sku.remove();
        QCOMPARE(m_dialogs->asked.last().key, QString(ConfirmDialogState::kKey));
        // Declined, then confirmed: one delete only, after the "yes".
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        sku.remove();
        QVERIFY(skuEnded(sku));
        // Each press asks anew; an earlier answer is not remembered.
        QCOMPARE(m_dialogs->asked.size(), askedBefore + 2);
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/skus/sku-th-005/delete")).size(), 1);
        QVERIFY(skuRowOf(*m_api, QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-005")).is_null());
    }

    void aPictureIsUploadedWithItsTypeAndSavedWithTheItem()
    {
        QTemporaryDir dir;
        // The suffix is in capitals on purpose: the type must still be sent as image/png and the
        // name must keep its spelling.
        const QString path = dir.filePath(QStringLiteral("photo.PNG"));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(path, "PNG"));
        const QString notAPicture = dir.filePath(QStringLiteral("notes.png"));
        QFile text(notAPicture);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("ghi chú, không phải ảnh");
        // Closed here so that the text is on the disk when the dialog reads the file.
        text.close();
        WhSkuDialogInput input;
        input.warehouseId = QStringLiteral("wh-sala-tap-hoa");
        input.row = skuRowOf(*m_api, QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-006"));
        WarehouseSkuDialogState sku(m_api->warehouse(), *m_shell, input);
        QVERIFY(!sku.hasImage());
        QSignalSpy replaced(&sku, &WarehouseSkuDialogState::formReplaced);
        // A file named as a picture that is none is refused before anything is sent.
        sku.uploadImageFile(notAPicture);
        // The file is checked in the course of an operation, so the test waits for idle before
        // reading the message.
        QVERIFY(skuIdle([&] { return sku.busy(); }));
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Tệp này không phải ảnh, nên chưa tải lên"));
        QVERIFY(sandbox::logged("POST", QStringLiteral("/api/skus/image-upload")).isEmpty());
        QVERIFY(!sku.hasImage());
        sku.uploadImageFile(path);
        // The form announces the picture through the same signal as a merge. The spy waits for a
        // new emission, so it ends with this upload.
        QVERIFY(replaced.wait(15000));
        QVERIFY(sku.hasImage());
        const QList<Json> uploads = sandbox::logged("POST", QStringLiteral("/api/skus/image-upload"));
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(sandbox::bodyOf(uploads.first())["mime_type"], Json("image/png"));
        QCOMPARE(sandbox::bodyOf(uploads.first())["original_name"], Json("photo.PNG"));
        // The upload must be over before the save, as a press while busy is dropped.
        QVERIFY(skuIdle([&] { return sku.busy(); }));
        sku.confirm();
        QVERIFY(skuEnded(sku));
        // The upload alone does not change the SKU; its image path reaches the stored row through
        // this save.
        const QString image = kvs(skuRowOf(*m_api, QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-006"))["image"]);
        QVERIFY(image.startsWith(QStringLiteral("/api/skus/images/")));
    }

    void aNewKitchenItemIsCheckedAndMadeOnce()
    {
        // The default unit follows the language at the time the dialog is built: "pcs" in English,
        // "cái" in Vietnamese, as the body below shows.
        L10n::setLocale(QStringLiteral("en"));
        WarehouseNewItemDialogState english(m_api->warehouse(), *m_shell, {}, QStringLiteral("supply"));
        QCOMPARE(english.fields().value("unit").toString(), QStringLiteral("pcs"));
        L10n::setLocale(QStringLiteral("vi"));
        WarehouseNewItemDialogState item(m_api->warehouse(), *m_shell, QStringLiteral("wh-sala-bep"), QStringLiteral("supply"));
        item.confirm();
        // The name is asked for first; the cost is tested only once a name is there.
        QCOMPARE(item.errorText(), QStringLiteral("Nhập tên mặt hàng"));
        item.setField(QStringLiteral("name"), QStringLiteral("Ống hút giấy"));
        item.setField(QStringLiteral("cost"), QStringLiteral("abc"));
        item.confirm();
        QVERIFY(item.errorText().contains(QStringLiteral("abc")));
        // The dot is a thousands mark again, so 1500 goes out as a number.
        item.setField(QStringLiteral("cost"), QStringLiteral("1.500"));
        item.confirm();
        item.confirm();
        QVERIFY(skuEnded(item));
        const QList<Json> made = sandbox::logged("POST", QStringLiteral("/api/inventory"));
        QCOMPARE(made.size(), 1);
        QCOMPARE(QString::fromStdString(sandbox::bodyOf(made.first()).dump()),
                 QStringLiteral(R"({"name":"Ống hút giấy","unit":"cái","cost":1500,"item_type":"supply","warehouse_id":"wh-sala-bep"})"));

        // A create whose reply is lost, then the dialog opened again and corrected (the name and the
        // kind): one item, holding the correction.
        sandbox::clearRequests();
        sandbox::script({{"method", "POST"}, {"path", "/api/inventory"}, {"drop_reply", true}});
        {
            WarehouseNewItemDialogState lost(m_api->warehouse(), *m_shell, QStringLiteral("wh-sala-bep"), QStringLiteral("ingredient"));
            lost.setField(QStringLiteral("name"), QStringLiteral("Bột cacao"));
            lost.confirm();
            QVERIFY(skuIdle([&] { return lost.busy() || lost.errorText().isEmpty(); }));
        }
        WarehouseNewItemDialogState again(m_api->warehouse(), *m_shell, QStringLiteral("wh-sala-bep"), QStringLiteral("ingredient"));
        QCOMPARE(again.fields().value("name").toString(), QStringLiteral("Bột cacao"));
        again.setField(QStringLiteral("name"), QStringLiteral("Bột cacao nguyên chất"));
        // The kind is changed along with the name, to show that the correction reaches more than
        // the text fields.
        again.chooseItemType(QStringLiteral("supply"));
        again.confirm();
        QVERIFY(skuEnded(again));
        const QList<Json> creates = sandbox::logged("POST", QStringLiteral("/api/inventory"));
        // The lost create and its repeat under one key. The correction is not a third create,
        // which would leave two items.
        QCOMPARE(creates.size(), 2);
        QCOMPARE(skuKeyOf(creates.at(1)), skuKeyOf(creates.at(0)));
        // Counts by the beginning that both names share, so an item left over under the old name
        // would raise the count and fail the name check.
        int cocoa = 0;
        for (const Json &row : runTask(m_api->warehouse().getInventory(QStringLiteral("wh-sala-bep")))) {
            if (kvs(at(row, "name")).startsWith(QStringLiteral("Bột cacao"))) {
                ++cocoa;
                QCOMPARE(kvs(at(row, "name")), QStringLiteral("Bột cacao nguyên chất"));
                QCOMPARE(kvs(at(row, "item_type")), QStringLiteral("supply"));
            }
        }
        QCOMPARE(cocoa, 1);

        // Without the item right there is no create button and nothing opens.
        auto &screen = openAt(QStringLiteral("wh-sala-bep"), {});
        // The rights come from the session, so taking it away stands for a person without them.
        screen.setSession(nullptr);
        QVERIFY(!screen.skuPanel()->canCreate() && !screen.skuPanel()->canEdit());
        const qsizetype asked = m_dialogs->asked.size();
        // Called directly, past the missing button: the panel has to refuse by itself, and the
        // number of dialogs asked for stays the same.
        screen.skuPanel()->create(QStringLiteral("ingredient"));
        QCOMPARE(m_dialogs->asked.size(), asked);
    }
};

// Supplies main() with the Qt application and runs the slots. The class with Q_OBJECT is defined
// in a cpp, so the .moc has to be included after it or the meta-object code would be missing at
// link time.
QTEST_MAIN(TestWarehouseSkuActions)
#include "tst_warehouse_sku_actions.moc"
