// ctest-label: view
// The entry placeholders on screen: what each shows, the black-box tag of the sign-in and launcher
// pages, and texts that follow the session and the language.
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "services/black_box.h"
#include "support/view_harness.h"
#include "ui/app_shell.h"

#include <QtTest/QTest>

// Loads each entry page by its key into a fresh harness, waits until the page is visible, then
// compares one text item, the black-box screen and the collected warnings. The cases come from a
// table. The black-box screen is shared static state, so it is set to a known value before each
// load: that tells a page that writes its tag from one that leaves it alone. Cleanup puts the
// language back to Vietnamese, the language of the expected titles.
class TestEntryScreensView : public QObject
{
    Q_OBJECT

    static QString textOf(ViewHarness &view, const QString &name)
    {
        QQuickItem *item = view.find(name);
        // A missing item gives a marker with its name, so the comparison fails readably instead of
        // reading a property through null.
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }

private Q_SLOTS:
    void cleanup() { L10n::setLocale(QStringLiteral("vi")); }

    void eachShowsItsPage_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("textItem");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tag"); // black-box screen after opening; "" leaves it
        QTest::newRow("splash") << "splash" << "splashScreen" << "splashMessage" << "Đang khởi động hệ thống..." << "";
        QTest::newRow("login gate") << "login-gate" << "loginGateScreen" << "loginGateTitle" << "Đăng nhập nhân viên"
                                    << "login";
        QTest::newRow("forced PIN change") << "force-change-pin" << "forceChangePinScreen" << "forceChangePinTitle"
                                           << "Đổi mã PIN mặc định" << "";
        QTest::newRow("launcher") << "launcher" << "launcherScreen" << "branchChip" << "sala" << "launcher";
    }
    void eachShowsItsPage()
    {
        QFETCH(QString, key);
        QFETCH(QString, page);
        QFETCH(QString, textItem);
        QFETCH(QString, text);
        QFETCH(QString, tag);
        BlackBox::currentScreen = QStringLiteral("boot");
        ViewHarness view;
        QVERIFY2(view.load(key), qPrintable(view.lastError()));
        // The page is looked up anew on each try, so one that appears late still passes before the
        // timeout; the null test keeps isVisible off a missing item.
        QTRY_VERIFY(view.find(page) && view.find(page)->isVisible());
        QCOMPARE(textOf(view, textItem), text);
        QCOMPARE(BlackBox::currentScreen, tag.isEmpty() ? QStringLiteral("boot") : tag);
        QCOMPARE(view.takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestEntryScreensView)
#include "tst_entry_screens_view.moc"
