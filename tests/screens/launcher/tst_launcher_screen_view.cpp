// ctest-label: integration
// The launcher on screen against the sandbox: blank tiles while the catalogue loads, the groups and
// tiles in order, a tile opening the placeholder and back, a failure with "Tải lại", the update banner
// and "Để sau", English texts; the ring overlay's bell and flash, and notices in the banner with "Xem";
// the administrator's launcher, whose every tile opens its module's own screen.
#include "app_flavor.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/ring_controller.h"
#include "providers/root_scope.h"
#include "services/app_notifier.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"
#include "theme/tillora_theme.h"
#include "ui/app_shell.h"

#include <QQuickItem>
#include <QtTest/QTest>

// Drives the real launcher page in a ViewHarness and checks what is on screen by objectName. A
// test scripts or posts its sandbox data, signs in where the page needs a session, loads
// "launcher", and then polls with the QTRY macros, because replies and page transitions arrive
// through the event loop. Replies for the catalogue have to be scripted before the load that
// requests it. The sandbox, the flavor, the ring controller and the locale outlive a harness, so
// init() and cleanup() put them back. Most tests end by requiring an empty list of QML warnings.
class TestLauncherScreenView : public QObject
{
    Q_OBJECT

    static QString textOf(ViewHarness &view, const QString &name)
    {
        // A missing item gives a marker such as "<no branchChip>", so a failed comparison names
        // the item instead of showing an empty text.
        QQuickItem *item = view.find(name);
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }
    static bool shown(ViewHarness &view, const QString &name)
    {
        // False for a missing item as well as a hidden one, so a negative check also passes when
        // the name is not in the tree; pair it with a positive check of the same name. isVisible()
        // takes the ancestors into account but not opacity.
        QQuickItem *item = view.find(name);
        return item && item->isVisible();
    }
    static void signIn(ViewHarness &view, const QString &user = QStringLiteral("thungan.lan"),
                       const QString &pin = QStringLiteral("1357"))
    {
        // The session belongs to the harness's own scope, so each view needs its own sign-in. Its
        // stored state is loaded before login() is called; "sala" is the branch id sent with the
        // login.
        AuthProvider &session = *view.scope().auth();
        runTask(session.loaded());
        runTask(session.login(user, pin, QStringLiteral("sala")));
    }
    // Tiles of a group, left to right, by their objectName.
    static QStringList tilesIn(ViewHarness &view, const QString &group)
    {
        // Walks the item tree below "group_<group>" breadth first, since tiles may sit at any
        // depth under the column.
        QQuickItem *column = view.find(QStringLiteral("group_") + group);
        QList<QQuickItem *> tiles;
        QList<QQuickItem *> pending{column};
        // With no such group the list holds one null pointer; testing column first skips the loop,
        // and the caller gets an empty list.
        while (column && !pending.isEmpty()) {
            QQuickItem *item = pending.takeFirst();
            if (item->objectName().startsWith(QLatin1String("tile_")))
                tiles << item;
            pending << item->childItems();
        }
        // childItems() need not follow the layout, so the tiles are sorted by position. x() is
        // relative to the parent, which makes this order right for tiles that share a parent and
        // stand in one row.
        std::sort(tiles.begin(), tiles.end(), [](QQuickItem *a, QQuickItem *b) { return a->x() < b->x(); });
        QStringList out;
        // mid(5) drops the "tile_" prefix: "tile_pos" becomes "pos".
        for (QQuickItem *tile : tiles)
            out << tile->objectName().mid(5);
        return out;
    }

private Q_SLOTS:
    void init()
    {
        // A version posted by updateBanner or a ring left by ringingBell would otherwise show up
        // in a later test, for instance where the first test expects no banner.
        sandbox::reset();
        AppFlavor::setCurrent(AppFlavor::desktop());
        RingController::instance().acknowledge();
    }
    // A failed check returns from the test at once, so englishTexts cannot be relied on to restore
    // the language itself.
    void cleanup() { L10n::setLocale(QStringLiteral("vi")); }

    void tilesInOrderAndTheirScreen()
    {
        ViewHarness view(sandbox::baseUrl());
        signIn(view, QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        // The 400 ms delay holds the catalogue back long enough for the blank tiles to be seen;
        // without it they could be gone before the first poll.
        sandbox::script({{"method", "GET"}, {"path", "/api/modules"}, {"delay_ms", 400}});
        QVERIFY2(view.load(QStringLiteral("launcher")), qPrintable(view.lastError()));
        // Eight blank tiles until the first catalogue is there.
        QTRY_VERIFY(shown(view, QStringLiteral("skeletonTiles")));
        QCOMPARE(view.find(QStringLiteral("skeletonTiles"))->property("count").toInt(), 8);
        QTRY_VERIFY(shown(view, QStringLiteral("group_sales")));
        // Blank tiles and real groups must not be shown together.
        QVERIFY(!shown(view, QStringLiteral("skeletonTiles")));
        QCOMPARE(textOf(view, QStringLiteral("groupTitle_sales")), QStringLiteral("BÁN HÀNG"));
        // The order is that of the tiles' x positions, not of their creation.
        QCOMPARE(tilesIn(view, QStringLiteral("sales")), (QStringList{"pos", "retail", "kds", "online"}));
        QCOMPARE(textOf(view, QStringLiteral("branchChip")), QStringLiteral("Tillora Sala Thủ Đức"));
        QVERIFY(!shown(view, QStringLiteral("updateBanner")));

        QVERIFY(view.click(QStringLiteral("tile_contacts")));
        QTRY_VERIFY(shown(view, QStringLiteral("contactsScreen")));
        QTRY_VERIFY(!view.find(QStringLiteral("pages"))->property("busy").toBool()); // the push has settled
        // The brand in the top bar is the way back from a module's page to the launcher.
        QVERIFY(view.click(QStringLiteral("topBarBrand")));
        QTRY_COMPARE(view.shell().navigator().currentKey(), QStringLiteral("launcher"));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // Every module with a tile: the administrator has each one, and a tap opens its own screen (never
    // the placeholder) without a QML warning; back returns to the launcher.
    void administratorsTilesOpenEveryModule()
    {
        // Each entry is a group and "tile:screen". The two halves differ for some modules:
        // "invoice:invoices" means tile_invoice opens the page whose navigator key is "invoices".
        const QList<std::pair<QString, QString>> modules{
            {"essentials", "admin:management"}, {"essentials", "contacts:contacts"},
            {"sales", "pos:pos"},               {"sales", "retail:retail"},
            {"sales", "kds:kds"},               {"sales", "online:online"},
            {"supply", "warehouse:warehouse"},  {"supply", "purchase:purchase"},
            {"finance", "expenses:expenses"},   {"finance", "invoice:invoices"},
            {"finance", "accounting:accounting"}, {"settings", "settings:settings"},
            {"settings", "printing:printers"},  {"settings", "database:database"},
        };
        // Tall enough that every group is on screen without scrolling.
        ViewHarness view(sandbox::baseUrl(), QSize(1366, 1800));
        signIn(view, QStringLiteral("admin"), QStringLiteral("1234"));
        QVERIFY2(view.load(QStringLiteral("launcher")), qPrintable(view.lastError()));
        // The test waits for the settings group, then reads the other groups without polling.
        QTRY_VERIFY(shown(view, QStringLiteral("group_settings")));
        AppNavigator &navigator = view.shell().navigator();
        int tiles = 0;
        // Adding up the tiles of the five groups catches an extra tile, which the loop below would
        // miss as it only looks for the listed ones. A new module with a tile needs an entry
        // above: 2 + 4 + 2 + 3 + 3 makes the present 14.
        for (const QString &group : {"essentials", "sales", "supply", "finance", "settings"})
            tiles += int(tilesIn(view, group).size());
        QCOMPARE(tiles, int(modules.size()));
        for (const auto &[group, pair] : modules) {
            const QString key = pair.section(u':', 0, 0);
            const QString screen = pair.section(u':', 1, 1);
            QVERIFY2(tilesIn(view, group).contains(key), qPrintable(group + u' ' + key));
            QVERIFY2(view.click(QStringLiteral("tile_") + key), qPrintable(key));
            QTRY_COMPARE(navigator.currentKey(), screen);
            // The navigator's key does not tell that the transition is over. Waiting for "pages"
            // after both the push and the back keeps the next step from landing in the middle of
            // one.
            QTRY_VERIFY(!view.find(QStringLiteral("pages"))->property("busy").toBool());
            navigator.back();
            QTRY_COMPARE(navigator.currentKey(), QStringLiteral("launcher"));
            QTRY_VERIFY(!view.find(QStringLiteral("pages"))->property("busy").toBool());
        }
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void failureAndReload()
    {
        ViewHarness view(sandbox::baseUrl());
        signIn(view);
        // Scripted after the sign-in and before the load. The test relies on this reply being used
        // up by the first request, so that the retry gets the sandbox's normal catalogue.
        sandbox::script({{"method", "GET"}, {"path", "/api/modules"}, {"status", 503}, {"body", {{"error", "Máy chủ đang bảo trì"}}}});
        QVERIFY(view.load(QStringLiteral("launcher")));
        QTRY_VERIFY(shown(view, QStringLiteral("catalogueError")));
        // The text shown is the "error" field of the server's body, not a general message for
        // status 503.
        QCOMPARE(textOf(view, QStringLiteral("catalogueErrorText")), QStringLiteral("Máy chủ đang bảo trì"));
        QVERIFY(!shown(view, QStringLiteral("skeletonTiles")));
        QVERIFY(view.click(QStringLiteral("inlineMessageRetry")));
        QTRY_VERIFY(shown(view, QStringLiteral("group_essentials")));
        // A successful retry has to take the error away as well as bring the groups.
        QVERIFY(!shown(view, QStringLiteral("catalogueError")));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void updateBanner_data()
    {
        // The narrow row runs the same geometry checks at 420 px, where title, buttons and window
        // corner compete for the width.
        QTest::addColumn<bool>("mandatory");
        QTest::addColumn<int>("width");
        QTest::newRow("may wait") << false << 1366;
        QTest::newRow("mandatory") << true << 1366;
        QTest::newRow("may wait, 420 wide") << false << 420;
    }
    void updateBanner()
    {
        QFETCH(bool, mandatory);
        QFETCH(int, width);
        Json version = {{"buildNumber", 197}, {"available", true}, {"mandatory", mandatory}, {"version", "1.9.7"},
                        {"notes", "Sửa lỗi in hóa đơn"}};
        // Posted before the harness exists, so the version is already there whenever the view asks
        // for it. The status check stops the test here if the sandbox refuses the data.
        QCOMPARE(sandbox::request("POST", "/__sandbox/app-version", version).status, 200);
        ViewHarness view(sandbox::baseUrl(), QSize(width, 768));
        signIn(view);
        QVERIFY(view.load(QStringLiteral("launcher")));
        QTRY_VERIFY(shown(view, QStringLiteral("updateBanner")));
        QCOMPARE(textOf(view, QStringLiteral("updateTitle")), QStringLiteral("Có bản cập nhật mới 1.9.7"));
        QCOMPARE(textOf(view, QStringLiteral("updateNotes")), QStringLiteral("Sửa lỗi in hóa đơn"));
        QVERIFY(shown(view, QStringLiteral("updateNowButton")));
        // A mandatory update offers no way to put it off: mandatory true expects the button
        // hidden, false expects it shown.
        QCOMPARE(shown(view, QStringLiteral("updateLaterButton")), !mandatory);
        // The banner keeps the height of what it holds; its texts and buttons stay inside it, readable
        // and clear of the window buttons' corner.
        QQuickItem *banner = view.find(QStringLiteral("updateBanner"));
        const QRectF bannerRect = banner->mapRectToScene(QRectF(0, 0, banner->width(), banner->height()));
        QVERIFY(banner->height() >= ThemeConst::chromeStripHeight);
        // The window buttons' area in scene coordinates, against the top right edge. The item
        // rectangles are mapped to the scene too, so that they can be compared with it.
        const QRectF corner(width - ThemeConst::windowButtonsWidth, 0, ThemeConst::windowButtonsWidth,
                            ThemeConst::chromeStripHeight);
        const QStringList inside{QStringLiteral("updateTitle"), QStringLiteral("updateNowButton"),
                                 QStringLiteral("updateLaterButton")};
        for (const QString &name : inside) {
            QQuickItem *item = view.find(name);
            // In the mandatory case updateLaterButton is hidden, so its geometry is not checked.
            // It must still exist in the tree, because the item is used without a null check.
            if (!item->isVisible())
                continue;
            const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            // The half pixel on each side allows for fractional positions from the layout.
            QVERIFY2(bannerRect.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect), qPrintable(name));
            // Rectangles that merely touch do not intersect, so a button may end exactly where the
            // corner begins.
            QVERIFY2(!rect.intersects(corner), qPrintable(name));
        }
        // The branch row keeps inside the page's margins.
        for (const char *name : {"branchChip", "signOutButton"}) {
            QQuickItem *item = view.find(QString::fromLatin1(name));
            const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            QVERIFY2(rect.left() >= ThemeConst::spacingM
                         && rect.right() <= width - ThemeConst::spacingM,
                     name);
        }
        QQuickItem *title = view.find(QStringLiteral("updateTitle"));
        // A title squeezed or elided to fit would still pass the containment check above, so its
        // width and its truncated flag are checked separately.
        QVERIFY(title->width() >= 120);
        QVERIFY(!title->property("truncated").toBool());
        if (!mandatory) {
            QVERIFY(view.click(QStringLiteral("updateLaterButton")));
            QTRY_VERIFY(!shown(view, QStringLiteral("updateBanner")));
        }
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void englishTexts()
    {
        ViewHarness view(sandbox::baseUrl());
        signIn(view);
        // Set before the load, so the page is built with English texts from the start.
        L10n::setLocale(QStringLiteral("en"));
        QVERIFY(view.load(QStringLiteral("launcher")));
        QTRY_VERIFY(shown(view, QStringLiteral("group_sales")));
        QCOMPARE(textOf(view, QStringLiteral("groupTitle_sales")), QStringLiteral("SALES"));
        QCOMPARE(textOf(view, QStringLiteral("signOutButton")), QStringLiteral("Sign out"));
        QQuickItem *pos = view.find(QStringLiteral("tile_pos"));
        QVERIFY(pos);
        QCOMPARE(pos->property("label").toString(), QStringLiteral("F&B POS"));
        // The view stays open while the language changes. The label is compared without polling,
        // so the tile has to follow the new locale at once.
        L10n::setLocale(QStringLiteral("vi"));
        QCOMPARE(view.find(QStringLiteral("tile_pos"))->property("label").toString(), QStringLiteral("POS FnB"));
    }

    // The bell over every page: two waiting orders, a tap stops them and opens the pending orders.
    void ringingBell()
    {
        ViewHarness view(sandbox::baseUrl());
        signIn(view);
        QVERIFY(view.load(QStringLiteral("launcher")));
        QVERIFY(!shown(view, QStringLiteral("ringingBell")));
        int opened = 0;
        // Stands in for the page of pending orders: the bell's tap must reach this opener through
        // the notifier, and the counter shows how often it did.
        view.scope().notifier().setPendingConfirmOpener([&opened] { ++opened; });
        // Rings are counted by id: "o1" and "o2" make the bell say 2.
        RingController::instance().ring(QStringLiteral("o1"));
        RingController::instance().ring(QStringLiteral("o2"));
        QTRY_VERIFY(shown(view, QStringLiteral("ringingBell")));
        // At the bottom right of the window, 18 px in.
        QQuickItem *bell = view.find(QStringLiteral("ringingBell"));
        const QRectF placed = bell->mapRectToScene(QRectF(0, 0, bell->width(), bell->height()));
        QCOMPARE(placed.right(), view.window()->width() - 18.0);
        QCOMPARE(placed.bottom(), view.window()->height() - 18.0);
        QCOMPARE(textOf(view, QStringLiteral("bellText")), QStringLiteral("2 món mới — bấm để xem"));
        // With only "o1" left the text loses its number. It is read without polling, so it has to
        // change within clear().
        RingController::instance().clear(QStringLiteral("o2"));
        QCOMPARE(textOf(view, QStringLiteral("bellText")), QStringLiteral("Món mới — bấm để xem"));
        QVERIFY(view.click(QStringLiteral("ringingBell")));
        QTRY_VERIFY(!shown(view, QStringLiteral("ringingBell")));
        // One tap both clears the remaining ring and runs the opener, exactly once.
        QCOMPARE(RingController::instance().ringCount(), 0);
        QCOMPARE(opened, 1);
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // The kitchen's flash: a fading blink over the window that takes no input; again from the start.
    // Nothing of it is made before the first one.
    void kitchenFlash()
    {
        ViewHarness view(sandbox::baseUrl());
        QVERIFY(view.load(QStringLiteral("launcher")));
        QVERIFY(!view.find(QStringLiteral("kdsFlash")));
        RingController::instance().flashKds();
        // Looked up without polling, so flashKds() has to create the item before it returns.
        QQuickItem *flash = view.find(QStringLiteral("kdsFlash"));
        QVERIFY(flash);
        QVERIFY(flash->property("progress").toDouble() < 0.2);
        QVERIFY(flash->isVisible());
        // Read just after the start, the opacity must still be near its 0.38 peak; the lower bound
        // leaves room for the fade to have begun.
        QVERIFY(flash->opacity() > 0.3 && flash->opacity() <= 0.38);
        QVERIFY(!flash->isEnabled());
        // Getting past the middle first makes the restart visible: the second flash must take
        // progress from above 0.5 back to below 0.2.
        QTRY_VERIFY_WITH_TIMEOUT(flash->property("progress").toDouble() > 0.5, 3000);
        RingController::instance().flashKds();
        QVERIFY(flash->property("progress").toDouble() < 0.2);
        // The item hides when the flash ends but must not be destroyed, as the same pointer is
        // read here.
        QTRY_VERIFY_WITH_TIMEOUT(!flash->isVisible(), 3000);
    }

    // Notices in the banner: an error with its text, "Xem" only with an opener, and its press.
    void noticesInTheBanner()
    {
        ViewHarness view(sandbox::baseUrl());
        QVERIFY(view.load(QStringLiteral("launcher")));
        AppNotifier &notifier = view.scope().notifier();
        notifier.appToast(QStringLiteral("Không lưu được"), true);
        QTRY_VERIFY(shown(view, QStringLiteral("appToast")));
        QCOMPARE(textOf(view, QStringLiteral("toastTitle")), QStringLiteral("Không lưu được"));
        // No opener is registered yet, so there is nothing for "Xem" to open.
        QVERIFY(!shown(view, QStringLiteral("toastAction")));

        int opened = 0;
        const quint64 handle = notifier.setPendingConfirmOpener([&opened] { ++opened; });
        NoticeOptions options;
        options.body = QStringLiteral("Bàn A3");
        options.showViewAction = true;
        options.osNotify = false;
        notifier.show(QStringLiteral("Khách gọi món"), options);
        // The new notice takes over the same title item, so this polls until the first text has
        // been replaced.
        QTRY_COMPARE(textOf(view, QStringLiteral("toastTitle")), QStringLiteral("Khách gọi món"));
        QTRY_VERIFY(shown(view, QStringLiteral("toastAction")));
        QCOMPARE(textOf(view, QStringLiteral("toastAction")), QStringLiteral("Xem"));
        QVERIFY(view.click(QStringLiteral("toastAction")));
        QCOMPARE(opened, 1);
        // The opener holds a reference to the local counter, so it is withdrawn before that
        // variable goes out of scope.
        notifier.releasePendingConfirmOpener(handle);
        QCOMPARE(view.takeWarnings(), QStringList());
    }
};

// This main creates a GUI application, which the harness's window needs.
QTEST_MAIN(TestLauncherScreenView)
#include "tst_launcher_screen_view.moc"
