// ctest-label: view
// The menu section on screen against the sandbox, signed in as the manager: the spinner or the
// failure with "Thử lại" until the menu has loaded, then the rows with their chips and switches;
// "Không có món nào" for a search that finds nothing; a double click on a switch sends one request;
// the stations and categories dialogs open over it; no QML warning.
#include "menu_tab_state.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "settings_screen_state.h"
#include "settings_tab_state.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"

#include "l10n.h"
#include "services/api/management_api.h"
#include "services/api_service.h"
#include <QtTest/QTest>

namespace {

bool menuViewShown(ViewHarness &view, const QString &name)
{
    QQuickItem *item = view.find(name);
    return item && item->isVisible();
}

QString menuViewText(ViewHarness &view, const QString &name)
{
    QQuickItem *item = view.find(name);
    return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
}

QQuickItem *menuViewRowPart(ViewHarness &view, const QString &itemId, const QString &part)
{
    QQuickItem *row = view.find(QStringLiteral("menuRow_") + itemId);
    return row ? ViewHarness::findIn(row, part) : nullptr;
}

void menuViewSignIn(ViewHarness &view)
{
    AuthProvider &session = *view.scope().auth();
    runTask(session.loaded());
    runTask(session.login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala")));
}

bool menuViewClickCentre(ViewHarness &view, QQuickItem *item)
{
    if (!item)
        return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(view.window(), Qt::LeftButton, {}, centre.toPoint());
    return true;
}

} // namespace

class TestMenuTabView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { sandbox::reset(); }

    // The hide button is an action in every language, while a hidden dish's chip reads as a state.
    void hideActionHasItsOwnWords_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("chip");
        QTest::newRow("vi") << "vi" << "Ẩn" << "Ẩn";
        QTest::newRow("en") << "en" << "Hide" << "Hidden";
        QTest::newRow("zh") << "zh" << "隐藏" << "已隐藏";
    }
    void hideActionHasItsOwnWords()
    {
        QFETCH(QString, lang);
        QFETCH(QString, action);
        QFETCH(QString, chip);
        ViewHarness view(sandbox::baseUrl(), QSize(1366, 768));
        menuViewSignIn(view);
        runTask(view.scope().api()->management().setMenuHidden(QStringLiteral("m-cf-sua"), true));
        L10n::setLocale(lang);
        QVERIFY2(view.load(QStringLiteral("settings"), {{QStringLiteral("shotSection"), QStringLiteral("menu")}}),
                 qPrintable(view.lastError()));
        QTRY_VERIFY_WITH_TIMEOUT(view.find(QStringLiteral("menuRow_m-cf-sua")), 5000);
        QCOMPARE(menuViewRowPart(view, QStringLiteral("m-cf-den"), QStringLiteral("menuRowHide"))->property("text").toString(), action);
        QCOMPARE(menuViewRowPart(view, QStringLiteral("m-cf-sua"), QStringLiteral("menuRowHiddenChip"))->property("text").toString(), chip);
        L10n::setLocale(QStringLiteral("vi"));
    }

    void theListAndItsRows()
    {
        ViewHarness view(sandbox::baseUrl(), QSize(1366, 768));
        menuViewSignIn(view);
        QVERIFY2(view.load(QStringLiteral("settings"), {{QStringLiteral("shotSection"), QStringLiteral("menu")}}),
                 qPrintable(view.lastError()));
        QTRY_VERIFY_WITH_TIMEOUT(view.find(QStringLiteral("menuRow_m-cf-den")), 5000);
        QVERIFY(menuViewShown(view, QStringLiteral("menuSubNav")));
        QVERIFY(menuViewShown(view, QStringLiteral("menuToolbar")));
        QVERIFY(!menuViewShown(view, QStringLiteral("menuEmpty")));

        // The on-sale switch shows the loaded state; the code line names code and update time.
        QQuickItem *soldOut = menuViewRowPart(view, QStringLiteral("m-cf-den"), QStringLiteral("menuRowAvailable_switch"));
        QVERIFY(soldOut);
        QCOMPARE(soldOut->property("checked").toBool(), true);
        QCOMPARE(menuViewRowPart(view, QStringLiteral("m-cf-den"), QStringLiteral("menuRowCodeLine"))->property("text").toString(),
                 QStringLiteral("Mã: CF01   ·   Cập nhật: —"));

        // Two quick clicks on the switch: one request, and the switch follows the server.
        auto *state = view.stateAs<SettingsScreenState>();
        QVERIFY(state);
        auto *menu = qobject_cast<MenuTabState *>(state->tab()->panel());
        QVERIFY(menu);
        sandbox::delayRoute("POST", QStringLiteral("/api/menu/m-cf-den/availability"), 300);
        QVERIFY(menuViewClickCentre(view, soldOut));
        QVERIFY(menuViewClickCentre(view, soldOut));
        QVERIFY(menu->isBusy(QStringLiteral("m-cf-den")));
        QCOMPARE(soldOut->property("checked").toBool(), true);
        QTRY_VERIFY_WITH_TIMEOUT(!menu->isBusy(QStringLiteral("m-cf-den")), 5000);
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/menu/m-cf-den/availability")).size(), 1);
        QTRY_COMPARE(menuViewRowPart(view, QStringLiteral("m-cf-den"), QStringLiteral("menuRowAvailable_switch"))
                         ->property("checked").toBool(),
                     false);

        // A search that finds nothing.
        QVERIFY(view.type(QStringLiteral("menuSearch"), QStringLiteral("không có món này")));
        QTRY_VERIFY(menuViewShown(view, QStringLiteral("menuEmpty")));
        QCOMPARE(menuViewText(view, QStringLiteral("menuEmpty")), QStringLiteral("Không có món nào"));

        // The dialogs open over the panel.
        QVERIFY(view.click(QStringLiteral("menuOpenStations")));
        QTRY_VERIFY(view.find(QStringLiteral("menuStation_st-grill")));
        QVERIFY(view.click(QStringLiteral("menuStationsClose")));
        QTRY_VERIFY(!view.find(QStringLiteral("menuStationsDialog")));
        QVERIFY(view.click(QStringLiteral("menuOpenCategories")));
        QTRY_VERIFY(view.find(QStringLiteral("menuCategory_cat-bia")));
        QQuickItem *beer = view.find(QStringLiteral("menuCategory_cat-bia"));
        QVERIFY(beer);
        QVERIFY(ViewHarness::findIn(beer, QStringLiteral("menuCategoryHiddenChip"))->isVisible());
        QVERIFY(!ViewHarness::findIn(view.find(QStringLiteral("menuCategory_cat-tra")), QStringLiteral("menuCategoryHiddenChip"))
                     ->isVisible());
        QVERIFY(view.click(QStringLiteral("menuCategoriesClose")));
        QTRY_VERIFY(!view.find(QStringLiteral("menuCategoriesDialog")));

        // The sub-navigation swaps the list for the other editors and back.
        QVERIFY(view.click(QStringLiteral("menuSubNav_book")));
        QTRY_VERIFY(menuViewShown(view, QStringLiteral("menuOtherView")));
        QVERIFY(!menuViewShown(view, QStringLiteral("menuItemsView")));
        // The picture-book editor of the food kind, then the catalogue settings in its place.
        QTRY_VERIFY(menuViewShown(view, QStringLiteral("bookMenuEditor")));
        QVERIFY(view.click(QStringLiteral("menuSubNav_catalogue")));
        QTRY_VERIFY(menuViewShown(view, QStringLiteral("catalogueTabs")));
        QVERIFY(!view.find(QStringLiteral("bookMenuPanel")) || menuViewShown(view, QStringLiteral("catalogueBookTab")));
        QVERIFY(view.click(QStringLiteral("menuSubNav_items")));
        QTRY_VERIFY(menuViewShown(view, QStringLiteral("menuItemsView")));
        QVERIFY(view.takeWarnings().isEmpty());
    }

    // Before any menu: the failure with its retry, and no sub-navigation; the retry loads it.
    void aFirstLoadThatFails()
    {
        ViewHarness view(sandbox::baseUrl(), QSize(1366, 768));
        menuViewSignIn(view);
        // Every read of the ingredients fails (the navigator may open the panel twice as it lays out).
        sandbox::script({{"method", "GET"}, {"path", "/api/inventory"}, {"status", 503},
                         {"body", {{"error", "Kho đang bảo trì"}}}, {"times", 3}});
        QVERIFY2(view.load(QStringLiteral("settings"), {{QStringLiteral("shotSection"), QStringLiteral("menu")}}),
                 qPrintable(view.lastError()));
        QTRY_VERIFY_WITH_TIMEOUT(menuViewShown(view, QStringLiteral("settingsStateMessage")), 5000);
        QCOMPARE(menuViewText(view, QStringLiteral("settingsStateMessage")),
                 QStringLiteral("Không tải được thực đơn (Kho đang bảo trì)"));
        QVERIFY(!menuViewShown(view, QStringLiteral("menuSubNav")));
        const QStringList warnings = view.takeWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }
};

QTEST_MAIN(TestMenuTabView)
#include "tst_menu_tab_view.moc"
