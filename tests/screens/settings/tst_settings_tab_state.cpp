// ctest-label: integration
// The settings navigator against the sandbox: it opens on "users" every time, keeps one panel alive,
// opens a section's panel anew (and loads it again) on every choice and when the layout crosses the
// rail's width, and a panel left while its reply is on its way applies nothing, whether the reply
// comes, fails or is lost.
#include "api_client.h"
#include "settings_placeholder_panel_state.h"
#include "settings_screen_state.h"
#include "settings_tab_state.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "support/quick_retries.h"
#include "support/sandbox.h"
#include "ui/app_shell.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

struct TabPanelRecord {
    int started = 0;
    int arrived = 0;
    int applied = 0;
};

// A panel that reads the staff list, counting what reaches it and what it applies.
class TabRecordingPanel : public SettingsPanelState
{
public:
    TabRecordingPanel(ApiService &api, std::shared_ptr<TabPanelRecord> record) : m_api(api), m_record(std::move(record)) {}

    int rows = -1;

protected:
    QCoro::Task<> load() override
    {
        const auto ticket = begin(m_slot);
        // The panel may be gone after the wait: only locals until the ticket says otherwise.
        const std::shared_ptr<TabPanelRecord> record = m_record;
        ++record->started;
        setLoading(true);
        Json reply;
        QString failure;
        bool failed = false;
        try {
            reply = co_await m_api.settings().getSettingsUsers();
        } catch (const ApiException &e) {
            failed = true;
            failure = e.message;
        }
        ++record->arrived;
        if (!ticket)
            co_return;
        ++record->applied;
        setLoading(false);
        if (failed)
            setError(failure);
        else
            rows = int(reply.size());
    }

private:
    ApiService &m_api;
    std::shared_ptr<TabPanelRecord> m_record;
    RequestSlot m_slot;
};

} // namespace

class TestSettingsTabState : public QObject
{
    Q_OBJECT
    std::unique_ptr<ApiService> m_api;
    std::unique_ptr<AppShell> m_shell;
    std::shared_ptr<TabPanelRecord> m_record;

    SettingsPanelContext context() { return {*m_api, *m_shell}; }
    // "users" is the recording panel, every other section its placeholder.
    SettingsPanelTable recordingPanels()
    {
        SettingsPanelTable panels;
        auto record = m_record;
        panels.insert(QStringLiteral("users"),
                      {.section = QStringLiteral("users"),
                       .view = QUrl(QStringLiteral("qrc:/unused.qml")),
                       .makeState = [record](const SettingsPanelContext &c) -> SettingsPanelState * {
                           return new TabRecordingPanel(c.api, record);
                       }});
        return panels;
    }
    static QString placeholderKey(const SettingsTabState &tab)
    {
        auto *placeholder = qobject_cast<SettingsPlaceholderPanelState *>(tab.panel());
        return placeholder ? placeholder->sectionKey() : QString();
    }

private Q_SLOTS:
    void init()
    {
        sandbox::reset();
        m_api = std::make_unique<ApiService>(sandbox::baseUrl(), std::nullopt, std::nullopt);
        m_shell = std::make_unique<AppShell>();
        m_record = std::make_shared<TabPanelRecord>();
    }
    void cleanup()
    {
        m_shell.reset();
        m_api.reset();
    }

    void opensOnUsersEveryTime()
    {
        // No panels of their own: the sections' placeholders show which section is open.
        {
            SettingsTabState first(context(), {});
            QCOMPARE(first.currentKey(), QStringLiteral("users"));
            QCOMPARE(placeholderKey(first), QStringLiteral("users"));
            QCOMPARE(first.panelView(), SettingsPanels::placeholderView());
            QCOMPARE(first.sections().size(), 12);
            first.select(QStringLiteral("branches"));
            QCOMPARE(first.currentKey(), QStringLiteral("branches"));
            QCOMPARE(placeholderKey(first), QStringLiteral("branches"));
        }
        SettingsTabState again(context(), {});
        QCOMPARE(again.currentKey(), QStringLiteral("users"));
        QCOMPARE(placeholderKey(again), QStringLiteral("users"));
    }

    // The current section again, or a key that is no section: nothing changes, nothing reloads.
    void choicesThatChangeNothing()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/settings/users"), Json::array({Json::object()}));
        SettingsTabState tab(context(), recordingPanels());
        QPointer<SettingsPanelState> panel = tab.panel();
        QSignalSpy keys(&tab, &SettingsTabState::currentKeyChanged);
        QSignalSpy panels(&tab, &SettingsTabState::panelChanged);
        tab.select(QStringLiteral("users"));
        tab.select(QStringLiteral("settings"));
        tab.select(QString());
        QCOMPARE(keys.count(), 0);
        QCOMPARE(panels.count(), 0);
        QCOMPARE(tab.panel(), panel.data());
        QCOMPARE(m_record->started, 1);
        QTRY_COMPARE(m_record->applied, 1);
        QCOMPARE(static_cast<TabRecordingPanel *>(panel.data())->rows, 1);
    }

    // Leaving "users" while its read is on its way: the reply, its failure or its loss reach a panel
    // that is closed and apply nothing; the navigator shows the new section.
    void leavingWhileTheReplyIsOnItsWay_data()
    {
        QTest::addColumn<Json>("script");
        QTest::newRow("the reply comes") << Json{{"status", 200}, {"body", Json::array({Json::object()})}};
        QTest::newRow("it fails") << Json{{"status", 500}, {"body", {{"error", "Lỗi máy chủ"}}}};
        QTest::newRow("it is lost") << Json{{"drop", true}, {"times", 3}};
    }
    void leavingWhileTheReplyIsOnItsWay()
    {
        QFETCH(Json, script);
        // A lost read is tried again at once: the closed panel's ending is what counts, not the pauses.
        const QuickRetries quick;
        script["method"] = "GET";
        script["path"] = "/api/settings/users";
        script["delay_ms"] = 300;
        sandbox::script(script);
        SettingsTabState tab(context(), recordingPanels());
        QPointer<SettingsPanelState> left = tab.panel();
        QVERIFY(left->loading());
        QTRY_VERIFY(!sandbox::logged("GET", QStringLiteral("/api/settings/users")).isEmpty());

        tab.select(QStringLiteral("branches"));
        QVERIFY(!left.isNull() && !left->isOpen());
        QCOMPARE(placeholderKey(tab), QStringLiteral("branches"));

        QTRY_COMPARE_WITH_TIMEOUT(m_record->arrived, 1, 5000);
        QCOMPARE(m_record->applied, 0);
        QVERIFY(left.isNull()); // and the navigator let go of it
        QCOMPARE(tab.currentKey(), QStringLiteral("branches"));
        QCOMPARE(placeholderKey(tab), QStringLiteral("branches"));
        QVERIFY(tab.panel()->isOpen());
    }

    // A closed panel that still exists (its view is on its way out) ignores its reply too, and loads
    // nothing more.
    void aClosedPanelIgnoresItsReply()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/settings/users"), Json::array({Json::object()}), 200);
        TabRecordingPanel panel(*m_api, m_record);
        panel.reload();
        QVERIFY(panel.loading());
        panel.close();
        QTRY_COMPARE_WITH_TIMEOUT(m_record->arrived, 1, 5000);
        QCOMPARE(m_record->applied, 0);
        QVERIFY(panel.loading());
        QCOMPARE(panel.rows, -1);
        panel.reload();
        QCOMPARE(m_record->started, 1);
    }

    // Each choice opens the section's panel anew, which loads afresh; the old one is closed.
    void reopeningASectionLoadsItAgain()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/settings/users"), Json::array(), 0);
        SettingsTabState tab(context(), recordingPanels());
        QPointer<SettingsPanelState> first = tab.panel();
        tab.select(QStringLiteral("tables"));
        QVERIFY(!first.isNull() && !first->isOpen());
        tab.select(QStringLiteral("users"));
        QVERIFY(tab.panel() != first.data());
        QVERIFY(tab.panel()->isOpen());
        QCOMPARE(m_record->started, 2);
        QTRY_COMPARE(m_record->applied, 1);
    }

    // Crossing 820 switches rail and chips; the panel stays as it is (unsaved work included).
    void crossingTheRailWidth()
    {
        SettingsTabState tab(context(), recordingPanels());
        tab.select(QStringLiteral("branches"));
        QSignalSpy rails(&tab, &SettingsTabState::railChanged);
        QSignalSpy panels(&tab, &SettingsTabState::panelChanged);
        QPointer<SettingsPanelState> panel = tab.panel();
        tab.setWidth(1280);
        QVERIFY(tab.rail());
        tab.setWidth(820);
        QVERIFY(tab.rail());
        tab.setWidth(819.9);
        QVERIFY(!tab.rail());
        QCOMPARE(rails.count(), 1);
        tab.setWidth(700);
        tab.setWidth(820);
        QVERIFY(tab.rail());
        QCOMPARE(rails.count(), 2);
        QCOMPARE(panels.count(), 0);
        QCOMPARE(tab.panel(), panel.data());
        QVERIFY(panel->isOpen());
        QCOMPARE(tab.currentKey(), QStringLiteral("branches"));

        // The first width the view reports only sets the layout.
        SettingsTabState narrow(context(), recordingPanels());
        QSignalSpy narrowPanels(&narrow, &SettingsTabState::panelChanged);
        narrow.setWidth(700);
        QVERIFY(!narrow.rail());
        QCOMPARE(narrowPanels.count(), 0);

        // Before its layout the view reports a width of 0: that is no width, and the panel opens once.
        SettingsTabState laidOut(context(), recordingPanels());
        QSignalSpy laidOutPanels(&laidOut, &SettingsTabState::panelChanged);
        laidOut.setWidth(0);
        laidOut.setWidth(1366);
        QVERIFY(laidOut.rail());
        QCOMPARE(laidOutPanels.count(), 0);
    }

    // The customer display idles once, however often the view reports its first frame.
    void idlesTheDisplayOnce()
    {
        int idled = 0;
        SettingsScreenState screen(new SettingsTabState(context()), nullptr, [&idled] { ++idled; });
        QSignalSpy told(&screen, &SettingsScreenState::customerDisplayIdled);
        screen.firstFrameShown();
        screen.firstFrameShown();
        QCOMPARE(idled, 1);
        QCOMPARE(told.count(), 1);
    }
};

QTEST_MAIN(TestSettingsTabState)
#include "tst_settings_tab_state.moc"
