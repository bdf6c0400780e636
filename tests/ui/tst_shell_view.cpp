// ctest-label: view
// The shell in its view: pages in the page stack (closed ones deleted once the view lets go), a view
// built later shows the pages already open, dialogs awaited through the real host, the banner.
#include "confirm_dialog_state.h"
#include "services/launch.h"
#include "support/view_harness.h"
#include "ui/app_shell.h"
#include "ui/quick_dialog_host.h"

#include <QQmlEngine>
#include <QQuickView>
#include <QtTest/QTest>

namespace {
// Awaits one dialog and keeps its answer.
struct AskedDialog {
    // Kept apart from the answer, because a cancelled dialog also leaves the answer empty and
    // could not be told from one that is still open.
    bool done = false;
    std::optional<bool> answer;
};

// The result is shared and passed by value, so the coroutine's frame keeps it alive even if a
// failed check ends the test function first. The shell is only referenced.
QCoro::Task<> askConfirm(AppShell &shell, std::shared_ptr<AskedDialog> out)
{
    auto request = ConfirmDialogState::request(QStringLiteral("Xoá món khỏi đơn?"), QStringLiteral("Món đã gửi bếp"));
    auto asking = shell.dialogs().ask(std::move(request));
    out->answer = co_await asking;
    out->done = true;
}
} // namespace

class TestShellView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The QPointers turn null when their object is deleted, which is how the test sees a page or
    // its state go without touching freed memory.
    void pagesOpenAndCloseInTheStack()
    {
        ViewHarness view;
        QVERIFY2(view.load(QStringLiteral("splash")), qPrintable(view.lastError()));
        QPointer<QObject> splashState = view.state();
        QVERIFY(view.find(QStringLiteral("splashScreen")));

        QVERIFY(view.shell().navigator().open(QStringLiteral("login-gate")));
        QPointer<QObject> loginState = view.state();
        QPointer<QQuickItem> loginPage = view.item();
        QVERIFY(loginState && loginState != splashState);
        // Waits for the way in to end, so that back() below closes a page that is fully shown.
        QTRY_VERIFY(loginPage->isVisible() && loginPage->opacity() == 1.0);

        QVERIFY(view.shell().navigator().back());
        // The closed page lives through its way out, then goes with its state.
        QTRY_VERIFY(!loginPage);
        // Checked without waiting: once the page item is gone its state must be gone too, while
        // the state of the page underneath lives on.
        QVERIFY(!loginState);
        QVERIFY(splashState);
        QTRY_VERIFY(view.find(QStringLiteral("splashScreen"))->isVisible());

        QVERIFY(view.shell().navigator().open(QStringLiteral("launcher")));
        QPointer<QObject> launcherState = view.state();
        // The stack holds splash and launcher at this point. Both states must be deleted, the
        // covered page's as well as the top one's.
        QVERIFY(view.shell().navigator().replaceAll(QStringLiteral("login-gate")));
        QTRY_VERIFY(!launcherState && !splashState);
        QCOMPARE(view.shell().navigator().depth(), 1);
        QTRY_VERIFY(view.find(QStringLiteral("loginGateScreen")));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void aViewBuiltLaterShowsTheOpenPages()
    {
        ViewHarness view;
        QVERIFY(view.load(QStringLiteral("splash")));
        QVERIFY(view.shell().navigator().open(QStringLiteral("launcher")));
        QPointer<QQuickItem> launcher = view.item();

        // A second frame over the same shell, as when the window's content is rebuilt.
        QQuickView second;
        second.engine()->addImportPath(QStringLiteral("qrc:/"));
        second.setResizeMode(QQuickView::SizeRootObjectToView);
        second.resize(800, 600);
        // Must come before setSource(), which creates the root object; the frame gets its shell as
        // an initial property.
        second.setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(&view.shell())}});
        second.setSource(QUrl(QStringLiteral("qrc:/Tillora/Root/AppFrame.qml")));
        QCOMPARE(second.status(), QQuickView::Ready);
        // The page must appear in the second window while the item taken from the first view still
        // exists.
        QTRY_VERIFY(launcher && ViewHarness::findIn(second.contentItem(), QStringLiteral("launcherScreen")));
        // With two frames over one shell, closing the page must still delete the item; a view that
        // kept hold of it would make the wait below fail.
        QVERIFY(view.shell().navigator().back());
        QTRY_VERIFY(!launcher);
    }

    void dialogsCompleteWithTheirResult_data()
    {
        // Either the object name of a button to click or one of two special words, "escape" and
        // "host gone".
        QTest::addColumn<QString>("act"); // what the user does
        QTest::addColumn<bool>("answered");
        QTest::newRow("confirm") << "confirmButton" << true;
        QTest::newRow("cancel") << "cancelButton" << false;
        QTest::newRow("escape") << "escape" << false;
        QTest::newRow("the host goes away") << "host gone" << false;
    }
    void dialogsCompleteWithTheirResult()
    {
        QFETCH(QString, act);
        QFETCH(bool, answered);
        ViewHarness view;
        QVERIFY(view.load(QStringLiteral("splash")));
        auto asked = std::make_shared<AskedDialog>();
        launch(askConfirm(view.shell(), asked));
        QTRY_VERIFY(view.find(QStringLiteral("confirmDialog")));
        QPointer<QQuickItem> dialog = view.find(QStringLiteral("confirmDialog"));
        // Key events go to the item with focus. An Escape sent before the dialog has it would miss
        // the dialog and leave the request open.
        QTRY_VERIFY(dialog->hasActiveFocus());

        // Besides keys and clicks, one row swaps in a host without a layer while the dialog is
        // open. The pending request must then end empty and not hang.
        if (act == QLatin1String("escape"))
            QTest::keyClick(view.window(), Qt::Key_Escape);
        else if (act == QLatin1String("host gone"))
            view.shell().setDialogHost(std::make_unique<QuickDialogHost>(nullptr));
        else
            QVERIFY(view.click(act));
        // Waits on done and not on the answer, which stays empty in three of the four rows.
        QTRY_VERIFY(asked->done);
        QCOMPARE(asked->answer.has_value(), answered);
        if (answered)
            QVERIFY(*asked->answer);
        // The answer arrives before the dialog has left the screen, so its deletion is awaited
        // separately.
        QTRY_VERIFY(!dialog);
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void theBannerShowsAndCloses()
    {
        ViewHarness view;
        QVERIFY(view.load(QStringLiteral("splash")));
        AppMessenger &messenger = view.shell().messenger();
        int actions = 0;
        AppBanner banner;
        banner.title = QStringLiteral("Có 2 đơn khách chờ xác nhận");
        banner.actionLabel = QStringLiteral("Xem");
        banner.action = [&] { ++actions; };
        messenger.show(banner);
        // The toast item is fetched once and watched through both banners below.
        QQuickItem *toast = view.find(QStringLiteral("appToast"));
        QVERIFY(toast);
        QTRY_COMPARE(toast->opacity(), 1.0);
        QCOMPARE(view.find(QStringLiteral("toastTitle"))->property("text").toString(), banner.title);
        // The first press runs the action and starts the fade. The toast is still on screen for
        // the second, which must not run the action again.
        QVERIFY(view.click(QStringLiteral("toastAction")));
        QVERIFY(view.click(QStringLiteral("toastAction"))); // a second quick press, while the banner fades out
        QCOMPARE(actions, 1);
        QTRY_VERIFY(!toast->isVisible());

        messenger.toast(QStringLiteral("Không gọi được máy chủ"), true);
        QTRY_COMPARE(toast->opacity(), 1.0);
        QVERIFY(view.click(QStringLiteral("appToast"))); // a press closes it
        // The messenger drops the banner at the press itself; only the item's fading out needs
        // waiting for.
        QVERIFY(!messenger.shown());
        QTRY_VERIFY(!toast->isVisible());
    }

    // A banner that comes while a dialog fills the window's height keeps clear of the dialog's actions
    // and takes no press: the tap meant for the dialog's button reaches it.
    void theBannerKeepsClearOfADialogsActions()
    {
        ViewHarness view;
        QVERIFY(view.load(QStringLiteral("splash")));
        // Only 300 pixels high, so that the dialog leaves little room for a banner to avoid it.
        view.window()->resize(900, 300);
        auto asked = std::make_shared<AskedDialog>();
        launch(askConfirm(view.shell(), asked));
        QTRY_VERIFY(view.find(QStringLiteral("confirmDialog")));
        view.shell().messenger().toast(QStringLiteral("Không gọi được máy chủ, vui lòng thử lại sau ít phút"), true);
        QQuickItem *toast = view.find(QStringLiteral("appToast"));
        // Measured only once the banner is fully shown, since its place may still change on the
        // way in.
        QTRY_COMPARE(toast->opacity(), 1.0);
        QQuickItem *button = view.find(QStringLiteral("confirmButton"));
        QVERIFY(button);
        // Both rectangles are mapped to scene coordinates, as items with different parents cannot
        // be compared in their own.
        const QRectF toastRect = toast->mapRectToScene(QRectF(0, 0, toast->width(), toast->height()));
        const QRectF buttonRect = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
        QVERIFY2(!toastRect.intersects(buttonRect), "the banner lies over the dialog's button");
        QVERIFY(view.click(QStringLiteral("confirmButton")));
        QTRY_VERIFY(asked->done);
        // First the presence of an answer, then its value: a press that missed the button would
        // not give true.
        QVERIFY(asked->answer && *asked->answer);
        QVERIFY(view.shell().messenger().shown()); // the press did not go to the banner
    }
};

// Creates a GUI application, which the windows and the simulated input need.
QTEST_MAIN(TestShellView)
#include "tst_shell_view.moc"
