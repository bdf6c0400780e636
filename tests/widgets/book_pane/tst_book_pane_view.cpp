// ctest-label: view
// The page-flip book and the resizable pane on screen, driven by the mouse: a drag that turns the page,
// a hotspot tap, the overlay hidden mid-turn; the pane's handle dragged, toggled and double-tapped,
// saved once per gesture and restored when the pane opens again.
#include "book_page_view_state.h"
#include "book_sample_state.h"
#include "resizable_pane_state.h"
#include "services/local_store.h"
#include "support/run_task.h"
#include "support/view_harness.h"

#include <QFile>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

QString bookPaneText(QQuickItem *item) { return item ? item->property("text").toString() : QString(); }

QPoint bookPaneCentre(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// A mouse drag in 12 steps `stepMs` apart (event time); `release` false keeps the button down.
void bookPaneDrag(QQuickWindow *window, QPoint from, int dx, bool release = true, int stepMs = 16)
{
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    const int steps = 12;
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(window, from + QPoint(dx * i / steps, 0), stepMs);
    if (release)
        QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(dx, 0), stepMs);
}

QString bookPaneSaved(const QString &paneId)
{
    LocalStore::instance().flushNow(); // the pane's write may still be on the store's worker
    LocalStore disk(LocalStore::resolveFile());
    return runTask(disk.getString(ResizablePaneState::keyFor(paneId))).value_or(QString());
}

} // namespace

class TestBookPaneView : public QObject
{
    Q_OBJECT

    int m_writes = 0;

    // The rewrites of the preferences file, once the store has written what it holds.
    int writes()
    {
        LocalStore::instance().flushNow();
        return m_writes;
    }

private slots:
    void init()
    {
        m_writes = 0;
        LocalStore::setRenameForTests([this](const QString &from, const QString &to) {
            ++m_writes;
            QFile::remove(to);
            return QFile::rename(from, to);
        });
    }
    void cleanup() { LocalStore::setRenameForTests(nullptr); }

    void dragTurnsThePageAndHotspotsNameTheirItem()
    {
        ViewHarness view;
        QVERIFY2(view.load(QStringLiteral("book/sample")), qPrintable(view.lastError()));
        auto *sample = view.stateAs<BookSampleState>();
        QQuickItem *box = view.find(QStringLiteral("bookPageBox"));
        QVERIFY(box);
        QTRY_VERIFY(box->width() > 100);
        QCOMPARE(bookPaneText(view.find(QStringLiteral("bookCounter"))->childItems().last()), QStringLiteral("1 / 5"));
        QTRY_VERIFY(view.find(QStringLiteral("bookOverlay"))->isVisible());

        QVERIFY(view.click(QStringLiteral("bookHotspot_0")));
        QCOMPARE(sample->lastItem(), QStringLiteral("sku-cf-hat-250"));
        // Two hotspots on the first page: the hidden one is not drawn.
        QVERIFY(view.find(QStringLiteral("bookHotspot_1")));
        QVERIFY(!view.find(QStringLiteral("bookHotspot_2")));

        // Held part-way: the overlay steps aside and the page beneath shows.
        auto *turn = view.find(QStringLiteral("bookPageView"))->property("turnState").value<BookPageViewState *>();
        QVERIFY(turn);
        const QPoint start = bookPaneCentre(box) + QPoint(150, 0);
        bookPaneDrag(view.window(), start, -int(box->width() * 0.5), false);
        QVERIFY(turn->progress() > 0.35);
        QVERIFY(!view.find(QStringLiteral("bookOverlay"))->isEnabled());
        QVERIFY(view.find(QStringLiteral("bookNeighbourPage"))->isVisible());
        QTest::mouseRelease(view.window(), Qt::LeftButton, {}, start - QPoint(int(box->width() * 0.5), 0), 16);
        QTRY_COMPARE(turn->currentIndex(), 1);
        QCOMPARE(bookPaneText(view.find(QStringLiteral("bookCounter"))->childItems().last()), QStringLiteral("2 / 5"));
        QTRY_VERIFY(view.find(QStringLiteral("bookOverlay"))->isEnabled());
        QCOMPARE(view.find(QStringLiteral("bookOverlay"))->property("built").value<QQuickItem *>()->property("pageIndex"),
                 QVariant(1));

        // A short, slow drag to the right springs back; the same drag flicked turns back to the first page.
        QSignalSpy turned(view.find(QStringLiteral("bookPageView")), SIGNAL(pageChanged(int)));
        bookPaneDrag(view.window(), bookPaneCentre(box), int(box->width() * 0.2), true, 60);
        QTRY_VERIFY(!turn->turning());
        QCOMPARE(turn->currentIndex(), 1);
        QCOMPARE(turned.count(), 0);
        bookPaneDrag(view.window(), bookPaneCentre(box), int(box->width() * 0.2));
        QTRY_COMPARE(turn->currentIndex(), 0);
        QCOMPARE(turned.count(), 1);
        QCOMPARE(turned.first().first().toInt(), 0);
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void emptyBook()
    {
        ViewHarness view;
        QVERIFY(view.loadQml("import QtQuick\nimport Tillora.Widgets.Book\n"
                             "BookPageView { width: 400; height: 600; book: ({ pages: [] }) }"));
        QTRY_VERIFY(view.find(QStringLiteral("bookEmptyText"))->isVisible());
        QCOMPARE(bookPaneText(view.find(QStringLiteral("bookEmptyText"))), QStringLiteral("Chưa có trang nào trong quyển này"));
        QVERIFY(!view.find(QStringLiteral("bookCounter"))->isVisible());
        QVERIFY(!view.find(QStringLiteral("bookPageBox"))->isVisible());
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void handleDragsTogglesAndRemembers()
    {
        const double initial = std::clamp(0.335 * 1280, 380.0, 632.0);
        {
            ViewHarness view;
            QVERIFY2(view.load(QStringLiteral("pane/sample")), qPrintable(view.lastError()));
            QQuickItem *paneItem = view.find(QStringLiteral("samplePane"));
            auto *pane = paneItem->property("paneState").value<ResizablePaneState *>();
            QVERIFY(pane);
            QCOMPARE(pane->effectiveWidth(), initial);
            QQuickItem *content = view.find(QStringLiteral("paneContent"));
            QCOMPARE(content->width(), initial);

            // 100 to the left widens the pane by 100; one write, at the end.
            QQuickItem *strip = view.find(QStringLiteral("paneStrip"));
            const QPoint grip = strip->mapToScene(QPointF(strip->width() / 2, 80)).toPoint();
            bookPaneDrag(view.window(), grip, -100, false);
            QCOMPARE(pane->effectiveWidth(), initial + 100);
            QCOMPARE(content->width(), initial + 100);
            QVERIFY(pane->dragging());
            QCOMPARE(writes(), 0);
            QTest::mouseRelease(view.window(), Qt::LeftButton, {}, grip - QPoint(100, 0), 16);
            QVERIFY(!pane->dragging());
            QCOMPARE(writes(), 1);
            QCOMPARE(bookPaneSaved(QStringLiteral("gallery")), QString::number(initial + 100, 'f', 0));

            // The button widens to the ceiling; a double tap on the strip comes back.
            QVERIFY(view.click(QStringLiteral("paneToggle")));
            QCOMPARE(pane->effectiveWidth(), 720.0);
            QCOMPARE(pane->toggleToolTip(), QStringLiteral("Thu nhỏ giỏ hàng"));
            QCOMPARE(bookPaneSaved(QStringLiteral("gallery")), QStringLiteral("720"));
            QTest::mouseDClick(view.window(), Qt::LeftButton, {},
                               strip->mapToScene(QPointF(strip->width() / 2, 80)).toPoint());
            QTRY_COMPARE(pane->effectiveWidth(), initial);
            QCOMPARE(bookPaneSaved(QStringLiteral("gallery")), QString::number(initial, 'f', 0));
            QCOMPARE(view.takeWarnings(), QStringList());
        }
        // Opened again: the saved width, whole pixels.
        ViewHarness again;
        QVERIFY(again.load(QStringLiteral("pane/sample")));
        auto *pane = again.find(QStringLiteral("samplePane"))->property("paneState").value<ResizablePaneState *>();
        QTRY_COMPARE(pane->effectiveWidth(), std::round(initial));
    }
};

QTEST_MAIN(TestBookPaneView)
#include "tst_book_pane_view.moc"
