// ctest-label: integration
// The retail catalogue settings against the sandbox: the greeting and the devices it loads, the
// greeting saved trimmed (and empty when the document has none), a second save impossible while one
// runs, renaming a device (an empty name too; nothing on cancel) with the reload that starts again on
// the first tab, and the catalogue books' editor made anew each time its tab is shown.
#include "book_menu_dialog_states.h"
#include "catalogue_panel_state.h"
#include "support/json_metatype.h"
#include "support/json_test_util.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_messenger.h"

#include "widgets/confirm_dialog_state.h"
#include <QtTest/QTest>

using testjson::js;

namespace {

const QString kCatalogueSettings = QStringLiteral("/api/settings/catalogue");
const QString kCatalogueDevices = QStringLiteral("/api/settings/catalogue/devices");
const QString kCatalogueRename = QStringLiteral("/api/settings/catalogue/devices/rename");

} // namespace

// Each test runs signed in on a sandbox reset just for it, and takes from openCatalogue a panel
// whose first load has ended, well or badly. Replies for that load must therefore be scripted
// before openCatalogue, and replies to later actions after it or before, as long as they come
// ahead of the action.
class TestCataloguePanelState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<CataloguePanelState> openCatalogue()
    {
        auto panel = std::make_unique<CataloguePanelState>(*m_api, *m_shell);
        panel->reload();
        // QTRY_VERIFY leaves its function with a bare return when it fails, which a function
        // returning a pointer cannot hold; the void lambda takes that return. On a timeout the
        // test is marked failed, yet the panel is still handed back and the caller runs on.
        [&] { QTRY_VERIFY(!panel->loading()); }();
        return panel;
    }

private Q_SLOTS:
    void initTestCase() { useSandboxHome(); }
    void init()
    {
        sandbox::reset();
        signInAtSandbox(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        // Drops what the sign-in sent, so the request counts in the tests start from the panel's
        // own first load.
        sandbox::clearRequests();
    }
    // Runs after the test function has returned, so the panel, a local there, is gone before the
    // sign-in it was built on is released.
    void cleanup() { releaseSignIn(); }

    void loadsGreetingAndDevices()
    {
        auto panel = openCatalogue();
        QCOMPARE(panel->greeting(), QStringLiteral("Chào mừng quý khách đến Tillora Sala"));
        QCOMPARE(panel->devicesTitle(), QStringLiteral("Thiết bị catalogue (2)"));
        QCOMPARE(panel->devices().at(1).toMap().value(QStringLiteral("deviceId")).toString(), QStringLiteral("cat-sala-cua-vao"));
        // A device without a name gives an empty string; a missing key would read the same here.
        QCOMPARE(panel->devices().at(1).toMap().value(QStringLiteral("name")).toString(), QString());
        QCOMPARE(panel->currentTab(), 0);
        QVERIFY(panel->bookPanel());
        QCOMPARE(panel->bookPanel()->kind(), QStringLiteral("retail"));
    }

    void savesTheGreetingTrimmed_data()
    {
        QTest::addColumn<Json>("document");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Json>("sent");
        QTest::newRow("blanks") << js(R"({"welcomeText": "x"})") << QStringLiteral("  Xin chào  ") << js(R"({"welcomeText": "Xin chào"})");
        // The null QString means nothing is typed, so the greeting sent is the one the load left:
        // empty, as the document has no welcomeText.
        QTest::newRow("none in the document") << js(R"({"paymentMethods": []})") << QString() << js(R"({"welcomeText": ""})");
    }
    void savesTheGreetingTrimmed()
    {
        QFETCH(Json, document);
        QFETCH(QString, typed);
        QFETCH(Json, sent);
        sandbox::scriptReply("GET", kCatalogueSettings, document);
        auto panel = openCatalogue();
        if (!typed.isNull())
            panel->editGreeting(typed);
        // Holds the reply back for 200 ms so the second saveGreeting falls while the first still
        // runs. saving() must be true as soon as the first call returns, and the single logged
        // POST shows the second call sent nothing.
        sandbox::delayRoute("POST", kCatalogueSettings, 200);
        panel->saveGreeting();
        QVERIFY(panel->saving());
        panel->saveGreeting();
        QTRY_VERIFY(!panel->saving());
        const QList<Json> saves = sandbox::logged("POST", kCatalogueSettings);
        QCOMPARE(saves.size(), 1);
        QCOMPARE(sandbox::bodyOf(saves.first()), sent);
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã lưu cấu hình catalogue"));
    }

    void aFailedSaveKeepsTheText()
    {
        auto panel = openCatalogue();
        panel->editGreeting(QStringLiteral("Mới"));
        sandbox::script({{"method", "POST"}, {"path", sstr(kCatalogueSettings)}, {"status", 500},
                         {"body", {{"error", "Exception: Không lưu được cấu hình catalogue"}}}});
        panel->saveGreeting();
        QTRY_VERIFY(m_shell->messenger().isError());
        // The "Exception: " prefix of the server's error is not shown.
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Không lưu được cấu hình catalogue"));
        QVERIFY(!panel->saving());
        QCOMPARE(panel->greeting(), QStringLiteral("Mới"));
    }

    void renamesDevices_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("sent");
        QTest::newRow("a name") << QVariant(QStringLiteral("Cửa vào")) << true;
        // An empty name is still a valid QVariant, so it goes in as an answer; only the invalid
        // QVariant of the next row dismisses the dialog.
        QTest::newRow("empty") << QVariant(QString(QLatin1String(""))) << true;
        QTest::newRow("cancelled") << QVariant() << false;
    }
    void renamesDevices()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, sent);
        auto panel = openCatalogue();
        // Starts from the second tab so that the return to tab 0 after a rename can be seen; on a
        // cancel the tab must stay at 1.
        panel->selectTab(1);
        QVERIFY(!panel->bookPanel());
        if (answer.isValid())
            m_dialogs->answer(CatalogueDeviceNameDialogState::kKey, answer);
        else
            m_dialogs->dismiss(CatalogueDeviceNameDialogState::kKey);
        panel->renameDevice(QStringLiteral("cat-sala-ke-hat"));
        QTRY_COMPARE(m_dialogs->asked.size(), 1);
        QCOMPARE(m_dialogs->asked.first().state.value(QStringLiteral("name")).toString(), QStringLiteral("Kệ hạt điều"));
        if (!sent) {
            // Nothing signals a request that is not sent, so a stray POST gets 100 ms to appear.
            QTest::qWait(100);
            QVERIFY(sandbox::logged("POST", kCatalogueRename).isEmpty());
            QCOMPARE(panel->currentTab(), 1);
            return;
        }
        // The checks below do not wait, so the reload has to be finished by the time this message
        // shows.
        QTRY_COMPARE(m_shell->messenger().title(), QStringLiteral("Đã đổi tên thiết bị"));
        // The answer is pasted into the JSON text unescaped, so new rows need names without quotes
        // or backslashes.
        QCOMPARE(sandbox::bodyOf(sandbox::logged("POST", kCatalogueRename).first()),
                 js(QStringLiteral(R"({"device": "cat-sala-ke-hat", "name": "%1"})").arg(answer.toString()).toUtf8().constData()));
        // Reloaded, on the first tab.
        QCOMPARE(sandbox::logged("GET", kCatalogueDevices).size(), 2);
        QCOMPARE(panel->currentTab(), 0);
        QVERIFY(panel->bookPanel());
        QCOMPARE(panel->devices().first().toMap().value(QStringLiteral("name")).toString(), answer.toString());
    }

    // The editor tab loads again each time it is shown; edits not saved go with the old one.
    // Leaving the books' tab with a button not saved asks first: staying keeps it; going drops it, and
    // the tab shown again loads afresh.
    void bookTabStartsAfresh()
    {
        auto panel = openCatalogue();
        QPointer<BookMenuPanelState> first = panel->bookPanel();
        // The button is added only after the load, so the edit is made on the loaded book.
        QTRY_VERIFY(!first->loading());
        first->addHotspot();
        m_dialogs->answer(ConfirmDialogState::kKey, false);
        panel->selectTab(1);
        QTRY_COMPARE(m_dialogs->asked.size(), 1);
        // Gives a wrong switch time to happen after the refusal.
        QTest::qWait(20);
        QCOMPARE(panel->bookPanel(), first.data());
        QVERIFY(first->hasUnsavedEdits());
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        panel->selectTab(1);
        QTRY_VERIFY(!panel->bookPanel());
        panel->selectTab(0);
        QVERIFY(panel->bookPanel());
        // If the old editor is deleted, the QPointer is null, so a new one built at the same
        // address still counts as different.
        QVERIFY(panel->bookPanel() != first.data());
        QTRY_VERIFY(!panel->bookPanel()->loading());
        QVERIFY(!panel->bookPanel()->hasUnsavedEdits());
        // One load for each editor made: the first, and the one after coming back. Staying on the
        // tab loaded nothing.
        QCOMPARE(sandbox::logged("GET", QStringLiteral("/api/settings/book-menu")).size(), 2);
    }

    void aFailedLoad()
    {
        // Only the device list fails, and that fails the whole load, leaving no book editor even
        // on the first tab. The scripted error is used up by the first load, so the reload
        // succeeds.
        sandbox::script({{"method", "GET"}, {"path", sstr(kCatalogueDevices)}, {"status", 500},
                         {"body", {{"error", "Không tải được danh sách thiết bị"}}}});
        auto panel = openCatalogue();
        QVERIFY(panel->failed());
        QCOMPARE(panel->errorText(), QStringLiteral("Không tải được danh sách thiết bị"));
        QVERIFY(!panel->bookPanel());
        panel->reload();
        QTRY_VERIFY(!panel->loading());
        QVERIFY(!panel->failed());
        QVERIFY(panel->bookPanel());
    }
};

QTEST_MAIN(TestCataloguePanelState)
#include "tst_catalogue_panel_state.moc"
