// ctest-label: unit
// The page-flip book's turn logic driven by synthetic drags on its state, with a hand-driven frame
// ticker: when a release completes the turn or springs back, the 340 ms ease-out, jumps through the
// controller, a smaller new book, which hotspots show, how page sources become addresses, and the
// page box and its perspective swing.
#include "book_page_controller.h"
#include "book_page_view_state.h"
#include "book_turn_ticker.h"

#include <QSignalSpy>
#include <cmath>
#include <numbers>
#include <QtTest/QTest>

namespace {

// Frames only when the test says so.
class HandTurnTicker : public BookTurnTicker
{
public:
    // Restarts the clock and replaces the old callback, but delivers no frame itself; the first
    // one comes with advance().
    void start(Frame frame) override
    {
        m_frame = std::move(frame);
        m_elapsed = 0;
        m_running = true;
    }
    void stop() override { m_running = false; }
    bool running() const override { return m_running; }

    // The frame receives the total time since start(), not the step: advance(170) followed by
    // advance(169) reports 170 and then 339.
    void advance(int ms)
    {
        m_elapsed += ms;
        // Called through a copy, because the callback may stop or restart the ticker, and a
        // restart would overwrite m_frame while it is still running.
        const Frame frame = m_frame;
        if (m_running && frame)
            frame(m_elapsed);
    }
    // Stops as soon as the state stops the ticker. A 340 ms turn needs 22 frames of 16 ms (352
    // ms); the cap of 100 keeps a turn that fails to end from hanging the test.
    void runOut()
    {
        for (int i = 0; m_running && i < 100; ++i)
            advance(16);
    }

private:
    Frame m_frame;
    int m_elapsed = 0;
    bool m_running = false;
};

// Pages are numbered from 0 in their addresses, so the page at index 2 is /pages/2.png.
QVariantMap bookOfPages(int count)
{
    QVariantList pages;
    for (int i = 0; i < count; ++i)
        pages.append(QVariantMap{{QStringLiteral("src"), QStringLiteral("/pages/%1.png").arg(i)}});
    return {{QStringLiteral("pages"), pages}};
}

// The state owns the ticker through the unique_ptr, and the raw pointer stays only to drive it.
// Members are built in the order they are declared, so ticker must stay above state, and state
// above the spy that listens to it.
struct TurnFixture {
    HandTurnTicker *ticker = new HandTurnTicker;
    BookPageViewState state{std::unique_ptr<BookTurnTicker>(ticker)};
    QSignalSpy pageChanges{&state, &BookPageViewState::pageChanged};
    // The page width handed to updateDrag. Progress is the distance dragged divided by it, so 20
    // pixels make 0.05.
    static constexpr double kBox = 400;

    explicit TurnFixture(int pages = 5) { state.setBook(bookOfPages(pages)); }

    // A drag that reaches `progress`, leftwards (forward) or rightwards.
    void dragTo(double progress, bool forward)
    {
        const double sign = forward ? -1 : 1;
        state.startDrag();
        // updateDrag takes steps, not totals. One pixel locks the direction and the next call adds
        // the rest: for 0.30 that is 1 + 119 = 120 of 400 pixels.
        state.updateDrag(sign * 1, kBox);
        state.updateDrag(sign * (progress * kBox - 1), kBox);
    }
    // From a page reached by jumping (the jump's own notice is not counted).
    void startAt(int page)
    {
        // The controller lives only for this call, so it is detached before it goes out of scope.
        // The spy is cleared last, once the jump has been reported.
        BookPageController jumps;
        state.setController(&jumps);
        jumps.moTrang(page);
        state.setController(nullptr);
        pageChanges.clear();
    }
};

} // namespace

// The tests use the state without a window: TurnFixture drags it, HandTurnTicker supplies the
// time, and the page, progress and signals are read back. Rows in the _data slots fix the
// thresholds, and the longer slots follow one state through several gestures.
class TestBookPageTurns : public QObject
{
    Q_OBJECT

private slots:
    // A turn completes when progress is above 0.35, or above 0.08 with a speed above 320, and only
    // if there is a page on that side. The rows sit on and just beside these limits, which are all
    // exclusive.
    void release_data()
    {
        QTest::addColumn<int>("startPage");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<int>("endPage");

        QTest::newRow("slow release at 0.30 springs back") << 0 << true << 0.30 << 0.0 << 0;
        QTest::newRow("slow release at 0.36 completes") << 0 << true << 0.36 << 0.0 << 1;
        QTest::newRow("at 0.35 itself springs back") << 0 << true << 0.35 << 0.0 << 0;
        QTest::newRow("flick above 320 from 0.09 completes") << 0 << true << 0.09 << -321.0 << 1;
        QTest::newRow("flick above 320 from 0.08 springs back") << 0 << true << 0.08 << -900.0 << 0;
        QTest::newRow("flick of exactly 320 springs back") << 0 << true << 0.09 << -320.0 << 0;
        QTest::newRow("a flick's size counts, not its sign") << 0 << true << 0.09 << 400.0 << 1;
        QTest::newRow("dragging right turns back") << 2 << false << 0.5 << 0.0 << 1;
        // There is no page to turn to, so neither 0.9 of the width nor a fast flick completes the
        // turn.
        QTest::newRow("left on the last page springs back") << 4 << true << 0.9 << -900.0 << 4;
        QTest::newRow("right on the first page springs back") << 0 << false << 0.9 << 900.0 << 0;
    }
    void release()
    {
        QFETCH(int, startPage);
        QFETCH(bool, forward);
        QFETCH(double, progress);
        QFETCH(double, velocity);
        QFETCH(int, endPage);

        TurnFixture f;
        f.startAt(startPage);
        f.dragTo(progress, forward);
        // The page follows the finger, even where no turn can complete.
        QCOMPARE(f.state.forward(), forward);
        QVERIFY(qAbs(f.state.progress() - progress) < 1e-9);

        f.state.endDrag(velocity);
        // Springing back is animated too, so turning() is true in both cases; only target() tells
        // a completing turn from one that returns.
        QVERIFY(f.state.turning());
        QCOMPARE(f.state.target().has_value(), endPage != startPage);
        f.ticker->runOut();

        QVERIFY(!f.state.turning());
        QCOMPARE(f.state.currentIndex(), endPage);
        // After landing the new page lies flat: progress goes back to 0 instead of staying at 1.
        QCOMPARE(f.state.progress(), 0.0);
        QVERIFY(!f.state.target());
        if (endPage == startPage) {
            QCOMPARE(f.pageChanges.count(), 0);
        } else {
            QCOMPARE(f.pageChanges.count(), 1);
            QCOMPARE(f.pageChanges.first().first().toInt(), endPage);
        }
    }

    // 340 ms, easing out: fast at first, slow at the end; the page changes only when it has landed.
    void turnAnimation()
    {
        TurnFixture f;
        f.dragTo(0.5, true);
        f.state.endDrag(0);
        f.ticker->advance(170);
        // Half the time is 170 of 340 ms, and the cubic ease-out gives 1 - 0.5^3 = 0.875. Of the
        // 0.5 still to go that covers 0.4375, so progress is 0.9375.
        QVERIFY(qAbs(f.state.progress() - (0.5 + 0.5 * (1 - 0.125))) < 1e-9);
        QCOMPARE(f.state.currentIndex(), 0);
        // 339 ms in all, one short of the end: the turn must still be running and nothing
        // reported.
        f.ticker->advance(169);
        QVERIFY(f.state.turning());
        QCOMPARE(f.pageChanges.count(), 0);
        f.ticker->advance(1);
        QVERIFY(!f.state.turning());
        QCOMPARE(f.state.currentIndex(), 1);
        QCOMPARE(f.pageChanges.count(), 1);

        // Springing back eases down to 0 and leaves the page.
        f.dragTo(0.2, true);
        f.state.endDrag(0);
        f.ticker->advance(170);
        // The same curve downwards: after half the time 0.125 of the starting 0.2 is left, which
        // is 0.025.
        QVERIFY(qAbs(f.state.progress() - 0.2 * 0.125) < 1e-9);
        f.ticker->advance(170);
        QCOMPARE(f.state.progress(), 0.0);
        QCOMPARE(f.state.currentIndex(), 1);
    }

    // Movements below half a pixel never lock a direction; such a drag's release does nothing.
    void tinyMovementsDoNothing()
    {
        TurnFixture f;
        f.state.startDrag();
        for (int i = 0; i < 10; ++i)
            f.state.updateDrag(i % 2 ? 0.49 : -0.49, TurnFixture::kBox);
        QVERIFY(!f.state.directionLocked());
        QCOMPARE(f.state.progress(), 0.0);
        // A fast release cannot make up for a direction that was not locked, however far above 320
        // it is.
        f.state.endDrag(-2000);
        QVERIFY(!f.state.turning());
        QCOMPARE(f.pageChanges.count(), 0);
    }

    // The first real movement decides the direction; going back past the start stops at 0, and a
    // long drag stops at 1.
    void directionLocksAndProgressClamps()
    {
        TurnFixture f;
        f.startAt(2);
        f.state.startDrag();
        f.state.updateDrag(20, TurnFixture::kBox);
        QVERIFY(f.state.directionLocked());
        QVERIFY(!f.state.forward());
        QCOMPARE(f.state.neighbourIndex(), 1);
        QCOMPARE(f.state.progress(), 0.05);
        // 40 pixels to the left of the start: progress is held at 0, and the direction stays
        // backward instead of flipping to the next page.
        f.state.updateDrag(-60, TurnFixture::kBox);
        QCOMPARE(f.state.progress(), 0.0);
        QVERIFY(!f.state.forward());
        // Far more than one page width of 400, so the clamp at 1 applies.
        f.state.updateDrag(900, TurnFixture::kBox);
        QCOMPARE(f.state.progress(), 1.0);

        // A new drag starts flat, unlocked, and stops the running turn without applying it.
        f.state.endDrag(0);
        // The release at full progress began a turn to page 1. After 100 of its 340 ms it has not
        // landed, so the new drag has to leave page 2 in place.
        f.ticker->advance(100);
        f.state.startDrag();
        QVERIFY(!f.state.turning());
        QVERIFY(!f.state.directionLocked());
        QCOMPARE(f.state.progress(), 0.0);
        QCOMPARE(f.state.currentIndex(), 2);
        QVERIFY(!f.state.target());
        // ... and that drag springing back stays on the page.
        f.state.updateDrag(-40, TurnFixture::kBox);
        f.state.endDrag(0);
        f.ticker->runOut();
        QCOMPARE(f.state.currentIndex(), 2);
        QCOMPARE(f.pageChanges.count(), 0);
    }

    void jumps_data()
    {
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("shown");
        QTest::newRow("past the end: the last page") << 99 << 4;
        QTest::newRow("before the start: the first page") << -3 << 0;
        QTest::newRow("a page of the book") << 2 << 2;
    }
    void jumps()
    {
        QFETCH(int, request);
        QFETCH(int, shown);

        TurnFixture f;
        BookPageController jumps;
        f.state.setController(&jumps);
        // A jump lands flat even in the middle of a turn.
        f.dragTo(0.6, true);
        f.state.endDrag(0);
        // 0.6 is above 0.35, so a turn to page 1 is running when the jump arrives.
        f.ticker->advance(50);
        jumps.moTrang(request);

        QCOMPARE(f.state.currentIndex(), shown);
        // One notice only, for the page jumped to; the interrupted turn must not report page 1 as
        // well.
        QCOMPARE(f.pageChanges.count(), 1);
        QCOMPARE(f.pageChanges.first().first().toInt(), shown);
        QCOMPARE(f.state.progress(), 0.0);
        QVERIFY(!f.state.turning());
        QVERIFY(!f.state.target());
        QVERIFY(!f.state.directionLocked());
        // The state takes the request from the controller once it has acted on it.
        QVERIFY(!jumps.requestedPage());
        // The stopped turn leaves no late frame behind.
        f.ticker->runOut();
        QCOMPARE(f.state.currentIndex(), shown);
        QCOMPARE(f.pageChanges.count(), 1);
    }

    // A request with no pages is dropped; an old controller is no longer heard.
    void jumpsWithoutPagesOrAfterTheControllerChanged()
    {
        TurnFixture f(0);
        BookPageController first;
        f.state.setController(&first);
        first.moTrang(2);
        // The request is used up even though there was nothing to show, so it cannot take effect
        // later when pages arrive.
        QVERIFY(!first.requestedPage());
        QCOMPARE(f.pageChanges.count(), 0);

        f.state.setBook(bookOfPages(5));
        first.moTrang(2);
        QCOMPARE(f.state.currentIndex(), 2);
        BookPageController second;
        f.state.setController(&second);
        first.moTrang(4);
        QCOMPARE(f.state.currentIndex(), 2);
        // Nobody listens to the first controller any more, so its request stays pending; that
        // shows the state did not take it.
        QCOMPARE(first.requestedPage().value_or(-1), 4);
        second.moTrang(0);
        QCOMPARE(f.state.currentIndex(), 0);
    }

    // A smaller new book moves the view to its last page without telling the owner.
    void smallerBookClamps()
    {
        TurnFixture f;
        f.startAt(4);
        // A second signal, separate from pageChanged: the clamp must raise this one for the view,
        // while pageChanges stays at 0 to the end.
        QSignalSpy moved(&f.state, &BookPageViewState::currentIndexChanged);
        f.state.setBook(bookOfPages(3));
        QCOMPARE(f.state.currentIndex(), 2);
        QCOMPARE(f.state.counterText(), QStringLiteral("3 / 3"));
        QCOMPARE(f.state.currentSource(), QUrl(QStringLiteral("/pages/2.png")));
        QVERIFY(moved.count() > 0);
        // Growing the book again does not bring back page 4; the clamped index is the one kept.
        f.state.setBook(bookOfPages(8));
        QCOMPARE(f.state.currentIndex(), 2);
        f.state.setBook({});
        QCOMPARE(f.state.currentIndex(), 0);
        QCOMPARE(f.state.pageCount(), 0);
        QCOMPARE(f.state.counterText(), QString());
        QCOMPARE(f.pageChanges.count(), 0);
    }

    // Only maps count as pages; whatever is not a list of pages is an empty book.
    void pagesThatAreNotMaps()
    {
        TurnFixture f;
        f.state.setBook({{QStringLiteral("pages"),
                          QVariantList{QStringLiteral("/a.png"), QVariantMap{{QStringLiteral("src"), QStringLiteral("/b.png")}}, 7}}});
        // The text and the number are left out before counting, so /b.png becomes page 0 although
        // it was second in the list.
        QCOMPARE(f.state.pageCount(), 1);
        QCOMPARE(f.state.currentSource(), QUrl(QStringLiteral("/b.png")));
        f.state.setBook({{QStringLiteral("pages"), QStringLiteral("/a.png")}});
        QCOMPARE(f.state.pageCount(), 0);
    }

    void hotspots_data()
    {
        QTest::addColumn<QVariantMap>("hotspot");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<QString>("itemId");

        // Starts from a complete hotspot on page 1 and applies the given fields. An invalid
        // QVariant removes its key, which is how the rows express a missing field.
        const auto spot = [](std::initializer_list<std::pair<const QString, QVariant>> fields) {
            QVariantMap map{{QStringLiteral("page"), 1}, {QStringLiteral("x"), 20}, {QStringLiteral("y"), 80},
                            {QStringLiteral("sku_id"), QStringLiteral("sku-1")}};
            for (const auto &[key, value] : fields) {
                if (value.isValid())
                    map.insert(key, value);
                else
                    map.remove(key);
            }
            return map;
        };
        QTest::newRow("on the page") << spot({}) << true << 20.0 << 80.0 << "sku-1";
        QTest::newRow("enabled true") << spot({{"enabled", true}}) << true << 20.0 << 80.0 << "sku-1";
        QTest::newRow("enabled false") << spot({{"enabled", false}}) << false << 0.0 << 0.0 << "";
        QTest::newRow("without page") << spot({{"page", QVariant()}}) << false << 0.0 << 0.0 << "";
        QTest::newRow("on another page") << spot({{"page", 2}}) << false << 0.0 << 0.0 << "";
        // A fractional page number is truncated, so 1.9 matches page 1, but the text "1" in the
        // next row is not taken as a number.
        QTest::newRow("page 1.9 is page 1") << spot({{"page", 1.9}}) << true << 20.0 << 80.0 << "sku-1";
        QTest::newRow("page as text") << spot({{"page", QStringLiteral("1")}}) << false << 0.0 << 0.0 << "";
        QTest::newRow("without x and y: the centre")
            << spot({{"x", QVariant()}, {"y", QVariant()}}) << true << 50.0 << 50.0 << "sku-1";
        QTest::newRow("a number id as text") << spot({{"sku_id", 1042}}) << true << 20.0 << 80.0 << "1042";
        QTest::newRow("without id") << spot({{"sku_id", QVariant()}}) << true << 20.0 << 80.0 << "";
    }
    void hotspots()
    {
        QFETCH(QVariantMap, hotspot);
        QFETCH(bool, shown);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(QString, itemId);

        TurnFixture f;
        // Page 1 is the middle one of three, so the forward turn at the end has a page to land on.
        QVariantMap book = bookOfPages(3);
        // A map-less entry beside it is skipped.
        book.insert(QStringLiteral("hotspots"), QVariantList{hotspot, QStringLiteral("noise")});
        f.state.setIdKey(QStringLiteral("sku_id"));
        f.state.setBook(book);
        // The hotspot's page is an index from 0: page 1 is what the counter would call the second
        // page.
        f.startAt(1);
        const QVariantList spots = f.state.hotspots();
        QCOMPARE(spots.size(), shown ? 1 : 0);
        if (!shown)
            return;
        const QVariantMap seen = spots.first().toMap();
        QCOMPARE(seen.value(QStringLiteral("xPercent")).toDouble(), x);
        QCOMPARE(seen.value(QStringLiteral("yPercent")).toDouble(), y);
        QCOMPARE(seen.value(QStringLiteral("itemId")).toString(), itemId);
        // Hotspots belong to their page: turning away hides them.
        f.dragTo(0.5, true);
        f.state.endDrag(0);
        f.ticker->runOut();
        QVERIFY(f.state.hotspots().isEmpty());
    }

    void pageUrl_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("url");
        QTest::newRow("slash on both sides: one slash")
            << "http://10.0.0.5:3000/" << "/uploads/p1.png" << "http://10.0.0.5:3000/uploads/p1.png";
        QTest::newRow("slash on the source only")
            << "http://10.0.0.5:3000" << "/uploads/p1.png" << "http://10.0.0.5:3000/uploads/p1.png";
        QTest::newRow("slash on the base only") << "http://shop.vn/" << "uploads/p1.png" << "http://shop.vn/uploads/p1.png";
        QTest::newRow("slash on neither side") << "http://shop.vn" << "uploads/p1.png" << "http://shop.vn/uploads/p1.png";
        QTest::newRow("https source ignores the base") << "http://shop.vn/" << "https://cdn.vn/p.png" << "https://cdn.vn/p.png";
        QTest::newRow("http source ignores the base") << "http://shop.vn" << "http://cdn.vn/p.png" << "http://cdn.vn/p.png";
        // Without a source the result is empty, not the bare base address, which would point at
        // something that is no image.
        QTest::newRow("no source: no address") << "http://shop.vn" << "" << "";
    }
    void pageUrl()
    {
        QFETCH(QString, base);
        QFETCH(QString, src);
        QFETCH(QString, url);
        QCOMPARE(BookPageViewState::pageUrl(base, src), url);

        TurnFixture f;
        f.state.setBaseUrl(base);
        // Both pages have the same source, so the current page and its neighbour must give the
        // same address.
        f.state.setBook({{QStringLiteral("pages"), QVariantList{QVariantMap{{QStringLiteral("src"), src}},
                                                                 QVariantMap{{QStringLiteral("src"), src}}}}});
        QCOMPARE(f.state.currentSource(), QUrl(url));
        // The drag locks the forward direction, which makes the second page the neighbour.
        f.dragTo(0.1, true);
        QCOMPARE(f.state.neighbourSource(), QUrl(url));
    }

    void pageBox_data()
    {
        QTest::addColumn<QVariantMap>("book");
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<QRectF>("box");
        const QVariantMap wide{{QStringLiteral("pageWidth"), 800}, {QStringLiteral("pageHeight"), 400}};
        // 8 pixels stay free on each side, so 616 leaves 600. Height is 1.5 times the width: 600 /
        // 1.5 = 400 wide, centred at (616 - 400) / 2 = 108.
        QTest::newRow("no sizes: 1.5, filling the height") << QVariantMap() << QSizeF(616, 616) << QRectF(108, 8, 400, 600);
        // The ratio is 400 / 800 = 0.5 and the height is the limit: 300 - 16 = 284 high, 568 wide,
        // with x at (1000 - 568) / 2 = 216.
        QTest::newRow("wide pages in a low view") << wide << QSizeF(1000, 300) << QRectF(216, 8, 568, 284);
        // Here the width is the limit: 216 - 16 = 200 wide and 100 high, with y at (600 - 100) / 2
        // = 250.
        QTest::newRow("wide pages in a narrow view") << wide << QSizeF(216, 600) << QRectF(8, 250, 200, 100);
        QTest::newRow("zero width: 1.5")
            << QVariantMap{{QStringLiteral("pageWidth"), 0}, {QStringLiteral("pageHeight"), 400}} << QSizeF(416, 1000)
            << QRectF(8, 200, 400, 600);
        QTest::newRow("negative height: 1.5")
            << QVariantMap{{QStringLiteral("pageWidth"), 400}, {QStringLiteral("pageHeight"), -1}} << QSizeF(416, 1000)
            << QRectF(8, 200, 400, 600);
        QTest::newRow("sizes as text: 1.5")
            << QVariantMap{{QStringLiteral("pageWidth"), QStringLiteral("800")}, {QStringLiteral("pageHeight"), 400}}
            << QSizeF(416, 1000) << QRectF(8, 200, 400, 600);
        // 10 - 16 would be negative, so the height is held at 1 and the width is 1 / 1.5 = 2/3,
        // centred about (5, 5).
        QTest::newRow("no room: one pixel") << QVariantMap() << QSizeF(10, 10) << QRectF(5 - 1.0 / 3, 4.5, 2.0 / 3, 1);
    }
    void pageBox()
    {
        QFETCH(QVariantMap, book);
        QFETCH(QSizeF, view);
        QFETCH(QRectF, box);
        const QRectF fitted = BookPageViewState::fitPageBox(view, BookPageViewState::pageRatio(book));
        QVERIFY2(qAbs(fitted.x() - box.x()) < 1e-9 && qAbs(fitted.y() - box.y()) < 1e-9
                     && qAbs(fitted.width() - box.width()) < 1e-9 && qAbs(fitted.height() - box.height()) < 1e-9,
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(fitted.x()).arg(fitted.y()).arg(fitted.width()).arg(fitted.height())));
    }

    // The page swings about its left edge going forward and its right edge going back; its far edge
    // shrinks in perspective; the page beneath fades in from 0.08; the overlay hides past 0.02.
    void swing()
    {
        TurnFixture f;
        // With the 8 pixel margins, 416 by 616 gives a page of 400 by 600. The corner points below
        // rely on that size, and its width equals kBox.
        f.state.setViewWidth(416);
        f.state.setViewHeight(616);
        QCOMPARE(f.state.pageTransform().map(QPointF(400, 0)), QPointF(400, 0));
        QVERIFY(f.state.overlayShown());

        f.dragTo(0.01, true);
        // Opacity does not fall below 0.08, although progress is only 0.01.
        QCOMPARE(f.state.neighbourOpacity(), 0.08);
        QVERIFY(f.state.overlayShown());
        f.state.updateDrag(-0.1 * TurnFixture::kBox, TurnFixture::kBox);
        QVERIFY(!f.state.overlayShown());

        // The steps add up: 0.01 + 0.1 + 0.39 = 0.5, which is 200 of 400 pixels.
        f.state.updateDrag(-0.39 * TurnFixture::kBox, TurnFixture::kBox); // progress 0.5
        QCOMPARE(f.state.neighbourOpacity(), 0.5);
        // Going forward the angle is negative, hence the plus sign. Its size at 0.5 is half of
        // 180° × 0.72, which is 64.8°.
        QVERIFY(qAbs(f.state.turnAngle() + 0.5 * std::numbers::pi * 0.72) < 1e-9);
        QMatrix4x4 m = f.state.pageTransform();
        const QPointF pivotTop = m.map(QPointF(0, 0));
        // QMatrix4x4 calculates in float, so mapped points get a wider tolerance than the double
        // values above.
        QVERIFY(qAbs(pivotTop.x()) < 1e-3 && qAbs(pivotTop.y()) < 1e-3);
        const QPointF farTop = m.map(QPointF(400, 0));
        const QPointF farBottom = m.map(QPointF(400, 600));
        // cos(64.8°) × 400 shrunk by the depth of the far edge.
        const double depth = 1 + BookPageViewState::kPerspective * 400 * std::sin(0.5 * std::numbers::pi * 0.72);
        QVERIFY(qAbs(farTop.x() - 400 * std::cos(0.5 * std::numbers::pi * 0.72) / depth) < 1e-2);
        // The far edge shrinks from both ends, its top moving down and its bottom up; a shrink
        // about the top corner would leave y at 0.
        QVERIFY(farTop.y() > 0 && farBottom.y() < 600);
        QVERIFY(qAbs((farBottom.y() - farTop.y()) - 600 / depth) < 1e-2);

        // Page 0 has no page before it, but the sheet still swings with the finger; only the
        // release would send it back.
        f.dragTo(0.5, false);
        m = f.state.pageTransform();
        QVERIFY(qAbs(f.state.turnAngle() - 0.5 * std::numbers::pi * 0.72) < 1e-9);
        const QPointF pivot = m.map(QPointF(400, 600));
        QVERIFY(qAbs(pivot.x() - 400) < 1e-3 && qAbs(pivot.y() - 600) < 1e-3);
        // The left edge is the far one now, so it moves right, towards the pivot.
        QVERIFY(m.map(QPointF(0, 0)).x() > 0);
    }
};

QTEST_GUILESS_MAIN(TestBookPageTurns)
#include "tst_book_page_turns.moc"
