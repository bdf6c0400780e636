// ctest-label: integration
// The guest devices section against the sandbox: only whether a PIN is set is held and shown (never
// the value, whether the server sends it in clear or as a flag), the factory warning; a new PIN is
// trimmed, refused when it is not four digits or a weak one (no manager prompt then), sent with the
// manager PIN and nothing else; a cancelled prompt sends nothing; a refusal keeps what was typed.
#include "devices_panel_state.h"
#include "screens/settings/staff_test_session.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QtTest/QTest>

using testjson::js;

namespace {

// Every property the view can read, as text.
QString devicesPanelProperties(const QObject &panel)
{
    QStringList out;
    const QMetaObject *meta = panel.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i)
        out << meta->property(i).read(&panel).toString();
    return out.join(u'|');
}

} // namespace

class TestDevicesPanelState : public QObject, protected StaffTestSession
{
    Q_OBJECT

    std::unique_ptr<DevicesPanelState> m_panel;

    DevicesPanelState &openPanel()
    {
        m_panel = std::make_unique<DevicesPanelState>(*m_api, *m_shell);
        m_panel->reload();
        [[maybe_unused]] const bool loaded = QTest::qWaitFor([this] { return !m_panel->loading(); }, 5000);
        return *m_panel;
    }
    QList<Json> settingsPosts() const { return sandbox::logged("POST", QStringLiteral("/api/settings/app")); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        useSandboxHome();
    }
    void init()
    {
        sandbox::reset();
        openStaffSession();
    }
    void cleanup()
    {
        m_panel.reset();
        releaseSignIn();
    }

    // The sandbox sends the PIN in clear, as the real server does: the panel keeps only "set".
    void showsOnlyWhetherAPinIsSet()
    {
        DevicesPanelState &panel = openPanel();
        QVERIFY(!panel.failed());
        QVERIFY(panel.pinSet());
        QVERIFY(panel.defaultWarning());
        QCOMPARE(panel.currentPinText(), QStringLiteral("••••"));
        QVERIFY(!devicesPanelProperties(panel).contains(QLatin1String("2580")));

        sandbox::request("POST", QStringLiteral("/__sandbox/settings/device-pin"), Json{{"as_flag", true}});
        panel.reload();
        QTRY_VERIFY(!panel.loading());
        QVERIFY(panel.pinSet());
        QVERIFY(panel.defaultWarning());
    }

    void notSet_data()
    {
        QTest::addColumn<QString>("document");
        QTest::newRow("missing") << R"({"ipad_pin_is_default": "true"})";
        QTest::newRow("null") << R"({"ipad_staff_pin": null, "ipad_pin_is_default": 1})";
        QTest::newRow("empty") << R"({"ipad_staff_pin": ""})";
        QTest::newRow("flag false") << R"({"ipad_staff_pin_set": false})";
    }
    // Nothing set shows "(chưa đặt)"; a warning that is not exactly true is none.
    void notSet()
    {
        QFETCH(QString, document);
        sandbox::scriptReply("GET", QStringLiteral("/api/settings/app"), Json::parse(document.toStdString()));
        DevicesPanelState &panel = openPanel();
        QVERIFY(!panel.pinSet());
        QVERIFY(!panel.defaultWarning());
        QCOMPARE(panel.currentPinText(), QStringLiteral("(chưa đặt)"));
    }

    // A failed load shows its message; a later one clears it.
    void loadFailure()
    {
        sandbox::script({{"method", "GET"}, {"path", "/api/settings/app"}, {"status", 500},
                         {"body", {{"error", "Exception: Không tải được cấu hình"}}}});
        DevicesPanelState &panel = openPanel();
        QVERIFY(panel.failed());
        QCOMPARE(panel.errorText(), QStringLiteral("Không tải được cấu hình"));
        panel.reload();
        QTRY_VERIFY(!panel.loading());
        QVERIFY(!panel.failed());
        QVERIFY(panel.pinSet());
    }

    void refusedBeforeThePrompt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString notFour = QStringLiteral("PIN phải đúng 4 chữ số");
        const QString weak = QStringLiteral("Mật khẩu quá dễ đoán (0000/1111/1234…). Hãy chọn 4 số khác.");
        QTest::newRow("empty") << "" << notFour;
        QTest::newRow("three") << "987" << notFour;
        QTest::newRow("letter") << "98a7" << notFour;
        QTest::newRow("4321") << "4321" << weak;
        QTest::newRow("the factory one") << " 2580 " << weak;
    }
    // Checks that fail never ask for the manager PIN and send nothing.
    void refusedBeforeThePrompt()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        DevicesPanelState &panel = openPanel();
        panel.editNewPin(typed);
        runTask(panel.save());
        QVERIFY(m_dialogs->asked.isEmpty());
        QVERIFY(settingsPosts().isEmpty());
        QCOMPARE(m_staffToasts, (QList<std::pair<QString, bool>>{{message, true}}));
    }

    // "9876" (a descending run other than 4321), typed with blanks around: asked for the manager PIN,
    // sent alone with it; the panel then shows a PIN set and no warning, and clears the field.
    void changesThePin()
    {
        DevicesPanelState &panel = openPanel();
        // Cancelled first: nothing sent, the field kept.
        m_dialogs->dismiss(QString(ManagerPinDialogState::kKey));
        panel.editNewPin(QStringLiteral(" 9876"));
        runTask(panel.save());
        QCOMPARE(askedDialogs(), QStringList{QString(ManagerPinDialogState::kKey)});
        QCOMPARE(askedMessage(0), QStringLiteral("Đổi mật khẩu (PIN) mở khóa thiết bị khách."));
        QVERIFY(settingsPosts().isEmpty());
        QCOMPARE(panel.newPin(), QStringLiteral(" 9876"));
        QVERIFY(m_staffToasts.isEmpty());

        panel.editNewPin(QStringLiteral("9876 "));
        m_dialogs->answer(QString(ManagerPinDialogState::kKey), QStringLiteral("8642"));
        QSignalSpy saving(&panel, &DevicesPanelState::savingChanged);
        runTask(panel.save());
        QCOMPARE(saving.count(), 2);
        const QList<Json> posts = settingsPosts();
        QCOMPARE(posts.size(), 1);
        QCOMPARE(qstr(sandbox::bodyOf(posts[0]).dump()), QStringLiteral(R"({"ipad_staff_pin":"9876","security_pin":"8642"})"));
        QVERIFY(panel.pinSet());
        QVERIFY(!panel.defaultWarning());
        QCOMPARE(panel.newPin(), QString());
        QCOMPARE(m_staffToasts.last(), (std::pair<QString, bool>{QStringLiteral("Đã đổi PIN thiết bị khách"), false}));
        // The server has it: the warning is gone on the next load too.
        panel.reload();
        QTRY_VERIFY(!panel.loading());
        QVERIFY(!panel.defaultWarning());
    }

    // A refused manager PIN: the server's message in red, the field as typed, nothing else changed.
    void refusedManagerPin()
    {
        DevicesPanelState &panel = openPanel();
        panel.editNewPin(QStringLiteral("7391"));
        m_dialogs->answer(QString(ManagerPinDialogState::kKey), QStringLiteral("1357"));
        runTask(panel.save());
        QCOMPARE(m_staffToasts.last(), (std::pair<QString, bool>{QStringLiteral("Cần PIN quản lý để lưu mục này"), true}));
        QCOMPARE(panel.newPin(), QStringLiteral("7391"));
        QVERIFY(panel.defaultWarning());
        QVERIFY(!panel.saving());
        // A second press while the first waits for its prompt asks once.
        m_dialogs->answer(QString(ManagerPinDialogState::kKey), QStringLiteral("8642"));
        panel.changePin();
        panel.changePin();
        QTRY_COMPARE(settingsPosts().size(), 2);
        QTRY_VERIFY(!panel.saving());
        QCOMPARE(m_dialogs->asked.size(), 2);
    }
};

QTEST_MAIN(TestDevicesPanelState)
#include "tst_devices_panel_state.moc"
