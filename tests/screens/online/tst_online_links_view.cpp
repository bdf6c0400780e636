// ctest-label: integration
// The products section on screen against the sandbox: the stock tab, the links tab, "Sao chép" on a
// listing no SKU matches opening the SKU picker, typing in it and tapping a SKU linking the listing;
// the unlink question; the cards stacked on a narrow window, in English; no QML warning.
#include "l10n.h"
#include "online_links_section_state.h"
#include "online_shell_state.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"

#include <QQuickItem>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

namespace {

// Walks from the item up through its parents, because opacity() gives an item's own value: an
// opaque button in a page at opacity 0 counts as hidden. A null item skips the loop and gives
// false, so the result of a failed find() can be passed straight in.
bool onlineLinksShown(QQuickItem *item)
{
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible() || at->opacity() <= 0)
            return false;
    }
    return item != nullptr;
}

// True means the click was sent, not that anything handled it, so callers go on to wait for the
// effect. A null or hidden target gives false and no click.
bool onlineLinksTap(QQuickWindow *window, QQuickItem *target)
{
    if (!onlineLinksShown(target))
        return false;
    // Mouse events take window coordinates, so the local centre is mapped: a 100 by 40 item at
    // (200, 300) is clicked at (250, 320).
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    return true;
}

} // namespace

// Each test builds its own view through productsOpened() and drives it by taps, reading the state
// object to know when loading has settled.
class TestOnlineLinksView : public QObject
{
    Q_OBJECT

    std::unique_ptr<ViewHarness> productsOpened(QSize size, const QString &language = QStringLiteral("vi"))
    {
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), size);
        AuthProvider *session = view->scope().auth();
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("sala")));
        // The locale is global and outlives a test, so every opening sets it, before the view
        // loads its texts.
        L10n::setLocale(language);
        // QVERIFY2 returns without a value on failure, which a function returning a pointer cannot
        // do, hence the lambda. A failed load is recorded, but the harness is still returned.
        [&] { QVERIFY2(view->load(QStringLiteral("online"), {{QStringLiteral("section"), QStringLiteral("products")}}),
                       qPrintable(view->lastError())); }();
        return view;
    }

private slots:
    void init() { sandbox::reset(); }
    void autoLinkFallsBackToPicker()
    {
        auto view = productsOpened(QSize(1366, 768));
        OnlineLinksSectionState *links = view->stateAs<OnlineShellState>()->products();
        QTRY_VERIFY_WITH_TIMEOUT(onlineLinksShown(view->find(QStringLiteral("onlineStockList"))), 15000);
        QVERIFY(!onlineLinksShown(view->find(QStringLiteral("onlineSection_products"))));
        QVERIFY(onlineLinksTap(view->window(), view->find(QStringLiteral("onlineLinksTab_1"))));
        QTRY_VERIFY_WITH_TIMEOUT(onlineLinksShown(view->find(QStringLiteral("onlineLinksList"))), 15000);
        links->chooseProvider(QStringLiteral("lazada"));
        links->chooseStatus(2);
        // Both conditions are needed: a matching count does not pass while a load is still
        // running.
        QTRY_VERIFY_WITH_TIMEOUT(!links->loading() && links->listings()->count() == 3, 15000);
        // Taps aim at item geometry, so pending layout must be finished first.
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));

        // Row 2 is the Tết combo, whose seller code names no SKU.
        QTRY_VERIFY(view->find(QStringLiteral("onlineListing_2")));
        QQuickItem *combo = view->find(QStringLiteral("onlineListing_2"));
        QVERIFY(links->listings()->rows().at(2).value(QStringLiteral("title")).toString().startsWith(QStringLiteral("Combo")));
        // Searched inside the row, so that the button tapped belongs to this listing.
        QVERIFY(onlineLinksTap(view->window(), ViewHarness::findIn(combo, QStringLiteral("onlineAutoLink"))));
        QTRY_VERIFY_WITH_TIMEOUT(onlineLinksShown(view->find(QStringLiteral("onlineSkuPick_0"))), 15000);
        // The action stays busy while the picker waits for a choice.
        QVERIFY(links->busy());
        QVERIFY(view->type(QStringLiteral("onlineSkuPickerSearch"), QStringLiteral("ly giu nhiet")));
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        // Once the second row is gone or hidden, the search has narrowed to one SKU and row 0 is
        // safe to tap by index.
        QTRY_VERIFY(!view->find(QStringLiteral("onlineSkuPick_1")) || !onlineLinksShown(view->find(QStringLiteral("onlineSkuPick_1"))));
        QVERIFY(onlineLinksTap(view->window(), view->find(QStringLiteral("onlineSkuPick_0"))));
        QTRY_VERIFY_WITH_TIMEOUT(!links->busy(), 15000);
        // The linked listing drops out of the filtered list, from 3 rows to 2.
        QTRY_VERIFY_WITH_TIMEOUT(!links->loading() && links->listings()->count() == 2, 15000);
        const QList<Json> sent = sandbox::logged("POST", QStringLiteral("/api/online/operations/product-mappings/link"));
        QCOMPARE(sent.size(), 1);
        // A missing sku_id reads as an empty string and fails the comparison instead of throwing.
        QCOMPARE(qstr(sandbox::bodyOf(sent.first()).value("sku_id", std::string())), QStringLiteral("sku-ly-giu-nhiet"));
        const QStringList warnings = view->takeWarnings();
        QCOMPARE(warnings, QStringList());
    }

    // Narrow and in English: the store side stands under the listing; "Unlink" asks first, and
    // declining sends nothing.
    void narrowEnglishUnlink()
    {
        auto view = productsOpened(QSize(600, 760), QStringLiteral("en"));
        OnlineLinksSectionState *links = view->stateAs<OnlineShellState>()->products();
        QTRY_VERIFY_WITH_TIMEOUT(!links->loading(), 15000);
        QVERIFY(onlineLinksTap(view->window(), view->find(QStringLiteral("onlineLinksTab_1"))));
        QTRY_VERIFY_WITH_TIMEOUT(onlineLinksShown(view->find(QStringLiteral("onlineListing_0"))), 15000);
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        QQuickItem *first = view->find(QStringLiteral("onlineListing_0"));
        QVERIFY(!first->property("wide").toBool());
        QCOMPARE(links->tabLabels(), (QStringList{"In stock", "Marketplace links"}));
        QVERIFY(onlineLinksTap(view->window(), ViewHarness::findIn(first, QStringLiteral("onlineUnlink"))));
        QTRY_VERIFY_WITH_TIMEOUT(onlineLinksShown(view->find(QStringLiteral("confirmDialog"))), 15000);
        QVERIFY(onlineLinksTap(view->window(), view->find(QStringLiteral("cancelButton"))));
        QTRY_VERIFY(!view->find(QStringLiteral("confirmDialog")));
        // A request that must not happen cannot be polled for, so a stray one gets 100 ms to show
        // up in the log.
        QTest::qWait(100);
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/online/operations/product-mappings/unlink")).size(), 0);
        const QStringList warnings = view->takeWarnings();
        QCOMPARE(warnings, QStringList());
    }
};

QTEST_MAIN(TestOnlineLinksView)
#include "tst_online_links_view.moc"
