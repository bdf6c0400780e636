// ctest-label: view
// The picture-book editor on screen: where the pills stand (anchor, turn, clamped to the page),
// hidden ones faded, a tap on a pill selecting it rather than adding one, a tap on the page adding
// one, the page chips' finger-sized cells, and the fields that follow a move but not the typing.
#include "book_menu_panel_state.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "support/json_test_util.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"

#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

namespace {

Json bookViewDocument()
{
    return testjson::js(R"({"books": [{"id": "b", "kind": "fnb", "title": "Sala", "pageWidth": 400, "pageHeight": 600,
        "pages": [{"id": "p1", "src": "/assets/menu-book/p_1.png"}, {"id": "p2", "src": "/assets/menu-book/p_2.png"}],
        "hotspots": [
          {"id": "hs_a", "page": 0, "x": 20, "y": 20, "angle": 0, "menu_item_id": "m-cf-den", "enabled": true},
          {"id": "hs_b", "page": 0, "x": 70, "y": 40, "angle": 90, "menu_item_id": "m-cf-sua"},
          {"id": "hs_c", "page": 0, "x": 30, "y": 80, "enabled": false, "color": "15803d"},
          {"id": "hs_d", "page": 0, "x": 150, "y": -10},
          {"id": "hs_e", "page": 1}]}], "activeBookId": "b"})");
}

QQuickItem *bookViewPill(ViewHarness &view, const QString &id) { return view.find(QStringLiteral("bookHotspot_") + id); }

QString bookViewField(ViewHarness &view, const QString &name)
{
    return view.find(name)->property("text").toString();
}

} // namespace

class TestBookMenuPanelView : public QObject
{
    Q_OBJECT
    std::unique_ptr<ViewHarness> m_view;
    BookMenuPanelState *m_state = nullptr;
    QQuickItem *m_box = nullptr;

private Q_SLOTS:
    void init()
    {
        sandbox::reset();
        sandbox::scriptReply("GET", QStringLiteral("/api/settings/book-menu"), bookViewDocument());
        m_view = std::make_unique<ViewHarness>(sandbox::baseUrl(), QSize(1366, 768));
        runTask(m_view->scope().auth()->loaded());
        runTask(m_view->scope().auth()->login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala")));
        QVERIFY2(m_view->load(QStringLiteral("book-menus/editor")), qPrintable(m_view->lastError()));
        m_state = m_view->stateAs<BookMenuPanelState>();
        QVERIFY(m_state);
        QTRY_VERIFY(bookViewPill(*m_view, QStringLiteral("hs_a")));
        m_box = m_view->find(QStringLiteral("bookPageBox"));
        QVERIFY(m_box && m_box->width() > 100);
    }
    void cleanup()
    {
        QCOMPARE(m_view->takeWarnings(), QStringList());
        m_view.reset();
    }

    void pillsStandOnThePage()
    {
        const double w = m_box->width();
        const double h = m_box->height();
        // The page's shape: 400 by 600.
        QCOMPARE(qRound(w / h * 100), 67);
        QQuickItem *a = bookViewPill(*m_view, QStringLiteral("hs_a"));
        QCOMPARE(a->x(), w * 0.2 - 34);
        QCOMPARE(a->y(), h * 0.2 - 14);
        QCOMPARE(a->rotation(), 0.0);
        // A quarter turn about its centre: the centre stays, the pill stands upright.
        QQuickItem *b = bookViewPill(*m_view, QStringLiteral("hs_b"));
        QCOMPARE(b->rotation(), 90.0);
        const QRectF turned = b->mapRectToItem(m_box, QRectF(0, 0, b->width(), b->height()));
        QCOMPARE(turned.center(), QPointF(w * 0.7 - 34 + b->width() / 2, h * 0.4 - 14 + b->height() / 2));
        QCOMPARE(turned.width(), b->height());
        QCOMPARE(turned.height(), b->width());
        // Hidden from the guests: faded; its own colour.
        QQuickItem *c = bookViewPill(*m_view, QStringLiteral("hs_c"));
        QQuickItem *body = ViewHarness::findIn(c, QStringLiteral("bookHotspotBody"));
        QCOMPARE(body->opacity(), 0.55);
        QCOMPARE(body->property("color").value<QColor>().name(), QStringLiteral("#15803d"));
        QCOMPARE(ViewHarness::findIn(a, QStringLiteral("bookHotspotBody"))->opacity(), 1.0);
        // Beyond the page: drawn at its edge; listed as stored.
        QQuickItem *d = bookViewPill(*m_view, QStringLiteral("hs_d"));
        QCOMPARE(d->x(), w - 34);
        QCOMPARE(d->y(), -14.0);
        QVERIFY(m_view->find(QStringLiteral("hotspotRow_hs_d"))->property("text").toString().endsWith(QStringLiteral("x 150.0% y -10.0%")));
        // Only the page shown.
        QVERIFY(!bookViewPill(*m_view, QStringLiteral("hs_e")));
    }

    // A tap on a pill selects it and adds nothing; a tap on the page then moves it there.
    void tapsOnPillsAndPage()
    {
        QVERIFY(m_view->click(QStringLiteral("bookHotspot_hs_a")));
        QTRY_COMPARE(m_state->selectedHotspotId(), QStringLiteral("hs_a"));
        QCOMPARE(m_state->document()->json()["books"][0]["hotspots"].size(), 5u);
        QTRY_VERIFY(ViewHarness::findIn(bookViewPill(*m_view, QStringLiteral("hs_a")), QStringLiteral("bookHotspotGlow"))->isVisible());
        QCOMPARE(bookViewField(*m_view, QStringLiteral("hotspotX")), QStringLiteral("20.0"));

        QVERIFY(m_view->click(QStringLiteral("bookPageTapArea")));
        QCOMPARE(m_state->document()->json()["books"][0]["hotspots"].size(), 5u);
        // The middle of the page, to a pixel.
        QTRY_VERIFY(qAbs(bookViewField(*m_view, QStringLiteral("hotspotX")).toDouble() - 50) <= 0.5);
        QVERIFY(qAbs(bookViewField(*m_view, QStringLiteral("hotspotY")).toDouble() - 50) <= 0.5);
    }

    // A page chip is drawn small but takes a finger's press: one near the edge of its cell, off the
    // drawn chip, turns to that page and shows its pills.
    void pageChipTakesAFinger()
    {
        // Pressed where the last frame drew it: the chips are placed at the next polish.
        QVERIFY(QQuickTest::qWaitForPolish(m_view->window()));
        QQuickItem *cell = m_view->find(QStringLiteral("bookPageChip_1"));
        QVERIFY(cell);
        QVERIFY(cell->height() >= 44 && cell->width() >= 44);
        const QRectF rect = cell->mapRectToScene(QRectF(0, 0, cell->width(), cell->height()));
        QTest::mouseClick(m_view->window(), Qt::LeftButton, {}, QPointF(rect.center().x(), rect.top() + 3).toPoint());
        QTRY_COMPARE(m_state->pageNumber(), 1);
        QTRY_VERIFY(bookViewPill(*m_view, QStringLiteral("hs_e")));
    }

    // Typing is stored as typed (a comma too) and the field is left alone; a word is refused with a line.
    void fieldsFollowMovesNotTyping()
    {
        m_state->selectHotspot(QStringLiteral("hs_a"));
        QTRY_COMPARE(bookViewField(*m_view, QStringLiteral("hotspotY")), QStringLiteral("20.0"));
        QVERIFY(m_view->type(QStringLiteral("hotspotY"), QStringLiteral("12,5")));
        QCOMPARE(bookViewField(*m_view, QStringLiteral("hotspotY")), QStringLiteral("12,5"));
        QCOMPARE(m_state->document()->hotspot(0, 0)["y"].get<double>(), 12.5);
        QTRY_COMPARE(bookViewPill(*m_view, QStringLiteral("hs_a"))->y(), m_box->height() * 0.125 - 14);
        QVERIFY(m_view->type(QStringLiteral("hotspotX"), QStringLiteral("abc")));
        QCOMPARE(m_view->find(QStringLiteral("hotspotX"))->property("errorText").toString(), QStringLiteral("Nhập một số, ví dụ 12.5"));
        QCOMPARE(m_state->document()->hotspot(0, 0)["x"].get<double>(), 20.0);
    }
};

QTEST_MAIN(TestBookMenuPanelView)
#include "tst_book_menu_panel_view.moc"
