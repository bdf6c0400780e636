// ctest-label: integration
// The staff sign-in on screen against the sandbox: the grid of tiles on wide windows and of 2 or 3
// columns under 600, the search, the PIN dialog taking digits from the keyboard (and filling the
// window under 600), the administrator dialog whose keyboard types the user name only, and a whole
// sign-in through the real screens: a branch, a staff tile, four digits, the launcher.
#include "l10n.h"
#include "login_gate_screen_state.h"
#include "pin_dialog_state.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "services/black_box.h"
#include "support/sandbox.h"
#include "support/view_harness.h"
#include "tillora_pos_app_state.h"
#include "ui/app_shell.h"

#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest/QTest>

// Drives the sign-in screens in a real window and checks them through object names, item
// properties and the states behind them. The tests either load one screen or dialog by its key, or
// start at the splash and let a TilloraPosAppState on the harness's scope and shell move on to the
// launcher. Lists, focus and page changes arrive later than the call that causes them, so those
// checks poll with QTRY_VERIFY, and the plain checks after them rely on that wait. Where a test
// compares takeWarnings() with an empty list, a single collected warning fails it.
class TestLoginGateScreenView : public QObject
{
    Q_OBJECT

    // On screen and settled: visible, its page's entrance over.
    static bool shown(ViewHarness &view, const QString &name)
    {
        QQuickItem *item = view.find(name);
        // A missing item counts as not shown, so a negated check passes both for an item that is
        // hidden and for one that was not created.
        if (!item)
            return false;
        // An item's opacity property leaves out its parents: a tile keeps 1 while the page around
        // it is still at 0.4. Hence the walk up to the root.
        for (QQuickItem *at = item; at; at = at->parentItem()) {
            if (!at->isVisible() || at->opacity() < 1)
                return false;
        }
        return true;
    }
    // The tiles are named after the model row, so this turns a staff id into the number in
    // "staffTile_N". It gives -1 when the id is not in the list.
    static int rowOf(LoginGateScreenState &state, const QString &id)
    {
        StaffListModel &model = *state.staff();
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.data(model.index(row), StaffListModel::IdRole).toString() == id)
                return row;
        }
        return -1;
    }
    // Key presses on the window, wherever the focus is.
    static void typeKeys(ViewHarness &view, const QString &text)
    {
        // Qt's key codes for Latin letters and digits equal the upper-case character, so "a" is
        // sent as Qt::Key_A while the event's text stays "a"; "1" is the same either way. Other
        // characters may have no matching key code.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, view.window(), Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }

private Q_SLOTS:
    void init() { sandbox::reset(); }
    // Runs after a failed test too, so the switch to English in one test does not reach the texts
    // of the next.
    void cleanup() { L10n::setLocale(QStringLiteral("vi")); }

    void theGridFollowsTheWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("tiles"); // 150 x 122 tiles in wrapping rows
        QTest::addColumn<int>("columns"); // of the grid of small windows
        // The 0 is a filler: columns is compared only when tiles is false.
        QTest::newRow("wide") << QSize(1280, 800) << true << 0;
        // The shorter side picks the layout, so 560x900 and 1000x560 both get the grid. The column
        // count then follows the width: 400 gives 2, 560 and 1000 give 3.
        QTest::newRow("shorter side under 600, wide enough for 3") << QSize(560, 900) << false << 3;
        QTest::newRow("narrow: 2") << QSize(400, 800) << false << 2;
        QTest::newRow("low but wide") << QSize(1000, 560) << false << 3;
    }
    void theGridFollowsTheWindow()
    {
        QFETCH(QSize, window);
        QFETCH(bool, tiles);
        QFETCH(int, columns);
        ViewHarness view(sandbox::baseUrl(), window);
        QVERIFY2(view.load(QStringLiteral("login-gate")), qPrintable(view.lastError()));
        // Rows count from 0, so this is the seventh tile. Once it is shown the staff have arrived
        // and the entrance is over, and the checks below need no wait.
        QTRY_VERIFY(shown(view, QStringLiteral("staffTile_6")));
        QCOMPARE(shown(view, QStringLiteral("staffTiles")), tiles);
        // Exactly one of the two layouts may be on screen.
        QCOMPARE(shown(view, QStringLiteral("staffGrid")), !tiles);
        if (!tiles) {
            QQuickItem *grid = view.find(QStringLiteral("staffGrid"));
            QCOMPARE(grid->property("columns").toInt(), columns);
            QQuickItem *tile = view.find(QStringLiteral("staffTile_0"));
            // The grid's tiles stretch with the window, so their shape is checked and not their
            // size: 183 x 150 gives 122. The fixed 150 x 122 tile would give 123, so the two
            // shapes are not interchangeable here.
            QCOMPARE(qRound(tile->width() * 100 / tile->height()), 122);
        } else {
            QCOMPARE(view.find(QStringLiteral("staffTile_0"))->size(), QSizeF(150, 122));
        }
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // Seven staff on a terminal screen: the staff scroll inside the card and the administrator sign-in
    // stays in the window without scrolling the page.
    void adminSignInStaysInSight_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1024x768") << QSize(1024, 768);
    }
    void adminSignInStaysInSight()
    {
        QFETCH(QSize, window);
        ViewHarness view(sandbox::baseUrl(), window);
        QVERIFY2(view.load(QStringLiteral("login-gate")), qPrintable(view.lastError()));
        QTRY_VERIFY(shown(view, QStringLiteral("staffTile_6")));
        QQuickItem *admin = view.find(QStringLiteral("adminLoginButton"));
        // The button's own position is relative to its parent; only scene coordinates can be
        // compared with the window.
        const QRectF rect = admin->mapRectToScene(QRectF(0, 0, admin->width(), admin->height()));
        // A button that ends at 780 in a window 768 high fails, and the message prints that 780.
        QVERIFY2(QRectF(QPointF(0, 0), QSizeF(window)).contains(rect), qPrintable(QString::number(rect.bottom())));
        // The page itself must not be flickable while the staff area inside it is. If both were,
        // the button could be in sight now and still be scrolled away.
        QVERIFY(!view.find(QStringLiteral("screenFrameFlick"))->property("interactive").toBool());
        QQuickItem *staff = view.find(QStringLiteral("staffArea"));
        QVERIFY(staff->property("interactive").toBool());
        // Leaves room for at least one whole tile of 122.
        QVERIFY(staff->height() >= 130);
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void searchingNarrowsTheTiles()
    {
        ViewHarness view(sandbox::baseUrl());
        QVERIFY(view.load(QStringLiteral("login-gate")));
        QTRY_VERIFY(shown(view, QStringLiteral("staffTile_6")));
        QVERIFY(view.type(QStringLiteral("staffSearchField"), QStringLiteral("lan")));
        // The tiles are numbered by their row after filtering. With tile 1 gone and tile 0 still
        // shown, exactly one person matches "lan".
        QTRY_VERIFY(!view.find(QStringLiteral("staffTile_1")));
        QVERIFY(shown(view, QStringLiteral("staffTile_0")));
        QVERIFY(view.type(QStringLiteral("staffSearchField"), QStringLiteral("zz")));
        QTRY_VERIFY(shown(view, QStringLiteral("noMatchHint")));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void nobodyToShow_pointsToTheAdministratorSignIn()
    {
        // Scripted before the load, so that the screen's own request gets this answer. The one
        // user in it is an owner, whom the grid hides, so the list is not empty but nobody is left
        // to show.
        sandbox::script({{"method", "GET"}, {"path", "/api/users"}, {"status", 200},
                         {"body", Json::array({{{"id", "u1"}, {"name", "Chủ"}, {"username", "admin"}, {"role", "owner"}}})}});
        ViewHarness view(sandbox::baseUrl());
        QVERIFY(view.load(QStringLiteral("login-gate")));
        QTRY_VERIFY(shown(view, QStringLiteral("noStaffHint")));
        QVERIFY(shown(view, QStringLiteral("staffSearchField")));
        // The language changes while the screen is already up, and the next check does not wait:
        // the hint has to follow the new locale at once, without a reload.
        L10n::setLocale(QStringLiteral("en"));
        QCOMPARE(view.find(QStringLiteral("noStaffHint"))->property("secondLine").toString(),
                 QStringLiteral("Use \"Administrator sign-in\" below."));
    }

    void thePinDialogTakesTheKeyboard_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("a card") << QSize(1280, 800) << false;
        QTest::newRow("the whole window under 600") << QSize(420, 780) << true;
    }
    void thePinDialogTakesTheKeyboard()
    {
        QFETCH(QSize, window);
        QFETCH(bool, fullScreen);
        ViewHarness view(sandbox::baseUrl(), window);
        // Loads the dialog by its own key, without the staff screen or a chosen person.
        QVERIFY2(view.load(QString(PinDialogState::kKey)), qPrintable(view.lastError()));
        auto *state = view.stateAs<PinDialogState>();
        QVERIFY(state);
        QQuickItem *card = view.find(QStringLiteral("pinDialogCard"));
        QCOMPARE(card->width() == view.window()->width(), fullScreen);
        QCOMPARE(shown(view, QStringLiteral("pinDialogLogo")), fullScreen);
        // Key events go to the item with the focus, so typing before this point could lose digits.
        QTRY_VERIFY(view.find(QStringLiteral("pinKeyCapture"))->hasActiveFocus());

        // The PIN grows as 1, 13, then A adds nothing, Backspace leaves 1, the tap on the pad
        // makes 15 and the last two keys 1579. Keyboard and pad fill the same PIN.
        typeKeys(view, QStringLiteral("13"));
        QTest::keyClick(view.window(), Qt::Key_A);
        QTest::keyClick(view.window(), Qt::Key_Backspace);
        QTest::keyClick(view.window(), Qt::Key_Return); // ignored
        QCOMPARE(state->digitCount(), 1);
        QVERIFY(view.click(QStringLiteral("pinKey_5")));
        QCOMPARE(view.find(QStringLiteral("pinDots"))->property("filled").toInt(), 2);
        typeKeys(view, QStringLiteral("79"));
        // No confirm is pressed. The wait covers the delay between the fourth digit and the
        // closing.
        QTRY_VERIFY(!view.find(QStringLiteral("pinDialog"))); // closed by itself after the fourth digit
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void theAdministratorDialogTypesTheUserName()
    {
        ViewHarness view(sandbox::baseUrl(), QSize(1280, 700));
        QVERIFY(view.load(QStringLiteral("login-gate/admin-login-dialog")));
        QQuickItem *dialog = view.find(QStringLiteral("adminLoginDialog"));
        QVERIFY(dialog->property("compact").toBool()); // lower than 800
        QVERIFY(view.find(QStringLiteral("adminPinPad"))->property("compact").toBool());
        QTRY_VERIFY(view.find(QStringLiteral("adminUsernameField"))->property("text").isValid());
        // The field has the focus when the dialog opens: digits go into it, not into the PIN.
        typeKeys(view, QStringLiteral("admin12"));
        QCOMPARE(view.find(QStringLiteral("adminUsernameField"))->property("text").toString(), QStringLiteral("admin12"));
        QCOMPARE(view.find(QStringLiteral("adminPinDots"))->property("filled").toInt(), 0);

        // A tap on the pad still reaches the PIN after the typing went to the field.
        QVERIFY(view.click(QStringLiteral("pinKey_7")));
        QCOMPARE(view.find(QStringLiteral("adminPinDots"))->property("filled").toInt(), 1);
        QVERIFY(view.click(QStringLiteral("adminCloseButton")));
        QTRY_VERIFY(!view.find(QStringLiteral("adminLoginDialog")));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void signsInThroughTheRealScreens()
    {
        ViewHarness view(sandbox::baseUrl());
        QVERIFY(view.load(QStringLiteral("splash")));
        // Declared after the view whose scope and shell it uses, so it is destroyed before them.
        TilloraPosAppState root(view.scope(), view.shell());
        // A fixed answer keeps the test independent of the monitors of the machine it runs on.
        root.secondMonitor = [] { return false; };
        root.closeDisplay = nullptr;

        // Branch selection: tap Sala.
        QTRY_VERIFY(shown(view, QStringLiteral("branchTile_0")));
        QVERIFY(view.click(QStringLiteral("branchTile_0")));

        // The staff sign-in: tap the cashier, type her PIN.
        QTRY_VERIFY(shown(view, QStringLiteral("loginGateScreen")));
        auto *gate = view.stateAs<LoginGateScreenState>();
        QVERIFY(gate);
        const int row = rowOf(*gate, QStringLiteral("u-thungan"));
        // Without this check a missing cashier would show up only as a timeout on a tile called
        // "staffTile_-1".
        QVERIFY(row >= 0);
        QTRY_VERIFY(shown(view, QStringLiteral("staffTile_%1").arg(row)));
        QVERIFY(view.click(QStringLiteral("staffTile_%1").arg(row)));
        QTRY_VERIFY(shown(view, QStringLiteral("pinDialog")));
        QTRY_VERIFY(view.find(QStringLiteral("pinKeyCapture"))->hasActiveFocus());
        typeKeys(view, QStringLiteral("1357"));

        QTRY_VERIFY(shown(view, QStringLiteral("launcherScreen")));
        // The launcher must be the app's home as well as the page on screen.
        QCOMPARE(root.homeKey(), QStringLiteral("launcher"));
        // The tile was found by id; the user name shows that the same person is the one signed in.
        QCOMPARE(view.scope().auth()->user().value(QStringLiteral("username")).toString(), QStringLiteral("thungan.lan"));
        QVERIFY(!view.find(QStringLiteral("pinDialog")));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // The black box writes where each press landed; on the PIN pad those places would spell the PIN.
    void thePinPadLeavesNoPlacesInTheBlackBox()
    {
        QTemporaryDir trails;
        // The black box is static state shared by the process. It is reset first, and the folder
        // is set before init() so that the log opens in the temporary one.
        BlackBox::_reset();
        BlackBox::dirOverride = trails.path();
        BlackBox::init(QStringLiteral("main"));
        ViewHarness view(sandbox::baseUrl());
        QVERIFY(view.load(QStringLiteral("splash")));
        TilloraPosAppState root(view.scope(), view.shell());
        root.secondMonitor = [] { return false; };
        root.closeDisplay = nullptr;
        root.setWindow(view.window());

        QTRY_VERIFY(shown(view, QStringLiteral("branchTile_0")));
        QVERIFY(view.click(QStringLiteral("branchTile_0")));
        QTRY_VERIFY(shown(view, QStringLiteral("loginGateScreen")));
        auto *gate = view.stateAs<LoginGateScreenState>();
        QVERIFY(gate);
        const QString tile = QStringLiteral("staffTile_%1").arg(rowOf(*gate, QStringLiteral("u-thungan")));
        QTRY_VERIFY(shown(view, tile));
        QVERIFY(view.click(tile));
        QTRY_VERIFY(shown(view, QStringLiteral("pinDialog")));
        // Tapped and not typed, because only presses on the screen are of interest to the tap log.
        for (const QChar digit : QStringLiteral("1357"))
            QVERIFY(view.click(QStringLiteral("pinKey_") + digit));
        QTRY_VERIFY(shown(view, QStringLiteral("launcherScreen")));

        // The "main" in the name is the one given to init() above.
        QFile file(trails.filePath(QStringLiteral("bb_main_current.log")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList taps;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1String(" tap: ")))
                taps << line.section(QStringLiteral(" tap: "), 1);
        }
        // The branch and the person with their places; the four digits as one line without any.
        QCOMPARE(taps.size(), 3);
        QVERIFY(taps[0].startsWith(QLatin1Char('(')));
        QVERIFY(taps[1].startsWith(QLatin1Char('(')));
        QCOMPARE(taps[2], QStringLiteral("PIN entry on screen, places not recorded"));
        // The window is detached while it still exists, then the static state is put back, since
        // the temporary folder goes away when this function returns.
        root.setWindow(nullptr);
        BlackBox::_reset();
        BlackBox::dirOverride.clear();
    }
};

// Makes an application with GUI support, which the windows need.
QTEST_MAIN(TestLoginGateScreenView)
#include "tst_login_gate_screen_view.moc"
