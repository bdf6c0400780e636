// ctest-label: integration
// The retail counter's state against the sandbox: the full load and what a failed or late read
// leaves, paging by 40 with its end, replies made stale by a newer search or by closing, the
// debounced reloads of real-time events, the Enter chain (loaded barcode, server lookup, local
// match), adding by SKU and lot, the shift lock, and the filters kept in the preferences. The
// debouncers run on a fake clock; the server is real.
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "providers/root_scope.h"
#include "retail_filter_dialog_state.h"
#include "retail_rules.h"
#include "retail_screen_state.h"
#include "screens/shift/shift_dialog_state.h"
#include "services/api/pos_api.h"
#include "services/api/retail_api.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/local_store.h"
#include "services/socket_service.h"
#include "support/fake_debouncer_time.h"
#include "support/finished_calls.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/sandbox_sign_in.h"
#include "support/scripted_dialog_host.h"
#include "ui/app_shell.h"

#include <QPointer>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest/QTest>

namespace {

QString retailText(const Json &v) { return v.is_string() ? qstr(v.get<std::string>()) : qstr(v.dump()); }

QString retailParam(const Json &entry, const QString &key)
{
    return QUrlQuery(retailText(entry["query"])).queryItemValue(key, QUrl::FullyDecoded);
}

// A page of made-up SKUs s<from>..s<from+count-1>, each with stock.
Json retailPage(int from, int count, int total)
{
    Json items = Json::array();
    for (int i = from; i < from + count; ++i) {
        Json sku = Json::object();
        sku["id"] = "s" + std::to_string(i);
        sku["name"] = "Sản phẩm " + std::to_string(i);
        sku["barcode"] = std::to_string(8930000000000LL + i);
        sku["price"] = 10000;
        sku["stock"] = 3;
        items.push_back(sku);
    }
    Json page = Json::object();
    page["items"] = items;
    page["total"] = total;
    return page;
}

// Every toast shown, in order.
class RetailToasts : public QObject
{
public:
    explicit RetailToasts(AppMessenger &messenger) : m_messenger(messenger)
    {
        connect(&messenger, &AppMessenger::serialChanged, this, [this] {
            texts << m_messenger.title();
            errors << m_messenger.isError();
        });
    }
    QStringList texts;
    QList<bool> errors;

private:
    AppMessenger &m_messenger;
};

} // namespace

class TestRetailScreenState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    FakeDebouncerTime m_time;
    std::unique_ptr<SocketService> m_socket;
    std::unique_ptr<RetailScreenState> m_screen;
    std::unique_ptr<RetailToasts> m_toasts;

    // A new screen on the signed-in session; waits for its full load.
    RetailScreenState &open(bool waitLoaded = true)
    {
        m_toasts.reset();
        m_screen.reset();
        m_screen = std::make_unique<RetailScreenState>(*m_api, *m_scope->auth(), *m_scope->pos(), *m_store, *m_shell,
                                                       *m_socket, RetailScreenTiming{m_time.clock(), m_time.timers()});
        m_toasts = std::make_unique<RetailToasts>(m_shell->messenger());
        if (waitLoaded && m_screen->loading()) {
            QSignalSpy loaded(m_screen.get(), &RetailScreenState::loaded);
            [&] { QVERIFY(loaded.wait(5000)); }();
        }
        return *m_screen;
    }
    // Starts the next page (or a refresh) and waits until its reply settled.
    void settlePage(RetailScreenState &screen, const std::function<void()> &start)
    {
        QSignalSpy settled(&screen, &RetailScreenState::pageSettled);
        start();
        QVERIFY(settled.wait(5000));
    }
    QStringList skuIds(const RetailScreenState &screen) const
    {
        QStringList ids;
        for (const Sku &s : screen.skus())
            ids << s.id;
        return ids;
    }
    void openShift()
    {
        Json counts = Json::object();
        runTask(m_api->pos().openShiftCounts(false, counts, 0, QStringLiteral("morning")));
    }
    // The sandbox's SKU as the server sends it.
    Json serverSku(const QString &barcode)
    {
        return runTask(m_api->retail().getSkuByBarcode(barcode)).value_or(Json::object());
    }
    QStringList cartSummary()
    {
        QStringList out;
        for (const CartLine &l : m_screen->cart())
            out << l.sku.id + QLatin1Char('/') + l.lotId.value_or(QStringLiteral("-")) + QLatin1Char('x')
                       + QString::number(l.qty);
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        useSandboxHome();
    }

    void init()
    {
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
        m_toasts.reset();
        m_screen.reset();
        m_socket.reset();
        signInAtSandbox();
        m_socket = std::make_unique<SocketService>();
        sandbox::clearRequests();
    }

    void cleanup()
    {
        m_toasts.reset();
        m_screen.reset();
    }

    void cleanupTestCase()
    {
        m_screen.reset();
        m_socket.reset();
        releaseSignIn();
    }

    // ---- Full load

    void theFullLoadReadsEverythingOnce()
    {
        RetailScreenState &screen = open();
        QVERIFY(!screen.loading());
        QCOMPARE(screen.status(), LoadStatus::Ready);
        QCOMPARE(screen.skus().size(), 16);
        QVERIFY(!screen.hasMore());
        QCOMPARE(screen.nextPage(), 2);
        QVERIFY(!screen.lots().isEmpty());
        QVERIFY(!screen.vouchers().isEmpty());
        QVERIFY(!screen.customers().isEmpty());
        QVERIFY(screen.categories().contains(QStringLiteral("Trà đóng gói")));
        QVERIFY(!screen.shift());
        // The store's config has no "shifts" entry: selling needs a shift.
        QVERIFY(screen.salesLocked());
        QCOMPARE(screen.productView(), QStringLiteral("grid"));
        QCOMPARE(screen.countText(), QStringLiteral("16 SP (hiện 16)"));
        for (const char *path : {"/api/skus", "/api/operations/config", "/api/warehouse/lots", "/api/vouchers/active",
                                 "/api/customers", "/api/retail/carts"})
            QVERIFY2(sandbox::logged("GET", QString::fromLatin1(path)).size() == 1, path);
        const Json page = sandbox::logged("GET", QStringLiteral("/api/skus")).first();
        QCOMPARE(retailParam(page, QStringLiteral("limit")), QStringLiteral("40"));
        QCOMPARE(retailParam(page, QStringLiteral("channel")), QStringLiteral("retail"));
    }

    void aFailedReadGivesItsDefault()
    {
        // Only the SKU page fails the load; the others fall back to nothing.
        sandbox::scriptReply("GET", QStringLiteral("/api/warehouse/lots"), Json{{"error", "hỏng"}}, 0, 500);
        sandbox::scriptReply("GET", QStringLiteral("/api/operations/config"), Json{{"error", "hỏng"}}, 0, 500);
        RetailScreenState &screen = open();
        QCOMPARE(screen.status(), LoadStatus::Ready);
        QVERIFY(screen.lots().isEmpty());
        QVERIFY(screen.salesLocked());
        QCOMPARE(screen.skus().size(), 16);
    }

    void aFailedSkuPageShowsTheErrorAndRetries()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/skus"), Json{{"error", "Exception: Máy chủ bận"}}, 0, 503);
        RetailScreenState &screen = open();
        QCOMPARE(screen.status(), LoadStatus::Failed);
        QCOMPARE(screen.errorText(), QStringLiteral("Máy chủ bận"));
        QCOMPARE(screen.productView(), QStringLiteral("error"));
        QVERIFY(screen.skus().isEmpty());
        settlePage(screen, [&] { screen.retry(); });
        QCOMPARE(screen.skus().size(), 16);
        QCOMPARE(screen.productView(), QStringLiteral("grid"));
    }

    void endedVouchersLeaveTabsAndLines()
    {
        RetailScreenState &screen = open(false);
        // Set before the reads return: what the shared tabs could have brought.
        RetailSaleTab &tab = screen.tabsForEdit().first();
        tab.orderVoucherId = QStringLiteral("v-ended");
        CartLine kept;
        kept.voucherId = QStringLiteral("v-giam10");
        CartLine lost;
        lost.voucherId = QStringLiteral("v-ended");
        tab.lines << kept << lost;
        QSignalSpy loaded(&screen, &RetailScreenState::loaded);
        QVERIFY(loaded.wait(5000));
        QVERIFY(!screen.tabs().first().orderVoucherId);
        QCOMPARE(screen.tabs().first().lines[0].voucherId, std::optional<QString>(QStringLiteral("v-giam10")));
        QVERIFY(!screen.tabs().first().lines[1].voucherId);
    }

    // The screen closes while its reads are out: nothing is applied, nothing shown, nothing freed is
    // touched (with the state deleted, the replies still arrive and resume the load).
    void closingDuringTheFullLoad_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("closed") << false;
        QTest::newRow("deleted") << true;
    }
    void closingDuringTheFullLoad()
    {
        QFETCH(bool, deleted);
        // The server holds the replies until the screen has closed.
        sandbox::hold("GET", QStringLiteral("/api/skus"));
        sandbox::hold("GET", QStringLiteral("/api/warehouse/lots"));
        FinishedCalls calls;
        RetailScreenState &screen = open(false);
        QPointer<RetailScreenState> watched(&screen);
        QSignalSpy loaded(&screen, &RetailScreenState::loaded);
        QTRY_COMPARE(sandbox::logged("GET", QStringLiteral("/api/skus")).size(), qsizetype(1));
        if (deleted)
            m_screen.reset();
        else
            screen.close();
        for (const QString &path : {QStringLiteral("/api/skus"), QStringLiteral("/api/warehouse/lots")}) {
            const int asked = int(sandbox::logged("GET", path).size());
            QCOMPARE(sandbox::release("GET", path), asked);
            QVERIFY(calls.waitFor(QStringLiteral("GET"), path, asked));
        }
        QVERIFY(m_toasts->texts.isEmpty());
        if (deleted) {
            QVERIFY(!watched);
            return;
        }
        QCOMPARE(loaded.count(), 0);
        QVERIFY(screen.loading());
        QVERIFY(screen.skus().isEmpty());
        QVERIFY(screen.lots().isEmpty());
        QVERIFY(screen.errorText().isEmpty());
    }

    // ---- Paging

    void pagingThroughAHundred()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/skus"), retailPage(0, 40, 100));
        sandbox::scriptReply("GET", QStringLiteral("/api/skus"), retailPage(40, 40, 100));
        sandbox::scriptReply("GET", QStringLiteral("/api/skus"), retailPage(80, 20, 100));
        RetailScreenState &screen = open();
        QCOMPARE(screen.skus().size(), 40);
        QVERIFY(screen.hasMore());
        QCOMPARE(screen.nextPage(), 2);

        // The grid keeps its place while pages come: rows are inserted, never reset.
        QSignalSpy resets(screen.tiles(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(screen.tiles(), &QAbstractItemModel::rowsInserted);
        // 201 px before the end: nothing; 200 px: the next page, once.
        screen.scrolled(1000 - 201, 1000);
        QVERIFY(!screen.loadingMore());
        settlePage(screen, [&] {
            screen.scrolled(800, 1000);
            QVERIFY(screen.loadingMore());
            screen.scrolled(1000, 1000);
        });
        QCOMPARE(screen.skus().size(), 80);
        QCOMPARE(screen.nextPage(), 3);
        QVERIFY(screen.hasMore());
        settlePage(screen, [&] { screen.loadNextPage(); });
        QCOMPARE(screen.skus().size(), 100);
        QVERIFY(!screen.hasMore());
        QCOMPARE(skuIds(screen).last(), QStringLiteral("s99"));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(inserted.count(), 2);
        screen.scrolled(1000, 1000);
        QVERIFY(!screen.loadingMore());

        const QList<Json> pages = sandbox::logged("GET", QStringLiteral("/api/skus"));
        QCOMPARE(pages.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(retailParam(pages[i], QStringLiteral("page")), QString::number(i + 1));
            QCOMPARE(retailParam(pages[i], QStringLiteral("limit")), QStringLiteral("40"));
        }
        QCOMPARE(screen.tiles()->rowCount(), 100);
    }

    void anEmptyPageDoesNotAdvance()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/skus"), retailPage(0, 40, 100));
        sandbox::scriptReply("GET", QStringLiteral("/api/skus"), Json{{"items", Json::array()}, {"total", 100}});
        sandbox::scriptReply("GET", QStringLiteral("/api/skus"), Json{{"error", "hỏng"}}, 0, 500);
        sandbox::scriptReply("GET", QStringLiteral("/api/skus"), retailPage(40, 40, 100));
        RetailScreenState &screen = open();
        settlePage(screen, [&] { screen.loadNextPage(); });
        QCOMPARE(screen.nextPage(), 2);
        QVERIFY(screen.hasMore());
        QCOMPARE(screen.skus().size(), 40);
        // A failed page keeps the grid and allows the next attempt, of the same page.
        settlePage(screen, [&] { screen.loadNextPage(); });
        QCOMPARE(screen.skus().size(), 40);
        QVERIFY(!screen.loadingMore());
        settlePage(screen, [&] { screen.loadNextPage(); });
        const QList<Json> pages = sandbox::logged("GET", QStringLiteral("/api/skus"));
        QCOMPARE(pages.size(), 4);
        QCOMPARE(retailParam(pages[3], QStringLiteral("page")), QStringLiteral("2"));
        QCOMPARE(screen.skus().size(), 80);
        QCOMPARE(screen.nextPage(), 3);
    }

    void aReplyWithoutItems()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/skus"), Json::object());
        RetailScreenState &screen = open();
        QVERIFY(screen.skus().isEmpty());
        QVERIFY(!screen.hasMore());
        QCOMPARE(screen.productView(), QStringLiteral("empty"));
        screen.scrolled(1000, 1000);
        screen.loadNextPage();
        QVERIFY(!screen.loadingMore());
        QCOMPARE(sandbox::logged("GET", QStringLiteral("/api/skus")).size(), qsizetype(1));
    }

    void anEmptyResultSaysWhy()
    {
        RetailScreenState &screen = open();
        settlePage(screen, [&] {
            screen.setQuery(QStringLiteral("zzzz"));
            m_time.advanceTo(m_time.now + 300);
        });
        QCOMPARE(screen.productView(), QStringLiteral("empty"));
        QVERIFY(!screen.emptyReason().isEmpty());
        QCOMPARE(screen.countText(), QStringLiteral("0 SP (hiện 0)"));
    }

    // ---- Stale replies

    void typingFiltersAtOnceAndSearchesAfterAPause()
    {
        RetailScreenState &screen = open();
        screen.setQuery(QStringLiteral("tra"));
        // The loaded list at once, accents ignored; no request yet.
        QVERIFY(screen.tiles()->rowCount() > 0 && screen.tiles()->rowCount() < 16);
        m_time.advanceTo(m_time.now + 299);
        QCOMPARE(sandbox::logged("GET", QStringLiteral("/api/skus")).size(), qsizetype(1));
        settlePage(screen, [&] { m_time.advanceTo(m_time.now + 1); });
        const QList<Json> pages = sandbox::logged("GET", QStringLiteral("/api/skus"));
        QCOMPARE(pages.size(), 2);
        QCOMPARE(retailParam(pages[1], QStringLiteral("q")), QStringLiteral("tra"));
        QCOMPARE(retailParam(pages[1], QStringLiteral("page")), QStringLiteral("1"));
    }

    // ---- The grid through scans and searches

    // A scanner types its code key by key, then Enter: whether the product is on the loaded page or
    // found by the server's lookup, even one slower than the typing pause, the grid's tiles are
    // neither filtered nor reloaded, and no page is asked again.
    void aScanLeavesTheGridAlone_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("slowLookup");
        QTest::newRow("on the loaded page") << true << false;
        QTest::newRow("found by the server's lookup") << false << false;
        QTest::newRow("a lookup that outlasts the typing pause") << false << true;
    }
    void aScanLeavesTheGridAlone()
    {
        QFETCH(bool, loaded);
        QFETCH(bool, slowLookup);
        QCOMPARE(sandbox::request("POST", QStringLiteral("/__sandbox/skus/add"), Json{{"count", 50}}).status, 200);
        openShift();
        RetailScreenState &screen = open();
        QString code;
        for (int n = 50; n >= 1 && code.isEmpty(); --n) {
            const QString candidate = QString::number(8938000000000LL + n);
            const bool onPage = std::any_of(screen.skus().cbegin(), screen.skus().cend(),
                                            [&](const Sku &s) { return s.barcode == candidate; });
            if (onPage == loaded)
                code = candidate;
        }
        QVERIFY(!code.isEmpty());
        SkuTileListModel *tiles = screen.tiles();
        const int rows = tiles->rowCount();
        const QString first = tiles->data(tiles->index(0), SkuTileListModel::SkuIdRole).toString();
        QSignalSpy resets(tiles, &QAbstractItemModel::modelReset);
        QSignalSpy removes(tiles, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserts(tiles, &QAbstractItemModel::rowsInserted);
        sandbox::clearRequests();

        for (qsizetype i = 1; i <= code.size(); ++i)
            screen.setQuery(code.left(i));
        QCOMPARE(tiles->rowCount(), rows);
        if (slowLookup) {
            const QString lookup = QStringLiteral("/api/skus/barcode/") + code;
            sandbox::hold("GET", lookup);
            screen.submitSearch(code);
            QTRY_COMPARE(sandbox::logged("GET", lookup).size(), qsizetype(1));
            // The pause after the last key passes while the server is still looking.
            m_time.advanceTo(m_time.now + 5000);
            QCoreApplication::processEvents();
            QCOMPARE(tiles->rowCount(), rows);
            QCOMPARE(sandbox::release("GET", lookup), 1);
            QTRY_COMPARE(cartSummary().size(), 1);
        } else {
            runTask(screen.submitSearchText(code));
        }
        QCOMPARE(cartSummary().size(), 1);
        QCOMPARE(screen.query(), QString());
        // Whatever the typing set off would have run by now.
        m_time.advanceTo(m_time.now + 5000);
        QCoreApplication::processEvents();

        QCOMPARE(resets.count(), 0);
        QCOMPARE(removes.count(), 0);
        QCOMPARE(inserts.count(), 0);
        QCOMPARE(tiles->rowCount(), rows);
        QCOMPARE(tiles->data(tiles->index(0), SkuTileListModel::SkuIdRole).toString(), first);
        QCOMPARE(sandbox::logged("GET", QStringLiteral("/api/skus")).size(), qsizetype(0));
    }

    // Digits typed by a person filter the grid once typing pauses, with the server's search.
    void typedDigitsFilterAfterThePause()
    {
        RetailScreenState &screen = open();
        const int rows = screen.tiles()->rowCount();
        QVERIFY(rows > 1);
        screen.setQuery(QStringLiteral("300017"));
        QCOMPARE(screen.tiles()->rowCount(), rows);
        settlePage(screen, [&] { m_time.advanceTo(m_time.now + 300); });
        QCOMPARE(skuIds(screen), QStringList{QStringLiteral("sku-cf-hat-250")});
        QCOMPARE(screen.tiles()->rowCount(), 1);
        const QList<Json> pages = sandbox::logged("GET", QStringLiteral("/api/skus"));
        QCOMPARE(retailParam(pages.last(), QStringLiteral("q")), QStringLiteral("300017"));
    }

    // After a search the server answered, clearing brings the whole list back row by row: the tiles
    // both lists hold stay. A refresh that fails leaves no rows of the other words behind.
    void clearingASearchRestoresTheListWithoutAReset()
    {
        RetailScreenState &screen = open();
        const QStringList all = skuIds(screen);
        settlePage(screen, [&] {
            screen.setQuery(QStringLiteral("tra"));
            m_time.advanceTo(m_time.now + 300);
        });
        const QStringList found = skuIds(screen);
        QVERIFY(!found.isEmpty() && found.size() < all.size());
        SkuTileListModel *tiles = screen.tiles();
        QSignalSpy resets(tiles, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(tiles, &QAbstractItemModel::rowsInserted);
        settlePage(screen, [&] { screen.clearSearch(); });
        QCOMPARE(skuIds(screen), all);
        QCOMPARE(tiles->rowCount(), all.size());
        QCOMPARE(resets.count(), 0);
        QVERIFY(inserts.count() > 0);

        sandbox::scriptReply("GET", QStringLiteral("/api/skus"), Json{{"error", "down"}}, 0, 500);
        settlePage(screen, [&] {
            screen.setQuery(QStringLiteral("banh"));
            m_time.advanceTo(m_time.now + 300);
        });
        QCOMPARE(tiles->rowCount(), 0);
        QCOMPARE(screen.productView(), QStringLiteral("empty"));
    }

    // The first key over several loaded pages keeps products here and there, hundreds of runs of
    // rows: the grid is filtered in place as the following keys filter it, and erasing the key
    // brings every loaded row back, neither starting the grid over.
    void theFirstKeyFiltersInPlace()
    {
        QCOMPARE(sandbox::request("POST", QStringLiteral("/__sandbox/skus/add"), Json{{"count", 240}}).status, 200);
        RetailScreenState &screen = open();
        while (screen.hasMore())
            settlePage(screen, [&] { screen.loadNextPage(); });
        SkuTileListModel *tiles = screen.tiles();
        const int loaded = tiles->rowCount();
        QVERIFY(loaded > 240);
        QSignalSpy resets(tiles, &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy removes(tiles, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserts(tiles, &QAbstractItemModel::rowsInserted);

        screen.setQuery(QStringLiteral("k"));
        QCOMPARE(resets.count(), 0);
        QVERIFY(tiles->rowCount() > 0 && tiles->rowCount() < loaded / 2);
        QVERIFY2(removes.count() > 32, qPrintable(QString::number(removes.count())));
        RetailRules::SkuSearchIndex search;
        search.setRows(screen.skus());
        const QList<qsizetype> matching = search.filter(QStringLiteral("k"));
        QCOMPARE(tiles->rowCount(), matching.size());
        for (int row = 0; row < tiles->rowCount(); ++row)
            QCOMPARE(tiles->data(tiles->index(row), SkuTileListModel::SkuIdRole).toString(), screen.skus().at(matching[row]).id);
        screen.setQuery(QString());
        QCOMPARE(tiles->rowCount(), loaded);
        QCOMPARE(inserts.count(), removes.count());
        QCOMPARE(resets.count(), 0);
        // Nothing was asked meanwhile: the server's search waits for a pause in typing.
        QCOMPARE(screen.skus().size(), loaded);
    }

    // The server's answer to a search holds fewer products than were loaded, and clearing the
    // search brings them all back: the table keeps its rows throughout (a row-count change lays out
    // every tile it shows again), only its cells and scroll range follow.
    void theSearchAnswerKeepsTheTableRows()
    {
        QCOMPARE(sandbox::request("POST", QStringLiteral("/__sandbox/skus/add"), Json{{"count", 120}}).status, 200);
        RetailScreenState &screen = open();
        while (screen.hasMore())
            settlePage(screen, [&] { screen.loadNextPage(); });
        SkuTileGridModel *grid = screen.tileGrid();
        grid->setColumns(4);
        const int rows = grid->rowCount();
        const int tileRows = grid->tileRows();
        QSignalSpy removed(grid, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(grid, &QAbstractItemModel::rowsInserted);
        QSignalSpy resets(grid, &QAbstractItemModel::modelReset);
        settlePage(screen, [&] {
            screen.setQuery(QStringLiteral("sp0049"));
            m_time.advanceTo(m_time.now + 300);
        });
        QCOMPARE(screen.skus().size(), 1);
        QCOMPARE(grid->tileRows(), 1);
        settlePage(screen, [&] { screen.clearSearch(); });
        QCOMPARE(screen.skus().size(), 40);
        while (screen.hasMore())
            settlePage(screen, [&] { screen.loadNextPage(); });
        QCOMPARE(grid->tileRows(), tileRows);
        QCOMPARE(grid->rowCount(), rows);
        QCOMPARE(removed.count(), 0);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(resets.count(), 0);
    }

    void aPageReplyAfterANewerSearchIsDropped()
    {
        RetailScreenState &screen = open();
        // The first search answers late, with a product that only it has.
        Json stale = retailPage(900, 1, 1);
        sandbox::scriptReply("GET", QStringLiteral("/api/skus"), stale, 300);
        screen.setQuery(QStringLiteral("tra"));
        m_time.advanceTo(m_time.now + 300);
        QTRY_COMPARE(sandbox::logged("GET", QStringLiteral("/api/skus")).size(), qsizetype(2));
        QSignalSpy settled(&screen, &RetailScreenState::pageSettled);
        screen.setQuery(QStringLiteral("ca phe"));
        m_time.advanceTo(m_time.now + 300);
        QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 2, 5000);
        QVERIFY(!skuIds(screen).contains(QStringLiteral("s900")));
        // Exactly what the server finds for the newer search.
        const Json newer = runTask(m_api->retail().getSkusPaginated(40, 1, RetailSkuPageQuery{.q = QStringLiteral("ca phe"), .sort = {}, .category = {}}));
        QStringList expected;
        for (const Json &row : newer["items"])
            expected << qstr(row["id"].get<std::string>());
        QVERIFY(!expected.isEmpty());
        QCOMPARE(skuIds(screen), expected);
        QVERIFY(!screen.loadingMore());
    }

    void aReplyAfterTheScreenClosedIsDropped()
    {
        RetailScreenState &screen = open();
        sandbox::scriptReply("GET", QStringLiteral("/api/skus"), retailPage(900, 1, 1), 150);
        QSignalSpy settled(&screen, &RetailScreenState::pageSettled);
        screen.setQuery(QStringLiteral("tra"));
        const int filtered = screen.tiles()->rowCount();
        QVERIFY(filtered > 0);
        m_time.advanceTo(m_time.now + 300);
        // Closed before the loop turns again: the reply cannot have landed first, however slow the
        // machine is between the request leaving and the close.
        screen.close();
        QVERIFY(settled.wait(5000));
        QCOMPARE(sandbox::logged("GET", QStringLiteral("/api/skus")).size(), qsizetype(2));
        QVERIFY(!skuIds(screen).contains(QStringLiteral("s900")));
        // The grid as the search left it before the request.
        QCOMPARE(screen.tiles()->rowCount(), filtered);
    }

    // ---- Real-time events

    void eventsReloadOnceABurst_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("reloads");
        QStringList inventory;
        for (int i = 0; i < 10; ++i)
            inventory << QStringLiteral("inventory:updated");
        QTest::newRow("ten inventory events in 300 ms") << inventory << 1;
        QTest::newRow("every kind that reloads")
            << QStringList{"vouchers:updated", "payment:done", "shift:updated", "settings:updated", "sync:reconnected"}
            << 1;
        QTest::newRow("events it ignores")
            << QStringList{"menu:updated", "order:new", "order:updated", "table:updated", "retail:cart",
                           "retail:presence"}
            << 0;
    }
    void eventsReloadOnceABurst()
    {
        QFETCH(QStringList, events);
        QFETCH(int, reloads);
        RetailScreenState &screen = open();
        sandbox::clearRequests();
        QSignalSpy started(&screen, &RetailScreenState::lightReloadStarted);
        QSignalSpy cart(&screen, &RetailScreenState::cartChanged);
        const qint64 from = m_time.now;
        for (int i = 0; i < events.size(); ++i) {
            m_time.advanceTo(from + 30 * i);
            screen.onSocketEvent(events[i], Json::object());
        }
        m_time.advanceTo(from + 5000);
        QCOMPARE(started.count(), reloads);
        if (reloads)
            QVERIFY(cart.wait(5000)); // the reload's end
        QCOMPARE(sandbox::logged("GET", QStringLiteral("/api/warehouse/lots")).size(), qsizetype(reloads));
        QCOMPARE(sandbox::logged("GET", QStringLiteral("/api/skus")).size(), qsizetype(reloads));
        // The light reload does not read the config or the carts.
        QVERIFY(sandbox::logged("GET", QStringLiteral("/api/operations/config")).isEmpty());
        QVERIFY(sandbox::logged("GET", QStringLiteral("/api/retail/carts")).isEmpty());
    }

    void aLightReloadReplacesTheLoadedPages()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/skus"), retailPage(0, 40, 100));
        sandbox::scriptReply("GET", QStringLiteral("/api/skus"), retailPage(40, 40, 100));
        RetailScreenState &screen = open();
        settlePage(screen, [&] { screen.loadNextPage(); });
        QCOMPARE(screen.skus().size(), 80);
        openShift();
        QSignalSpy cart(&screen, &RetailScreenState::cartChanged);
        screen.onSocketEvent(QStringLiteral("shift:updated"), Json::object());
        m_time.advanceTo(m_time.now + 400);
        QVERIFY(cart.wait(5000));
        QCOMPARE(screen.skus().size(), 16); // the real first page; page 2 of before is gone
        QCOMPARE(screen.nextPage(), 2);
        QVERIFY(screen.shift());
        QVERIFY(!screen.salesLocked());
    }

    // The tiles' promotion badges follow the vouchers a reload reads: a programme gone takes its
    // badge with it, and only the tiles whose badge changed are redrawn.
    void tileBadgesFollowTheVouchers()
    {
        RetailScreenState &screen = open();
        SkuTileListModel *tiles = screen.tiles();
        const auto badge = [&](int row) { return tiles->data(tiles->index(row), SkuTileListModel::PromoLabelRole).toString(); };
        QVERIFY(tiles->rowCount() > 0);
        int badged = 0;
        for (int row = 0; row < tiles->rowCount(); ++row)
            badged += badge(row).isEmpty() ? 0 : 1;
        QVERIFY(badged > 0);
        sandbox::scriptReply("GET", QStringLiteral("/api/vouchers/active"), Json::array());
        QSignalSpy changed(tiles, &QAbstractItemModel::dataChanged);
        QSignalSpy cart(&screen, &RetailScreenState::cartChanged);
        screen.onSocketEvent(QStringLiteral("vouchers:updated"), Json::object());
        m_time.advanceTo(m_time.now + 5000);
        QVERIFY(cart.wait(5000));
        int redrawn = 0;
        for (const QList<QVariant> &call : std::as_const(changed))
            redrawn += call[1].toModelIndex().row() - call[0].toModelIndex().row() + 1;
        QCOMPARE(redrawn, badged);
        for (int row = 0; row < tiles->rowCount(); ++row)
            QCOMPARE(badge(row), QString());
    }

    void closingDropsAPendingReload()
    {
        RetailScreenState &screen = open();
        QSignalSpy started(&screen, &RetailScreenState::lightReloadStarted);
        screen.onSocketEvent(QStringLiteral("inventory:updated"), Json::object());
        screen.close();
        m_time.advanceTo(m_time.now + 5000);
        screen.onSocketEvent(QStringLiteral("inventory:updated"), Json::object());
        m_time.advanceTo(m_time.now + 5000);
        QCOMPARE(started.count(), 0);
    }

    // ---- Enter in the search field

    void theSubmitChain_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lookups");
        QTest::addColumn<QStringList>("cart");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("cleared");
        // Loaded: the two coffee-bean bags only.
        QTest::newRow("loaded 13-digit barcode: no request")
            << "8936012300017" << 0 << QStringList{"sku-cf-hat-250/lot-1x1"} << "" << true;
        QTest::newRow("unloaded barcode: looked up, added")
            << " 8936012300048 " << 1 << QStringList{"sku-tra-sen-hop/lot-5x1"} << "" << true;
        QTest::newRow("unknown barcode: one lookup, then not found")
            << "8930000000000" << 1 << QStringList{} << "Không tìm thấy sản phẩm 8930000000000" << false;
        QTest::newRow("letters are never looked up")
            << "893601230004A" << 0 << QStringList{} << "Không tìm thấy sản phẩm 893601230004A" << false;
        QTest::newRow("two name matches: a count, nothing added")
            << "ca phe hat" << 0 << QStringList{} << "Có 2 sản phẩm trùng khớp, hãy chạm sản phẩm cần bán" << false;
        QTest::newRow("one name match") << "arabica" << 0 << QStringList{"sku-cf-hat-500/lot-3x1"} << "" << true;
        QTest::newRow("blank") << "   " << 0 << QStringList{} << "" << false;
    }
    void theSubmitChain()
    {
        QFETCH(QString, text);
        QFETCH(int, lookups);
        QFETCH(QStringList, cart);
        QFETCH(QString, toast);
        QFETCH(bool, cleared);
        openShift();
        Json items = Json::array();
        items.push_back(serverSku(QStringLiteral("8936012300017")));
        items.push_back(serverSku(QStringLiteral("8936012300024")));
        sandbox::scriptReply("GET", QStringLiteral("/api/skus"), Json{{"items", items}, {"total", 2}});
        RetailScreenState &screen = open();
        QVERIFY(!screen.salesLocked());
        screen.setQuery(text);
        sandbox::clearRequests();
        runTask(screen.submitSearchText(text));
        int looked = 0;
        for (const QString &line : sandbox::requestLines())
            looked += line.startsWith(QLatin1String("GET /api/skus/barcode/")) ? 1 : 0;
        QCOMPARE(looked, lookups);
        QCOMPARE(cartSummary(), cart);
        QCOMPARE(screen.cartLines()->rowCount(), cart.size());
        if (toast.isEmpty()) {
            QVERIFY2(m_toasts->texts.isEmpty(), qPrintable(m_toasts->texts.join(u'|')));
        } else {
            QCOMPARE(m_toasts->texts, QStringList{toast});
            QCOMPARE(m_toasts->errors.first(), toast.startsWith(QStringLiteral("Không tìm thấy")));
        }
        // Added: the field is cleared for the next scan; otherwise it keeps the text to correct.
        QCOMPARE(screen.query(), cleared ? QString() : text);
        // A code nobody knows is searched, as typed text is once typing pauses.
        if (lookups == 1 && !cleared) {
            settlePage(screen, [&] { m_time.advanceTo(m_time.now + 300); });
            const QList<Json> pages = sandbox::logged("GET", QStringLiteral("/api/skus"));
            QCOMPARE(pages.size(), 1);
            QCOMPARE(retailParam(pages.last(), QStringLiteral("q")), text);
        }
    }

    // Enter pressed twice (or the same code scanned twice) while the server looks it up: one lookup,
    // one unit; the same code after the lookup ended is a second unit.
    void enterTwiceDuringALookupAddsOnce()
    {
        openShift();
        // Loaded: the two coffee-bean bags only, so the tea box is looked up.
        Json items = Json::array();
        items.push_back(serverSku(QStringLiteral("8936012300017")));
        items.push_back(serverSku(QStringLiteral("8936012300024")));
        sandbox::scriptReply("GET", QStringLiteral("/api/skus"), Json{{"items", items}, {"total", 2}});
        RetailScreenState &screen = open();
        const QString code = QStringLiteral("8936012300048");
        QVERIFY(std::none_of(screen.skus().cbegin(), screen.skus().cend(), [&](const Sku &s) { return s.barcode == code; }));
        sandbox::clearRequests();
        sandbox::delayRoute("GET", QStringLiteral("/api/skus/barcode/") + code, 300);
        screen.setQuery(code);
        screen.submitSearch(code);
        screen.submitSearch(code);
        QTRY_COMPARE_WITH_TIMEOUT(cartSummary().size(), 1, 10000);
        int looked = 0;
        for (const QString &line : sandbox::requestLines())
            looked += line.startsWith(QLatin1String("GET /api/skus/barcode/")) ? 1 : 0;
        QCOMPARE(looked, 1);
        QCOMPARE(cartSummary(), QStringList{QStringLiteral("sku-tra-sen-hop/lot-5x1")});
        runTask(screen.submitSearchText(code));
        QCOMPARE(cartSummary(), QStringList{QStringLiteral("sku-tra-sen-hop/lot-5x2")});
    }

    void addingMergesBySkuAndLot()
    {
        openShift();
        RetailScreenState &screen = open();
        const Sku beans = screen.skus().first();
        QCOMPARE(beans.id, QStringLiteral("sku-cf-hat-250"));
        runTask(screen.addToCart(beans));
        runTask(screen.addToCart(beans));
        QCOMPARE(cartSummary(), QStringList{"sku-cf-hat-250/lot-1x2"});
        // A line of the same SKU in another lot: the default lot starts its own line again.
        screen.tabsForEdit().first().lines.first().lotId = QStringLiteral("lot-2");
        runTask(screen.addToCart(beans));
        QCOMPARE(cartSummary(), (QStringList{"sku-cf-hat-250/lot-2x2", "sku-cf-hat-250/lot-1x1"}));
        QVERIFY(m_toasts->texts.isEmpty());
        // Past what the lot holds (lot-2: 12): a notice, and the quantity stays.
        screen.tabsForEdit().first().lines.first().qty = 12;
        screen.tabsForEdit().first().lines.first().lotId = QStringLiteral("lot-1");
        screen.tabsForEdit().first().lines.removeLast();
        screen.tabsForEdit().first().lines.first().qty = 30;
        runTask(screen.addToCart(beans));
        QCOMPARE(cartSummary(), QStringList{"sku-cf-hat-250/lot-1x31"});
        QCOMPARE(m_toasts->texts,
                 QStringList{QStringLiteral("Cà phê hạt Robusta 250g: vượt tồn hiển thị (server sẽ kiểm tra lại)")});
        QCOMPARE(m_toasts->errors, QList<bool>{false});
    }

    // The manager gives the counter "Giá sỉ", where the beans sell at 110.000đ: the tab already holding
    // them at 120.000đ takes the new price from the server's preview, says so, and its line and total
    // come from that one pricing; the counter opened again sells at it too.
    void aPriceChangeRepricesTheOpenTab()
    {
        // The manager sells here and changes the settings.
        signInAtSandbox(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        openShift();
        RetailScreenState &screen = open();
        const Sku beans = screen.skus().first();
        QCOMPARE(beans.id, QStringLiteral("sku-cf-hat-250"));
        QCOMPARE(beans.price.toDouble(), 120000.0);
        runTask(screen.addToCart(beans));
        screen.changeQty(0, 1);

        Json retail = Json::parse(R"({"retail_config": {"sync": true, "standalone": {"warehouse_id": "", "price_book_id": "pb-si"},
                                                         "fnb": {"warehouse_id": "", "price_book_id": "pb-si"}}})");
        runTask(m_api->settings().saveAppSettings(retail));
        m_time.advanceTo(m_time.now + 10000);
        QTRY_VERIFY_WITH_TIMEOUT(screen.cart().first().sku.price.toDouble() == 110000.0, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(screen.realtime().preview().has_value() && screen.realtime().previewSignature() == RetailPricing::cartSignature(screen.tab()), 5000);
        const RetailTotals sums = screen.totals();
        QCOMPARE(sums.subtotal, 220000.0);
        QCOMPARE(sums.total, 220000.0);
        QVERIFY(m_toasts->texts.contains(QStringLiteral("Giá đã đổi theo bảng giá hiện hành: Cà phê hạt Robusta 250g")));

        RetailScreenState &again = open();
        QCOMPARE(again.skus().first().price.toDouble(), 110000.0);
    }

    void anOutOfStockSkuIsAddedAfterANotice()
    {
        openShift();
        RetailScreenState &screen = open();
        Sku empty = screen.skus().first();
        empty.stock = 0;
        runTask(screen.addToCart(empty));
        QCOMPARE(screen.cart().size(), 1);
        QCOMPARE(m_toasts->texts.first(),
                 QStringLiteral("Cà phê hạt Robusta 250g: tồn hiển thị 0 — kiểm tra lại nếu cần"));
        QCOMPARE(m_toasts->errors.first(), false);
    }

    void withoutAShiftAddingOpensTheShiftDialog()
    {
        RetailScreenState &screen = open();
        QVERIFY(screen.salesLocked());
        runTask(screen.addToCart(screen.skus().first()));
        QVERIFY(screen.cart().isEmpty());
        QCOMPARE(m_toasts->texts, QStringList{QStringLiteral("Cần mở ca làm việc trước khi bán hàng.")});
        QCOMPARE(m_toasts->errors, QList<bool>{true});
        // The dialog follows the shift's refresh.
        QTRY_COMPARE(m_dialogs->asked.size(), 1);
        QCOMPARE(m_dialogs->asked.first().key, QString(ShiftDialogState::kKey));
    }

    void aStoreWithoutTheShiftRuleSellsWithoutAShift()
    {
        // A manager turns the rule off; the counter opened afterwards sells without a shift.
        signInAtSandbox(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        Json config = runTask(m_api->pos().getOperationsConfig());
        config["shifts"] = Json{{"requireOpenShift", false}};
        Json partial = Json::object();
        partial["operations_config"] = config;
        runTask(m_api->settings().saveAppSettings(partial));
        RetailScreenState &screen = open();
        QVERIFY(!screen.shift());
        QVERIFY(!screen.salesLocked());
        runTask(screen.addToCart(screen.skus().first()));
        QCOMPARE(screen.cart().size(), 1);
        QVERIFY(m_dialogs->asked.isEmpty());
    }

    // ---- Filters

    void filtersSurviveARestart()
    {
        RetailScreenState &screen = open();
        // The sheet: in stock, price low to high, the second category.
        m_dialogs->script(QString(RetailFilterDialogState::kKey), [](DialogState &dialog) {
            auto &sheet = static_cast<RetailFilterDialogState &>(dialog);
            sheet.setInStockOnly(true);
            sheet.setSortIndex(2);
            sheet.setCategoryIndex(2);
            sheet.confirm();
        });
        QVERIFY(!screen.filterActive());
        sandbox::clearRequests();
        QSignalSpy settled(&screen, &RetailScreenState::pageSettled);
        runTask(screen.filterSheet());
        QVERIFY(screen.filterActive());
        QVERIFY(screen.inStockOnly());
        QCOMPARE(screen.sort(), QStringLiteral("price_asc"));
        const QString category = screen.category();
        QVERIFY(!category.isEmpty());
        QVERIFY(settled.wait(5000));
        const QList<Json> refresh = sandbox::logged("GET", QStringLiteral("/api/skus"));
        QCOMPARE(refresh.size(), 1);
        QCOMPARE(retailParam(refresh[0], QStringLiteral("in_stock")), QStringLiteral("1"));
        QCOMPARE(retailParam(refresh[0], QStringLiteral("sort")), QStringLiteral("price_asc"));
        QCOMPARE(retailParam(refresh[0], QStringLiteral("category")), category);
        QTRY_COMPARE(runTask(m_store->getString(RetailScreenState::kPrefCategory)), std::optional<QString>(category));
        QCOMPARE(runTask(m_store->getString(RetailScreenState::kPrefInStock)), std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(runTask(m_store->getString(RetailScreenState::kPrefSort)),
                 std::optional<QString>(QStringLiteral("price_asc")));

        // Reopened: the first page already asks with them.
        sandbox::clearRequests();
        RetailScreenState &again = open();
        QVERIFY(again.inStockOnly());
        QCOMPARE(again.sort(), QStringLiteral("price_asc"));
        QCOMPARE(again.category(), category);
        const QList<Json> first = sandbox::logged("GET", QStringLiteral("/api/skus"));
        QCOMPARE(first.size(), 1);
        QCOMPARE(retailParam(first[0], QStringLiteral("in_stock")), QStringLiteral("1"));
        QCOMPARE(retailParam(first[0], QStringLiteral("category")), category);

        // "Hủy" after changing everything in the sheet: nothing changes, nothing is asked.
        m_dialogs->script(QString(RetailFilterDialogState::kKey), [](DialogState &dialog) {
            auto &sheet = static_cast<RetailFilterDialogState &>(dialog);
            sheet.setInStockOnly(false);
            sheet.setSortIndex(0);
            sheet.setCategoryIndex(0);
            sheet.cancel();
        });
        sandbox::clearRequests();
        runTask(again.filterSheet());
        QVERIFY(again.inStockOnly());
        QCOMPARE(again.sort(), QStringLiteral("price_asc"));
        QCOMPARE(again.category(), category);
        QVERIFY(sandbox::logged("GET", QStringLiteral("/api/skus")).isEmpty());
        QCOMPARE(runTask(m_store->getString(RetailScreenState::kPrefSort)),
                 std::optional<QString>(QStringLiteral("price_asc")));
    }

    void theSheetKeepsAChosenCategoryTheServerDropped()
    {
        runTask(m_store->setString(RetailScreenState::kPrefCategory, QStringLiteral("Nhóm đã xoá")));
        RetailScreenState &screen = open();
        QCOMPARE(screen.category(), QStringLiteral("Nhóm đã xoá"));
        QVERIFY(screen.filterActive());
        m_dialogs->dismiss(QString(RetailFilterDialogState::kKey));
        runTask(screen.filterSheet());
        const QStringList labels = m_dialogs->asked.last().state.value(QStringLiteral("categoryLabels")).toStringList();
        QCOMPARE(labels.first(), QStringLiteral("Tất cả nhóm"));
        QVERIFY(labels.contains(QStringLiteral("Nhóm đã xoá")));
        QVERIFY(labels.contains(QStringLiteral("Trà đóng gói")));
        QCOMPARE(m_dialogs->asked.last().state.value(QStringLiteral("categoryIndex")).toInt(),
                 int(labels.indexOf(QStringLiteral("Nhóm đã xoá"))));
    }
};

QTEST_MAIN(TestRetailScreenState)
#include "tst_retail_screen_state.moc"
