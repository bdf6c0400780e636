// ctest-label: integration
// The stocktake list and the count form against the sandbox, as Sala's storekeeper: the list's
// filters on the wire (the status set never empty), the unfolded detail, balancing and cancelling once
// per press; the form's warehouse and draft set-up (a failed item load neither fills nor saves a draft,
// an item no longer in the warehouse keeps its count), save then approve with the approval refused and
// retried (one count, the stock balanced once), a lost create reply, a double press, a second device,
// the paste and the file import.
#include "l10n.h"
#include "support/spreadsheet_fixture.h"
#include "services/api/warehouse_api.h"
#include "services/save_guard.h"
#include "services/api_service.h"
#include "support/sandbox.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "utils/fmt.h"
#include "utils/kv_numbers.h"
#include "warehouse_stocktake_dialog_states.h"
#include "stocktake_form_page_state.h"
#include "stocktake_page_state.h"
#include "widgets/confirm_dialog_state.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

// The list, the saves and the per-count paths, such as "/st-seed-3/approve", are all built from
// this one path, so a scripted reply and the log lookup that checks it cannot drift apart.
const QString kStPath = QStringLiteral("/api/warehouse/stocktakes");

// Returns the query part of each list request in the order logged. The "?" in the prefix test
// keeps out requests for a single count, whose path goes on with "/" and an id.
QStringList stocktakeListUrls()
{
    QStringList out;
    for (const Json &r : sandbox::requests()) {
        const QString url = kvs(at(r, "url"));
        if (kvs(at(r, "method")) == u"GET" && url.startsWith(kStPath + QLatin1Char('?')))
            out << url.mid(kStPath.size() + 1);
    }
    return out;
}

// The order and the types matter to the tests: the first warehouse is the one a form falls back
// to, and the single kitchen makes the form read ingredients instead of goods.
QList<Json> stocktakeSalaWarehouses()
{
    return {Json::parse(R"({"id":"wh-sala","name":"Kho Sala","type":"retail"})"),
            Json::parse(R"({"id":"wh-sala-bep","name":"Kho bếp Sala","type":"kitchen"})"),
            Json::parse(R"({"id":"wh-sala-tap-hoa","name":"Kho tạp hóa Sala","type":"retail"})")};
}

// Runs an action and waits until the signal has come n times. The spy is connected before the
// action, so a signal sent during the action itself is counted and no wait follows. It gives up
// after at most 60 waits of 500 ms, about 30 seconds, and then returns false.
bool stocktakeWaitFor(QObject *sender, const char *signal, const std::function<void()> &act, int n = 1)
{
    QSignalSpy spy(sender, signal);
    act();
    for (int i = 0; i < 60 && spy.size() < n; ++i)
        spy.wait(500);
    return spy.size() >= n;
}

} // namespace

// Drives the list page and the form without any screen: a test presses by calling the state's
// methods, waits for its finishing signal, then reads the request log and the server's own copy.
// The services, the shell and the scripted dialogs come from the sign-in base class. A dialog's
// answer has to be set before the press that opens it.
class TestWarehouseStocktakeState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<StocktakePageState> m_page;
    // Held by pointer so that a reference returned earlier stays valid when another form is added;
    // one test keeps two forms open at once.
    std::vector<std::unique_ptr<StocktakeFormPageState>> m_forms;

    // Builds a new page over any earlier one and returns once its first list has arrived. A list
    // that never loads stops the whole run, since no later check would mean anything.
    StocktakePageState &page()
    {
        m_page = std::make_unique<StocktakePageState>(m_api->warehouse(), m_api->documents(), *m_shell);
        // The current warehouse does not filter the list: the first request logged by the filter
        // test holds just the status. It is what a new count opened from the page starts on.
        m_page->setWarehouses(stocktakeSalaWarehouses(), QStringLiteral("wh-sala"));
        if (!stocktakeWaitFor(m_page.get(), SIGNAL(loadFinished()), [&] { m_page->start(); }))
            qFatal("the list never loaded");
        return *m_page;
    }
    // Works on the page already built, so page() or a page made by hand must come first.
    bool reloads(const std::function<void()> &act, int n = 1)
    {
        return stocktakeWaitFor(m_page.get(), SIGNAL(loadFinished()), act, n);
    }

    // A form as the list opens it; started, its items loaded (or failed).
    StocktakeFormPageState &form(const QString &currentId, std::optional<Json> existing = std::nullopt)
    {
        StocktakeFormPageState::Args args{stocktakeSalaWarehouses(), currentId, std::move(existing), QStringLiteral("Bùi Hải Nam")};
        m_forms.push_back(std::make_unique<StocktakeFormPageState>(m_api->warehouse(), m_api->documents(), *m_shell, args));
        auto &made = *m_forms.back();
        // The signal also comes when the load failed, so a form with an item error is returned
        // like any other and the test reads itemsError() itself.
        if (!stocktakeWaitFor(&made, SIGNAL(itemsFinished()), [&] { made.start(); }))
            qFatal("the items never loaded");
        return made;
    }
    // True means that the attempt ended, not that anything was stored: the signal also comes after
    // a refused save, a lost reply or a declined question. Tests therefore check the log, the
    // message or the server's copy next.
    static bool saves(StocktakeFormPageState &form, bool complete)
    {
        return stocktakeWaitFor(&form, SIGNAL(saveFinished()), [&] { complete ? form.complete() : form.saveDraft(); });
    }
    // Asks the server again instead of reading the page or form, so it shows what was really
    // stored.
    Json stocktake(const QString &id) { return runTask(m_api->warehouse().getStocktake(id)); }
    // Gives -1 when the warehouse does not list the item, which keeps a missing item apart from
    // one whose stock is 0.
    double skuStock(const QString &warehouse, const QString &id)
    {
        for (const Json &s : runTask(m_api->warehouse().getWarehouseSkus(warehouse)))
            if (kvs(at(s, "id")) == id)
                return kvn(at(s, "stock")).toDouble();
        return -1;
    }
    // Counts all three statuses, so approving or cancelling a count leaves the number as it is and
    // only a newly created one raises it.
    int stocktakeCount() { return int(runTask(m_api->warehouse().getStocktakes(QString(), QStringLiteral("draft,approved,cancelled"))).size()); }
    QString toastText() const { return m_shell->messenger().title(); }

private Q_SLOTS:
    void initTestCase()
    {
        useSandboxHome();
        L10n::setLocale(QStringLiteral("vi"));
        signInAtSandbox(QStringLiteral("kho.nam"), QStringLiteral("7531"));
    }
    void init()
    {
        // Each test starts from the seeded data and a new login. The log is cleared last so that
        // the login does not appear among the requests a test counts.
        sandbox::reset();
        runTask(m_scope->auth()->login(QStringLiteral("kho.nam"), QStringLiteral("7531"), QStringLiteral("sala")));
        sandbox::clearRequests();
    }
    void cleanup()
    {
        // Forms and page were built on the signed-in services, so they go after every test, well
        // before cleanupTestCase releases the sign-in.
        m_forms.clear();
        m_page.reset();
    }
    void cleanupTestCase() { releaseSignIn(); }

    // ---- The list

    void listFiltersGoToTheServer()
    {
        auto &p = page();
        QCOMPARE(p.rows()->count(), 2);
        // The leading blank is trimmed: the server is asked for q=k.
        QVERIFY(reloads([&] { p.setSearch(QStringLiteral(" k")); }));
        // Each keystroke asks; only the newest answer is applied.
        QVERIFY(reloads([&] {
            p.setSearch(QStringLiteral(" kk"));
            p.setSearch(QStringLiteral(" kk3 "));
        }));
        QVERIFY(reloads([&] { p.chooseWarehouse(QStringLiteral("wh-sala-tap-hoa")); }));
        QVERIFY(reloads([&] { p.tickStatus(QStringLiteral("draft"), false); }));
        // The last status stays ticked, and the list is asked again all the same.
        QVERIFY(reloads([&] { p.tickStatus(QStringLiteral("approved"), false); }));
        QCOMPARE(p.statusFilter(), QStringList{"approved"});
        QVERIFY(reloads([&] { p.tickStatus(QStringLiteral("cancelled"), true); }));
        // Two keystrokes in a row may reach the server in either order.
        QStringList urls = stocktakeListUrls();
        urls.sort();
        // One entry per request: the first load, three searches, the warehouse, "draft" unticked,
        // the refused untick of "approved", and "cancelled" ticked. The refused untick accounts
        // for the same query standing twice. Search text and warehouse stay in place while the
        // status changes.
        QStringList expected{"status=draft,approved", "status=draft,approved&q=k", "status=draft,approved&q=kk",
                              "status=draft,approved&q=kk3", "status=draft,approved&q=kk3&warehouse_id=wh-sala-tap-hoa",
                              "status=approved&q=kk3&warehouse_id=wh-sala-tap-hoa", "status=approved&q=kk3&warehouse_id=wh-sala-tap-hoa",
                              "status=approved,cancelled&q=kk3&warehouse_id=wh-sala-tap-hoa"};
        expected.sort();
        QCOMPARE(urls, expected);
    }

    void rowsShowSignedNumbers()
    {
        auto &p = page();
        const QVariantMap approved = p.rows()->rows().at(1);
        QCOMPARE(approved.value("codeText").toString(), QStringLiteral("KK000002"));
        // The net difference is the sum of the two parts shown beside it: +3 and -4 give -1.
        QCOMPARE(approved.value("deltaText").toString(), QStringLiteral("-1"));
        QCOMPARE(approved.value("deltaKind").toString(), QStringLiteral("down"));
        QCOMPARE(approved.value("incText").toString(), QStringLiteral("+3"));
        QCOMPARE(approved.value("decText").toString(), QStringLiteral("-4"));
        // The first row has no approval to show, so the page gives a dash instead of an empty
        // text.
        QCOMPARE(p.rows()->rows().at(0).value("approvedText").toString(), QStringLiteral("—"));
    }

    void firstLoadFailureShowsTheMessageLaterOnesKeepTheRows()
    {
        // A scripted reply serves one request: the reload below already gets the real list, and
        // the second failure has to be scripted again.
        sandbox::scriptReply("GET", kStPath, Json{{"error", "Máy chủ bận"}}, 0, 503);
        m_page = std::make_unique<StocktakePageState>(m_api->warehouse(), m_api->documents(), *m_shell);
        QVERIFY(stocktakeWaitFor(m_page.get(), SIGNAL(loadFinished()), [&] { m_page->start(); }));
        // The server's own words are placed in brackets after the page's sentence, so the reader
        // gets both.
        QCOMPARE(m_page->errorMessage(), QStringLiteral("Không tải được phiếu kiểm kho (Máy chủ bận)"));
        QVERIFY(reloads([&] { m_page->reload(); }));
        QCOMPARE(m_page->rows()->count(), 2);
        sandbox::scriptReply("GET", kStPath, Json{{"error", "Máy chủ bận"}}, 0, 503);
        QVERIFY(reloads([&] { m_page->reload(); }));
        // Once rows have been shown, a failed reload leaves them standing and the error text stays
        // empty; the message in place of the list is for a page that has nothing to show yet.
        QCOMPARE(m_page->rows()->count(), 2);
        QCOMPARE(m_page->errorMessage(), QString());
    }

    void unfoldingReadsTheDetailOnce()
    {
        auto &p = page();
        // The detail comes with its own request, so the test waits for detailFinished before
        // reading any of it.
        QVERIFY(stocktakeWaitFor(&p, SIGNAL(detailFinished()), [&] { p.toggleExpand(QStringLiteral("st-seed-2")); }));
        const QVariantMap detail = p.detail();
        QCOMPARE(detail.value("code").toString(), QStringLiteral("KK000002"));
        QCOMPARE(detail.value("head").toString(), QStringLiteral("Kho: Kho Sala  ·  Người tạo: Bùi Hải Nam"));
        QVERIFY(!detail.value("draft").toBool());
        const QVariantList lines = detail.value("lines").toList();
        QCOMPARE(lines.at(1).toMap().value("exp").toString(), QStringLiteral("31/12/2026"));
        QCOMPARE(lines.at(2).toMap().value("delta").toString(), QStringLiteral("+3"));
        // Clearing the log here drops the request that the unfolding made. The second toggle on
        // the same id folds the row, and what is checked is that folding asks for nothing.
        sandbox::clearRequests();
        p.toggleExpand(QStringLiteral("st-seed-2"));
        QCOMPARE(p.expandedId(), QString());
        QVERIFY(sandbox::logged("GET", kStPath + QStringLiteral("/st-seed-2")).isEmpty());
    }

    // Balancing asks first, goes once however often it is pressed, and moves the stock.
    void balancingAsksAndGoesOnce()
    {
        auto &p = page();
        // approve() and cancel() take no id: they act on the count that is unfolded, so it has to
        // be opened first.
        QVERIFY(stocktakeWaitFor(&p, SIGNAL(detailFinished()), [&] { p.toggleExpand(QStringLiteral("st-seed-3")); }));
        m_dialogs->answer(ConfirmDialogState::kKey, false);
        // A declined question still ends with actionFinished, which is what lets the test see that
        // no request went out.
        QVERIFY(stocktakeWaitFor(&p, SIGNAL(actionFinished()), [&] { p.approve(); }));
        QVERIFY(sandbox::logged("POST", kStPath + QStringLiteral("/st-seed-3/approve")).isEmpty());

        m_dialogs->answer(ConfirmDialogState::kKey, true);
        // The three presses come in one go, before any reply can arrive. The first one holds the
        // page, so the second balance and the cancel, though a different action, are both dropped.
        // Success reloads the list, which is why loadFinished is awaited.
        QVERIFY(stocktakeWaitFor(&p, SIGNAL(loadFinished()), [&] {
            p.approve();
            p.approve();
            p.cancel();
        }));
        QCOMPARE(sandbox::logged("POST", kStPath + QStringLiteral("/st-seed-3/approve")).size(), 1);
        QVERIFY(sandbox::logged("POST", kStPath + QStringLiteral("/st-seed-3/cancel")).isEmpty());
        QCOMPARE(toastText(), QStringLiteral("Đã cân bằng kho"));
        QCOMPARE(p.expandedId(), QString());
        // Balancing sets the stock to what was counted; the draft counts 12 of this item.
        QCOMPARE(skuStock(QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-001")), 12.0);
    }

    void cancellingGoesOnceAndARefusalKeepsTheRow()
    {
        auto &p = page();
        QVERIFY(stocktakeWaitFor(&p, SIGNAL(detailFinished()), [&] { p.toggleExpand(QStringLiteral("st-seed-3")); }));
        sandbox::scriptReply("POST", kStPath + QStringLiteral("/st-seed-3/cancel"), Json{{"error", "Mất kết nối kho"}}, 0, 500);
        QVERIFY(stocktakeWaitFor(&p, SIGNAL(actionFinished()), [&] { p.cancel(); }));
        QCOMPARE(toastText(), QStringLiteral("Mất kết nối kho"));
        // After a refusal the row stays unfolded, so the same button can be pressed again.
        QCOMPARE(p.expandedId(), QStringLiteral("st-seed-3"));
        // The delay keeps the first cancel unanswered while the second press arrives.
        sandbox::delayRoute("POST", kStPath + QStringLiteral("/st-seed-3/cancel"), 300);
        QVERIFY(stocktakeWaitFor(&p, SIGNAL(actionFinished()), [&] {
            p.cancel();
            p.cancel();
        }));
        // Two requests in all: the refused one and a single one for the double press.
        QCOMPARE(sandbox::logged("POST", kStPath + QStringLiteral("/st-seed-3/cancel")).size(), 2);
        QCOMPARE(kvs(at(stocktake(QStringLiteral("st-seed-3")), "status")), QStringLiteral("cancelled"));
    }

    // A decision carries the version of the count shown. Another device changed the count since: the
    // balance is refused, the page says so and shows the count as it is now; pressed again, it balances
    // that count.
    void aDecisionOnACountChangedElsewhereIsRefused()
    {
        auto &p = page();
        QVERIFY(stocktakeWaitFor(&p, SIGNAL(detailFinished()), [&] { p.toggleExpand(QStringLiteral("st-seed-3")); }));
        // The other device is played by reading the draft, changing it and saving it back. The id
        // stays in the body, so this is an update of the same draft, and its version moves from 1
        // to 2 while the page still shows version 1.
        Json other = stocktake(QStringLiteral("st-seed-3"));
        other["lines"] = Json::parse(R"([{"stock_type":"sku","item_id":"sku-th-001","counted_qty":7}])");
        for (const char *key : {"code", "status", "created_at", "warehouse_name"})
            other.erase(key);
        runTask(m_api->warehouse().saveStocktake(other));
        // Each press opens its own question, so the answer is set again before the second press.
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        QVERIFY(stocktakeWaitFor(&p, SIGNAL(actionFinished()), [&] { p.approve(); }));
        QVERIFY(toastText().startsWith(QStringLiteral("Phiếu kiểm vừa được sửa ở máy khác")));
        QCOMPARE(kvs(at(stocktake(QStringLiteral("st-seed-3")), "status")), QStringLiteral("draft"));
        // The page has read the count again: the other device left one line, and that line is now
        // shown.
        QCOMPARE(p.detail().value("lines").toList().size(), 1);
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        QVERIFY(stocktakeWaitFor(&p, SIGNAL(actionFinished()), [&] { p.approve(); }));
        QCOMPARE(toastText(), QStringLiteral("Đã cân bằng kho"));
        const QList<Json> sent = sandbox::logged("POST", kStPath + QStringLiteral("/st-seed-3/approve"));
        QCOMPARE(sent.size(), 2);
        // The first press sent the version the page had opened, the second the version it read
        // after the refusal. Sending the old number again would be refused again.
        QCOMPARE(sandbox::bodyOf(sent.at(0)), Json({{"version", 1}}));
        QCOMPARE(sandbox::bodyOf(sent.at(1)), Json({{"version", 2}}));
        QCOMPARE(skuStock(QStringLiteral("wh-sala-tap-hoa"), QStringLiteral("sku-th-001")), 7.0);
    }

    // The balance's answer is lost, then "Hủy phiếu" is pressed: that press first sends the balance
    // again under its key; it had landed, so nothing is cancelled and the page says what happened.
    void aLostBalanceIsSettledBeforeACancel()
    {
        auto &p = page();
        QVERIFY(stocktakeWaitFor(&p, SIGNAL(detailFinished()), [&] { p.toggleExpand(QStringLiteral("st-seed-3")); }));
        const QString approvePath = kStPath + QStringLiteral("/st-seed-3/approve");
        // With drop_reply the server carries out the request but its answer does not arrive. The
        // count is therefore already balanced while the page cannot know it.
        sandbox::script(Json{{"method", "POST"}, {"path", approvePath.toStdString()}, {"drop_reply", true}});
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        QVERIFY(stocktakeWaitFor(&p, SIGNAL(actionFinished()), [&] { p.approve(); }));
        // The outcome is unknown, so the row stays open and the page does not claim success.
        QCOMPARE(p.expandedId(), QStringLiteral("st-seed-3"));
        QVERIFY(stocktakeWaitFor(&p, SIGNAL(actionFinished()), [&] { p.cancel(); }));
        QCOMPARE(toastText(), QStringLiteral("Phiếu kiểm đã được cân bằng kho ở lần bấm trước."));
        const QList<Json> approvals = sandbox::logged("POST", approvePath);
        QCOMPARE(approvals.size(), 2);
        // The repeated key tells the server that this is the same balance, so it answers for the
        // first one. A new key would make it a second request to balance a count that is already
        // approved.
        QCOMPARE(approvals.at(1)["headers"]["idempotency-key"], approvals.at(0)["headers"]["idempotency-key"]);
        QVERIFY(sandbox::logged("POST", kStPath + QStringLiteral("/st-seed-3/cancel")).isEmpty());
        QCOMPARE(kvs(at(stocktake(QStringLiteral("st-seed-3")), "status")), QStringLiteral("approved"));
    }

    void aSavedFormReloadsTheList()
    {
        auto &p = page();
        // The form dialog is answered directly with true, the value a form ends with after saving,
        // so this test covers the page's side alone.
        m_dialogs->answer(StocktakeFormPageState::kKey, true);
        QSignalSpy closed(&p, &StocktakePageState::formClosed);
        QVERIFY(reloads([&] { p.openNew(); }));
        QCOMPARE(closed.size(), 1);
        QCOMPARE(m_dialogs->asked.last().key, QString(StocktakeFormPageState::kKey));
        // The opened form receives the page's current warehouse as its starting choice.
        QCOMPARE(m_dialogs->asked.last().state.value("warehouseId").toString(), QStringLiteral("wh-sala"));
    }

    // ---- The form

    void aNewCountStartsOnTheCurrentWarehouseWhenListed_data()
    {
        // The columns hold the warehouse the screen is on, the one the form should choose, and
        // whether that one counts as retail. An empty or unlisted id leads to the first listed
        // warehouse, "wh-sala"; the kitchen is kept when listed and is not retail.
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("retail");
        QTest::newRow("listed") << "wh-sala-bep" << "wh-sala-bep" << false;
        QTest::newRow("empty") << "" << "wh-sala" << true;
        QTest::newRow("not listed") << "wh-q1" << "wh-sala" << true;
    }
    void aNewCountStartsOnTheCurrentWarehouseWhenListed()
    {
        QFETCH(QString, current);
        QFETCH(QString, chosen);
        QFETCH(bool, retail);
        auto &f = form(current);
        QCOMPARE(f.warehouseId(), chosen);
        QCOMPARE(f.isRetail(), retail);
        // Choosing the starting warehouse is not an edit, so leaving straight away needs no
        // question.
        QVERIFY(!f.dirty());
        QCOMPARE(f.search()->items().empty(), false);
    }

    // A draft keeps its warehouse even when the screen no longer lists it, and reads it as retail.
    void aDraftOfAnUnlistedWarehouseKeepsIt()
    {
        Json draft = stocktake(QStringLiteral("st-seed-3"));
        // Only the copy in memory is changed; the server's draft still belongs to its old
        // warehouse.
        draft["warehouse_id"] = "wh-gone";
        auto &f = form(QStringLiteral("wh-sala"), draft);
        QCOMPARE(f.warehouseId(), QStringLiteral("wh-gone"));
        QVERIFY(f.isRetail());
        // The type decides which items are read: retail asks for /api/skus, a kitchen for
        // /api/inventory. A warehouse missing from the list has no type to go by, so this request
        // shows that retail was assumed.
        QVERIFY(sandbox::requestLines().contains(QStringLiteral("GET /api/skus")));
        QVERIFY(!f.itemsError().isEmpty());
        // Lines are filled from loaded items, so after a failed load there are none, not even ones
        // marked as unknown.
        QVERIFY(f.lineObjects().empty());
    }

    // A draft is filled from its warehouse's items; an item no longer there keeps its count, marked.
    void aDraftIsFilledAndKeepsUnknownItems()
    {
        Json draft = stocktake(QStringLiteral("st-seed-3"));
        // Copying a real line keeps its other fields as the server sends them; just the item, its
        // code and the count are replaced.
        Json gone = draft["lines"][0];
        gone["item_id"] = "sku-gone";
        gone["item_code"] = "TH999";
        // The count is given as text to show that a draft line is read whether its count is a
        // number or a string.
        gone["counted_qty"] = "12.5";
        draft["lines"].push_back(gone);
        auto &f = form(QStringLiteral("wh-sala"), draft);
        QCOMPARE(f.warehouseId(), QStringLiteral("wh-sala-tap-hoa"));
        QCOMPARE(f.lineObjects().size(), size_t(3));
        QCOMPARE(f.lineObjects().at(0)->counted()->text(), QStringLiteral("12"));
        QCOMPARE(f.lineObjects().at(1)->counted()->text(), QStringLiteral("0"));
        QVERIFY(f.lineObjects().at(2)->unknown());
        QCOMPARE(f.lineObjects().at(2)->code(), QStringLiteral("TH999"));
        QCOMPARE(f.lineObjects().at(2)->counted()->text(), QStringLiteral("12.5"));
        // Filling the form sets many fields, and none of that may count as an edit, or each opened
        // draft would ask before closing.
        QVERIFY(!f.dirty());
        f.lineObjects().at(0)->lot()->setText(QStringLiteral("L1"));
        QVERIFY(f.dirty());
        QVERIFY(f.warehouseLocked());
        // The server names the item it no longer holds; nothing is dropped silently.
        QVERIFY(saves(f, false));
        QVERIFY(toastText().contains(QStringLiteral("sku-gone")));
        // The refused save left the server's draft at its own two lines; the third existed only in
        // the copy handed to the form.
        QCOMPARE(stocktake(QStringLiteral("st-seed-3")).at("lines").size(), size_t(2));
    }

    // A draft's fractional count goes back unchanged: 1.234 kg is not saved as 1234.
    void aDraftKeepsItsFractionalCounts()
    {
        const Json made = runTask(m_api->warehouse().saveStocktake(Json::parse(
            R"({"warehouse_id":"wh-sala-bep","lines":[{"stock_type":"inventory","item_id":"ing-ca-phe","counted_qty":1.234}]})"),
            RequestKey::make(QStringLiteral("t_"))));
        auto &f = form(QStringLiteral("wh-sala"), stocktake(kvs(at(made, "id"))));
        QCOMPARE(f.lineObjects().size(), size_t(1));
        // Changing the note leaves the count field alone, so the number that is sent comes from
        // the text the form itself put there.
        f.note()->setText(QStringLiteral("cân lại"));
        QVERIFY(saves(f, false));
        // By the typing rules "1.234" means 1234, so the field must hold a text that reads back as
        // 1.234. A plain rendering of the number would multiply the count by a thousand on saving.
        QCOMPARE(kvn(stocktake(kvs(at(made, "id")))["lines"][0]["counted_qty"]).toDouble(), 1.234);
    }

    void aDraftWhoseItemsFailToLoadIsNeitherFilledNorSaved()
    {
        const Json draft = stocktake(QStringLiteral("st-seed-3"));
        sandbox::scriptReply("GET", QStringLiteral("/api/skus"), Json{{"error", "Kho đang bảo trì"}}, 0, 503);
        auto &f = form(QStringLiteral("wh-sala"), draft);
        QCOMPARE(f.itemsError(), QStringLiteral("Kho đang bảo trì"));
        QVERIFY(f.lineObjects().empty());
        sandbox::clearRequests();
        // Both calls are made without waiting, so the refusal has to come at once. Saving in this
        // state would send a form without lines over a draft that has two.
        f.saveDraft();
        f.complete();
        QVERIFY(sandbox::logged("POST", kStPath).isEmpty());
        QVERIFY(toastText().startsWith(QStringLiteral("Chưa tải được hàng hóa của phiếu tạm")));
        // The scripted failure is used up, so the retry loads the items, and the draft is filled
        // only now. The form still counts as untouched.
        QVERIFY(stocktakeWaitFor(&f, SIGNAL(itemsFinished()), [&] { f.retryItems(); }));
        QCOMPARE(f.lineObjects().size(), size_t(2));
        QVERIFY(!f.dirty());
    }

    // The approval refused after the save: the retry updates that count and approves it; one count,
    // the stock balanced once.
    void saveThenApproveRefusedThenRetried()
    {
        // Later checks compare with this number, so they do not depend on how many counts are
        // seeded.
        const int before = stocktakeCount();
        auto &f = form(QStringLiteral("wh-sala"));
        f.search()->setQuery(QStringLiteral("DU-COCA330"));
        f.search()->submit();
        QCOMPARE(f.lineObjects().size(), size_t(1));
        f.lineObjects().at(0)->counted()->setText(QStringLiteral("90"));
        // The server holds 96 of this item: 90 - 96 = -6. With a single plain line the total is
        // the same.
        QCOMPARE(f.lineObjects().at(0)->deltaText(), QStringLiteral("-6"));
        QCOMPARE(f.totalDeltaText(), QStringLiteral("-6"));
        // The approval's path holds the id of the new count, which exists only once the save has
        // answered. The failure is therefore scripted at that moment, between the save and the
        // approval. The connection is single-shot, so the retry meets the real server.
        connect(&f, &StocktakeFormPageState::savedChanged, this, [&f] {
            if (sandbox::logged("POST", kStPath + QLatin1Char('/') + f.savedId() + QStringLiteral("/approve")).isEmpty())
                sandbox::scriptReply("POST", kStPath + QLatin1Char('/') + f.savedId() + QStringLiteral("/approve"),
                                     Json{{"error", "Lỗi máy chủ"}}, 0, 500);
        }, Qt::SingleShotConnection);
        QSignalSpy finished(&f, &DialogState::finished);
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        // The press as a whole ends here although its second half failed: the count is stored, the
        // stock is still 96, and the form stays open holding the new id.
        QVERIFY(saves(f, true));
        QCOMPARE(toastText(), QStringLiteral("Lỗi máy chủ"));
        QVERIFY(finished.isEmpty());
        QVERIFY(!f.savedId().isEmpty());
        QCOMPARE(stocktakeCount(), before + 1);
        QCOMPARE(skuStock(QStringLiteral("wh-sala"), QStringLiteral("sku-coca")), 96.0);

        // The server answered with an error, so the outcome is known and the retry asks the
        // question again. A lost answer is treated differently, as a later test shows.
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        QVERIFY(saves(f, true));
        QCOMPARE(finished.size(), 1);
        // Ending with true tells the list that something was saved and that it should reload.
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QCOMPARE(stocktakeCount(), before + 1);
        QCOMPARE(kvs(at(stocktake(f.savedId()), "status")), QStringLiteral("approved"));
        QCOMPARE(skuStock(QStringLiteral("wh-sala"), QStringLiteral("sku-coca")), 90.0);
        const QList<Json> saves = sandbox::logged("POST", kStPath);
        // Two saves in all: the create and the retry's update, which carries the id the first one
        // returned. The approvals have a longer path and are not counted here.
        QCOMPARE(saves.size(), 2);
        QCOMPARE(kvs(at(sandbox::bodyOf(saves.at(1)), "id")), f.savedId());
    }

    // "Hoàn thành" asks once with the total it books, batch lines counted against their batches, and
    // books that total: refused, nothing is sent; confirmed, the stock moves by what was shown.
    void theTotalShownIsTheTotalBooked()
    {
        const QString wh = QStringLiteral("wh-sala");
        auto &f = form(wh);
        const Json items = runTask(m_api->warehouse().getWarehouseSkus(wh));
        // Returns an empty text for an item the warehouse does not list, which the search below
        // uses to skip batches that the form could not count.
        const auto codeOf = [&items](const QString &id) {
            for (const Json &s : items)
                if (kvs(at(s, "id")) == id)
                    return kvs(at(s, "code"));
            return QString();
        };
        // A batch the warehouse holds, of an item the form counts.
        QString lotItem, lotNo;
        double lotQty = 0;
        // Takes the first batch whose item is listed. The coca item is left out because it serves
        // as the plain line, and a plain line beside a batch line of the same item would change
        // how the total is worked out.
        for (const Json &lot : runTask(m_api->warehouse().getLots(wh))) {
            if (!codeOf(kvs(at(lot, "item_id"))).isEmpty() && kvs(at(lot, "item_id")) != u"sku-coca") {
                lotItem = kvs(at(lot, "item_id"));
                lotNo = kvs(at(lot, "lot_no"));
                lotQty = kvn(at(lot, "qty_on_hand")).toDouble();
                break;
            }
        }
        QVERIFY2(!lotItem.isEmpty(), "no batch to count");
        const double cocaBefore = skuStock(wh, QStringLiteral("sku-coca"));
        const double lotItemBefore = skuStock(wh, lotItem);
        const auto add = [&f](const QString &code, const QString &lot, const QString &counted) {
            f.search()->setQuery(code);
            f.search()->submit();
            // A new line is added at the end, so back() is the one just submitted. The lines are
            // held by pointer, so the three kept here stay valid as more are added.
            WarehouseStocktakeLine *line = f.lineObjects().back().get();
            line->lot()->setText(lot);
            line->counted()->setText(counted);
            return line;
        };
        WarehouseStocktakeLine *held = add(codeOf(lotItem), lotNo, Fmt::int0(lotQty + 3));
        WarehouseStocktakeLine *plain = add(QStringLiteral("DU-COCA330"), QString(), Fmt::int0(cocaBefore - 6));
        // The warehouse does not hold this batch, so it counts from 0 and the whole 2 is the
        // difference. It is the same item as the first line, which now has two batch lines and no
        // plain one.
        WarehouseStocktakeLine *fresh = add(codeOf(lotItem), QStringLiteral("MOI-1"), QStringLiteral("2"));
        QCOMPARE(f.lineObjects().size(), size_t(3));
        QCOMPARE(held->deltaText(), QStringLiteral("+3"));
        QCOMPARE(plain->deltaText(), QStringLiteral("-6"));
        QCOMPARE(fresh->deltaText(), QStringLiteral("+2"));
        // The parts add up as +3 - 6 + 2 = -1.
        QCOMPARE(f.totalDeltaText(), QStringLiteral("-1"));

        const qsizetype asked = m_dialogs->asked.size();
        m_dialogs->answer(ConfirmDialogState::kKey, false);
        QVERIFY(saves(f, true));
        QCOMPARE(m_dialogs->asked.size(), asked + 1);
        QCOMPARE(m_dialogs->asked.last().key, QString(ConfirmDialogState::kKey));
        QVERIFY(m_dialogs->asked.last().state.value(QStringLiteral("message")).toString().contains(QStringLiteral(" -1.")));
        // The question comes before the save, so declining leaves not even a draft behind.
        QVERIFY(sandbox::logged("POST", kStPath).isEmpty());

        m_dialogs->answer(ConfirmDialogState::kKey, true);
        QVERIFY(saves(f, true));
        // One more question for the second press: saving and approving together ask once.
        QCOMPARE(m_dialogs->asked.size(), asked + 2);
        QCOMPARE(kvs(at(stocktake(f.savedId()), "status")), QStringLiteral("approved"));
        // Measured from the server's stock, not from the form. The coca item moves by -6 and the
        // batch item by 3 + 2 = 5, so the stock as a whole moves by -1.
        const double booked = (skuStock(wh, QStringLiteral("sku-coca")) - cocaBefore) + (skuStock(wh, lotItem) - lotItemBefore);
        QCOMPARE(booked, f.bookedTotal());
        QCOMPARE(booked, -1.0);
    }

    // The create's reply is lost: the next press sends it again under its key, and the server does it once.
    void aLostCreateReplyIsSentAgainUnderItsKey()
    {
        const int before = stocktakeCount();
        auto &f = form(QStringLiteral("wh-sala"));
        f.applyPaste(QStringLiteral("DU-COCA330\t95"));
        sandbox::script(Json{{"method", "POST"}, {"path", kStPath.toStdString()}, {"drop_reply", true}});
        QVERIFY(saves(f, false));
        // The form has learned no id, yet the server already holds the new count. A plain second
        // create would leave two drafts.
        QVERIFY(f.savedId().isEmpty());
        QCOMPARE(stocktakeCount(), before + 1);
        // A double press sends once.
        QVERIFY(stocktakeWaitFor(&f, SIGNAL(saveFinished()), [&] {
            f.saveDraft();
            f.saveDraft();
        }));
        const QList<Json> sent = sandbox::logged("POST", kStPath);
        // The lost request and one more; the second press of the pair added nothing.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(kvs(at(at(sent.at(0), "headers"), "idempotency-key")), kvs(at(at(sent.at(1), "headers"), "idempotency-key")));
        QCOMPARE(stocktakeCount(), before + 1);
        // The answer to the repeated create carries the id that was lost the first time, so later
        // saves can update that draft.
        QVERIFY(!f.savedId().isEmpty());
    }

    // The create's reply is lost and the count is corrected before the next press: the create goes again
    // first under its key, then the correction as an update of the draft it made. One draft, holding
    // the correction, and no word of another device.
    void aLostCreateThenACorrection()
    {
        const int before = stocktakeCount();
        auto &f = form(QStringLiteral("wh-sala"));
        f.applyPaste(QStringLiteral("DU-COCA330\t95"));
        sandbox::script(Json{{"method", "POST"}, {"path", kStPath.toStdString()}, {"drop_reply", true}});
        QVERIFY(saves(f, false));
        QVERIFY(f.savedId().isEmpty());
        f.lineObjects().at(0)->counted()->setText(QStringLiteral("90"));
        // A single press makes two requests here. The lost create has to be settled first, because
        // only its answer gives the id and version that the correction needs.
        QVERIFY(saves(f, false));
        QVERIFY(!toastText().contains(QStringLiteral("máy khác")));
        const QList<Json> sent = sandbox::logged("POST", kStPath);
        QCOMPARE(sent.size(), 3);
        QCOMPARE(kvs(at(at(sent.at(1), "headers"), "idempotency-key")), kvs(at(at(sent.at(0), "headers"), "idempotency-key")));
        // The repeated create still carries 95, not the corrected 90: the same key must go with
        // the same body, or the server would be told two different things under one key.
        QCOMPARE(sandbox::bodyOf(sent.at(1)), sandbox::bodyOf(sent.at(0)));
        const Json update = sandbox::bodyOf(sent.at(2));
        QCOMPARE(kvs(at(update, "id")), f.savedId());
        // The draft was just made, so its version is 1. Sending that version keeps the form's own
        // create from looking like a change made on another device.
        QCOMPARE(at(update, "version"), Json(1));
        QCOMPARE(stocktakeCount(), before + 1);
        const Json saved = stocktake(f.savedId());
        QCOMPARE(saved["lines"].size(), std::size_t(1));
        QCOMPARE(kvn(saved["lines"][0]["counted_qty"]).toDouble(), 90.0);
    }

    // The balance's answer is lost: the next press sends that very balance again under its key (the
    // server answers what it did) and nothing else; the count is balanced once. A count corrected in
    // between is not saved over a balanced count, and the person is told.
    void aLostApprovalIsSettledUnderItsKey_data()
    {
        QTest::addColumn<bool>("corrected");
        QTest::newRow("pressed again") << false;
        QTest::newRow("corrected, then pressed") << true;
    }
    void aLostApprovalIsSettledUnderItsKey()
    {
        QFETCH(bool, corrected);
        auto &f = form(QStringLiteral("wh-sala"), stocktake(QStringLiteral("st-seed-3")));
        const QString approvePath = kStPath + QStringLiteral("/st-seed-3/approve");
        // Counts the stock movements written by stocktakes in the draft's warehouse. A second
        // balance would add more of them even where the final stock came out the same.
        const auto movedBy = [this] {
            int n = 0;
            for (const Json &m : runTask(m_api->warehouse().getMovements(QStringLiteral("wh-sala-tap-hoa"), {}, {}, 500)))
                n += kvs(at(m, "type")) == u"stocktake";
            return n;
        };
        const int before = movedBy();
        sandbox::script(Json{{"method", "POST"}, {"path", approvePath.toStdString()}, {"drop_reply", true}});
        QSignalSpy finished(&f, &DialogState::finished);
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        // The press saves the draft first, and that reply arrives; only the approval's answer is
        // lost.
        QVERIFY(saves(f, true));
        QVERIFY(finished.isEmpty());
        const int balancedOnce = movedBy();
        QVERIFY(balancedOnce > before);
        if (corrected)
            f.lineObjects().at(0)->counted()->setText(QStringLiteral("13"));
        const qsizetype askedBefore = m_dialogs->asked.size();
        QVERIFY(saves(f, true));
        // The settling press opens no question: it does not decide anything new, it only finds out
        // what became of a balance that was already confirmed. This holds for the corrected count
        // too.
        QCOMPARE(m_dialogs->asked.size(), askedBefore);
        QCOMPARE(finished.size(), 1);
        const QList<Json> approvals = sandbox::logged("POST", approvePath);
        QCOMPARE(approvals.size(), 2);
        QCOMPARE(kvs(at(at(approvals.at(1), "headers"), "idempotency-key")), kvs(at(at(approvals.at(0), "headers"), "idempotency-key")));
        // The draft was opened at version 1 and the save in the first press made it 2. The
        // repeated approval must name the same version, since its body has to match its key.
        QCOMPARE(sandbox::bodyOf(approvals.at(0)), Json({{"version", 2}}));
        QCOMPARE(sandbox::bodyOf(approvals.at(1)), sandbox::bodyOf(approvals.at(0)));
        // Only the first press saved. The correction to 13 was not sent, as the loop below
        // confirms: the balanced count still holds 12.
        QCOMPARE(sandbox::logged("POST", kStPath).size(), 1);
        const Json balanced = stocktake(QStringLiteral("st-seed-3"));
        QCOMPARE(kvs(at(balanced, "status")), QStringLiteral("approved"));
        for (const Json &line : at(balanced, "lines")) {
            if (kvs(at(line, "item_id")) == u"sku-th-001")
                QCOMPARE(kvn(at(line, "counted_qty")).toDouble(), 12.0);
        }
        QCOMPARE(movedBy(), balancedOnce);
        if (corrected)
            QVERIFY(m_shell->messenger().title().startsWith(QStringLiteral("Phiếu kiểm đã được cân bằng kho ở lần bấm trước")));
    }

    // Two devices on one draft: the later save is refused, keeps its counts, and goes on the newer copy.
    void aSecondDeviceNeverOverwritesUnseen()
    {
        const Json draft = stocktake(QStringLiteral("st-seed-3"));
        // Both forms start from the same copy, so they hold the same version, as two devices would
        // that opened the draft before either one saved.
        auto &a = form(QStringLiteral("wh-sala"), draft);
        auto &b = form(QStringLiteral("wh-sala"), draft);
        a.lineObjects().at(0)->counted()->setText(QStringLiteral("11"));
        QVERIFY(saves(a, false));
        b.lineObjects().at(1)->counted()->setText(QStringLiteral("7"));
        QSignalSpy bFinished(&b, &DialogState::finished);
        // The second form changed another line than the first and is refused all the same: the
        // version covers the whole draft, not single lines. The message names TH001, the line the
        // other device changed.
        QVERIFY(saves(b, false));
        QCOMPARE(toastText(), QStringLiteral("Phiếu kiểm đã được lưu ở máy khác sau khi bạn mở, đổi các dòng: TH001. "
                                             "Số đếm của bạn vẫn còn; bấm lưu lần nữa để ghi lên bản mới."));
        QVERIFY(bFinished.isEmpty());
        QCOMPARE(b.lineObjects().at(1)->counted()->text(), QStringLiteral("7"));
        // The refused save left the first device's 11 on the server.
        QCOMPARE(kvn(stocktake(QStringLiteral("st-seed-3"))["lines"][0]["counted_qty"]).toDouble(), 11.0);
        // The refusal gave the form the newer version, so the same press now goes through. The
        // person has seen the message by then, which makes this a knowing overwrite.
        QVERIFY(saves(b, false));
        QCOMPARE(bFinished.size(), 1);
        QCOMPARE(kvn(stocktake(QStringLiteral("st-seed-3"))["lines"][1]["counted_qty"]).toDouble(), 7.0);
    }

    void savesAreRefusedWithoutAUsableCount_data()
    {
        QTest::addColumn<QString>("counted");
        QTest::newRow("negative") << "-2";
        QTest::newRow("empty") << "";
        QTest::newRow("not a number") << "abc";
    }
    void savesAreRefusedWithoutAUsableCount()
    {
        QFETCH(QString, counted);
        auto &f = form(QStringLiteral("wh-sala"));
        // A pasted code without a count adds a line whose count is empty, which the three cases
        // then fill in.
        f.applyPaste(QStringLiteral("DU-COCA330"));
        f.lineObjects().at(0)->counted()->setText(counted);
        // The refusal comes within the call, before any question or request, so there is nothing
        // to wait for.
        f.complete();
        QCOMPARE(toastText(), QStringLiteral("Thêm ít nhất một dòng kiểm và nhập SL thực tế"));
        QVERIFY(sandbox::logged("POST", kStPath).isEmpty());
    }

    // Leaving: at once when untouched; else asked, "Ở lại" keeps all, "Lưu tạm & thoát" saves and ends.
    void leavingAsksOnlyWithUnsavedCounts()
    {
        auto &f = form(QStringLiteral("wh-sala"));
        QSignalSpy finished(&f, &DialogState::finished);
        f.requestClose();
        QTRY_COMPARE(finished.size(), 1);
        // The form ends with no value when nothing was saved, and with true after a save; the list
        // can tell from this whether to reload.
        QVERIFY(!finished.at(0).at(0).isValid());

        auto &g = form(QStringLiteral("wh-sala"));
        QSignalSpy gFinished(&g, &DialogState::finished);
        g.applyPaste(QStringLiteral("DU-COCA330,3"));
        // Closing the question without choosing is the same as staying: no answer may not lead to
        // lost counts.
        m_dialogs->dismiss(WarehouseStocktakeLeaveDialogState::kKey);
        const qsizetype asked = m_dialogs->asked.size();
        g.requestClose();
        QTRY_COMPARE(m_dialogs->asked.size(), asked + 1);
        // One more turn of the event loop, so that a closing that came late would be seen by the
        // check below.
        QTest::qWait(0);
        QVERIFY(gFinished.isEmpty());
        QCOMPARE(g.lineObjects().size(), size_t(1));
        m_dialogs->answer(WarehouseStocktakeLeaveDialogState::kKey, QStringLiteral("save"));
        g.requestClose();
        QTRY_COMPARE(gFinished.size(), 1);
        QCOMPARE(gFinished.at(0).at(0).toBool(), true);
        QCOMPARE(sandbox::logged("POST", kStPath).size(), 1);
    }

    // The paste dialog's text becomes lines; the warehouse cannot change while lines exist.
    void pasteAddsLinesAndLocksTheWarehouse()
    {
        auto &f = form(QStringLiteral("wh-sala"));
        // The function runs when the paste dialog opens and plays the person typing. The key
        // belongs to that dialog alone, which is what makes the cast valid.
        m_dialogs->script(WarehouseStocktakePasteDialogState::kKey, [](DialogState &state) {
            auto &paste = static_cast<WarehouseStocktakePasteDialogState &>(state);
            // The text mixes a header row, a line with a batch and a code nobody has, so just one
            // line may result and one code is reported.
            paste.text()->setText(QStringLiteral("Mã hàng\tSố lượng\nDU-COCA330\t\tL1\t15/10/2027\t4\nKHONG-CO\t1"));
            paste.confirm();
        });
        QSignalSpy lines(&f, &StocktakeFormPageState::linesChanged);
        f.importFromPaste();
        QTRY_COMPARE(lines.size(), 1);
        QCOMPARE(f.lineObjects().size(), size_t(1));
        QCOMPARE(f.lineObjects().at(0)->lot()->text(), QStringLiteral("L1"));
        // A batch the warehouse does not hold: all of its count is the difference.
        QCOMPARE(f.lineObjects().at(0)->deltaText(), QStringLiteral("+4"));
        QCOMPARE(toastText(), QStringLiteral("Đã thêm 1 dòng. Không tìm thấy mã: KHONG-CO"));
        // The form's lines belong to the current warehouse's items, so the change is ignored while
        // there is a line. Removing the last one opens the choice again.
        f.chooseWarehouse(QStringLiteral("wh-sala-bep"));
        QCOMPARE(f.warehouseId(), QStringLiteral("wh-sala"));
        f.removeLine(0);
        // Changing the warehouse loads its items anew, and for the kitchen that is a different
        // request.
        QVERIFY(stocktakeWaitFor(&f, SIGNAL(itemsFinished()), [&] { f.chooseWarehouse(QStringLiteral("wh-sala-bep")); }));
        QVERIFY(!f.isRetail());
        QVERIFY(sandbox::requestLines().contains(QStringLiteral("GET /api/inventory")));
    }

    // A file from openpyxl: archived first, its counted 0 kept and sent, its batch date sent as a day.
    void aCountFileIsArchivedAndItsZeroSent()
    {
        auto &f = form(QStringLiteral("wh-sala-tap-hoa"));
        QVERIFY(stocktakeWaitFor(&f, SIGNAL(importFinished()), [&] {
            f.importFileBytes(spreadsheetFixture(QStringLiteral("stocktake")), QStringLiteral("KiemKho.xlsx"));
        }));
        // The original file is uploaded once, besides being turned into lines.
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/documents/import-upload")).size(), 1);
        QCOMPARE(f.lineObjects().size(), size_t(4));
        QCOMPARE(f.lineObjects().at(0)->counted()->text(), QStringLiteral("0"));
        // The count is 0, so the difference is the whole stock with a minus sign. A 0 taken for an
        // empty cell would show no difference at all.
        QCOMPARE(f.lineObjects().at(0)->deltaText(), QStringLiteral("-") + f.lineObjects().at(0)->stockText());
        QCOMPARE(toastText(), QStringLiteral("Đã thêm 4 dòng. Không tìm thấy mã: XX999"));
        QVERIFY(saves(f, false));
        const Json body = sandbox::bodyOf(sandbox::logged("POST", kStPath).last());
        QCOMPARE(QString::fromStdString(body["lines"][0].dump()), QStringLiteral(R"({"stock_type":"sku","item_id":"sku-th-001","counted_qty":0})"));
        // The batch name goes out with its "|" and its line break, so neither is treated as a
        // separator on the way from the file to the server.
        QCOMPARE(kvs(body["lines"][1]["lot_no"]), QStringLiteral("L|01\nA"));
        QCOMPARE(kvs(body["lines"][1]["expiry_date"]), QStringLiteral("2027-10-15"));
        QCOMPARE(kvs(body["lines"][2]["expiry_date"]), QStringLiteral("2028-02-01"));
        // The file gave four lines but three are sent: TH003 has no count and is left out, while
        // the counted 0 of the first line is sent.
        QCOMPARE(body["lines"].size(), size_t(3));
    }

    void aBadCountFileAddsNothing()
    {
        auto &f = form(QStringLiteral("wh-sala-tap-hoa"));
        QVERIFY(stocktakeWaitFor(&f, SIGNAL(importFinished()), [&] {
            f.importFileBytes(spreadsheetFixture(QStringLiteral("stocktake-bad")), QStringLiteral("KiemKho.xlsx"));
        }));
        // The reader's message is passed on whole after the form's own words, so the person sees
        // which cell to correct.
        QCOMPARE(toastText(), QStringLiteral("Không đọc được file: Dòng 4, cột 7 (Số lượng thực tế), giá trị \"abc\": không phải số hợp lệ."));
        // Rows above the bad one are not added either; the file comes in as a whole or not at all.
        QVERIFY(f.lineObjects().empty());
        // The file is read before it is archived, so one that cannot be read is not uploaded.
        QVERIFY(sandbox::logged("POST", QStringLiteral("/api/documents/import-upload")).isEmpty());
    }
};

// Unlike the rules test, this one creates a full GUI application before the tests run.
QTEST_MAIN(TestWarehouseStocktakeState)
#include "tst_warehouse_stocktake_state.moc"
