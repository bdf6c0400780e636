// ctest-label: view
// The settings screen on screen: the rail from 820 wide and the chips below, a choice showing its
// section's panel, the customer display idled after the first frame; and the panel frame: the add
// button only with its label and its action, the title alone on its line below 620, the body's
// spinner, message and content by their precedence.
#include "settings_placeholder_panel_state.h"
#include "settings_screen_state.h"
#include "support/view_harness.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

// A missing item and a hidden one both give false, so a negated check also passes when nothing
// bears the name. isVisible() also takes the ancestors into account: an item under a hidden parent
// counts as not shown.
bool settingsShown(ViewHarness &view, const QString &name)
{
    QQuickItem *item = view.find(name);
    return item && item->isVisible();
}

// A missing item gives "<no name>" with the name filled in, so a failed comparison prints which
// item was not found. Inside QTRY_COMPARE the lookup runs again on each attempt, so it picks up a
// panel that is created late.
QString settingsText(ViewHarness &view, const QString &name)
{
    QQuickItem *item = view.find(name);
    return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
}

// Builds a root Item that holds the counters, with the scaffold as its child. The callbacks raise
// the counters through `parent`, so a test reads them from the root. The properties text is pasted
// unchanged into the scaffold's body: it has to be valid QML, with semicolons between bindings on
// the same line.
QByteArray scaffoldQml(int width, const QByteArray &properties)
{
    return "import QtQuick\nimport Tillora.Screens.Settings\nItem {\n  property int refreshed: 0\n"
           "  property int added: 0\n  SettingsPanelScaffold {\n    id: frame\n    width: " +
           QByteArray::number(width) + "\n    height: 400\n    title: \"Nhân viên\"\n"
           "    refreshAction: () => parent.refreshed++\n    " + properties + "\n  }\n}\n";
}

} // namespace

// Qt Test runs each slot once per row of its _data slot, and each run builds its own ViewHarness,
// so no width, click or counter carries over. The first three tests load the whole settings
// screen; the others load a small QML snippet around a single component.
class TestSettingsScreenView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The window's width less the frame around the page gives the navigator exactly 820 or 819.
    void railOrChips_data()
    {
        QTest::addColumn<int>("navigatorWidth");
        QTest::addColumn<bool>("rail");
        QTest::newRow("1280") << 1280 << true;
        QTest::newRow("820") << 820 << true;
        QTest::newRow("819") << 819 << false;
        QTest::newRow("700") << 700 << false;
    }
    void railOrChips()
    {
        QFETCH(int, navigatorWidth);
        QFETCH(bool, rail);
        ViewHarness view;
        QVERIFY2(view.load(QStringLiteral("settings")), qPrintable(view.lastError()));
        QQuickItem *tab = view.find(QStringLiteral("settingsTab"));
        QVERIFY(tab);
        // What the page takes up beside the navigator, measured rather than fixed. If it were 40,
        // the row for 820 would set the window to 860. This relies on the difference staying the
        // same at every tested width, which the wait on the tab's width confirms before anything
        // else is checked.
        const int frame = view.window()->width() - int(tab->width());
        view.window()->setWidth(navigatorWidth + frame);
        QTRY_COMPARE(tab->width(), double(navigatorWidth));
        QCOMPARE(settingsShown(view, QStringLiteral("settingsRail")), rail);
        // Checked along with the rail, so that a width showing both or neither fails as well.
        QCOMPARE(settingsShown(view, QStringLiteral("settingsChipStrip")), !rail);
        // It opens on the staff section, whose panel names it.
        QTRY_COMPARE(settingsText(view, QStringLiteral("settingsPanelTitle")), QStringLiteral("Nhân sự & Phân quyền"));
        QVERIFY(view.takeWarnings().isEmpty());
    }

    // A rail entry or a chip shows its section's panel; the old panel's view is gone.
    void choosingASection_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("choice");
        QTest::newRow("rail") << 1280 << "settingsRailEntry_integrations";
        QTest::newRow("chip") << 700 << "settingsChip_integrations";
    }
    void choosingASection()
    {
        QFETCH(int, width);
        QFETCH(QString, choice);
        // The size is the second argument, so a base URL has to come before it. The width has to
        // suit the row's choice: 1280 brings up the rail entry, 700 the chip.
        ViewHarness view(QStringLiteral("http://127.0.0.1:9"), QSize(width, 800));
        QVERIFY2(view.load(QStringLiteral("settings")), qPrintable(view.lastError()));
        auto *state = view.stateAs<SettingsScreenState>();
        QVERIFY(state);
        // QPointer turns null when the panel object is destroyed, where a raw pointer would
        // dangle. It has to be taken before the click, while the old panel is still the current
        // one.
        QPointer<SettingsPanelState> first = state->tab()->panel();
        QVERIFY(view.click(choice));
        // Compared without waiting, so the key has to change during the click itself; only the
        // view may follow later.
        QCOMPARE(state->tab()->currentKey(), QStringLiteral("integrations"));
        QTRY_COMPARE(settingsText(view, QStringLiteral("settingsPanelTitle")), QStringLiteral("Liên kết"));
        // The section's own panel, not the placeholder of a section without one.
        QTRY_VERIFY(view.find(QStringLiteral("integrationsPanel")));
        // Comes after the wait for the real panel; earlier, the placeholder could be absent merely
        // because nothing had loaded yet.
        QVERIFY(!view.find(QStringLiteral("settingsPlaceholderLabel")));
        QTRY_VERIFY(first.isNull());
        QVERIFY(view.takeWarnings().isEmpty());
    }

    void idlesTheCustomerDisplayAfterTheFirstFrame()
    {
        ViewHarness view;
        QVERIFY2(view.load(QStringLiteral("settings")), qPrintable(view.lastError()));
        auto *state = view.stateAs<SettingsScreenState>();
        QVERIFY(state);
        QTRY_VERIFY(state->displayIdled());
        // Once: later frames change nothing.
        QSignalSpy idled(state, &SettingsScreenState::customerDisplayIdled);
        QVERIFY(view.click(QStringLiteral("settingsRailEntry_print")));
        QTRY_COMPARE(settingsText(view, QStringLiteral("settingsPanelTitle")), QStringLiteral("Bill & Tem nhãn"));
        QCOMPARE(idled.count(), 0);
    }

    void addButton_data()
    {
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<bool>("shown");
        // The rows that lack a property leave it unset instead of giving it an empty value, so
        // they also test the scaffold's defaults.
        QTest::newRow("label and action") << QByteArray("addLabel: \"Thêm\"; addAction: () => parent.added++") << true;
        QTest::newRow("label only") << QByteArray("addLabel: \"Thêm\"") << false;
        QTest::newRow("action only") << QByteArray("addAction: () => parent.added++") << false;
    }
    void addButton()
    {
        QFETCH(QByteArray, properties);
        QFETCH(bool, shown);
        ViewHarness view;
        QVERIFY2(view.loadQml(scaffoldQml(900, properties)), qPrintable(view.lastError()));
        QCOMPARE(settingsShown(view, QStringLiteral("settingsPanelAdd")), shown);
        // Clicked in every row, because scaffoldQml always sets the refresh action: refreshing
        // must work whether or not the add button is shown.
        QVERIFY(view.click(QStringLiteral("settingsPanelRefresh")));
        QCOMPARE(view.item()->property("refreshed").toInt(), 1);
        if (shown) {
            QVERIFY(view.click(QStringLiteral("settingsPanelAdd")));
            QCOMPARE(view.item()->property("added").toInt(), 1);
        }
        QVERIFY(view.takeWarnings().isEmpty());
    }

    // The header is the frame less 18 on each side: 619 and 620 wide.
    void titleLine_data()
    {
        QTest::addColumn<int>("headerWidth");
        QTest::addColumn<bool>("ownLine");
        QTest::newRow("619") << 619 << true;
        QTest::newRow("620") << 620 << false;
    }
    void titleLine()
    {
        QFETCH(int, headerWidth);
        QFETCH(bool, ownLine);
        ViewHarness view;
        // The 36 makes up for both side margins: a header of 619 needs a frame of 655, and one of
        // 620 a frame of 656. The add action does nothing, as it is there only to make the button
        // appear.
        QVERIFY2(view.loadQml(scaffoldQml(headerWidth + 36, "addLabel: \"Thêm\"; addAction: () => {}")),
                 qPrintable(view.lastError()));
        QQuickItem *title = view.find(QStringLiteral("settingsPanelTitleBox"));
        QQuickItem *refresh = view.find(QStringLiteral("settingsPanelRefresh"));
        QQuickItem *add = view.find(QStringLiteral("settingsPanelAdd"));
        QVERIFY(title && refresh && add);
        QCOMPARE(title->width(), ownLine ? double(headerWidth) : 260.0);
        // On a line of its own the title ends above the refresh button; on a shared line the two
        // overlap vertically, so the comparison must be false. These positions are relative to
        // each item's parent, so the checks hold only while the title box and both buttons share
        // one parent.
        QCOMPARE(refresh->y() >= title->y() + title->height(), ownLine);
        // The buttons end at the header's right edge, the add button last.
        QCOMPARE(add->x() + add->width(), double(headerWidth));
        QVERIFY(refresh->x() < add->x());
    }

    void bodyByState_data()
    {
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<QString>("shown");
        QTest::newRow("loading beats an error") << QByteArray("loading: true; error: \"Mất kết nối\"")
                                                << "settingsStateSpinner";
        // Only null and undefined mean no error. A plain truthiness test in QML would treat "" as
        // no error and show the content instead of the message.
        QTest::newRow("an empty error is still one") << QByteArray("error: \"\"") << "settingsStateMessage";
        QTest::newRow("an error") << QByteArray("error: \"Mất kết nối\"") << "settingsStateMessage";
        QTest::newRow("no error") << QByteArray("error: null") << "settingsStateContent";
        QTest::newRow("undefined") << QByteArray("error: undefined") << "settingsStateContent";
    }
    void bodyByState()
    {
        QFETCH(QByteArray, properties);
        QFETCH(QString, shown);
        ViewHarness view;
        // The root has a fixed size because the state view fills it, and the Text child stands for
        // the panel's content. The retry handler counts on the root, as the scaffold's callbacks
        // do.
        const QByteArray qml = "import QtQuick\nimport Tillora.Screens.Settings\nItem {\n  width: 600; height: 400\n"
                               "  property int retried: 0\n  SettingsStateView {\n    anchors.fill: parent\n    " +
                               properties + "\n    onRetry: parent.retried++\n    Text { text: \"rows\" }\n  }\n}\n";
        QVERIFY2(view.loadQml(qml), qPrintable(view.lastError()));
        // Going through all three names proves that exactly one is shown: with loading and an
        // error both set, the spinner must be visible and the message and content must not.
        for (const QString &name : {QStringLiteral("settingsStateSpinner"), QStringLiteral("settingsStateMessage"),
                                    QStringLiteral("settingsStateContent")})
            QCOMPARE(settingsShown(view, name), name == shown);
        // The retry button belongs to the message, so it is clicked only in those rows, the one
        // with the empty error included.
        if (shown == QLatin1String("settingsStateMessage")) {
            QVERIFY(settingsShown(view, QStringLiteral("inlineMessageRetry")));
            QVERIFY(view.click(QStringLiteral("inlineMessageRetry")));
            QCOMPARE(view.item()->property("retried").toInt(), 1);
        }
        QVERIFY(view.takeWarnings().isEmpty());
    }
};

// Creates a GUI application, which the harness's window needs; the guiless variant of this macro
// would not do here.
QTEST_MAIN(TestSettingsScreenView)
#include "tst_settings_screen_view.moc"
