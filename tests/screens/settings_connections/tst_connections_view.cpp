// ctest-label: view
// The "Kết nối" section on screen against the sandbox: it loads without a QML warning at the usual
// size and at its narrowest; the address and port fields show only in the automatic mode; a port that
// is no port is refused on the save press. The printer registry: a card expands on a tap and shows the
// fields of its connection, its OS printer field follows the connection list, and a new row opens;
// a tap on a row of the OS printer chooser ends it with that printer's name.
#include "connections_panel_state.h"
#include "printer_editor_chooser_dialog_state.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/save_guard.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"
#include "ui/app_messenger.h"

#include <QSignalSpy>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

namespace {

// Tells whether the named item exists and is effectively visible. A missing item counts as not
// shown, so a negated check also passes when the name is not in the scene. Visibility here is Qt's
// flag, including the parents' flags, not the scroll position: an item scrolled out of sight still
// counts as shown.
bool connViewShown(ViewHarness &view, const QString &name)
{
    QQuickItem *item = view.find(name);
    return item && item->isVisible();
}

// Signs in before loading, and waits for the auth state to finish loading before that. The result
// is that of the page load alone; on false the caller reads view.lastError().
bool openConnectionsSection(ViewHarness &view)
{
    runTask(view.scope().auth()->loaded());
    runTask(view.scope().auth()->login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala")));
    return view.load(QStringLiteral("settings"), {{QStringLiteral("shotSection"), QStringLiteral("connections")}});
}

// Scrolls the page so the item's top is in view, as a finger would.
void connViewScrollTo(ViewHarness &view, const QString &name)
{
    QQuickItem *list = view.find(QStringLiteral("connectionsScroller"));
    QQuickItem *item = view.find(name);
    // A missing list or item is not reported here; the page just stays where it is.
    if (!list || !item)
        return;
    // The y is measured against the moving content, not the window, so it does not depend on how
    // far the list is already scrolled.
    auto *content = qvariant_cast<QQuickItem *>(list->property("contentItem"));
    const qreal y = item->mapToItem(content, QPointF(0, 0)).y();
    // Content shorter than the list would give a negative limit, and std::clamp needs its upper
    // bound to be no less than its lower: content 500 in a list of 700 gives 0, not -200.
    const qreal most = std::max<qreal>(0, list->property("contentHeight").toReal() - list->height());
    // Leaves 8 pixels above the item. With an item at 900, content 1400 and a list of 600, the aim
    // of 892 is cut to the limit of 800.
    list->setProperty("contentY", std::clamp<qreal>(y - 8, 0, most));
}

// Gives null both when the panel is missing and when its "state" property holds another type, so
// callers verify it before use.
ConnectionsPanelState *connViewState(ViewHarness &view)
{
    QQuickItem *panel = view.find(QStringLiteral("connectionsPanel"));
    return panel ? qobject_cast<ConnectionsPanelState *>(panel->property("state").value<QObject *>()) : nullptr;
}

} // namespace

class TestConnectionsView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each data row too, so printers saved by one size of printerCards do
    // not reach the next.
    void init() { sandbox::reset(); }

    void showsAndEdits_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("narrow") << QSize(760, 700);
    }
    void showsAndEdits()
    {
        QFETCH(QSize, size);
        ViewHarness view(sandbox::baseUrl(), size);
        QVERIFY2(openConnectionsSection(view), qPrintable(view.lastError()));
        QTRY_VERIFY_WITH_TIMEOUT(connViewShown(view, QStringLiteral("connectionsScroller")), 10000);
        ConnectionsPanelState *state = connViewState(view);
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(state->measured(), 15000);
        QVERIFY(QQuickTest::qWaitForPolish(view.window()));
        QVERIFY(connViewShown(view, QStringLiteral("connectionsNetwork")));
        QVERIFY(connViewShown(view, QStringLiteral("connectionsNoJobs")));
        QVERIFY(connViewShown(view, QStringLiteral("cardTerminalAddressRow")));

        state->setCtMode(QStringLiteral("manual"));
        // The mode is set on the state directly, so the bindings may need a few turns of the event
        // loop; hence the retry.
        QTRY_VERIFY(!connViewShown(view, QStringLiteral("cardTerminalAddressRow")));
        state->setCtMode(QStringLiteral("auto"));
        QTRY_VERIFY(connViewShown(view, QStringLiteral("cardTerminalAddressRow")));

        connViewScrollTo(view, QStringLiteral("cardTerminalPort"));
        QVERIFY(QQuickTest::qWaitForPolish(view.window()));
        QVERIFY(view.type(QStringLiteral("cardTerminalPort"), QStringLiteral("abc")));
        // The field hands over its text unchecked: "abc" reaches the state, and only the save
        // press below refuses it.
        QTRY_COMPARE(state->ctPort(), QStringLiteral("abc"));
        connViewScrollTo(view, QStringLiteral("cardTerminalSave"));
        QVERIFY(QQuickTest::qWaitForPolish(view.window()));
        QVERIFY(view.click(QStringLiteral("cardTerminalSave")));
        QTRY_COMPARE(view.shell().messenger().title(), QStringLiteral("Cổng (port) phải là số nguyên từ 1 đến 65535"));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void printerCards_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("narrow") << QSize(760, 700);
    }
    void printerCards()
    {
        QFETCH(QSize, size);
        ViewHarness view(sandbox::baseUrl(), size);
        runTask(view.scope().auth()->loaded());
        runTask(view.scope().auth()->login(QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("sala")));
        // The config is read first and only its "printers" are replaced, so the other print
        // settings go back as they were read.
        Json config = runTask(view.api().settings().getAppSettings())["print_config"];
        config["printers"] = Json::parse(R"J([
            {"id": "bep", "connection": "lan", "ip": "10.0.0.5", "port": 9100, "label": "Bếp", "output": "kitchen_ticket"},
            {"id": "quay", "connection": "system", "systemName": "XP-80C (USB002)", "output": "receipt"}])J");
        Json body = Json::object();
        body["print_config"] = config;
        body["security_pin"] = "1234";
        // Must finish before the page loads, since the cards are expected from the page's own
        // first load.
        runTask(view.api().settings().saveAppSettings(body, RequestKey::make(QStringLiteral("t_"))));
        QVERIFY2(view.load(QStringLiteral("settings"), {{QStringLiteral("shotSection"), QStringLiteral("connections")}}),
                 qPrintable(view.lastError()));
        QTRY_VERIFY_WITH_TIMEOUT(connViewShown(view, QStringLiteral("connectionsScroller")), 10000);
        ConnectionsPanelState *state = connViewState(view);
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(state->measured(), 15000);
        // Waiting for the last seeded card first gives the next check meaning: before the cards
        // exist, "printerFields0" would be absent anyway.
        QTRY_VERIFY(connViewShown(view, QStringLiteral("printerCard1")));
        QVERIFY(!connViewShown(view, QStringLiteral("printerFields0")));

        connViewScrollTo(view, QStringLiteral("printerCard0"));
        QVERIFY(QQuickTest::qWaitForPolish(view.window()));
        QVERIFY(view.click(QStringLiteral("printerHeader0")));
        QTRY_VERIFY(connViewShown(view, QStringLiteral("printerIp0")));
        QVERIFY(!connViewShown(view, QStringLiteral("printerSystemName0")));
        state->setPrinterValue(0, QStringLiteral("connection"), QStringLiteral("system"));
        QTRY_VERIFY(connViewShown(view, QStringLiteral("printerSystemName0")));
        QVERIFY(!connViewShown(view, QStringLiteral("printerIp0")));
        QCOMPARE(state->printerTexts().at(0).ip, QStringLiteral("10.0.0.5")); // hidden, kept

        QVERIFY(view.type(QStringLiteral("printerId0"), QStringLiteral("bep-nong")));
        // The typed text replaces the old one: "bep" becomes "bep-nong", not "bepbep-nong".
        QTRY_COMPARE(state->printerTexts().at(0).id, QStringLiteral("bep-nong"));
        QTRY_VERIFY(view.find(QStringLiteral("printerTitle0"))->property("text").toString().contains(QStringLiteral("(bep-nong)")));

        connViewScrollTo(view, QStringLiteral("printerAdd"));
        QVERIFY(QQuickTest::qWaitForPolish(view.window()));
        QVERIFY(view.click(QStringLiteral("printerAdd")));
        // Two printers were seeded at 0 and 1, so the added one is 2, and its fields show without
        // a tap on its header.
        QTRY_VERIFY(connViewShown(view, QStringLiteral("printerFields2")));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void printerChooser()
    {
        ViewHarness view(sandbox::baseUrl(), QSize(760, 700));
        QVERIFY2(view.load(QString(PrinterEditorChooserDialogState::kKey)), qPrintable(view.lastError()));
        auto *state = qobject_cast<PrinterEditorChooserDialogState *>(view.state());
        QVERIFY(state);
        // The spy must be connected before the tap, because it records only signals sent after it
        // was made.
        QSignalSpy finished(state, &DialogState::finished);
        QTRY_VERIFY(connViewShown(view, QStringLiteral("printerChoice_3")));
        QVERIFY(view.click(QStringLiteral("printerChoice_3")));
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toString(), QStringLiteral("Label ZD220"));
        QCOMPARE(view.takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestConnectionsView)
#include "tst_connections_view.moc"
