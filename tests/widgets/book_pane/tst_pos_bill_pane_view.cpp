// ctest-label: integration
// The table-service bill pane in its resizable pane against the sandbox: dragging the handle widens
// the bill and the floor gives way, the width is stored under "cart_width_fnb" and comes back, clamped,
// when the screen opens again on a smaller window.
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "resizable_pane_state.h"
#include "services/local_store.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"

#include <QQuickItem>
#include <QtTest/QTest>

namespace {

std::unique_ptr<ViewHarness> posBillPaneOpen(QSize size)
{
    auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), size);
    AuthProvider *session = view->scope().auth();
    runTask(session->loaded());
    runTask(session->login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala")));
    if (!view->load(QStringLiteral("pos")))
        qWarning() << view->lastError();
    return view;
}

ResizablePaneState *posBillPaneState(ViewHarness &view)
{
    QQuickItem *pane = view.find(QStringLiteral("billResizablePane"));
    return pane ? pane->property("paneState").value<ResizablePaneState *>() : nullptr;
}

} // namespace

class TestPosBillPaneView : public QObject
{
    Q_OBJECT

private slots:
    void init() { sandbox::reset(); }

    void handleWidensTheBillAndIsRemembered()
    {
        {
            auto view = posBillPaneOpen(QSize(1440, 900));
            QTRY_VERIFY(view->find(QStringLiteral("tableCard_A1")));
            QVERIFY(view->click(QStringLiteral("tableCard_A1")));
            QQuickItem *bill = view->find(QStringLiteral("billPane"));
            QTRY_VERIFY(bill->isVisible());
            ResizablePaneState *pane = posBillPaneState(*view);
            QVERIFY(pane);
            // A third of the body (1440 wide), no wider than 632.
            const double start = pane->effectiveWidth();
            QVERIFY2(start >= 380 && start <= 632, qPrintable(QString::number(start)));
            QQuickItem *floor = view->find(QStringLiteral("floorMap"));
            const double floorWidth = floor->width();

            QQuickItem *strip = view->find(QStringLiteral("paneStrip"));
            const QPoint grip = strip->mapToScene(QPointF(strip->width() / 2, 60)).toPoint();
            QTest::mousePress(view->window(), Qt::LeftButton, {}, grip);
            for (int i = 1; i <= 10; ++i)
                QTest::mouseMove(view->window(), grip - QPoint(20 * i, 0), 16);
            QTest::mouseRelease(view->window(), Qt::LeftButton, {}, grip - QPoint(200, 0), 16);

            QCOMPARE(pane->effectiveWidth(), start + 200);
            QTRY_COMPARE(bill->width(), start + 200 - 12);
            // The floor gives way by as much (the handle is back to its idle width once the pointer goes).
            QVERIFY(floor->width() <= floorWidth - 200 + 1e-6);
            LocalStore::instance().flushNow(); // the pane's write may still be on the store's worker
            LocalStore disk(LocalStore::resolveFile());
            QCOMPARE(runTask(disk.getString(QStringLiteral("cart_width_fnb"))).value_or(QString()),
                     QString::number(start + 200, 'f', 0));
            QCOMPARE(view->takeWarnings(), QStringList());
        }
        // A smaller window: the stored width, held to what leaves the floor 360.
        auto view = posBillPaneOpen(QSize(1000, 800));
        QTRY_VERIFY(view->find(QStringLiteral("tableCard_A2")));
        QVERIFY(view->click(QStringLiteral("tableCard_A2")));
        QTRY_VERIFY(view->find(QStringLiteral("billPane"))->isVisible());
        ResizablePaneState *pane = posBillPaneState(*view);
        QTRY_COMPARE(pane->effectiveWidth(), pane->ceiling());
        QCOMPARE(pane->ceiling(), pane->availableWidth() - 360);
        QCOMPARE(view->takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestPosBillPaneView)
#include "tst_pos_bill_pane_view.moc"
