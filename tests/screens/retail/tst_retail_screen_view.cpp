// ctest-label: integration
// The retail counter on screen against the sandbox: a barcode scanned into the search field puts
// its line in the cart and leaves the grid's tiles as they were; four lines with lots show beside a
// bill voucher; the cart sits beside the products from 980 wide and under them below; the filter
// sheet's "Hủy" leaves the filters, and a scan after it still reaches the search; the gift button
// and the "Voucher" chip open their pickers; a sale of two products, one at a manager's price, paid
// in cash, lands in the server's day.
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "launcher_screen_state.h"
#include "retail_screen_state.h"
#include "sku_tile_list_model.h"
#include "services/api/pos_api.h"
#include "services/api_service.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/touch_sweep.h"
#include "support/view_harness.h"

#include <QPointer>
#include <QQuickItem>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

namespace {

QString viewText(QQuickItem *item) { return item ? item->property("text").toString() : QString(); }

// The grid's shown tile for tile row `row`.
QQuickItem *shownTile(ViewHarness &view, int row)
{
    QQuickItem *grid = view.find(QStringLiteral("retailGrid"));
    const auto *content = grid ? grid->property("contentItem").value<QQuickItem *>() : nullptr;
    if (!content)
        return nullptr;
    for (QQuickItem *item : content->childItems()) {
        if (item->isVisible() && item->objectName() == QStringLiteral("skuTile_%1").arg(row))
            return item;
    }
    return nullptr;
}

// The counter's two terminal sizes, as a table's rows.
void terminalSizes()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1366x768") << QSize(1366, 768);
    QTest::newRow("1024x768") << QSize(1024, 768);
}

} // namespace

class TestRetailScreenView : public QObject
{
    Q_OBJECT

    // A signed-in cashier with the shift open, and the counter on top with its products loaded.
    std::unique_ptr<ViewHarness> open(QSize size)
    {
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), size);
        AuthProvider *session = view->scope().auth();
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala")));
        Json counts = Json::object();
        runTask(view->api().pos().openShiftCounts(false, counts, 0, QStringLiteral("morning")));
        if (!view->load(QStringLiteral("retail")))
            qWarning() << view->lastError();
        return view;
    }

private Q_SLOTS:
    void init()
    {
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
    }

    void aScannedBarcodeLandsInTheCart()
    {
        auto view = open(QSize(1366, 768));
        auto *state = view->stateAs<RetailScreenState>();
        QVERIFY(state);
        QVERIFY(ViewHarness::waitFor(state, "loading", false));
        QTRY_VERIFY(view->find(QStringLiteral("skuTile_0")));
        QVERIFY(view->find(QStringLiteral("retailCartEmpty"))->isVisible());

        // The scanner types the code and Enter into the focused field.
        QTRY_VERIFY(view->find(QStringLiteral("retailSearch")));
        QVERIFY(view->type(QStringLiteral("retailSearch"), QStringLiteral("8936012300017")));
        QTest::keyClick(view->window(), Qt::Key_Return);
        QTRY_VERIFY(view->find(QStringLiteral("cartLine_0")));
        QCOMPARE(viewText(view->find(QStringLiteral("cartLineName_0"))), QStringLiteral("Cà phê hạt Robusta 250g"));
        QCOMPARE(viewText(view->find(QStringLiteral("cartLineQty_0"))), QStringLiteral("1"));
        // The field is empty for the next scan; a second scan adds to the same line.
        QTRY_COMPARE(state->query(), QString());
        QVERIFY(view->type(QStringLiteral("retailSearch"), QStringLiteral("8936012300017")));
        QTest::keyClick(view->window(), Qt::Key_Return);
        QTRY_COMPARE(viewText(view->find(QStringLiteral("cartLineQty_0"))), QStringLiteral("2"));
        QVERIFY(!view->find(QStringLiteral("cartLine_1")));
        QVERIFY(view->takeWarnings().isEmpty());
    }

    // A scan typed into the search field: the grid's tiles are neither filtered nor started over,
    // before or after the line lands, and the first tile still shows the same product.
    void aScanLeavesTheTilesAlone()
    {
        auto view = open(QSize(1366, 768));
        auto *state = view->stateAs<RetailScreenState>();
        QVERIFY(ViewHarness::waitFor(state, "loading", false));
        QTRY_VERIFY(view->find(QStringLiteral("skuTile_0")));
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        SkuTileListModel *tiles = state->tiles();
        const QString firstName = tiles->data(tiles->index(0), SkuTileListModel::NameRole).toString();
        const QPointer<QQuickItem> firstTile = view->find(QStringLiteral("skuTile_0"));
        QSignalSpy resets(tiles, &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy removes(tiles, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserts(tiles, &QAbstractItemModel::rowsInserted);
        sandbox::clearRequests();

        QVERIFY(view->type(QStringLiteral("retailSearch"), QStringLiteral("8936012300116")));
        QTest::keyClick(view->window(), Qt::Key_Return);
        QTRY_VERIFY(view->find(QStringLiteral("cartLine_0")));
        QTRY_COMPARE(state->query(), QString());
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(removes.count(), 0);
        QCOMPARE(inserts.count(), 0);
        QVERIFY(firstTile);
        QCOMPARE(view->find(QStringLiteral("skuTile_0")), firstTile.data());
        QCOMPARE(tiles->data(tiles->index(0), SkuTileListModel::NameRole).toString(), firstName);
        QVERIFY(sandbox::logged("GET", QStringLiteral("/api/skus")).isEmpty());
        QVERIFY(view->takeWarnings().isEmpty());
    }

    // The next page loads under a strip over the grid's foot: the grid keeps its size (no row of
    // tiles laid out again for the strip), the last row can still be scrolled clear of it, and the
    // page's rows join the tiles shown without starting the grid over nor adding rows to its table
    // (kept ahead for them, and out of the scroll range until their tiles come).
    void theNextPageLoadsWithoutResizingTheGrid()
    {
        QCOMPARE(sandbox::request("POST", QStringLiteral("/__sandbox/skus/add"), Json{{"count", 120}}).status, 200);
        auto view = open(QSize(1366, 768));
        auto *state = view->stateAs<RetailScreenState>();
        QVERIFY(ViewHarness::waitFor(state, "loading", false));
        QTRY_VERIFY(view->find(QStringLiteral("skuTile_0")));
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        QQuickItem *grid = view->find(QStringLiteral("retailGrid"));
        QQuickItem *spinner = view->find(QStringLiteral("retailMoreSpinner"));
        QVERIFY(grid && spinner);
        SkuTileListModel *tiles = state->tiles();
        const int rows = tiles->rowCount();
        const double height = grid->height();
        QVERIFY(!spinner->isVisible());
        QSignalSpy resets(tiles, &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy heights(grid, SIGNAL(heightChanged()));
        QSignalSpy tableRows(state->tileGrid(), &QAbstractItemModel::rowsInserted);
        sandbox::delayRoute("GET", QStringLiteral("/api/skus"), 1500);

        const auto toTheEnd = [grid] {
            const double end = grid->property("originY").toDouble() + grid->property("contentHeight").toDouble()
                               + grid->property("bottomMargin").toDouble() - grid->height();
            grid->setProperty("contentY", end);
        };
        toTheEnd();
        QTRY_VERIFY(state->loadingMore());
        QTRY_VERIFY(spinner->isVisible());
        QCOMPARE(grid->height(), height);
        // The room below the last row: scrolled to the end, the last tile stands above the strip.
        toTheEnd();
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        QQuickItem *last = view->find(QStringLiteral("skuTile_%1").arg(rows - 1));
        QVERIFY(last);
        const QRectF lastAt = last->mapRectToItem(grid, QRectF(0, 0, last->width(), last->height()));
        QVERIFY2(lastAt.bottom() <= grid->height() - spinner->parentItem()->height() + 0.5,
                 qPrintable(QStringLiteral("%1 of %2").arg(lastAt.bottom()).arg(grid->height())));

        QTRY_VERIFY_WITH_TIMEOUT(tiles->rowCount() > rows, 10000);
        QTRY_VERIFY(!spinner->isVisible());
        QCOMPARE(heights.count(), 0);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(tableRows.count(), 0);
        // At the end of the list, the scroll range ends at the last row of tiles (its last tile
        // clear of the strip), not at the empty rows kept after it.
        QTRY_VERIFY_WITH_TIMEOUT((toTheEnd(), !state->hasMore() && !state->loadingMore() && !spinner->isVisible()), 20000);
        toTheEnd();
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        QQuickItem *end = shownTile(*view, tiles->rowCount() - 1);
        QVERIFY(end);
        const QRectF endAt = end->mapRectToItem(grid, QRectF(0, 0, end->width(), end->height()));
        QVERIFY2(qAbs(endAt.bottom() - grid->height()) <= 0.5,
                 qPrintable(QStringLiteral("%1 of %2").arg(endAt.bottom()).arg(grid->height())));
        QVERIFY(view->takeWarnings().isEmpty());
    }

    // The first key over several loaded pages keeps products here and there: the grid narrows in
    // place, without starting its tiles over, shows the matching products in their order, and a tap
    // on the first sells that one.
    void theFirstKeyNarrowsTheGridInPlace()
    {
        QCOMPARE(sandbox::request("POST", QStringLiteral("/__sandbox/skus/add"), Json{{"count", 240}}).status, 200);
        auto view = open(QSize(1366, 768));
        auto *state = view->stateAs<RetailScreenState>();
        QVERIFY(ViewHarness::waitFor(state, "loading", false));
        while (state->hasMore()) {
            state->loadNextPage();
            QTRY_VERIFY_WITH_TIMEOUT(!state->loadingMore(), 10000);
        }
        SkuTileListModel *tiles = state->tiles();
        const int loaded = tiles->rowCount();
        QVERIFY(loaded > 240);
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        QSignalSpy resets(tiles, &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy removes(tiles, &QAbstractItemModel::rowsRemoved);

        QVERIFY(view->type(QStringLiteral("retailSearch"), QStringLiteral("k")));
        QCOMPARE(state->query(), QStringLiteral("k"));
        QVERIFY(tiles->rowCount() > 0 && tiles->rowCount() < loaded);
        QCOMPARE(resets.count(), 0);
        QVERIFY2(removes.count() > 32, qPrintable(QString::number(removes.count())));
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        for (int row = 0; row < std::min(tiles->rowCount(), 8); ++row) {
            QQuickItem *tile = shownTile(*view, row);
            QVERIFY2(tile, qPrintable(QString::number(row)));
            QCOMPARE(tile->property("name").toString(), tiles->data(tiles->index(row), SkuTileListModel::NameRole).toString());
        }
        const QString firstName = tiles->data(tiles->index(0), SkuTileListModel::NameRole).toString();
        QQuickItem *first = shownTile(*view, 0);
        QTest::mouseClick(view->window(), Qt::LeftButton, Qt::NoModifier,
                          first->mapToScene(QPointF(first->width() / 2, first->height() / 2)).toPoint());
        QTRY_COMPARE(viewText(view->find(QStringLiteral("cartLineName_0"))), firstName);
        QVERIFY(view->takeWarnings().isEmpty());
    }

    // A next page that failed is asked again while the grid stands at its end: nothing else would
    // move it, as a grid scrolled to its end scrolls no further.
    void aFailedNextPageIsAskedAgainAtTheEnd()
    {
        QCOMPARE(sandbox::request("POST", QStringLiteral("/__sandbox/skus/add"), Json{{"count", 120}}).status, 200);
        auto view = open(QSize(1366, 768));
        auto *state = view->stateAs<RetailScreenState>();
        QVERIFY(ViewHarness::waitFor(state, "loading", false));
        QTRY_VERIFY(view->find(QStringLiteral("skuTile_0")));
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        QQuickItem *grid = view->find(QStringLiteral("retailGrid"));
        const int rows = state->tiles()->rowCount();
        sandbox::clearRequests();
        sandbox::scriptReply("GET", QStringLiteral("/api/skus"), Json{{"error", "down"}}, 0, 500);
        grid->setProperty("contentY", grid->property("originY").toDouble() + grid->property("contentHeight").toDouble()
                                          - grid->height());
        QTRY_VERIFY_WITH_TIMEOUT(state->tiles()->rowCount() > rows, 10000);
        QVERIFY(sandbox::logged("GET", QStringLiteral("/api/skus")).size() >= 2);
    }

    // Scans past what the cart shows: each new line comes into view as it lands, so the cashier sees
    // what was scanned without scrolling.
    void aNewLineBelowTheFoldComesIntoView()
    {
        QCOMPARE(sandbox::request("POST", QStringLiteral("/__sandbox/skus/add"), Json{{"count", 12}}).status, 200);
        auto view = open(QSize(1366, 768));
        auto *state = view->stateAs<RetailScreenState>();
        QVERIFY(ViewHarness::waitFor(state, "loading", false));
        QTRY_VERIFY(view->find(QStringLiteral("retailSearch")));
        auto *lines = view->find(QStringLiteral("retailCartLines"));
        QVERIFY(lines);
        for (int n = 1; n <= 12; ++n) {
            QTRY_COMPARE(state->query(), QString());
            QVERIFY(view->type(QStringLiteral("retailSearch"), QString::number(8938000000000LL + n)));
            QTest::keyClick(view->window(), Qt::Key_Return);
            const QString name = QStringLiteral("cartLineName_%1").arg(n - 1);
            QTRY_VERIFY2(view->find(name), qPrintable(name));
            // Where the line is now: the list follows it on the next turn of the event loop.
            const auto at = [&] {
                QQuickItem *shown = view->find(name);
                return shown ? shown->mapRectToItem(lines, QRectF(0, 0, shown->width(), shown->height())) : QRectF();
            };
            QTRY_VERIFY2(at().top() >= -0.5 && at().bottom() <= lines->height() + 0.5,
                         qPrintable(QStringLiteral("%1 at %2-%3 of %4").arg(name).arg(at().top()).arg(at().bottom()).arg(lines->height())));
        }
        QVERIFY(lines->property("contentY").toDouble() > 0);
    }

    // A busy sale at the terminal sizes: a bill voucher applied, then six products with lots
    // scanned. At least four lines show whole, lot boxes and all, the last scanned among them, and
    // the list says that it scrolls.
    void fourLinesWithLotsShowBesideAVoucher_data() { terminalSizes(); }
    void fourLinesWithLotsShowBesideAVoucher()
    {
        QFETCH(QSize, size);
        auto view = open(size);
        auto *state = view->stateAs<RetailScreenState>();
        QVERIFY(ViewHarness::waitFor(state, "loading", false));
        QTRY_VERIFY(view->find(QStringLiteral("retailSearch")));
        QVERIFY(view->click(QStringLiteral("retailOrderVoucherRow")));
        QTRY_VERIFY(view->find(QStringLiteral("externalVoucherDialog")));
        QVERIFY(view->type(QStringLiteral("externalVoucherCode"), QStringLiteral("GIAM10")));
        QTest::keyClick(view->window(), Qt::Key_Return);
        QTRY_VERIFY(!view->find(QStringLiteral("externalVoucherDialog")));
        QVERIFY(state->tab().orderVoucherId.has_value());

        // Coffee, tea, cakes and sweets: every one kept in lots.
        const QStringList codes{QStringLiteral("8936012300017"), QStringLiteral("8936012300024"),
                                QStringLiteral("8936012300031"), QStringLiteral("8936012300048"),
                                QStringLiteral("8936012300062"), QStringLiteral("8936012300079")};
        for (const QString &code : codes) {
            QTRY_COMPARE(state->query(), QString());
            QVERIFY(view->type(QStringLiteral("retailSearch"), code));
            QTest::keyClick(view->window(), Qt::Key_Return);
            QTRY_COMPARE(state->cart().size(), qsizetype(codes.indexOf(code) + 1));
        }
        // The server's figures in: the voucher's row among the totals.
        QTRY_VERIFY(view->find(QStringLiteral("retailTotal_order")));
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));

        QQuickItem *lines = view->find(QStringLiteral("retailCartLines"));
        QVERIFY(lines);
        const auto whole = [&](int row) {
            QQuickItem *line = view->find(QStringLiteral("cartLine_%1").arg(row));
            if (!line || !line->isVisible())
                return false;
            const QRectF at = line->mapRectToItem(lines, QRectF(0, 0, line->width(), line->height()));
            return at.top() >= -0.5 && at.bottom() <= lines->height() + 0.5;
        };
        const auto lotShown = [&](int row) {
            for (const QString &name : {QStringLiteral("cartLineLot_%1"), QStringLiteral("cartLineLotBelow_%1")}) {
                QQuickItem *box = view->find(name.arg(row));
                if (box && box->isVisible())
                    return true;
            }
            return false;
        };
        const int last = int(codes.size()) - 1;
        QTRY_VERIFY2(whole(last), "the last scanned line is out of sight");
        int shown = 0;
        for (int row = 0; row <= last; ++row) {
            if (whole(row)) {
                ++shown;
                QVERIFY2(lotShown(row), qPrintable(QStringLiteral("line %1 without its lot box").arg(row)));
            }
        }
        QVERIFY2(shown >= 4, qPrintable(QStringLiteral("%1 lines whole in %2 px").arg(shown).arg(lines->height())));
        // More lines than room: the list shows that it scrolls.
        QQuickItem *hint = view->find(QStringLiteral("retailCartScrollHint"));
        QVERIFY(hint);
        const bool scrolls = lines->property("contentHeight").toDouble() > lines->height() + 1;
        QCOMPARE(hint->isVisible(), scrolls);
        QVERIFY(view->takeWarnings().isEmpty());
    }

    // Everything a finger presses on the counter with a line in the cart takes the press anywhere in
    // the 44 px target centred on it, at both terminal sizes.
    void everyPressOnTheCounterTakesAFinger_data() { terminalSizes(); }
    void everyPressOnTheCounterTakesAFinger()
    {
        QFETCH(QSize, size);
        auto view = open(size);
        auto *state = view->stateAs<RetailScreenState>();
        QVERIFY(state);
        QVERIFY(ViewHarness::waitFor(state, "loading", false));
        QTRY_VERIFY(view->find(QStringLiteral("retailSearch")));
        QVERIFY(view->type(QStringLiteral("retailSearch"), QStringLiteral("8936012300017")));
        QTest::keyClick(view->window(), Qt::Key_Return);
        QTRY_VERIFY(view->find(QStringLiteral("cartLine_0")));
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        const QStringList small = touch::smallTargets(view->item(), size);
        QVERIFY2(small.isEmpty(), qPrintable(small.join(QStringLiteral("; "))));
        QVERIFY(view->takeWarnings().isEmpty());
    }

    void theLauncherOpensTheCounter()
    {
        ViewHarness view(sandbox::baseUrl(), QSize(1366, 768));
        AuthProvider *session = view.scope().auth();
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala")));
        QVERIFY2(view.load(QStringLiteral("launcher")), qPrintable(view.lastError()));
        auto *launcher = view.stateAs<LauncherScreenState>();
        QVERIFY(launcher);
        QVERIFY(ViewHarness::waitFor(launcher, "status", QVariant::fromValue(LoadStatus::Ready)));
        launcher->openModule(QStringLiteral("retail"));
        QTRY_VERIFY(view.find(QStringLiteral("retailScreen")));
        QVERIFY(!view.find(QStringLiteral("modulePlaceholderScreen")));
        QTRY_VERIFY(view.find(QStringLiteral("skuTile_0")));
        QVERIFY(view.takeWarnings().isEmpty());
    }

    void theCartBesideOrUnder_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("beside");
        QTest::newRow("1366 wide") << QSize(1366, 768) << true;
        QTest::newRow("narrow") << QSize(900, 900) << false;
    }
    void theCartBesideOrUnder()
    {
        QFETCH(QSize, size);
        QFETCH(bool, beside);
        auto view = open(size);
        auto *state = view->stateAs<RetailScreenState>();
        QVERIFY(ViewHarness::waitFor(state, "loading", false));
        QQuickItem *cart = view->find(QStringLiteral("retailCartPane"));
        QQuickItem *products = view->find(QStringLiteral("retailProductArea"));
        QVERIFY(cart && products);
        const QRectF c = cart->mapRectToScene(QRectF(0, 0, cart->width(), cart->height()));
        const QRectF p = products->mapRectToScene(QRectF(0, 0, products->width(), products->height()));
        if (beside) {
            QVERIFY(c.left() >= p.right() - 1);
            QVERIFY(c.width() >= 360);
        } else {
            QVERIFY(c.top() >= p.bottom());
            QCOMPARE(c.height(), 360.0);
            QCOMPARE(c.width(), p.width());
        }
        QVERIFY(view->find(QStringLiteral("retailAddIcon"))->isVisible() == (size.width() < 560));
        QVERIFY(view->takeWarnings().isEmpty());
    }

    void cancellingTheFilterSheetChangesNothing()
    {
        auto view = open(QSize(1366, 768));
        auto *state = view->stateAs<RetailScreenState>();
        QVERIFY(ViewHarness::waitFor(state, "loading", false));
        QVERIFY(view->click(QStringLiteral("retailFilterButton")));
        QTRY_VERIFY(view->find(QStringLiteral("retailFilterDialog")));
        QVERIFY(view->click(QStringLiteral("inStockSwitch")));
        QVERIFY(view->click(QStringLiteral("sortOption_1")));
        sandbox::clearRequests();
        QVERIFY(view->click(QStringLiteral("cancelButton")));
        QTRY_VERIFY(!view->find(QStringLiteral("retailFilterDialog")));
        QVERIFY(!state->filterActive());
        QVERIFY(sandbox::logged("GET", QStringLiteral("/api/skus")).isEmpty());

        // Applied: the button lights up and the list is asked again.
        QVERIFY(view->click(QStringLiteral("retailFilterButton")));
        QTRY_VERIFY(view->find(QStringLiteral("retailFilterDialog")));
        QVERIFY(view->click(QStringLiteral("sortOption_1")));
        QVERIFY(view->click(QStringLiteral("applyButton")));
        QTRY_VERIFY(state->filterActive());
        QCOMPARE(state->sort(), QStringLiteral("price_desc"));
        QVERIFY(!state->inStockOnly());
        QTRY_COMPARE(sandbox::logged("GET", QStringLiteral("/api/skus")).size(), qsizetype(1));
        QVERIFY(view->takeWarnings().isEmpty());
    }

    // The scanner types after the filter sheet closed, with the focus left on the sheet's button: the
    // keys, at a scanner's pace and ending in Enter, still reach the search; the button is not pressed
    // again. Typed at a person's pace, they do nothing.
    void aScanAfterADialogReachesTheSearch()
    {
        auto view = open(QSize(1366, 768));
        auto *state = view->stateAs<RetailScreenState>();
        QVERIFY(ViewHarness::waitFor(state, "loading", false));
        QTRY_VERIFY(view->find(QStringLiteral("skuTile_0")));
        QVERIFY(view->click(QStringLiteral("retailFilterButton")));
        QTRY_VERIFY(view->find(QStringLiteral("retailFilterDialog")));
        QVERIFY(view->click(QStringLiteral("cancelButton")));
        QTRY_VERIFY(!view->find(QStringLiteral("retailFilterDialog")));
        view->find(QStringLiteral("retailFilterButton"))->forceActiveFocus();
        QQuickItem *focus = view->window()->activeFocusItem();
        QVERIFY2(focus && !focus->inherits("QQuickTextInput"), focus ? focus->metaObject()->className() : "none");

        // Stamped as a device types them, so a busy machine cannot change the pace the screen reads.
        ulong stamp = 1000000;
        const auto typeCode = [&](ulong gapMs) {
            for (const QChar c : QStringLiteral("8936012300017\r")) {
                const int code = c == u'\r' ? int(Qt::Key_Return) : Qt::Key_0 + c.digitValue();
                for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                    QKeyEvent key(type, code, Qt::NoModifier, QString(c));
                    key.setTimestamp(stamp += type == QEvent::KeyPress ? gapMs : 1);
                    QGuiApplication::sendEvent(view->window(), &key);
                }
            }
        };
        typeCode(400); // a person's pace
        typeCode(4); // a scanner's
        QTRY_VERIFY(view->find(QStringLiteral("cartLine_0")));
        QCOMPARE(viewText(view->find(QStringLiteral("cartLineName_0"))), QStringLiteral("Cà phê hạt Robusta 250g"));
        // The scan added the item once; the slow keys added nothing and pressed nothing.
        QCOMPARE(viewText(view->find(QStringLiteral("cartLineQty_0"))), QStringLiteral("1"));
        QVERIFY(!view->find(QStringLiteral("cartLine_1")));
        QVERIFY(!view->find(QStringLiteral("retailFilterDialog")));
        QVERIFY(view->takeWarnings().isEmpty());
    }

    void thePickersOnScreen()
    {
        auto view = open(QSize(1366, 768));
        auto *state = view->stateAs<RetailScreenState>();
        QVERIFY(ViewHarness::waitFor(state, "loading", false));
        QTRY_VERIFY(view->find(QStringLiteral("retailSearch")));
        for (int i = 0; i < 2; ++i) {
            QVERIFY(view->type(QStringLiteral("retailSearch"), QStringLiteral("8936012300017")));
            QTest::keyClick(view->window(), Qt::Key_Return);
            QTRY_COMPARE(viewText(view->find(QStringLiteral("cartLineQty_0"))), QString::number(i + 1));
        }
        // The gift button: the bag's own promotion.
        QTRY_VERIFY(view->find(QStringLiteral("cartLineGift_0")) && view->find(QStringLiteral("cartLineGift_0"))->isVisible());
        QVERIFY(view->click(QStringLiteral("cartLineGift_0")));
        QTRY_VERIFY(view->find(QStringLiteral("lineVoucherDialog")));
        QVERIFY(view->click(QStringLiteral("lineVoucher_0")));
        QTRY_VERIFY(!view->find(QStringLiteral("lineVoucherDialog")));
        QTRY_COMPARE(viewText(view->find(QStringLiteral("cartLinePromo_0"))),
                     QStringLiteral("Giảm 15.000đ cà phê hạt 250g (HAT15): giảm 30.000đ"));

        // "Voucher ngoài": a code typed in lower case and Enter.
        QVERIFY(view->click(QStringLiteral("retailOrderVoucherRow")));
        QTRY_VERIFY(view->find(QStringLiteral("externalVoucherDialog")));
        QVERIFY(view->type(QStringLiteral("externalVoucherCode"), QStringLiteral("giam10")));
        QTest::keyClick(view->window(), Qt::Key_Return);
        QTRY_VERIFY(!view->find(QStringLiteral("externalVoucherDialog")));
        QTRY_COMPARE(viewText(view->find(QStringLiteral("retailOrderVoucherValue"))),
                     QStringLiteral("Giảm 10% toàn bill (GIAM10)"));
        // 240.000đ less 30.000đ; the voucher's base leaves the promoted line out.
        QCOMPARE(viewText(view->find(QStringLiteral("retailPayTotal"))), QStringLiteral("210.000đ"));

        // Escape keeps it; "Không dùng" takes it off.
        QVERIFY(view->click(QStringLiteral("retailOrderVoucherRow")));
        QTRY_VERIFY(view->find(QStringLiteral("externalVoucherDialog")));
        QTest::keyClick(view->window(), Qt::Key_Escape);
        QTRY_VERIFY(!view->find(QStringLiteral("externalVoucherDialog")));
        QVERIFY(state->tab().orderVoucherId.has_value());
        QVERIFY(view->click(QStringLiteral("retailOrderVoucherRow")));
        QTRY_VERIFY(view->find(QStringLiteral("externalVoucherDialog")));
        QVERIFY(view->click(QStringLiteral("externalVoucherNoneButton")));
        QTRY_VERIFY(!view->find(QStringLiteral("externalVoucherDialog")));
        QTRY_COMPARE(viewText(view->find(QStringLiteral("retailOrderVoucherValue"))), QStringLiteral("Voucher"));
        QVERIFY(view->takeWarnings().isEmpty());
    }

    void aSaleWithAPriceOverridePaidInCash()
    {
        auto view = open(QSize(1366, 768));
        auto *state = view->stateAs<RetailScreenState>();
        QVERIFY(ViewHarness::waitFor(state, "loading", false));
        QTRY_VERIFY(view->find(QStringLiteral("retailSearch")));
        QVERIFY(!view->find(QStringLiteral("retailPayButton"))->isEnabled());
        // A can of cola and a can of beer.
        for (const char *code : {"8936012300116", "8936012300123"}) {
            QVERIFY(view->type(QStringLiteral("retailSearch"), QString::fromLatin1(code)));
            QTest::keyClick(view->window(), Qt::Key_Return);
            QTRY_COMPARE(state->cart().size(), qsizetype(code[12] == '6' ? 1 : 2));
        }
        QTRY_VERIFY(view->find(QStringLiteral("cartLine_1")));

        // The cola at 12.000đ: the manager's PIN, then the price.
        QVERIFY(view->click(QStringLiteral("cartLinePrice_0")));
        QTRY_VERIFY(view->find(QStringLiteral("managerPinDialog")));
        QVERIFY(view->type(QStringLiteral("pinField"), QStringLiteral("8642")));
        QVERIFY(view->click(QStringLiteral("confirmButton")));
        QTRY_VERIFY(view->find(QStringLiteral("linePriceDialog")));
        QVERIFY(view->type(QStringLiteral("priceField"), QStringLiteral("12000")));
        QVERIFY(view->click(QStringLiteral("priceApplyButton")));
        QTRY_VERIFY(!view->find(QStringLiteral("linePriceDialog")));
        QTRY_VERIFY(view->find(QStringLiteral("cartLineListPrice_0")) && view->find(QStringLiteral("cartLineListPrice_0"))->isVisible());
        QCOMPARE(viewText(view->find(QStringLiteral("cartLinePriceText_0"))), QStringLiteral("12.000đ"));
        QCOMPARE(viewText(view->find(QStringLiteral("retailPayTotal"))), QStringLiteral("32.000đ"));

        // Paid in cash as the dialog proposes.
        QVERIFY(view->click(QStringLiteral("retailPayButton")));
        QTRY_VERIFY(view->find(QStringLiteral("checkoutDialog")));
        QVERIFY(view->click(QStringLiteral("checkoutConfirmButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!view->find(QStringLiteral("checkoutDialog")), 5000);
        QTRY_VERIFY(state->cart().isEmpty());
        QVERIFY(!state->tab().securityPin);

        const QList<Json> sales = sandbox::logged("POST", QStringLiteral("/api/retail/checkout"));
        QCOMPARE(sales.size(), 1);
        QCOMPARE(sandbox::bodyOf(sales[0])["security_pin"], Json("8642"));
        QCOMPARE(sandbox::bodyOf(sales[0])["cart_slot"], Json(1));
        const Json day = sandbox::request("GET", QStringLiteral("/__sandbox/day?branch=sala")).json;
        QCOMPARE(day["orders"].size(), size_t(1));
        const Json &sale = day["orders"][0];
        QCOMPARE(sale["channel"], Json("retail"));
        QCOMPARE(sale["status"], Json("paid"));
        QCOMPARE(sale["total"], Json(32000));
        QCOMPARE(sale["items"][0]["unit_price"], Json(12000));
        double paid = 0;
        for (const Json &p : day["payments"])
            paid += p["amount"].get<double>();
        QCOMPARE(paid, 32000.0);
        QVERIFY(!view->find(QStringLiteral("retailPayButton"))->isEnabled());
        QVERIFY(view->takeWarnings().isEmpty());
    }
};

QTEST_MAIN(TestRetailScreenView)
#include "tst_retail_screen_view.moc"
