// ctest-label: integration
// The warehouse screen on screen, as Sala's storekeeper: pills switch the warehouse (kitchen stock
// without the retail columns or groups), the sidebar's filters narrow the table and "Xóa lọc" clears
// them, the tabs show lots and history, a feature page is made anew when its key changes, and
// "Nhà cung cấp" opens over the screen leaving the chosen tab as it was; a search shows its rows from
// the top, and its first key narrows the rows in place, each row showing its own item's picture; a
// row of an item without a picture shows its emoji tile, which looks as its text did; a row's stock
// is drawn in its sign's colour; rows painted ahead off the UI thread look as rows painted in place,
// and only for what they show; rows past a frame's painting budget fill in, as painted in place.
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "services/api/warehouse_api.h"
#include "services/api_service.h"
#include "services/save_guard.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/scanner_typing.h"
#include "support/touch_sweep.h"
#include "support/view_harness.h"
#include "ui/app_navigator.h"
#include "ui/app_shell.h"
#include "theme/emoji_tile.h"
#include "theme/tillora_theme.h"
#include "utils/json_read.h"
#include "utils/search.h"
#include "purchase_doc_list_state.h"
#include "warehouse_filters.h"
#include "warehouse_look.h"
#include "warehouse_screen_methods.h"
#include "warehouse_screen_state.h"
#include "warehouse_stock_row_cells.h"
#include "warehouse_stock_row_pictures.h"

#include <QImage>
#include <QMap>
#include <QPainter>
#include <QSet>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

bool whShown(QQuickItem *item) { return item && item->isVisible() && item->width() > 0; }

// The list's row at `index`, or none while it is not made.
QQuickItem *whRowAt(QQuickItem *list, int index)
{
    QQuickItem *row = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
    return row;
}

// Where a stock row shows its item's picture, or its emoji tile, as the window drew it.
QImage tileIn(const QImage &window, QQuickItem *row)
{
    return window.copy(row->mapRectToScene(QRectF(ThemeConst::spacingM, 8, 40, 40)).toRect()).convertToFormat(QImage::Format_RGB32);
}

// An emoji's tile on a row's background.
QImage tileOn(QColor background, const QString &emoji)
{
    QImage tile(40, 40, QImage::Format_RGB32);
    tile.fill(background);
    QPainter painter(&tile);
    painter.drawImage(0, 0, emojiTileImage(emoji, 40, 6, ThemeConst::sheetTitleSize));
    return tile;
}

// The stock rows' cells in the list made and shown, with whether each is wholly in sight.
QList<std::pair<WarehouseStockRowCells *, bool>> whCellsMade(QQuickItem *list)
{
    QList<std::pair<WarehouseStockRowCells *, bool>> made;
    const QRectF sight = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    for (QQuickItem *row : list->property("contentItem").value<QQuickItem *>()->childItems()) {
        auto *cells = qobject_cast<WarehouseStockRowCells *>(ViewHarness::findIn(row, QStringLiteral("stockCells")));
        if (cells && row->isVisible())
            made.append({cells, sight.contains(cells->mapRectToScene(QRectF(60, 0, cells->width() - 108, cells->height())))});
    }
    return made;
}

// The window as drawn once every stock row in sight shows its texts (rows past a frame's painting
// budget show their background first; a loaded machine gives the frames and the worker little time);
// null when some row never did.
QImage grabPainted(QQuickWindow *window, QQuickItem *list)
{
    QImage grabbed;
    const bool painted = QTest::qWaitFor([&] {
        grabbed = window->grabWindow();
        const auto made = whCellsMade(list);
        return std::none_of(made.cbegin(), made.cend(), [](const auto &c) { return c.second && c.first->waiting(); });
    }, 15000);
    return painted ? grabbed : QImage();
}

// The budget for painting rows in place while a test runs.
struct PaintBudget {
    explicit PaintBudget(std::chrono::nanoseconds budget) { WarehouseStockRowPictures::setFrameBudget(budget); }
    ~PaintBudget() { WarehouseStockRowPictures::setFrameBudget(WarehouseStockRowPictures::defaultFrameBudget); }
    PaintBudget(const PaintBudget &) = delete;
    PaintBudget &operator=(const PaintBudget &) = delete;
};

// A stock row wholly in sight: its code, its cells as drawn (the picture, which loads by itself,
// and the expander and scroll bar at the right left out), and whether they were painted ahead.
struct WhShownRow {
    QString code;
    QImage picture;
    bool ahead = false;
};

QList<WhShownRow> whShownRows(QQuickWindow *window, QQuickItem *list)
{
    QList<WhShownRow> shown;
    const QImage grabbed = grabPainted(window, list);
    if (grabbed.isNull()) {
        QTest::qFail("a row in sight never showed its texts", __FILE__, __LINE__);
        return shown;
    }
    for (const auto &[cells, inSight] : whCellsMade(list)) {
        if (inSight)
            shown.append({cells->parentItem()->property("code").toString(),
                          grabbed.copy(cells->mapRectToScene(QRectF(60, 0, cells->width() - 108, cells->height())).toRect()),
                          cells->paintedAhead()});
    }
    std::sort(shown.begin(), shown.end(), [](const WhShownRow &a, const WhShownRow &b) { return a.code < b.code; });
    return shown;
}

// The rows in sight against the same rows painted again in place, with no picture painted ahead
// left and no budget; returns how many were painted ahead, or -1 (the test failed).
int comparedInPlace(QQuickWindow *window, QQuickItem *list, const char *when)
{
    const QList<WhShownRow> before = whShownRows(window, list);
    if (QTest::currentTestFailed())
        return -1;
    const PaintBudget unbounded(std::chrono::hours(1));
    WarehouseStockRowPictures::current()->drop();
    // Only those in sight: the rows made beyond it are painted when they come into view.
    for (const auto &[cells, inSight] : whCellsMade(list)) {
        if (inSight)
            cells->update();
    }
    const QList<WhShownRow> after = whShownRows(window, list);
    if (before.size() != after.size() || before.size() < 5) {
        QTest::qFail(qPrintable(QStringLiteral("%1: %2 rows, then %3").arg(when).arg(before.size()).arg(after.size())), __FILE__,
                     __LINE__);
        return -1;
    }
    int ahead = 0;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const QString what = QStringLiteral("%1: row %2").arg(when, before[i].code);
        if (before[i].code != after[i].code || after[i].ahead || before[i].picture != after[i].picture) {
            QTest::qFail(qPrintable(what + (before[i].ahead ? " painted ahead" : " painted in place") + " differs from it painted in place"),
                         __FILE__, __LINE__);
            return -1;
        }
        ahead += before[i].ahead;
    }
    return ahead;
}

} // namespace

class TestWarehouseScreenView : public QObject
{
    Q_OBJECT

    std::unique_ptr<ViewHarness> keeperView(QSize size = QSize(1366, 768))
    {
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), size);
        AuthProvider *session = view->scope().auth();
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("kho.nam"), QStringLiteral("7531"), QStringLiteral("sala")));
        return view;
    }

    // The keeper's stock list showing the first warehouse's 16 items; null (the test failed) when it does not.
    static QQuickItem *salaStockRows(ViewHarness &view)
    {
        if (!view.load(QStringLiteral("warehouse"))) {
            QTest::qFail(qPrintable(view.lastError()), __FILE__, __LINE__);
            return nullptr;
        }
        auto *state = view.stateAs<WarehouseScreenState>();
        QQuickItem *rows = QTest::qWaitFor([&] { return state->filteredCount() == 16; }) ? view.find(QStringLiteral("stockRows")) : nullptr;
        if (!rows)
            QTest::qFail("the stock list did not show", __FILE__, __LINE__);
        return rows;
    }

    // The keeper's stock list showing the grocery's 240 items; null (the test failed) when it does not.
    static QQuickItem *groceryStockRows(ViewHarness &view)
    {
        if (!salaStockRows(view))
            return nullptr;
        auto *state = view.stateAs<WarehouseScreenState>();
        const bool shown = view.click(QStringLiteral("warehousePill_wh-sala-tap-hoa"))
                           && QTest::qWaitFor([&] { return state->filteredCount() == 240; });
        QQuickItem *rows = shown ? view.find(QStringLiteral("stockRows")) : nullptr;
        if (!rows)
            QTest::qFail("the grocery's stock list did not show", __FILE__, __LINE__);
        return rows;
    }

private Q_SLOTS:
    void init()
    {
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
    }

    void pillsFiltersAndTabs()
    {
        auto view = keeperView();
        QVERIFY2(view->load(QStringLiteral("warehouse")), qPrintable(view->lastError()));
        auto *state = view->stateAs<WarehouseScreenState>();
        QVERIFY(state);
        QTRY_COMPARE(state->filteredCount(), 16);
        QTRY_VERIFY(whShown(view->find(QStringLiteral("preTaxColumn"))));
        QVERIFY(whShown(view->find(QStringLiteral("categoryGroup"))));
        // The column picker switches a column at once; "Xong" closes it.
        QVERIFY(view->click(QStringLiteral("columnPickerButton")));
        QTRY_VERIFY(whShown(view->find(QStringLiteral("columnSwitch_brand"))));
        QVERIFY(view->click(QStringLiteral("columnSwitch_brand")));
        QTRY_VERIFY(whShown(view->find(QStringLiteral("brandColumn"))));
        QVERIFY(view->click(QStringLiteral("columnPickerDone")));
        QTRY_VERIFY(!whShown(view->find(QStringLiteral("columnSwitch_brand"))));

        // The grocery store: choose a category, then clear it from the sidebar.
        QVERIFY(view->click(QStringLiteral("warehousePill_wh-sala-tap-hoa")));
        QTRY_COMPARE(state->filteredCount(), 240);
        QTRY_VERIFY(whShown(view->find(QStringLiteral("categoryOption_1"))));
        QVERIFY(view->click(QStringLiteral("categoryOption_1")));
        QTRY_VERIFY(state->filteredCount() < 240);
        QVERIFY(!state->filters().category.isEmpty());
        QTRY_VERIFY(whShown(view->find(QStringLiteral("kvSidebarClear"))));
        QVERIFY(view->click(QStringLiteral("kvSidebarClear")));
        QTRY_COMPARE(state->filteredCount(), 240);

        // The kitchen: no price columns, no category group.
        QVERIFY(view->click(QStringLiteral("warehousePill_wh-sala-bep")));
        QTRY_COMPARE(state->currentWarehouseId(), QStringLiteral("wh-sala-bep"));
        QTRY_COMPARE(state->filteredCount(), 6);
        QVERIFY(!whShown(view->find(QStringLiteral("preTaxColumn"))));
        QVERIFY(!whShown(view->find(QStringLiteral("categoryGroup"))));
        QVERIFY(!whShown(view->find(QStringLiteral("columnPickerButton"))));

        QVERIFY(view->click(QStringLiteral("featureTab_lots")));
        QTRY_VERIFY(whShown(view->find(QStringLiteral("warehouseLots"))));
        QVERIFY(!whShown(view->find(QStringLiteral("warehouseStockView"))));
        QVERIFY(view->click(QStringLiteral("featureTab_hist")));
        QTRY_VERIFY(whShown(view->find(QStringLiteral("warehouseHistory"))));
        QVERIFY(view->click(QStringLiteral("featureTab_docs")));
        QTRY_VERIFY(whShown(view->find(QStringLiteral("warehouseDocs"))));
        QVERIFY(!whShown(view->find(QStringLiteral("docsEmpty"))));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // A search typed with the list scrolled down shows its matches from the first row, in rows that
    // hold the matched items' own texts; clearing it shows every item again from the top.
    void aSearchShowsItsRowsFromTheTop()
    {
        auto view = keeperView();
        QQuickItem *rows = groceryStockRows(*view);
        if (!rows)
            return;
        auto *state = view->stateAs<WarehouseScreenState>();
        QMetaObject::invokeMethod(rows, "positionViewAtEnd");
        QTRY_VERIFY(rows->property("contentY").toDouble() > 1000);
        const auto firstRowCode = [&] {
            QQuickItem *first = whRowAt(rows, 0);
            return first ? first->property("code").toString() : QString();
        };

        QVERIFY(view->type(QStringLiteral("kvToolbarSearch"), QStringLiteral("vinamilk")));
        QTRY_COMPARE(state->searchText(), QStringLiteral("vinamilk"));
        const int found = state->filteredCount();
        QVERIFY(found > 0 && found < 240);
        QTRY_COMPARE(rows->property("count").toInt(), found);
        QTRY_COMPARE(rows->property("contentY").toDouble(), rows->property("originY").toDouble());
        // The grocery's first milk of that brand.
        QTRY_COMPARE(firstRowCode(), QStringLiteral("TH004"));

        QVERIFY(view->type(QStringLiteral("kvToolbarSearch"), QString()));
        QTest::keyClick(view->window(), Qt::Key_Backspace);
        QTRY_COMPARE(state->filteredCount(), 240);
        QTRY_COMPARE(rows->property("count").toInt(), 240);
        QTRY_COMPARE(firstRowCode(), QStringLiteral("TH001"));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // A row shows its item's texts whichever item it showed before: rows that scroll out are refilled
    // with the rows that scroll in, and a search refills the rows in place. After paging to the end
    // and back, and after a search, every row in sight holds its own item's texts and draws the
    // picture that its item's row drew on the first screen.
    void reusedRowsDrawTheirOwnItemsTexts()
    {
        auto view = keeperView();
        QQuickItem *rows = groceryStockRows(*view);
        if (!rows)
            return;
        auto *state = view->stateAs<WarehouseScreenState>();
        QAbstractItemModel *model = state->stockRows();
        const auto roleOf = [&](const QByteArray &name) { return model->roleNames().key(name); };
        // Each row wholly in sight by its item's code: its texts checked, and its cells as drawn in
        // the window (the picture, which loads by itself, and the expander and scroll bar at the
        // right left out).
        using Pictures = QList<std::pair<QString, QImage>>;
        const auto shownRows = [&](Pictures &pictures) {
            const QImage window = grabPainted(view->window(), rows);
            QVERIFY2(!window.isNull(), "a row in sight never showed its texts");
            const QRectF list = rows->mapRectToScene(QRectF(0, 0, rows->width(), rows->height()));
            for (int i = 0; i < model->rowCount(); ++i) {
                QQuickItem *row = whRowAt(rows, i);
                if (!row || !row->isVisible())
                    continue;
                QQuickItem *cells = ViewHarness::findIn(row, QStringLiteral("stockCells"));
                QVERIFY(cells);
                const QRectF drawn = cells->mapRectToScene(QRectF(60, 0, cells->width() - 108, cells->height()));
                if (!list.contains(drawn))
                    continue;
                const QModelIndex at = model->index(i, 0);
                for (const QByteArray role : {"code", "name", "barcode", "stockText", "priceText"})
                    QCOMPARE(row->property(role).toString(), at.data(roleOf(role)).toString());
                pictures.append({row->property("code").toString(), window.copy(drawn.toRect())});
            }
            QVERIFY(!pictures.isEmpty());
        };
        QTRY_VERIFY(rows->property("count").toInt() == 240);
        Pictures first;
        shownRows(first);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(first.size() > 3);
        // Rows of other items draw other pictures.
        QVERIFY(first.first().second != first.last().second);
        QMap<QString, QImage> pictureOf;
        for (const auto &[code, picture] : first)
            pictureOf.insert(code, picture);
        const auto drawnAsFirst = [&](const Pictures &now) {
            for (const auto &[code, picture] : now)
                QVERIFY2(!pictureOf.contains(code) || pictureOf.value(code) == picture, qPrintable(code + " draws other texts"));
        };

        QMetaObject::invokeMethod(rows, "positionViewAtEnd");
        QTRY_VERIFY(rows->property("contentY").toDouble() > 1000);
        Pictures last;
        shownRows(last);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!pictureOf.contains(last.first().first));
        QMetaObject::invokeMethod(rows, "positionViewAtBeginning");
        QTRY_COMPARE(rows->property("contentY").toDouble(), rows->property("originY").toDouble());
        Pictures again;
        shownRows(again);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(again.size(), first.size());
        drawnAsFirst(again);
        if (QTest::currentTestFailed())
            return;

        // The second row's code: the first row now shows that item.
        const QString code = first.at(1).first;
        QVERIFY(view->type(QStringLiteral("kvToolbarSearch"), code));
        QTRY_COMPARE(state->searchText(), code);
        QTRY_VERIFY(rows->property("count").toInt() < 240);
        Pictures found;
        shownRows(found);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(found.first().first, code);
        drawnAsFirst(found);
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // Rows painted ahead on the worker while the list pages look, pixel for pixel, as the same rows
    // painted in place: after paging, after a search refills the rows, after a column is switched
    // and after the width changes. The last two leave pictures painted ahead for the rows that come
    // next under the layout before: a row must never show one of them.
    void rowsPaintedAheadLookAsPaintedInPlace_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("paging") << QString();
        QTest::newRow("a search refills the rows") << QStringLiteral("search");
        QTest::newRow("a column switched") << QStringLiteral("column");
        QTest::newRow("a narrower window") << QStringLiteral("width");
    }
    void rowsPaintedAheadLookAsPaintedInPlace()
    {
        QFETCH(QString, change);
        auto view = keeperView();
        QQuickItem *rows = groceryStockRows(*view);
        if (!rows)
            return;
        auto *state = view->stateAs<WarehouseScreenState>();
        const auto pictures = WarehouseStockRowPictures::current();
        QVERIFY(pictures);
        QQuickWindow *window = view->window();
        const auto drawn = [&] {
            QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
            window->update();
            return QTest::qWaitFor([&] { return swapped.count() > 0; });
        };
        // A screen down, as a wheel pages, and its frame drawn.
        const auto pageDown = [&] {
            QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
            rows->setProperty("contentY", rows->property("contentY").toDouble() + rows->height());
            return QTest::qWaitFor([&] { return swapped.count() > 0; });
        };
        // Paged once: the rows of the next screens are painted ahead for the layout as it is.
        QVERIFY(pageDown());
        QTRY_VERIFY(pictures->idle() && pictures->readyCount() >= 8);

        if (change == u"search") {
            // A letter that some items' texts have and others lack: the rows refill in place.
            QString key;
            int found = 0;
            for (QChar c = u'a'; c <= u'z' && key.isEmpty(); c = QChar(c.unicode() + 1)) {
                WhStockFilters filters;
                filters.search = c;
                found = int(whFilterStock(state->stockRecords(), filters).size());
                if (found >= 80 && found < 240)
                    key = c;
            }
            QVERIFY(!key.isEmpty());
            QVERIFY(view->type(QStringLiteral("kvToolbarSearch"), key));
            QTRY_COMPARE(rows->property("count").toInt(), found);
        } else if (change == u"column") {
            state->setColumn(QStringLiteral("brand"), !state->showBrand());
        } else if (change == u"width") {
            const qreal before = rows->width();
            window->resize(1100, 768);
            QTRY_VERIFY(rows->width() < before);
        }
        QVERIFY(drawn());

        QVERIFY(pageDown());
        const int aheadFirst = comparedInPlace(window, rows, "first screen after the change");
        if (QTest::currentTestFailed())
            return;
        // Rows made in the list's margin may be painted in place before the worker has them; the
        // rows beyond it were painted ahead.
        if (change.isEmpty())
            QVERIFY(aheadFirst > 0);
        // A pixel down: the rows ahead, dropped for the comparison, are asked again.
        rows->setProperty("contentY", rows->property("contentY").toDouble() + 1);
        QVERIFY(drawn());
        QTRY_VERIFY(pictures->idle() && pictures->readyCount() >= 8);
        QVERIFY(pageDown());
        QVERIFY(comparedInPlace(window, rows, "second screen after the change") > 0);
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // A list filled at once paints in place only the rows a frame's budget allows: the other rows in
    // sight show their background first, then their own texts, painted by the worker or in a frame
    // after, as they look painted in place.
    void rowsPastTheFramesBudgetFillInAsPaintedInPlace()
    {
        // One row a frame in place.
        const PaintBudget budget(std::chrono::nanoseconds(1));
        auto view = keeperView();
        QQuickItem *rows = salaStockRows(*view);
        if (!rows)
            return;
        int mostWaiting = 0;
        const auto watch = connect(view->window(), &QQuickWindow::frameSwapped, this, [&] {
            const auto made = whCellsMade(rows);
            mostWaiting = std::max(mostWaiting, int(std::count_if(made.cbegin(), made.cend(), [](const auto &c) {
                                       return c.second && c.first->waiting();
                                   })));
        });
        QVERIFY(view->click(QStringLiteral("warehousePill_wh-sala-tap-hoa")));
        QTRY_COMPARE(rows->property("count").toInt(), 240);
        const int ahead = comparedInPlace(view->window(), rows, "the first screen");
        disconnect(watch);
        QVERIFY(ahead >= 0);
        QVERIFY2(mostWaiting > 4, qPrintable(QString::number(mostWaiting)));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // A picture painted ahead is shown only in a row that shows exactly what it was painted for, on
    // the same kind of surface; it is the picture that row paints in place.
    void aPicturePaintedAheadIsOnlyForWhatItShows_data()
    {
        QTest::addColumn<QString>("differs");
        for (const char *what : {"nothing", "emoji", "code", "name", "barcode", "brand", "pre-tax", "VAT", "price", "stock", "created",
                                 "low", "out", "name width", "brand column", "pre-tax column", "VAT column", "price column",
                                 "created column", "unfolded", "text size", "small text size", "tile glyph size", "row width", "pixels",
                                 "pixel ratio", "format", "transform", "render hints", "fill"})
            QTest::newRow(what) << QString::fromLatin1(what);
    }
    void aPicturePaintedAheadIsOnlyForWhatItShows()
    {
        QFETCH(QString, differs);
        WarehouseStockRowPictures::Key key;
        key.shown.layout.nameWidth = 300;
        key.shown.layout.showPreTax = true;
        key.shown.layout.showAfterTax = true;
        key.shown.width = 900;
        key.shown.texts = {QStringLiteral("SP001"), QStringLiteral("Bánh quy bơ"), QStringLiteral("8934567000011"),
                           QStringLiteral("Cosy"), QStringLiteral("18.000"), QStringLiteral("8%"), QStringLiteral("19.440"),
                           QStringLiteral("12 gói"), QStringLiteral("01/02/2026")};
        key.shown.emoji = QStringLiteral("🍪");
        key.shown.low = true;
        key.target.pixels = QSize(900, 56);
        key.target.format = QImage::Format_RGB32;
        key.target.hints = QPainter::TextAntialiasing;
        key.target.fill = QColor(Qt::white);

        WarehouseStockRowPictures::Key other = key;
        const QStringList texts{"code", "name", "barcode", "brand", "pre-tax", "VAT", "price", "stock", "created"};
        WarehouseStockCellsLayout &layout = other.shown.layout;
        WarehouseStockCellsTarget &target = other.target;
        if (const qsizetype i = texts.indexOf(differs); i >= 0)
            other.shown.texts[i] += u'1';
        else if (differs == u"emoji")
            other.shown.emoji = QStringLiteral("🥛");
        else if (differs == u"low")
            other.shown.low = false;
        else if (differs == u"out")
            other.shown.out = true;
        else if (differs == u"name width")
            layout.nameWidth += 1;
        else if (differs == u"brand column")
            layout.showBrand = true;
        else if (differs == u"pre-tax column")
            layout.showPreTax = false;
        else if (differs == u"VAT column")
            layout.showVat = true;
        else if (differs == u"price column")
            layout.showAfterTax = false;
        else if (differs == u"created column")
            layout.showCreated = true;
        else if (differs == u"unfolded")
            layout.expanded = true;
        else if (differs == u"text size")
            layout.textSize += 1;
        else if (differs == u"small text size")
            layout.smallTextSize += 1;
        else if (differs == u"tile glyph size")
            layout.tileGlyphSize += 1;
        else if (differs == u"row width")
            other.shown.width += 1;
        else if (differs == u"pixels")
            target.pixels.rwidth() += 1;
        else if (differs == u"pixel ratio")
            target.dpr = 2;
        else if (differs == u"format")
            target.format = QImage::Format_ARGB32_Premultiplied;
        else if (differs == u"transform")
            target.transform.translate(0, 1);
        else if (differs == u"render hints")
            target.hints |= QPainter::Antialiasing;
        else if (differs == u"fill")
            target.fill = QColor(Qt::transparent);
        else
            QCOMPARE(differs, QStringLiteral("nothing"));

        // Painted ahead, and for a row past a frame's budget: kept apart, matched alike.
        WarehouseStockRowPictures pictures;
        QVERIFY(pictures.want({key}, 4));
        pictures.wantFirst(key);
        QTRY_VERIFY(pictures.idle() && pictures.readyCount() == 2);
        for (int kept = 2; kept > 0; --kept) {
            const QImage shown = pictures.take(other.shown, other.target);
            if (differs == u"nothing") {
                // Painted on the worker as on this thread.
                QVERIFY(!shown.isNull());
                QCOMPARE(shown, WarehouseStockRowPictures::paint(key));
            } else {
                QVERIFY(shown.isNull());
                QVERIFY(!pictures.take(key.shown, key.target).isNull());
            }
            QCOMPARE(pictures.readyCount(), kept - 1);
        }
    }

    // A row's stock is drawn red when the item is below its minimum and grey when none is left, in
    // the texts' own colour otherwise.
    void aRowsStockIsDrawnInItsSignsColour()
    {
        auto view = keeperView();
        QQuickItem *rows = groceryStockRows(*view);
        if (!rows)
            return;
        const QImage window = grabPainted(view->window(), rows).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!window.isNull(), "a row in sight never showed its texts");
        const QRectF list = rows->mapRectToScene(QRectF(0, 0, rows->width(), rows->height()));
        const auto drawsIn = [&](const QRect &area, QColor colour) {
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    if (window.pixelColor(x, y) == colour)
                        return true;
                }
            }
            return false;
        };
        int low = 0, out = 0, plain = 0;
        for (int i = 0; i < 240; ++i) {
            QQuickItem *row = whRowAt(rows, i);
            if (!row)
                continue;
            const QRect drawn = row->mapRectToScene(QRectF(0, 0, row->width(), 56)).toRect();
            if (!list.contains(drawn))
                continue;
            const bool isLow = row->property("low").toBool();
            const bool isOut = !isLow && row->property("out").toBool();
            low += isLow;
            out += isOut;
            plain += !isLow && !isOut;
            QCOMPARE(drawsIn(drawn, WarehouseLook::stockLow()), isLow);
            QCOMPARE(drawsIn(drawn, WarehouseLook::stockOut()), isOut);
        }
        QVERIFY(low > 0 && out > 0 && plain > 0);
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // The first key of a search narrows the rows already shown, without a reset of the list, and
    // every row then shows a matched item's own code, name and picture, in the items' order: a row
    // refilled with another item never shows the picture of the item it showed before.
    void theFirstKeyNarrowsTheRowsInPlace()
    {
        auto view = keeperView();
        QQuickItem *rows = salaStockRows(*view);
        if (!rows)
            return;
        auto *state = view->stateAs<WarehouseScreenState>();
        QSignalSpy resets(state->stockRows(), &QAbstractItemModel::modelReset);
        const auto rowAt = [rows](int i) { return whRowAt(rows, i); };
        QTRY_VERIFY(rowAt(0));
        const QString firstBefore = rowAt(0)->property("code").toString();
        // Every item here has a picture: each row in sight as it shows its item's, once loaded.
        const QRectF list = rows->mapRectToScene(QRectF(0, 0, rows->width(), rows->height()));
        const auto inSight = [&](QQuickItem *row) { return list.contains(row->mapRectToScene(QRectF(0, 0, row->width(), 56))); };
        const auto pictureOf = [](QQuickItem *row) { return ViewHarness::findIn(row, QStringLiteral("stockPicture")); };
        QMap<QString, QImage> shownPicture;
        QMap<int, QString> shownCode;
        for (int i = 0; i < 16 && rowAt(i) && inSight(rowAt(i)); ++i) {
            QQuickItem *row = rowAt(i);
            QTRY_VERIFY(pictureOf(row) && pictureOf(row)->property("status").toInt() == 1);
            shownCode.insert(i, row->property("code").toString());
        }
        QVERIFY(shownCode.size() > 3);
        const QImage before = grabPainted(view->window(), rows);
        QVERIFY(!before.isNull());
        for (auto it = shownCode.cbegin(); it != shownCode.cend(); ++it)
            shownPicture.insert(it.value(), tileIn(before, rowAt(it.key())));
        // Not the bare tile: the picture is drawn over it.
        QVERIFY(shownPicture.first() != tileOn(QColor(ThemeConst::surface), QStringLiteral("📦")));

        // A letter of the last item's name that the first item's texts lack: its first match is not
        // the row shown first.
        const QList<Json> &records = state->stockRecords();
        const Json &first = records.first();
        const QString firstText = foldSearch(whS(at(first, "code")) + u' ' + whS(at(first, "name")) + u' ' + whS(at(first, "barcode")));
        QString key;
        for (const QChar c : foldSearch(whS(at(records.last(), "name")))) {
            if (c.isLetter() && !firstText.contains(c)) {
                key = c;
                break;
            }
        }
        QVERIFY(!key.isEmpty());
        QVERIFY(view->type(QStringLiteral("kvToolbarSearch"), key));
        QTRY_COMPARE(state->searchText(), key);
        WhStockFilters filters;
        filters.search = key;
        const QList<Json> matched = whFilterStock(records, filters);
        QVERIFY(matched.size() > 1 && matched.size() < 16);
        QVERIFY(whS(at(matched.first(), "code")) != firstBefore);
        QTRY_COMPARE(rows->property("count").toInt(), int(matched.size()));
        const QAbstractItemModel *model = state->stockRows();
        const int imageRole = model->roleNames().key("image");
        int refilled = 0;
        for (int i = 0; i < matched.size(); ++i) {
            QTRY_VERIFY(rowAt(i));
            QQuickItem *row = rowAt(i);
            const QString code = whS(at(matched.at(i), "code"));
            QTRY_COMPARE(row->property("code").toString(), code);
            QCOMPARE(row->property("name").toString(), whS(at(matched.at(i), "name")));
            QTRY_VERIFY(pictureOf(row) && pictureOf(row)->property("status").toInt() == 1);
            QCOMPARE(pictureOf(row)->property("source").toUrl(), QUrl(model->index(i, 0).data(imageRole).toString()));
            // A row that showed another item in sight shows this item's picture as its own row did.
            if (!shownPicture.contains(code) || !shownCode.contains(i) || !inSight(row))
                continue;
            ++refilled;
            QVERIFY(shownCode.value(i) != code);
            QTRY_COMPARE(tileIn(view->window()->grabWindow(), row), shownPicture.value(code));
        }
        QVERIFY(refilled > 0);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // A reload fills the rows on screen with what the server holds now, in place: the list is not
    // reset, so no row on screen or ahead of it is made again in the event that takes the reply.
    void aReloadRefillsTheRowsInPlace()
    {
        auto view = keeperView();
        QQuickItem *rows = salaStockRows(*view);
        if (!rows)
            return;
        auto *state = view->stateAs<WarehouseScreenState>();
        const auto rowAt = [rows](int i) { return whRowAt(rows, i); };
        QTRY_VERIFY(rowAt(0));
        QPointer<QQuickItem> first = rowAt(0);
        const QString id = first->property("id").toString();
        const QString stockBefore = first->property("stockText").toString();
        Json received = Json::object();
        received["warehouse_id"] = "wh-sala";
        received["stock_type"] = "sku";
        received["item_id"] = id.toStdString();
        received["qty"] = 5;
        received["lot_no"] = "L-RELOAD";
        received["expiry_date"] = "2030-12-31";
        runTask(view->api().warehouse().receiveStock(received, RequestKey::make(QStringLiteral("rcv_"))));

        QSignalSpy resets(state->stockRows(), &QAbstractItemModel::modelReset);
        QSignalSpy finished(state, &WarehouseScreenState::loadFinished);
        state->reloadWarehouse();
        QVERIFY(finished.wait(15000));
        const QAbstractItemModel *model = state->stockRows();
        const QString stockNow = model->index(0, 0).data(model->roleNames().key("stockText")).toString();
        QVERIFY(stockNow != stockBefore);
        QTRY_COMPARE(first ? first->property("stockText").toString() : QString(), stockNow);
        QCOMPARE(rowAt(0), first.data());
        QCOMPARE(first->property("id").toString(), id);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // Rows refilled with items without a picture let their pictures go and show the item's emoji
    // on its tile; refilled with items that have one, they make it again.
    void aRowWithoutAPictureShowsItsEmojiTile()
    {
        // Thirty products without a picture (a box for emoji) after the sixteen with one.
        QCOMPARE(sandbox::request("POST", QStringLiteral("/__sandbox/skus/add"), {{"count", 30}}).status, 200);
        auto view = keeperView();
        QVERIFY2(view->load(QStringLiteral("warehouse")), qPrintable(view->lastError()));
        auto *state = view->stateAs<WarehouseScreenState>();
        QTRY_COMPARE(state->filteredCount(), 46);
        QQuickItem *rows = view->find(QStringLiteral("stockRows"));
        QVERIFY(rows);
        const auto rowAt = [rows](int i) { return whRowAt(rows, i); };
        const auto pictureOf = [](QQuickItem *row) { return ViewHarness::findIn(row, QStringLiteral("stockPicture")); };
        const auto pictureShown = [&](QQuickItem *row) {
            return pictureOf(row) && pictureOf(row)->property("status").toInt() == 1
                   && tileIn(view->window()->grabWindow(), row) != tileOn(QColor(ThemeConst::surface), row->property("emoji").toString());
        };
        QTRY_VERIFY(rowAt(0) && pictureShown(rowAt(0)));
        const QString firstCode = rowAt(0)->property("code").toString();

        const QImage box = tileOn(QColor(ThemeConst::surface), QStringLiteral("📦"));
        // Scrolled down a screen at a time (in whole pixels, as the tiles are compared), as a wheel
        // does: the rows that scroll out are refilled with the items that scroll in.
        QSet<QQuickItem *> hadPicture;
        for (int i = 0; i < 16; ++i) {
            if (rowAt(i) && pictureOf(rowAt(i)))
                hadPicture << rowAt(i);
        }
        for (;;) {
            const double y = rows->property("contentY").toDouble();
            const double end = rows->property("originY").toDouble() + rows->property("contentHeight").toDouble() - rows->height();
            if (y >= std::floor(end))
                break;
            rows->setProperty("contentY", std::min(std::floor(end), y + std::floor(rows->height())));
            QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        }
        const QRectF list = rows->mapRectToScene(QRectF(0, 0, rows->width(), rows->height()));
        int inSight = 0, refilled = 0;
        for (int i = 16; i < 46; ++i) {
            QQuickItem *row = rowAt(i);
            if (!row || !list.contains(row->mapRectToScene(QRectF(0, 0, row->width(), 56))))
                continue;
            ++inSight;
            refilled += hadPicture.contains(row);
            QVERIFY(row->property("name").toString().contains(u" SP"));
            QTRY_VERIFY(!pictureOf(row));
            QTRY_COMPARE(tileIn(view->window()->grabWindow(), row), box);
        }
        QVERIFY(inSight > 3);
        QVERIFY(refilled > 0);
        QMetaObject::invokeMethod(rows, "positionViewAtBeginning");
        QTRY_VERIFY(rowAt(0) && rowAt(0)->property("code").toString() == firstCode);
        QTRY_VERIFY(pictureShown(rowAt(0)));

        // The grocery's items have a cart for emoji and no picture.
        const QImage cart = tileOn(QColor(ThemeConst::surface), QStringLiteral("🛒"));
        QVERIFY(view->click(QStringLiteral("warehousePill_wh-sala-tap-hoa")));
        QTRY_COMPARE(state->filteredCount(), 240);
        for (int i = 0; i < 4; ++i) {
            QTRY_VERIFY(rowAt(i) && rowAt(i)->property("code").toString().startsWith(u"TH"));
            QTRY_VERIFY(!pictureOf(rowAt(i)));
            QTRY_COMPARE(tileIn(view->window()->grabWindow(), rowAt(i)), cart);
        }
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // A row's emoji tile is one picture drawn once; it shows what the rounded square with the emoji
    // laid out on it as text showed, pixel for pixel.
    void anEmojiTileLooksAsItsTextDid_data()
    {
        QTest::addColumn<QString>("emoji");
        QTest::newRow("box") << QStringLiteral("📦");
        QTest::newRow("mooncake") << QStringLiteral("🥮");
        QTest::newRow("flag of two code points") << QStringLiteral("🇻🇳");
    }
    void anEmojiTileLooksAsItsTextDid()
    {
        QFETCH(QString, emoji);
        ViewHarness view;
        // The emoji on its rounded square as text, beside the tile drawn on the same background.
        const QByteArray text = emoji.toUtf8();
        const QByteArray qml = "import QtQuick\nimport Tillora.Core\nimport Tillora.Widgets\n"
                               "Rectangle { width: 100; height: 50; color: \"white\"\n"
                               "  Rectangle { x: 0; y: 5; width: 40; height: 40; radius: 6; color: TilloraTheme.fieldFill\n"
                               "    AppText { anchors.centerIn: parent; text: \"" + text + "\"; font.pixelSize: TilloraTheme.sheetTitleSize } } }\n";
        QVERIFY2(view.loadQml(qml), qPrintable(view.lastError()));
        QImage shot;
        QTRY_VERIFY((shot = view.window()->grabWindow()).width() >= 100);
        shot = shot.convertToFormat(QImage::Format_RGB32);
        QCOMPARE(tileOn(Qt::white, emoji), shot.copy(0, 5, 40, 40));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void featurePagesAndSuppliers()
    {
        auto view = keeperView();
        QVERIFY2(view->load(QStringLiteral("warehouse")), qPrintable(view->lastError()));
        auto *state = view->stateAs<WarehouseScreenState>();
        QTRY_COMPARE(state->filteredCount(), 16);

        QVERIFY(view->click(QStringLiteral("featureTab_transfer")));
        QTRY_VERIFY(whShown(view->find(QStringLiteral("featurePage_transfer"))));
        const QPointer<QQuickItem> transfer = view->find(QStringLiteral("featurePage_transfer"));
        // The same tab again keeps the page; another tab makes a new one.
        QVERIFY(view->click(QStringLiteral("featureTab_transfer")));
        QCOMPARE(view->find(QStringLiteral("featurePage_transfer")), transfer.data());
        QVERIFY(view->click(QStringLiteral("featureTab_internal")));
        QTRY_VERIFY(whShown(view->find(QStringLiteral("featurePage_internal"))));
        QTRY_VERIFY(!transfer);
        // Switching the warehouse keeps the page.
        const QPointer<QQuickItem> internal = view->find(QStringLiteral("featurePage_internal"));
        QVERIFY(view->click(QStringLiteral("warehousePill_wh-sala-bep")));
        QTRY_COMPARE(state->filteredCount(), 6);
        QCOMPARE(view->find(QStringLiteral("featurePage_internal")), internal.data());

        // Suppliers open over the screen; back shows the internal-use page still chosen.
        AppNavigator &navigator = view->shell().navigator();
        const int depth = navigator.depth();
        QVERIFY(view->click(QStringLiteral("featureTab_suppliers")));
        QTRY_COMPARE(navigator.depth(), depth + 1);
        QVERIFY(navigator.back());
        QTRY_COMPARE(navigator.depth(), depth);
        QCOMPARE(state->feature(), QStringLiteral("internal"));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // At 1024 px the feature bar does not hold every feature: an arrow shows that more wait at its end
    // and brings "Nhà cung cấp" and "Thiết lập giá" into sight; the other arrow goes back.
    void aFeatureBarThatScrollsShowsIt()
    {
        // The longer English labels.
        L10n::setLocale(QStringLiteral("en"));
        auto view = keeperView(QSize(1024, 768));
        QVERIFY2(view->load(QStringLiteral("warehouse")), qPrintable(view->lastError()));
        auto *state = view->stateAs<WarehouseScreenState>();
        QTRY_COMPARE(state->filteredCount(), 16);
        QQuickItem *bar = view->find(QStringLiteral("featureBar"));
        // Whole in the bar and not under an arrow.
        const auto inSight = [&](const char *name) {
            const QRectF at = touch::sceneRectOf(view->find(QString::fromLatin1(name)));
            const double back = whShown(view->find(QStringLiteral("featureScroll_back"))) ? ThemeConst::touchTarget : 0;
            const double more = whShown(view->find(QStringLiteral("featureScroll_more"))) ? ThemeConst::touchTarget : 0;
            return touch::sceneRectOf(bar).adjusted(back, 0, -more, 0).contains(at);
        };
        QVERIFY(!inSight("featureTab_pricebook"));
        QVERIFY(!whShown(view->find(QStringLiteral("featureScroll_back"))));
        for (int i = 0; i < 6 && !inSight("featureTab_pricebook"); ++i) {
            QTRY_VERIFY(whShown(view->find(QStringLiteral("featureScroll_more"))));
            QVERIFY(view->click(QStringLiteral("featureScroll_more")));
        }
        QTRY_VERIFY(inSight("featureTab_pricebook"));
        QVERIFY(inSight("featureTab_suppliers"));
        QTRY_VERIFY(!whShown(view->find(QStringLiteral("featureScroll_more"))));
        QVERIFY(view->click(QStringLiteral("featureTab_pricebook")));
        QTRY_COMPARE(state->feature(), QStringLiteral("pricebook"));
        QTRY_VERIFY(whShown(view->find(QStringLiteral("featureScroll_back"))));
        while (whShown(view->find(QStringLiteral("featureScroll_back"))))
            QVERIFY(view->click(QStringLiteral("featureScroll_back")));
        QVERIFY(inSight("featureTab_stock"));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // On the narrowest window the list keeps its prices and stock in sight; the filters open over it
    // when asked for and close again.
    void aNarrowListKeepsItsPricesAndStockInSight()
    {
        const QSize size(800, 700);
        auto view = keeperView(size);
        QVERIFY2(view->load(QStringLiteral("warehouse")), qPrintable(view->lastError()));
        auto *state = view->stateAs<WarehouseScreenState>();
        QTRY_COMPARE(state->filteredCount(), 16);
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        QVERIFY(!whShown(view->find(QStringLiteral("warehouseSidebar"))));
        for (const char *name : {"preTaxColumn", "afterTaxColumn", "stockColumn"}) {
            QQuickItem *column = view->find(QString::fromLatin1(name));
            QVERIFY2(whShown(column), name);
            const QRectF at = touch::sceneRectOf(column);
            QVERIFY2(at.left() >= 0 && at.right() <= size.width(), qPrintable(QStringLiteral("%1 at %2..%3").arg(name).arg(at.left()).arg(at.right())));
        }
        QQuickItem *toggle = ViewHarness::findIn(view->find(QStringLiteral("warehouseStockView")), QStringLiteral("kvFilterToggle"));
        QVERIFY(whShown(toggle));
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)).toPoint());
        QTRY_VERIFY(whShown(view->find(QStringLiteral("warehouseSidebar"))));
        QVERIFY(view->click(QStringLiteral("stockOption_low")));
        QTRY_VERIFY(state->anyFilter());
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)).toPoint());
        QTRY_VERIFY(!whShown(view->find(QStringLiteral("warehouseSidebar"))));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // After the item dialog closes, with the focus where it left it, a scan searches the stock list for
    // its code; the scan's Enter presses nothing else.
    void aScanAfterTheItemDialogSearchesTheStock_data()
    {
        QTest::addColumn<QStringList>("openers");
        QTest::newRow("a new item") << QStringList{"createButton"};
        QTest::newRow("a listed item") << QStringList{"stockRowTap", "skuEdit"};
    }
    void aScanAfterTheItemDialogSearchesTheStock()
    {
        QFETCH(QStringList, openers);
        auto view = keeperView();
        QVERIFY2(view->load(QStringLiteral("warehouse")), qPrintable(view->lastError()));
        auto *state = view->stateAs<WarehouseScreenState>();
        QTRY_COMPARE(state->filteredCount(), 16);
        for (const QString &opener : std::as_const(openers)) {
            QTRY_VERIFY(whShown(view->find(opener)));
            QVERIFY(view->click(opener));
        }
        QTRY_VERIFY(whShown(view->find(QStringLiteral("skuDialog"))));
        QVERIFY(view->click(QStringLiteral("skuCancel")));
        QTRY_VERIFY(!view->find(QStringLiteral("skuDialog")));
        QQuickItem *focus = view->window()->activeFocusItem();
        QVERIFY2(!focus || !focus->inherits("QQuickTextInput"), focus->metaObject()->className());
        scanner::type(view->window(), QStringLiteral("8936012300116"));
        QTRY_COMPARE(state->filteredCount(), 1);
        QCOMPARE(ViewHarness::findIn(view->find(QStringLiteral("warehouseStockView")), QStringLiteral("kvToolbarSearch"))->property("text").toString(),
                 QStringLiteral("8936012300116"));
        QVERIFY(!view->find(QStringLiteral("skuDialog")));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // "Nhập hàng" and "Trả hàng nhập" show the purchase documents of their kind, with the screen's
    // current warehouse for a new document; going from one to the other makes a fresh list.
    void thePurchaseTabsShowThePurchaseDocuments()
    {
        auto view = keeperView();
        QVERIFY2(view->load(QStringLiteral("warehouse")), qPrintable(view->lastError()));
        auto *state = view->stateAs<WarehouseScreenState>();
        QTRY_COMPARE(state->filteredCount(), 16);

        QVERIFY(view->click(QStringLiteral("featureTab_purchase_in")));
        QTRY_VERIFY(whShown(view->find(QStringLiteral("purchaseDocListPage"))));
        QPointer<PurchaseDocListState> receipts = qobject_cast<PurchaseDocListState *>(state->pageState());
        QVERIFY(receipts);
        QVERIFY(!receipts->isReturn());
        QTRY_COMPARE(receipts->status(), LoadStatus::Ready);
        QVERIFY(!receipts->docs().isEmpty());
        const QString firstReceipt = whS(at(receipts->docs().first(), "id"));
        QTRY_VERIFY(whShown(view->find(QStringLiteral("docRow_") + firstReceipt)));
        QVERIFY(!whShown(view->find(QStringLiteral("featurePage_purchase_in"))));
        QCOMPARE(receipts->currentWarehouseId(), state->currentWarehouseId());
        QVERIFY(view->click(QStringLiteral("warehousePill_wh-sala-bep")));
        QTRY_COMPARE(receipts->currentWarehouseId(), QStringLiteral("wh-sala-bep"));
        QCOMPARE(qobject_cast<PurchaseDocListState *>(state->pageState()), receipts.data());

        QVERIFY(view->click(QStringLiteral("featureTab_purchase_return")));
        QTRY_VERIFY(!receipts);
        auto *returns = qobject_cast<PurchaseDocListState *>(state->pageState());
        QVERIFY(returns);
        QVERIFY(returns->isReturn());
        QTRY_COMPARE(returns->status(), LoadStatus::Ready);
        QVERIFY(!returns->docs().isEmpty());
        QTRY_VERIFY(whShown(view->find(QStringLiteral("docRow_") + whS(at(returns->docs().first(), "id")))));
        QVERIFY(!view->find(QStringLiteral("docRow_") + firstReceipt));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // Everything a finger presses on each feature of the screen (the two bars, the sidebar, the
    // table or the feature's page) takes the press anywhere in the 44 px target centred on it.
    void everyFeatureTakesAFinger_data()
    {
        QTest::addColumn<QString>("feature");
        QTest::addColumn<QString>("shown");
        QTest::newRow("stock") << "" << "stockRows";
        QTest::newRow("lots") << "lots" << "warehouseLots";
        QTest::newRow("history") << "hist" << "warehouseHistory";
        QTest::newRow("documents") << "docs" << "warehouseDocs";
        QTest::newRow("stocktakes") << "stocktake" << "stocktakeRow_KK000002";
        QTest::newRow("transfers") << "transfer" << "docList";
        QTest::newRow("internal use") << "internal" << "docList";
        QTest::newRow("purchase receipts") << "purchase_in" << "purchaseRows";
        QTest::newRow("purchase returns") << "purchase_return" << "purchaseRows";
        QTest::newRow("price books") << "pricebook" << "priceBookRows";
    }
    void everyFeatureTakesAFinger()
    {
        QFETCH(QString, feature);
        QFETCH(QString, shown);
        const QSize size(1366, 768);
        auto view = keeperView(size);
        QVERIFY2(view->load(QStringLiteral("warehouse")), qPrintable(view->lastError()));
        auto *state = view->stateAs<WarehouseScreenState>();
        QTRY_COMPARE(state->filteredCount(), 16);
        if (!feature.isEmpty())
            QVERIFY(view->click(QStringLiteral("featureTab_") + feature));
        QTRY_VERIFY(whShown(view->find(shown)));
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        const QStringList small = touch::smallTargets(view->find(QStringLiteral("warehouseScreen")), size);
        QVERIFY2(small.isEmpty(), qPrintable(small.join(QStringLiteral("; "))));
        QCOMPARE(view->takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestWarehouseScreenView)
#include "tst_warehouse_screen_view.moc"
