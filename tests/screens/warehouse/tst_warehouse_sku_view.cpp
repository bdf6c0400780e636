// ctest-label: integration
// The item side of the stock view on screen, as Sala's storekeeper: a tapped row unfolds its panel
// under it and a second tap folds it, a drag on a row only scrolls; a SKU's label dialog prints the
// copies typed; a kitchen item is received through its dialog; "Tạo mới" opens the SKU dialog and
// its save lists the new SKU.
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "services/api/warehouse_api.h"
#include "services/api_service.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"
#include "theme/tillora_theme.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "utils/kv_numbers.h"
#include "warehouse_screen_state.h"
#include "warehouse_sku_panel.h"

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

namespace {

// An item can be in the tree yet hidden or without width, so finding it is not enough. A null item
// counts as not shown, which lets the same helper check that something is absent.
bool skuViewShown(QQuickItem *item) { return item && item->isVisible() && item->width() > 0; }

} // namespace

// Each test opens the warehouse screen in a window of its own, logged in against the sandbox
// server. Clicks and typing go through the view harness, and results are read from the screen
// state, the messages and the requests the sandbox logged. The screen loads asynchronously, so the
// QTRY checks are also what holds a test back until its next step can work.
class TestWarehouseSkuView : public QObject
{
    Q_OBJECT

    std::unique_ptr<ViewHarness> keeperView()
    {
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), QSize(1366, 768));
        AuthProvider *session = view->scope().auth();
        // The session's own loading is awaited before the login, so the two do not overlap.
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("kho.nam"), QStringLiteral("7531"), QStringLiteral("sala")));
        return view;
    }

private Q_SLOTS:
    void init()
    {
        // Runs before each test. The tests count rows and logged requests and change stock, so
        // each has to start from the sandbox's initial state; otherwise the SKU created in one
        // would raise the 16 rows another expects.
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
    }

    void rowsUnfoldAndPrintLabels()
    {
        auto view = keeperView();
        QVERIFY2(view->load(QStringLiteral("warehouse")), qPrintable(view->lastError()));
        auto *state = view->stateAs<WarehouseScreenState>();
        // Waits for the list to arrive, since there is no row to tap before that.
        QTRY_COMPARE(state->filteredCount(), 16);
        // The cells sit inside the row, and the row is what grows when unfolded, so their parent
        // is kept for the height checks.
        QQuickItem *row = view->find(QStringLiteral("stockCells"))->parentItem();
        QVERIFY(row);
        // The panel is not merely hidden while its row is folded: it does not exist yet, and it is
        // gone again after the second tap.
        QVERIFY(!view->find(QStringLiteral("skuDetail")));
        QVERIFY(view->click(QStringLiteral("stockRowTap")));
        QTRY_VERIFY(skuViewShown(view->find(QStringLiteral("skuPrintLabel"))));
        // A retail SKU's panel offers editing but no receiving. The kitchen test expects the
        // receive button to be there.
        QVERIFY(!skuViewShown(view->find(QStringLiteral("skuReceive"))));
        QVERIFY(skuViewShown(view->find(QStringLiteral("skuEdit"))));
        const QString first = state->skuPanel()->expandedId();
        QVERIFY(!first.isEmpty());
        // The row holds its panel under its cells, and its bottom line is under the panel.
        QQuickItem *panel = view->find(QStringLiteral("skuDetail"));
        QVERIFY(panel);
        // The cells are 56 high, so the unfolded row is 56 plus the panel, whose top is at 56.
        QTRY_COMPARE(row->height(), 56 + panel->height());
        QCOMPARE(panel->mapToItem(row, QPointF(0, 0)).y(), 56.0);
        {
            // The row's last pixel line must have the border colour, and y 55, the last line of
            // the cells, must not: the line has moved below the panel. Scene points are used
            // directly as image pixels, which holds at a device pixel ratio of 1.
            const QImage window = view->window()->grabWindow();
            const QPointF under = row->mapToScene(QPointF(row->width() / 2, row->height() - 1));
            QCOMPARE(window.pixelColor(under.toPoint()), QColor(ThemeConst::cardBorder));
            const QPointF cellsBottom = row->mapToScene(QPointF(row->width() / 2, 55));
            QVERIFY(window.pixelColor(cellsBottom.toPoint()) != QColor(ThemeConst::cardBorder));
        }

        QVERIFY(view->click(QStringLiteral("skuPrintLabel")));
        QTRY_VERIFY(skuViewShown(view->find(QStringLiteral("labelDialog"))));
        QVERIFY(view->type(QStringLiteral("labelCopies"), QStringLiteral("2")));
        QVERIFY(view->click(QStringLiteral("labelConfirm")));
        QTRY_VERIFY(!view->find(QStringLiteral("labelDialog")));
        QTRY_VERIFY(view->shell().messenger().title().startsWith(QStringLiteral("Đã gửi 2 tem")));
        // Both copies go in a single request, not one request per label.
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/print/product-label")).size(), 1);

        // A second tap folds the panel.
        QVERIFY(view->click(QStringLiteral("stockRowTap")));
        QTRY_COMPARE(state->skuPanel()->expandedId(), QString());
        QTRY_VERIFY(!skuViewShown(view->find(QStringLiteral("skuPrintLabel"))));
        QTRY_COMPARE(row->height(), 56.0);
        QTRY_VERIFY(!view->find(QStringLiteral("skuDetail")));
        // Taken at the end, so a warning raised at an earlier step of the test fails it too.
        QVERIFY(view->takeWarnings().isEmpty());
    }

    // A drag that starts on a row scrolls the list and leaves the row folded; a tap then unfolds it.
    void aDragOnARowScrollsWithoutUnfoldingIt()
    {
        auto view = keeperView();
        QVERIFY2(view->load(QStringLiteral("warehouse")), qPrintable(view->lastError()));
        auto *state = view->stateAs<WarehouseScreenState>();
        QTRY_COMPARE(state->filteredCount(), 16);
        // Positions are mapped to the window below, so the layout has to be finished first.
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        QQuickItem *rows = view->find(QStringLiteral("stockRows"));
        QQuickItem *cells = view->find(QStringLiteral("stockCells"));
        QVERIFY(rows && cells);
        const double top = rows->property("contentY").toDouble();
        // Half of the 56 high cells, so the press lands in the middle of the row.
        QPoint at = cells->mapToScene(QPointF(cells->width() / 2, 28)).toPoint();
        // The drag is built from separate events: 12 moves of 12 pixels go 144 up. The list need
        // only have moved more than 50, because it starts to follow after a drag threshold.
        QTest::mousePress(view->window(), Qt::LeftButton, {}, at);
        for (int i = 0; i < 12; ++i) {
            at.ry() -= 12;
            QTest::mouseMove(view->window(), at);
        }
        QTest::mouseRelease(view->window(), Qt::LeftButton, {}, at);
        QTRY_VERIFY(rows->property("contentY").toDouble() > top + 50);
        QCOMPARE(state->skuPanel()->expandedId(), QString());
        // A press on a list that is still moving stops it instead of tapping a row, so the tap
        // waits until it is at rest.
        QTRY_VERIFY(!rows->property("moving").toBool());
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        // After scrolling, the first row may be out of sight, so the tap goes to the middle of the
        // list and unfolds whichever row is there.
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, rows->mapToScene(QPointF(rows->width() / 2, rows->height() / 2)).toPoint());
        QTRY_VERIFY(!state->skuPanel()->expandedId().isEmpty());
        QVERIFY(view->takeWarnings().isEmpty());
    }

    void aKitchenItemIsReceivedThroughItsDialog()
    {
        auto view = keeperView();
        QVERIFY2(view->load(QStringLiteral("warehouse")), qPrintable(view->lastError()));
        auto *state = view->stateAs<WarehouseScreenState>();
        QTRY_COMPARE(state->filteredCount(), 16);
        // The kitchen is another warehouse with items of its own, so the test waits for the switch
        // and the load before tapping.
        state->selectWarehouse(QStringLiteral("wh-sala-bep"));
        QTRY_VERIFY(!state->retail() && !state->loading());
        QVERIFY(view->click(QStringLiteral("stockRowTap")));
        QTRY_VERIFY(skuViewShown(view->find(QStringLiteral("skuReceive"))));
        const QString id = state->skuPanel()->expandedId();
        // Reads the item's stock from the server, not from the screen, so it proves that the move
        // was stored. An item that is not found gives -1 both times, and the later comparison then
        // fails, as -1 is not -1 + 5.
        auto stock = [&] {
            const Json rows = runTask(view->scope().api()->warehouse().getInventory(QStringLiteral("wh-sala-bep")));
            for (const Json &row : rows) {
                if (kvs(at(row, "id")) == id)
                    return kvn(at(row, "stock")).toDouble();
            }
            return -1.0;
        };
        const double before = stock();
        QVERIFY(view->click(QStringLiteral("skuReceive")));
        QTRY_VERIFY(skuViewShown(view->find(QStringLiteral("moveDialog"))));
        QVERIFY(view->type(QStringLiteral("moveQty"), QStringLiteral("5")));
        QVERIFY(view->click(QStringLiteral("moveConfirm")));
        QTRY_VERIFY(!view->find(QStringLiteral("moveDialog")));
        QTRY_COMPARE(view->shell().messenger().title(), QStringLiteral("Đã nhập kho"));
        QCOMPARE(stock(), before + 5);
        // Then an issue of 1.5 as waste, through the same panel, once the kitchen was read again.
        QTRY_VERIFY(sandbox::logged("GET", QStringLiteral("/api/inventory")).size() >= 2 && !state->loading());
        QVERIFY(view->click(QStringLiteral("skuIssue")));
        QTRY_VERIFY(skuViewShown(view->find(QStringLiteral("moveDialog"))));
        QVERIFY(view->type(QStringLiteral("moveQty"), QStringLiteral("1.5")));
        QVERIFY(view->click(QStringLiteral("moveReason_waste")));
        QVERIFY(view->click(QStringLiteral("moveConfirm")));
        QTRY_VERIFY(!view->find(QStringLiteral("moveDialog")));
        QTRY_COMPARE(view->shell().messenger().title(), QStringLiteral("Đã xuất kho"));
        // 5 received and 1.5 issued leave 3.5 more than at the start.
        QCOMPARE(stock(), before + 3.5);
        const QList<Json> issues = sandbox::logged("POST", QStringLiteral("/api/warehouse/issue"));
        QCOMPARE(issues.size(), 1);
        // The reason chosen by tapping has to reach the server as its key.
        QCOMPARE(sandbox::bodyOf(issues.first())["reason"], Json("waste"));
        // The kitchen's create menu offers its two kinds.
        QVERIFY(view->click(QStringLiteral("createButton")));
        QTRY_VERIFY(skuViewShown(view->find(QStringLiteral("choice_1"))));
        QVERIFY(view->takeWarnings().isEmpty());
    }

    void createOpensTheSkuDialogAndListsTheSavedSku()
    {
        auto view = keeperView();
        QVERIFY2(view->load(QStringLiteral("warehouse")), qPrintable(view->lastError()));
        auto *state = view->stateAs<WarehouseScreenState>();
        QTRY_COMPARE(state->filteredCount(), 16);
        // In the retail warehouse this button opens the SKU dialog at once, while the kitchen's
        // opens a menu.
        QVERIFY(view->click(QStringLiteral("createButton")));
        QTRY_VERIFY(skuViewShown(view->find(QStringLiteral("skuDialog"))));
        // There is nothing to delete before the first save.
        QVERIFY(!skuViewShown(view->find(QStringLiteral("skuDelete"))));
        QVERIFY(view->type(QStringLiteral("skuField_name"), QStringLiteral("Bình giữ nhiệt")));
        QVERIFY(view->type(QStringLiteral("skuField_price"), QStringLiteral("250.000")));
        QVERIFY(view->click(QStringLiteral("skuSave")));
        QTRY_VERIFY(!view->find(QStringLiteral("skuDialog")));
        // The new SKU has to show up without the test reloading the screen: 16 rows become 17.
        QTRY_COMPARE(state->filteredCount(), 17);
        const QList<Json> creates = sandbox::logged("POST", QStringLiteral("/api/skus"));
        QCOMPARE(creates.size(), 1);
        // The typed "250.000" is sent as the number 250000, its dot read as a thousands mark.
        QCOMPARE(sandbox::bodyOf(creates.first())["price"], Json(250000));
        QVERIFY(view->takeWarnings().isEmpty());
    }
};

// These tests need a GUI application, since they open a window and grab its picture.
QTEST_MAIN(TestWarehouseSkuView)
#include "tst_warehouse_sku_view.moc"
