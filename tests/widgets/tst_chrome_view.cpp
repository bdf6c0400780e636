// ctest-label: view
// The window chrome, the drag areas, the tile grid and the loading view, rendered offscreen.
#include "app_loading_state.h"
#include "platform/window_channel.h"
#include "providers/ring_controller.h"
#include "support/colour_contrast.h"
#include "theme/tillora_theme.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest/QTest>

namespace {

// Takes the place of the platform's window channel: it keeps each call in order and answers with
// success, so a test can check what the chrome asked for without a real window being moved,
// resized or closed.
class RecordingChannel : public WindowChannel
{
public:
    QList<QPair<QString, QVariant>> calls;
    MethodReply invokeMethod(const QString &method, const QVariant &argument) override
    {
        calls.append({method, argument});
        return MethodReply::success();
    }
};

// Builds the QML text into an exposed window of the given size. It returns null when the text does
// not compile, when its root is not an Item or when the window is not exposed in time, so callers
// check the result before using it. Compile errors are logged first, because the null alone would
// not tell why.
std::unique_ptr<QQuickView> show(const QByteArray &qml, QSize size)
{
    auto view = std::make_unique<QQuickView>();
    // Lets the engine find the Tillora modules among the resources built into the program.
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(view->engine());
    component.setData(qml, QUrl(QStringLiteral("qrc:/test/View.qml")));
    if (component.isError())
        qWarning() << component.errors();
    auto *item = qobject_cast<QQuickItem *>(component.create());
    if (!item)
        return nullptr;
    // The item is already created, so it is handed over with an empty URL and no component. From
    // here on rootObject() returns it.
    view->setContent(QUrl(), nullptr, item);
    view->resize(size);
    // By default a QQuickView follows the size of its root and does not stretch the root to fit.
    // The item is therefore sized as well, or anchors and edge positions would not match the
    // window.
    item->setSize(size);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    return view;
}

} // namespace

// The tests share two pieces of state beyond their own view: the current window channel, which
// init and cleanup set and clear around each test, and the RingController instance, whose close
// confirmation lives on between tests. A test that arms the confirmation has to leave it off
// again.
class TestChromeView : public QObject
{
    Q_OBJECT
    RecordingChannel m_channel;

private Q_SLOTS:
    void init()
    {
        // Assigning a fresh recorder empties the list of calls while the object keeps its address,
        // so each test counts from zero.
        m_channel = RecordingChannel();
        WindowChannel::setCurrent(&m_channel);
    }
    void cleanup() { WindowChannel::setCurrent(nullptr); }

    // The points are for an 800 by 600 window and lie 2 or 3 pixels from an edge, for example 797
    // = 800 - 3. An empty edge means that no resize may start.
    void handlesStartResizeAndLetThePressThrough_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QString>("edge");
        QTest::newRow("left border") << QPoint(2, 300) << "left";
        QTest::newRow("right border") << QPoint(797, 300) << "right";
        QTest::newRow("top border") << QPoint(300, 2) << "top";
        QTest::newRow("bottom border") << QPoint(300, 597) << "bottom";
        QTest::newRow("top-left corner") << QPoint(2, 2) << "topLeft";
        QTest::newRow("bottom-left corner") << QPoint(2, 597) << "bottomLeft";
        QTest::newRow("bottom-right corner") << QPoint(797, 597) << "bottomRight";
        QTest::newRow("inside") << QPoint(300, 300) << "";
    }
    void handlesStartResizeAndLetThePressThrough()
    {
        QFETCH(QPoint, point);
        QFETCH(QString, edge);
        // The MouseArea fills the chrome's content and counts the presses that get through to it.
        // Its parent.parent is the WindowChrome, as the chrome places its children in an inner
        // item.
        auto view = show("import QtQuick\nimport Tillora.Widgets\n"
                         "WindowChrome { property int presses: 0\n"
                         "  MouseArea { anchors.fill: parent; onPressed: parent.parent.presses += 1 } }",
                         QSize(800, 600));
        QVERIFY(view);
        QTest::mousePress(view.get(), Qt::LeftButton, {}, point);
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, point);
        if (edge.isEmpty()) {
            QVERIFY(m_channel.calls.isEmpty());
        } else {
            QCOMPARE(m_channel.calls.size(), 1);
            QCOMPARE(m_channel.calls[0], (QPair<QString, QVariant>{"startResize", edge}));
        }
        // This holds for every row: the content gets the press exactly once even where a handle
        // has also started a resize.
        QCOMPARE(view->rootObject()->property("presses").toInt(), 1);
    }

    void windowButtons()
    {
        auto view = show("import QtQuick\nimport Tillora.Widgets\nWindowChrome { }", QSize(800, 600));
        QVERIFY(view);
        auto *buttons = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("windowButtons"));
        QVERIFY(buttons);
        QCOMPARE(buttons->width(), 146.0);
        QCOMPARE(buttons->height(), 62.0);
        // The strip sits against the right edge, so it starts at 800 - 146 = 654, the offset used
        // for the clicks below.
        QCOMPARE(buttons->x(), 800.0 - 146);
        // Button centres: 44 wide each from the left of the strip.
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(654 + 22, 31));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(654 + 66, 31));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(654 + 110, 31));
        // Three clicks give only two calls, since the close button sends nothing on its first
        // press.
        QCOMPARE(m_channel.calls.size(), 2);
        QCOMPARE(m_channel.calls[0].first, QStringLiteral("minimize"));
        QCOMPARE(m_channel.calls[1].first, QStringLiteral("maximizeOrRestore"));
        QVERIFY(RingController::instance().closeConfirm()); // first press only arms
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(654 + 110, 31));
        QCOMPARE(m_channel.calls.last().first, QStringLiteral("close"));
        QVERIFY(!RingController::instance().closeConfirm());
    }

    void closeConfirmationToast()
    {
        auto view = show("import QtQuick\nimport Tillora.Widgets\nRingOverlay { }", QSize(800, 600));
        QVERIFY(view);
        // The toast is looked up again on each use because it does not exist until the
        // confirmation is first switched on.
        const auto toast = [&view] { return view->rootObject()->findChild<QQuickItem *>(QStringLiteral("closeConfirmToast")); };
        QVERIFY(!toast()); // made when first needed
        RingController::instance().setCloseConfirm(true);
        QVERIFY(toast());
        QVERIFY(toast()->isVisible());
        const QPointF top = toast()->mapToScene(QPointF(0, 0));
        // For this window that is 600 * 0.18 = 108.
        QCOMPARE(top.y(), 600 * 0.18); // its top at 18 % of the height
        QCOMPARE(top.x() + toast()->width() / 2, 400.0); // centred
        RingController::instance().setCloseConfirm(false);
        QVERIFY(!toast()->isVisible());
        RingController::instance().setCloseConfirm(true);
        QVERIFY(toast()->isVisible());
        // The controller outlives this view, so the confirmation is switched off again for the
        // tests that follow.
        RingController::instance().setCloseConfirm(false);
    }

    void dragAreaDoubleTapMaximises()
    {
        auto view = show("import QtQuick\nimport Tillora.Widgets\nDragToMoveArea { Text { text: 'Tillora' } }",
                         QSize(400, 62));
        QVERIFY(view);
        QTest::mouseDClick(view.get(), Qt::LeftButton, {}, QPoint(100, 30));
        QTRY_VERIFY(!m_channel.calls.isEmpty());
        // Only the last call is compared, so a call recorded earlier in the double click does not
        // fail the test.
        QCOMPARE(m_channel.calls.last().first, QStringLiteral("maximizeOrRestore"));
    }

    void tileGrid_data()
    {
        QTest::addColumn<int>("gridWidth");
        QTest::addColumn<int>("tiles");
        QTest::addColumn<int>("perRow");
        QTest::addColumn<qreal>("tileWidth");
        // Two tiles need 260 + 14 + 260 = 534, which fits in 600, while a third would need 808. In
        // the next row not even one 260 tile fits, so it is narrowed to the grid's 200.
        QTest::newRow("600 wide holds two") << 600 << 5 << 2 << 260.0;
        QTest::newRow("200 wide, one narrowed") << 200 << 3 << 1 << 200.0;
        QTest::newRow("empty") << 600 << 0 << 0 << 260.0;
    }
    void tileGrid()
    {
        QFETCH(int, gridWidth);
        QFETCH(int, tiles);
        QFETCH(int, perRow);
        QFETCH(qreal, tileWidth);
        const QByteArray qml = "import QtQuick\nimport Tillora.Widgets\n"
                               "Item { TilloraTileGrid { objectName: 'grid'; width: "
                               + QByteArray::number(gridWidth) + "; tileWidth: 260; tileHeight: 132; spacing: 14; model: "
                               + QByteArray::number(tiles) + "; delegate: Rectangle { objectName: 'tile' } } }";
        auto view = show(qml, QSize(800, 800));
        QVERIFY(view);
        auto *grid = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("grid"));
        QVERIFY(grid);
        QList<QQuickItem *> items;
        // The grid may hold child items other than tiles, so they are picked by objectName. They
        // come in model order, which the index checks below rely on.
        for (QQuickItem *child : grid->childItems())
            if (child->objectName() == QLatin1String("tile"))
                items << child;
        QCOMPARE(items.size(), tiles);
        if (tiles == 0) {
            QCOMPARE(grid->implicitHeight(), 0.0);
            return;
        }
        QTRY_COMPARE(items[0]->width(), tileWidth);
        int firstRow = 0;
        for (QQuickItem *tile : items) {
            QCOMPARE(tile->height(), 132.0);
            if (tile->y() == 0)
                ++firstRow;
        }
        QCOMPARE(firstRow, perRow);
        // The first tile of the second row starts one height and one gap down, at 146. With two
        // per row that is items[2], with one per row items[1].
        if (tiles > perRow)
            QCOMPARE(items[perRow]->y(), 132.0 + 14);
        if (perRow > 1)
            QCOMPARE(items[1]->x(), 260.0 + 14);
    }

    void loadingViewTurnsRedWhenSlow()
    {
        // The limit is a static shared by every loading view. It is lowered before the view is
        // made and put back right after, ahead of the first check that could leave the test early,
        // so no later test inherits the 300 ms.
        AppLoadingState::slowAfterMs = 300;
        auto view = show("import QtQuick\nimport Tillora.Widgets\nAppLoadingView { message: 'x' }", QSize(400, 300));
        AppLoadingState::slowAfterMs = AppLoadingState::kSlowAfterMs;
        QVERIFY(view);
        auto *message = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("loadingMessage"));
        QVERIFY(message);
        // The calm colour has to be read before the 300 ms run out. The check after it then waits
        // for the change to red.
        QCOMPARE(message->property("color").value<QColor>(), QColor("#677084"));
        // The one error text style, readable on the pages and panels it stands on.
        QTRY_COMPARE(message->property("color").value<QColor>(), QColor(ThemeConst::error));
        for (const QRgb ground : {ThemeConst::pageBackground, ThemeConst::surface})
            QVERIFY(colourContrast(message->property("color").value<QColor>(), QColor(ground)) >= 4.5);
        auto *mark = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("loadingMark"));
        QVERIFY(mark->property("logoLoaded").toBool());
        QCOMPARE(mark->height(), 68.0);
    }

    void loadingViewNotSlowBeforeItsTime()
    {
        auto view = show("import QtQuick\nimport Tillora.Widgets\nAppLoadingView { message: 'x' }", QSize(400, 300));
        QVERIFY(view);
        QTest::qWait(200);
        QVERIFY(!view->rootObject()->property("slow").toBool());
    }

    void missingLogoShowsTheName()
    {
        auto view = show("import QtQuick\nimport Tillora.Widgets\n"
                         "ShimmerMark { source: 'qrc:/assets/brand/None.png'; width: implicitWidth; height: implicitHeight }",
                         QSize(200, 100));
        QVERIFY(view);
        QVERIFY(!view->rootObject()->property("logoLoaded").toBool());
        QVERIFY(view->rootObject()->width() > 40);
        const QImage image = view->grabWindow();
        bool brand = false;
        // Looks for one clearly blue pixel, where blue exceeds red by more than 40. White, black
        // and grey have equal channels and give 0, so an empty picture fails. Both loops stop at
        // the first hit.
        for (int x = 0; x < image.width() && !brand; ++x)
            for (int y = 0; y < image.height() && !brand; ++y)
                brand = image.pixelColor(x, y).blue() - image.pixelColor(x, y).red() > 40;
        QVERIFY(brand);
    }
};

QTEST_MAIN(TestChromeView)
#include "tst_chrome_view.moc"
