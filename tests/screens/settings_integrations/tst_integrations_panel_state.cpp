// ctest-label: integration
// The integrations panel against the sandbox: the load (masked secrets start empty with their hint,
// defaults, channels this client does not know kept), the save behind the PIN (only the changed
// channels, a stored secret sent back as its mask, a typed one replacing it, a cancelled PIN sending
// nothing, a double press saving once, a failure keeping the edits), another manager's save between
// read and save surviving, no typed secret in the black box or the log, and the test's answer.
#include "integrations_panel_state.h"
#include "services/api/settings_api.h"
#include "support/json_metatype.h"
#include "support/json_test_util.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_messenger.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <QDirIterator>
#include <QtTest/QTest>

using testjson::js;

namespace {

const QString kIntegrations = QStringLiteral("/api/settings/integrations");

QStringList integrationsRowTexts(const IntegrationChannelListModel *model, bool connectedOnly)
{
    QStringList out;
    for (const IntegrationChannelRow &row : model->rows())
        if (!connectedOnly || row.connected)
            out << row.key;
    return out;
}

QVariantMap integrationsField(const IntegrationsPanelState &panel, const QString &field)
{
    for (const QVariant &v : panel.fields())
        if (v.toMap().value("field").toString() == field)
            return v.toMap();
    return {};
}

// Every message the process logs while it lives.
QStringList *g_integrationsLogged = nullptr;
QtMessageHandler g_integrationsPrevious = nullptr;
void integrationsCapture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_integrationsLogged)
        g_integrationsLogged->append(message);
    if (g_integrationsPrevious)
        g_integrationsPrevious(type, context, message);
}

} // namespace

class TestIntegrationsPanelState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<IntegrationsPanelState> loadedPanel()
    {
        auto panel = std::make_unique<IntegrationsPanelState>(*m_api, *m_shell);
        panel->reload();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(panel->hasData() && !panel->loading(), 10000); }();
        return panel;
    }
    Json savedChannels()
    {
        const QList<Json> posts = sandbox::logged("POST", kIntegrations);
        return posts.isEmpty() ? Json() : sandbox::bodyOf(posts.last())["channels"];
    }

private Q_SLOTS:
    void initTestCase() { useSandboxHome(); }
    void init()
    {
        sandbox::reset();
        signInAtSandbox(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        sandbox::clearRequests();
    }
    void cleanup() { releaseSignIn(); }

    void loads()
    {
        auto panel = loadedPanel();
        QVERIFY(!panel->failed());
        QCOMPARE(panel->channels()->rows().size(), 20);
        // Enabled reads as connected; the marketplaces follow their connections (none here).
        QCOMPARE(integrationsRowTexts(panel->channels(), true), (QStringList{"sepay", "website"}));
        panel->select("sepay");
        const QVariantMap apiKey = integrationsField(*panel, "apiKey");
        QCOMPARE(apiKey.value("text").toString(), QString());
        QCOMPARE(apiKey.value("storedHint").toString(), QStringLiteral("********"));
        QVERIFY(apiKey.value("secret").toBool());
        QCOMPARE(integrationsField(*panel, "accountNumber").value("text").toString(), QStringLiteral("0071000123456"));
        QCOMPARE(panel->noteText(), QStringLiteral("Tài khoản Vietcombank quầy Sala"));
        QVERIFY(panel->webhookUrl().endsWith(QStringLiteral("/api/sepay/webhook?branch_id=sala")));
        // Defaults of a channel the server has nothing for; a channel this client does not list stays.
        QCOMPARE(panel->configs()["grabmart"]["orderMode"], js(R"("manual_confirm")"));
        QCOMPARE(panel->configs()["legacy_pos"], js(R"({"enabled": false, "endpoint": "https:\/\/old.example.vn"})"));
        panel->select("tiki");
        QCOMPARE(panel->orderModeIndex(), -1);
        QVERIFY(!panel->hasUnsavedWork());
    }

    void firstLoadFailsThenReloadKeeps()
    {
        sandbox::scriptReply("GET", kIntegrations, js(R"({"error": "Hỏng"})"), 0, 500);
        auto panel = std::make_unique<IntegrationsPanelState>(*m_api, *m_shell);
        panel->reload();
        QTRY_VERIFY_WITH_TIMEOUT(panel->failed(), 10000);
        QVERIFY(!panel->hasData());
        panel->reload();
        QTRY_VERIFY_WITH_TIMEOUT(panel->hasData(), 10000);
        panel->select("sepay");
        panel->setFieldText("accountNumber", "42");
        sandbox::scriptReply("GET", kIntegrations, js(R"({"error": "Hỏng"})"), 0, 500);
        panel->reload();
        QTRY_VERIFY_WITH_TIMEOUT(panel->failed(), 10000);
        QVERIFY(panel->hasData());
        QCOMPARE(panel->fieldText("sepay", "accountNumber"), QStringLiteral("42"));
    }

    // Typed in two channels, saved from one: both go, the other named beforehand; untouched ones stay out.
    void savesChangedChannels()
    {
        auto panel = loadedPanel();
        panel->select("payos");
        panel->setFieldText("apiKey", " pk_new_typed ");
        panel->select("sepay");
        panel->setFieldText("accountNumber", "42");
        QVERIFY(panel->hasUnsavedWork());
        QCOMPARE(panel->otherChangesText(), QStringLiteral("Cũng lưu thay đổi chưa lưu của: payOS"));
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel->save();
        panel->save(); // a double press
        QVERIFY(panel->saving());
        QTRY_VERIFY_WITH_TIMEOUT(!panel->saving(), 10000);
        QCOMPARE(m_dialogs->asked.size(), 1);
        QCOMPARE(sandbox::logged("POST", kIntegrations).size(), 1);
        const Json channels = savedChannels();
        QCOMPARE(channels.size(), 2u);
        QCOMPARE(channels["sepay"]["apiKey"], js(R"("********")"));
        QCOMPARE(channels["sepay"]["accountNumber"], js(R"("42")"));
        QCOMPARE(channels["payos"]["apiKey"], js(R"("pk_new_typed")"));
        QCOMPARE(channels["payos"]["checksumKey"], js(R"("********")"));
        QCOMPARE(sandbox::bodyOf(sandbox::logged("POST", kIntegrations).last())["security_pin"], js(R"("8642")"));
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã lưu liên kết"));
        // Reloaded: the new secret comes back masked and the field is empty again.
        QTRY_VERIFY_WITH_TIMEOUT(!panel->hasUnsavedWork() && panel->fieldText("payos", "apiKey").isEmpty(), 10000);
        panel->select("payos");
        QCOMPARE(integrationsField(*panel, "apiKey").value("storedHint").toString(), QStringLiteral("********"));
    }

    void pinCancelledOrRefused()
    {
        auto panel = loadedPanel();
        panel->select("website");
        panel->setToggle("syncMenu", false);
        m_dialogs->dismiss(ManagerPinDialogState::kKey);
        panel->save();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->saving(), 10000);
        QVERIFY(sandbox::logged("GET", kIntegrations).size() == 1);
        QVERIFY(sandbox::logged("POST", kIntegrations).isEmpty());
        // A PIN the server refuses: the red message, the edit kept for another try.
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("1357"));
        panel->save();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->saving(), 10000);
        QCOMPARE(sandbox::logged("POST", kIntegrations).size(), 1);
        QVERIFY(m_shell->messenger().isError());
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Cần PIN quản lý để lưu liên kết"));
        QVERIFY(panel->hasUnsavedWork());
        QCOMPARE(panel->toggles().at(1).toMap().value("on").toBool(), false);
    }

    // Two devices: another manager's save between this panel's load and save survives it.
    void anotherManagersSaveSurvives()
    {
        auto mine = loadedPanel();
        auto theirs = loadedPanel();
        theirs->select("website");
        theirs->chooseOrderMode(0);
        theirs->setFieldText("publicUrl", "https://moi.example.vn");
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        theirs->save();
        QTRY_VERIFY_WITH_TIMEOUT(!theirs->saving() && !theirs->hasUnsavedWork(), 10000);

        mine->select("website");
        mine->setToggle("printOnReceive", true);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        mine->save();
        QTRY_VERIFY_WITH_TIMEOUT(!mine->saving(), 10000);
        const Json website = savedChannels()["website"];
        QCOMPARE(website["printOnReceive"], js("true"));
        QCOMPARE(website["orderMode"], js(R"("manual_confirm")"));
        QCOMPARE(website["publicUrl"], js(R"("https:\/\/moi.example.vn")"));
    }

    // The save's reply is lost after the server stored it: the edits stay, and pressing again sends
    // the same changes onto the fresh read, which already holds them; nothing else is touched.
    void lostReplyThenSaveAgain()
    {
        auto panel = loadedPanel();
        panel->select("sepay");
        panel->setFieldText("accountNumber", "777");
        sandbox::script(js(R"({"method": "POST", "path": "/api/settings/integrations", "drop_reply": true})"));
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel->save();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->saving(), 20000);
        QVERIFY(m_shell->messenger().isError());
        QVERIFY(panel->hasUnsavedWork());
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel->save();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->saving() && !panel->hasUnsavedWork(), 20000);
        QCOMPARE(sandbox::logged("POST", kIntegrations).size(), 2);
        const Json channels = savedChannels();
        QCOMPARE(channels.size(), 1u);
        QCOMPARE(channels["sepay"]["accountNumber"], js(R"("777")"));
        QCOMPARE(channels["sepay"]["apiKey"], js(R"("********")"));
        QCOMPARE(panel->fieldText("sepay", "accountNumber"), QStringLiteral("777"));
    }

    // What a manager types as a secret reaches neither the black box nor the log.
    void typedSecretsStayOutOfLogs()
    {
        QStringList logged;
        g_integrationsLogged = &logged;
        g_integrationsPrevious = qInstallMessageHandler(integrationsCapture);
        BlackBox::_reset();
        BlackBox::init(QStringLiteral("main"));
        ApiHooks::traceSink = [](const QString &line) { BlackBox::add(QStringLiteral("api"), line); };
        const QString secret = QStringLiteral("zz-secret-4711-typed");
        {
            auto panel = loadedPanel();
            panel->select("casso");
            panel->setFieldText("webhookSecret", secret);
            m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
            panel->save();
            QTRY_VERIFY_WITH_TIMEOUT(!panel->saving(), 10000);
            QCOMPARE(savedChannels()["casso"]["webhookSecret"], js(R"("zz-secret-4711-typed")"));
            panel->testSelected();
            QTRY_VERIFY_WITH_TIMEOUT(panel->testResultShown(), 10000);
        }
        ApiHooks::traceSink = nullptr;
        qInstallMessageHandler(g_integrationsPrevious);
        g_integrationsLogged = nullptr;
        QVERIFY(!logged.join('\n').contains(secret));
        int files = 0;
        QDirIterator it(BlackBox::_dir(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray text = file.readAll();
            ++files;
            QVERIFY2(!text.contains(secret.toUtf8()), qPrintable(file.fileName()));
            QVERIFY(text.contains("settings/integrations") || !text.contains("api"));
        }
        QVERIFY(files > 0);
        BlackBox::_reset();
    }

    // Success only when the reply says ok true; a MISA test fills the template list and company.
    void testAnswers()
    {
        auto panel = loadedPanel();
        panel->select("website");
        sandbox::scriptReply("POST", kIntegrations + "/website/test", js("{}"));
        panel->testSelected();
        QVERIFY(panel->testingThis());
        panel->testSelected(); // no second test meanwhile
        QTRY_VERIFY_WITH_TIMEOUT(panel->testResultShown(), 10000);
        QCOMPARE(sandbox::logged("POST", kIntegrations + "/website/test").size(), 1);
        QVERIFY(!panel->testResultOk());
        QCOMPARE(panel->testResultTitle(), QStringLiteral("Kiểm tra thất bại"));
        QCOMPARE(panel->testResultMessage(), QStringLiteral("Kết nối thất bại."));
        const Json sent = sandbox::bodyOf(sandbox::logged("POST", kIntegrations + "/website/test").last())["config"];
        QCOMPARE(sent["channel"], js(R"("website")"));
        QCOMPARE(sent["apiKey"], js(R"("")"));
        panel->dismissTestResult();

        panel->select("misa");
        for (const auto &[field, value] : {std::pair{"apiBase", "https://x"}, {"taxCode", "0312"}, {"username", "u"},
                                           {"password", "p"}, {"appId", "a"}})
            panel->setFieldText(QString::fromLatin1(field), QString::fromLatin1(value));
        panel->testSelected();
        QTRY_VERIFY_WITH_TIMEOUT(panel->testResultShown(), 10000);
        QVERIFY(panel->testResultOk());
        QCOMPARE(panel->testResultTitle(), QStringLiteral("Kiểm tra thành công"));
        QCOMPARE(panel->misaTemplates().size(), 2u);
        QCOMPARE(panel->misaStatus(), QStringLiteral("READY"));
        QCOMPARE(panel->configs()["misa"]["invoiceCodeType"], js(R"("WITH_CODE")"));
        QCOMPARE(panel->fieldText("misa", "companyName"), QStringLiteral("Công ty TNHH Tillora Sala"));

        // A failed call: "Lỗi kết nối" with the server's text.
        sandbox::scriptReply("POST", kIntegrations + "/misa/test", js(R"({"error": "Máy chủ bận"})"), 0, 503);
        panel->testSelected();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->testing(), 10000);
        QCOMPARE(panel->testResultTitle(), QStringLiteral("Lỗi kết nối"));
        QVERIFY(panel->testResultMessage().contains(QStringLiteral("Máy chủ bận")));
    }
};

QTEST_MAIN(TestIntegrationsPanelState)
#include "tst_integrations_panel_state.moc"
