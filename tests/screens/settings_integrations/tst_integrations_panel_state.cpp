// ctest-label: integration
// The integrations panel against the sandbox: the load (masked secrets start empty with their hint,
// defaults, channels this client does not know kept), the save behind the PIN (only the changed
// channels, a stored secret sent back as its mask, a typed one replacing it, a cancelled PIN sending
// nothing, a double press saving once, a failure keeping the edits), another manager's save between
// read and save surviving, no typed secret in the black box or the log, and the test's answer. The
// channel controls: the e-invoice choices and templates, the static QR box (upload with its type,
// note and switch saved onto a fresh read), Haravan's sync (once, also after a lost reply) and
// sessions; the ERP view (secret mask, test = save then test, merge, push and retry acting once).
#include "erp_config_view_state.h"
#include "haravan_actions_state.h"
#include "integrations_panel_state.h"
#include "platform/machine_interfaces.h"
#include "static_qr_box_state.h"
#include "services/api/settings_api.h"
#include "support/json_metatype.h"
#include "support/json_test_util.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_messenger.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest/QTest>

using testjson::js;

namespace {

const QString kIntegrations = QStringLiteral("/api/settings/integrations");
const QString kAppSettings = QStringLiteral("/api/settings/app");
const QString kQrUpload = QStringLiteral("/api/settings/catalogue/qr-upload");
const QString kHaravanSync = QStringLiteral("/api/v1/integrations/haravan/sync-all");
const QString kErpConfig = QStringLiteral("/api/erp/config");

struct IntegrationsPickedFile : FileDialogs {
    std::optional<QString> path;
    QCoro::Task<std::optional<QString>> pickOne(QString, QList<FileFilter>) override
    {
        std::optional<QString> chosen = path; // a member in co_return would be moved from
        co_return chosen;
    }
};

// The smallest PNG: one transparent pixel.
const QByteArray kOnePixelPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");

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

// MISA selected with every field its test needs typed.
void integrationsTypeMisaAccount(IntegrationsPanelState &panel)
{
    panel.select("misa");
    for (const auto &[field, value] : {std::pair{"apiBase", "https://x"}, {"taxCode", "0312"}, {"username", "u"},
                                       {"password", "p"}, {"appId", "a"}})
        panel.setFieldText(QString::fromLatin1(field), QString::fromLatin1(value));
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

    // A panel or view opened against the sandbox, its first load done.
    template <class State>
    std::unique_ptr<State> loaded()
    {
        auto state = std::make_unique<State>(*m_api, *m_shell);
        state->reload();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(state->hasData() && !state->loading(), 10000); }();
        return state;
    }
    std::unique_ptr<IntegrationsPanelState> loadedPanel() { return loaded<IntegrationsPanelState>(); }
    std::unique_ptr<ErpConfigViewState> loadedErp() { return loaded<ErpConfigViewState>(); }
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

    // The save's reply is lost after the server stored it: the edits stay. The person corrects the
    // number: the next press sends the lost save again under its key (answered, not done twice), then
    // only the correction onto a fresh read; the own landed change is not named as another person's.
    void lostReplyThenACorrection()
    {
        auto panel = loadedPanel();
        panel->select("sepay");
        panel->setFieldText("accountNumber", "777");
        panel->setFieldText("bankCode", "ACB");
        sandbox::script(js(R"({"method": "POST", "path": "/api/settings/integrations", "drop_reply": true})"));
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel->save();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->saving(), 20000);
        QVERIFY(m_shell->messenger().isError());
        QVERIFY(panel->hasUnsavedWork());
        panel->setFieldText("accountNumber", "778");
        panel->setFieldText("bankCode", "VCB"); // back as it was read
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel->save();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->saving() && !panel->hasUnsavedWork(), 20000);
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã lưu liên kết"));
        const QList<Json> posts = sandbox::logged("POST", kIntegrations);
        QCOMPARE(posts.size(), 3);
        QCOMPARE(posts[1]["headers"]["idempotency-key"], posts[0]["headers"]["idempotency-key"]);
        QCOMPARE(sandbox::bodyOf(posts[1]), sandbox::bodyOf(posts[0]));
        const Json channels = savedChannels();
        QCOMPARE(channels.size(), 1u);
        QCOMPARE(channels["sepay"]["accountNumber"], js(R"("778")"));
        QCOMPARE(channels["sepay"]["bankCode"], js(R"("VCB")"));
        QCOMPARE(channels["sepay"]["apiKey"], js(R"("********")"));
        QCOMPARE(panel->fieldText("sepay", "accountNumber"), QStringLiteral("778"));
        QCOMPARE(sandbox::bodyOf(posts[2])["version"], js("2"));
    }

    // Another manager saves between this panel's fresh read and its write: the server refuses the
    // stale version with its current copy, and the changes go again onto that copy; both stay.
    void aSaveBetweenTheReadAndTheWrite()
    {
        auto mine = loadedPanel();
        const Json before = runTask(m_api->settings().getIntegrations());
        auto theirs = loadedPanel();
        theirs->select("website");
        theirs->setFieldText("publicUrl", "https://moi.example.vn");
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        theirs->save();
        QTRY_VERIFY_WITH_TIMEOUT(!theirs->saving() && !theirs->hasUnsavedWork(), 10000);

        sandbox::scriptReply("GET", kIntegrations, before); // this panel's read, taken before theirs landed
        mine->select("website");
        mine->setToggle("syncMenu", false);
        sandbox::clearRequests();
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        mine->save();
        QTRY_VERIFY_WITH_TIMEOUT(!mine->saving(), 10000);
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã lưu liên kết"));
        const QList<Json> posts = sandbox::logged("POST", kIntegrations);
        QCOMPARE(posts.size(), 2);
        QCOMPARE(sandbox::bodyOf(posts[0])["version"], js("1"));
        QCOMPARE(sandbox::bodyOf(posts[1])["version"], js("2"));
        const Json website = savedChannels()["website"];
        QCOMPARE(website["syncMenu"], js("false"));
        QCOMPARE(website["publicUrl"], js(R"("https:\/\/moi.example.vn")"));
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

        integrationsTypeMisaAccount(*panel);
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

    // ---- e-invoice controls

    void misaChoicesAndTemplates()
    {
        auto panel = loadedPanel();
        QCOMPARE(panel->misaChoices().size(), 5);
        QCOMPARE(panel->misaChoices().at(0).toMap().value("index").toInt(), -1); // no default
        QVERIFY(panel->misaTemplateChoices().isEmpty());
        QVERIFY(panel->misaTemplateNote().startsWith(QStringLiteral("Chưa có mẫu hóa đơn.")));
        panel->chooseMisa("taxMethod", 1);
        QCOMPARE(panel->configs()["misa"]["taxMethod"], js(R"("DIRECT_METHOD")"));
        panel->chooseMisa("taxMethod", 7); // no such option: nothing
        QCOMPARE(panel->configs()["misa"]["taxMethod"], js(R"("DIRECT_METHOD")"));

        integrationsTypeMisaAccount(*panel);
        panel->testSelected();
        QTRY_VERIFY_WITH_TIMEOUT(panel->testResultShown(), 10000);
        QCOMPARE(panel->misaTemplateChoices().size(), 2);
        QCOMPARE(panel->misaTemplateIndex(), -1);
        QCOMPARE(panel->misaInvoiceCodeText(), QStringLiteral("Có mã CQT"));
        panel->chooseMisaTemplate(1);
        QCOMPARE(panel->misaTemplateIndex(), 1);
        QCOMPARE(panel->misaSeries(), QStringLiteral("2C26TAA"));
        // The choices go with the save, onto the fresh read.
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel->save();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->saving(), 10000);
        const Json misa = savedChannels()["misa"];
        QCOMPARE(misa["templateId"], js(R"("tpl-2")"));
        QCOMPARE(misa["series"], js(R"("2C26TAA")"));
        QCOMPARE(misa["taxMethod"], js(R"("DIRECT_METHOD")"));
        // A test with no templates empties the list; the note names the template in use.
        sandbox::scriptReply("POST", kIntegrations + "/misa/test", js(R"({"ok": true})"));
        panel->dismissTestResult();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->hasUnsavedWork(), 10000);
        panel->testSelected();
        QTRY_VERIFY_WITH_TIMEOUT(panel->testResultShown(), 10000);
        QVERIFY(panel->misaTemplateChoices().isEmpty());
        QVERIFY(panel->misaTemplateNote().startsWith(QStringLiteral("Đang dùng mẫu tpl-2 · ")));
    }

    // ---- static QR

    void staticQrLoadsAndUploads()
    {
        auto panel = loadedPanel();
        StaticQrBoxState *qr = panel->staticQr();
        // The seeded address has no leading "/": joined with exactly one.
        QTRY_COMPARE_WITH_TIMEOUT(qr->imageUrl(), sandbox::baseUrl() + QStringLiteral("/api/settings/catalogue/qr/sala-transfer.png"), 10000);
        QVERIFY(qr->bankQrEnabled());
        QCOMPARE(qr->uploadLabel(), QStringLiteral("Đổi ảnh QR"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Mã QR.PNG"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kOnePixelPng);
        file.close();
        auto picker = std::make_shared<IntegrationsPickedFile>();
        picker->path = path;
        Machine::setFileDialogs(picker);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        qr->upload();
        qr->upload(); // a double press
        QVERIFY(qr->busy());
        QTRY_VERIFY_WITH_TIMEOUT(!qr->busy() && qr->imageUrl().contains(QStringLiteral("/api/settings/catalogue/qr/")) &&
                                     !qr->imageUrl().endsWith(QStringLiteral("sala-transfer.png")),
                                 10000);
        const QList<Json> sent = sandbox::logged("POST", kQrUpload);
        QCOMPARE(sent.size(), 1);
        const Json body = sandbox::bodyOf(sent.first());
        QCOMPARE(body["original_name"], Json(sstr(QStringLiteral("Mã QR.PNG"))));
        QCOMPARE(body["mime_type"], js(R"("image/png")"));
        QCOMPARE(QByteArray::fromBase64(QByteArray::fromStdString(body["data"].get<std::string>())), kOnePixelPng);
        QCOMPARE(body["security_pin"], js(R"("8642")"));
        QCOMPARE(sandbox::request("GET", qr->imageUrl().mid(sandbox::baseUrl().size())).body, kOnePixelPng);

        // Another picture whose answer is lost after the server kept it: the box shows the server's
        // address at once, and pressing again is answered with the first outcome (no second picture).
        const QString firstUrl = qr->imageUrl();
        QFile second(dir.filePath(QStringLiteral("qr2.png")));
        QVERIFY(second.open(QIODevice::WriteOnly));
        second.write(kOnePixelPng + QByteArray(16, '\0'));
        second.close();
        picker->path = second.fileName();
        sandbox::script(js(R"({"method": "POST", "path": "/api/settings/catalogue/qr-upload", "drop_reply": true})"));
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        qr->upload();
        QTRY_VERIFY_WITH_TIMEOUT(!qr->busy() && qr->imageUrl() != firstUrl, 20000);
        QVERIFY(m_shell->messenger().isError());
        const QString keptUrl = qr->imageUrl();
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        qr->upload();
        QTRY_VERIFY_WITH_TIMEOUT(!qr->busy() && sandbox::logged("POST", kQrUpload).size() == 3, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(sandbox::logged("GET", kAppSettings).size() >= 4, 10000);
        QCOMPARE(qr->imageUrl(), keptUrl);
        const QList<Json> uploads = sandbox::logged("POST", kQrUpload);
        QCOMPARE(uploads[1]["headers"]["idempotency-key"], uploads[2]["headers"]["idempotency-key"]);
        QVERIFY(uploads[0]["headers"]["idempotency-key"] != uploads[1]["headers"]["idempotency-key"]);

        // A file that is no picture is refused here, with a red message; nothing is sent.
        QFile text(dir.filePath(QStringLiteral("qr.png")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();
        picker->path = text.fileName();
        qr->upload();
        QTRY_VERIFY_WITH_TIMEOUT(!qr->busy(), 10000);
        QVERIFY(m_shell->messenger().isError());
        QCOMPARE(sandbox::logged("POST", kQrUpload).size(), 3);
        // Cancelled: nothing.
        picker->path.reset();
        qr->upload();
        QTRY_VERIFY_WITH_TIMEOUT(!qr->busy(), 10000);
        QCOMPARE(sandbox::logged("POST", kQrUpload).size(), 3);
        Machine::setFileDialogs(nullptr);
    }

    // The note and the switch read the settings again and change only their keys: what another device
    // saved to operations_config meanwhile stays. The switch carries the manager's PIN, the note none.
    void staticQrSavesKeepOthersKeys()
    {
        StaticQrBoxState mine(*m_api, *m_shell);
        mine.reload();
        QTRY_VERIFY_WITH_TIMEOUT(!mine.imageUrl().isEmpty(), 10000);
        // Another device saves the note after this one read.
        {
            StaticQrBoxState other(*m_api, *m_shell);
            other.reload();
            QTRY_VERIFY_WITH_TIMEOUT(!other.imageUrl().isEmpty(), 10000);
            other.setNote(QStringLiteral("Quét để chuyển khoản"));
            other.saveNote();
            QTRY_VERIFY_WITH_TIMEOUT(!other.busy(), 10000);
        }
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        mine.setBankQrEnabled(false);
        QVERIFY(!mine.bankQrEnabled()); // shown at once
        mine.setBankQrEnabled(true); // switched again while the first saves: the box waits, nothing sent
        QVERIFY(mine.busy());
        QTRY_COMPARE_WITH_TIMEOUT(mine.note(), QStringLiteral("Quét để chuyển khoản"), 10000);
        QCOMPARE(sandbox::logged("POST", kAppSettings).size(), 2);
        const Json last = sandbox::bodyOf(sandbox::logged("POST", kAppSettings).last());
        QCOMPARE(last["operations_config"]["payment"]["bankQrEnabled"], js("false"));
        QCOMPARE(last["operations_config"]["payment"]["staticQrNote"], js(R"("Quét để chuyển khoản")"));
        QCOMPARE(last["operations_config"]["payment"]["bankName"], js(R"("Vietcombank")"));
        QVERIFY(last["operations_config"]["shifts"].is_object());
        QCOMPARE(last["security_pin"], js(R"("8642")"));
        QVERIFY(!sandbox::bodyOf(sandbox::logged("POST", kAppSettings).first()).contains("security_pin"));
        QVERIFY(!mine.bankQrEnabled());

        // A failed note save: the red message, the typed note kept.
        sandbox::scriptReply("POST", kAppSettings, js(R"({"error": "Máy chủ bận"})"), 0, 503);
        mine.setNote(QStringLiteral("  Ghi chú mới  "));
        mine.saveNote();
        QTRY_VERIFY_WITH_TIMEOUT(!mine.busy(), 10000);
        QVERIFY(m_shell->messenger().isError());
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Máy chủ bận"));
        QCOMPARE(mine.note(), QStringLiteral("  Ghi chú mới  "));
        const qsizetype posted = sandbox::logged("POST", kAppSettings).size();
        mine.saveNote();
        mine.saveNote(); // a double press
        QTRY_VERIFY_WITH_TIMEOUT(!mine.busy() && mine.note() == QStringLiteral("Ghi chú mới"), 10000);
        QCOMPARE(sandbox::logged("POST", kAppSettings).size(), posted + 1);
    }

    // Every change of where customers' money goes, with no PIN (the prompt cancelled), a cashier's PIN
    // and a manager's: only the manager's reaches the server's copy.
    void moneyDestinationsNeedManagersPin_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("pin"); // "" cancels the prompt
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("saved");
        for (const char *change : {"qr picture", "bank-QR switch", "integration account"}) {
            QTest::addRow("%s, no PIN", change) << change << QString() << false << false;
            QTest::addRow("%s, cashier's PIN", change) << change << QStringLiteral("1357") << true << false;
            QTest::addRow("%s, manager's PIN", change) << change << QStringLiteral("8642") << true << true;
        }
    }
    void moneyDestinationsNeedManagersPin()
    {
        QFETCH(QString, change);
        QFETCH(QString, pin);
        QFETCH(bool, sent);
        QFETCH(bool, saved);
        if (pin.isEmpty())
            m_dialogs->dismiss(ManagerPinDialogState::kKey);
        else
            m_dialogs->answer(ManagerPinDialogState::kKey, pin);
        const auto serverCopy = [] {
            return QString::fromStdString(sandbox::request("GET", "/__sandbox/data/operations_config").json.dump()
                                          + sandbox::request("GET", "/__sandbox/data/integrations").json.dump());
        };
        QTemporaryDir dir;
        auto picker = std::make_shared<IntegrationsPickedFile>();
        picker->path = dir.filePath(QStringLiteral("qr.png"));
        QFile file(*picker->path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kOnePixelPng);
        file.close();
        Machine::setFileDialogs(picker);
        const QString before = serverCopy();
        QString route;
        if (change == u"integration account") {
            route = kIntegrations;
            auto panel = loadedPanel();
            panel->select("sepay");
            panel->setFieldText("accountNumber", "190333444555");
            panel->save();
            QTRY_VERIFY_WITH_TIMEOUT(!panel->saving(), 10000);
        } else {
            StaticQrBoxState box(*m_api, *m_shell);
            box.reload();
            QTRY_VERIFY_WITH_TIMEOUT(!box.imageUrl().isEmpty(), 10000);
            if (change == u"qr picture") {
                route = kQrUpload;
                box.upload();
            } else {
                route = kAppSettings;
                box.setBankQrEnabled(false);
            }
            QTRY_VERIFY_WITH_TIMEOUT(!box.busy(), 10000);
            // Cancelled, the switch goes back at once; saved, it stays off.
            if (change == u"bank-QR switch" && (!sent || saved))
                QCOMPARE(box.bankQrEnabled(), !saved);
        }
        Machine::setFileDialogs(nullptr);
        QCOMPARE(sandbox::logged("POST", route).size(), sent ? 1 : 0);
        if (sent)
            QCOMPARE(sandbox::bodyOf(sandbox::logged("POST", route).first())["security_pin"], Json(sstr(pin)));
        QCOMPARE(serverCopy() != before, saved);
        if (sent && !saved)
            QVERIFY(m_shell->messenger().isError()); // the refusal is said
    }

    // ---- Haravan

    void haravanSyncActsOnce()
    {
        HaravanActionsState haravan(*m_api, *m_shell);
        haravan.syncNow();
        haravan.syncNow(); // a double press
        QVERIFY(haravan.syncing());
        QTRY_VERIFY_WITH_TIMEOUT(!haravan.syncing(), 10000);
        QCOMPARE(sandbox::logged("POST", kHaravanSync).size(), 1);
        QVERIFY(!m_shell->messenger().isError());
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đồng bộ Haravan hoàn tất: 8 bản ghi"));

        // The answer is lost after the server queued: the failure shows as an error, and pressing again
        // is answered with the first outcome, under the same key; one more session only.
        sandbox::script(js(R"({"method": "POST", "path": "/api/v1/integrations/haravan/sync-all", "drop_reply": true})"));
        haravan.syncNow();
        QTRY_VERIFY_WITH_TIMEOUT(!haravan.syncing(), 20000);
        QVERIFY(m_shell->messenger().isError());
        haravan.syncNow();
        QTRY_VERIFY_WITH_TIMEOUT(!haravan.syncing(), 10000);
        QVERIFY(!m_shell->messenger().isError());
        const QList<Json> sent = sandbox::logged("POST", kHaravanSync);
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent[1]["headers"]["idempotency-key"], sent[2]["headers"]["idempotency-key"]);
        QVERIFY(sent[0]["headers"]["idempotency-key"] != sent[1]["headers"]["idempotency-key"]);
        haravan.showSessions();
        QTRY_VERIFY_WITH_TIMEOUT(haravan.sessionsShown(), 10000);
        QCOMPARE(haravan.sessions().size(), 5); // three on record, two syncs
    }

    void haravanSessions()
    {
        HaravanActionsState haravan(*m_api, *m_shell);
        sandbox::scriptReply("GET", "/api/v1/integrations/haravan/sync-sessions", js(R"({"error": "Hỏng"})"), 0, 500);
        haravan.showSessions();
        QTRY_VERIFY_WITH_TIMEOUT(m_shell->messenger().isError(), 10000);
        QVERIFY(!haravan.sessionsShown());

        haravan.showSessions();
        QTRY_VERIFY_WITH_TIMEOUT(haravan.sessionsShown(), 10000);
        const QVariantList rows = haravan.sessions();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).toMap().value("icon").toString(), QStringLiteral("error"));
        QCOMPARE(rows.at(1).toMap().value("icon").toString(), QStringLiteral("pending"));
        QCOMPARE(rows.at(1).toMap().value("failedText").toString(), QString());
        // The id "hs 0002/b" travels encoded in the path.
        haravan.openSession(1);
        QTRY_VERIFY_WITH_TIMEOUT(haravan.detailsShown(), 10000);
        QCOMPARE(haravan.details().size(), 1);
        QCOMPARE(haravan.details().at(0).toMap().value("title").toString(), QStringLiteral("customers • pending"));
        QVERIFY(sandbox::requestLines().join('\n').contains(QStringLiteral("/sync-sessions/hs%200002%2Fb")));
        haravan.closeDetails();
        QVERIFY(!haravan.detailsShown());
        QVERIFY(haravan.sessionsShown());
        haravan.closeSessions();
        QVERIFY(!haravan.sessionsShown());
    }

    // ---- ERP

    void erpLoadsThroughThePanel()
    {
        auto panel = loadedPanel();
        panel->select("erp");
        QCOMPARE(panel->paneKind(), QStringLiteral("erp"));
        QTRY_VERIFY_WITH_TIMEOUT(panel->erp()->hasData() && !panel->erp()->loading(), 10000);
        ErpConfigViewState &erp = *panel->erp();
        QVERIFY(!erp.enabled());
        QCOMPARE(erp.fieldText("clientSecret"), QStringLiteral("********"));
        QCOMPARE(erp.fieldText("environment"), QStringLiteral("sandbox"));
        QCOMPARE(erp.rows().size(), 15);
        QCOMPARE(erp.chips().at(3).toMap().value("text").toString(), QStringLiteral("Lỗi (dead): 2"));
        // Typing is unsaved work of the panel; coming back does not drop it.
        erp.setFieldText("companyId", "CRONUS 2");
        QVERIFY(panel->hasUnsavedWork());
        panel->select("misa");
        panel->select("erp");
        QCOMPARE(erp.fieldText("companyId"), QStringLiteral("CRONUS 2"));
        // A failed load shows its message in place of the form.
        sandbox::scriptReply("GET", "/api/erp/status", js(R"({"error": "Hỏng"})"), 0, 500);
        erp.reload();
        QTRY_VERIFY_WITH_TIMEOUT(erp.failed() && !erp.loading(), 10000);
        QCOMPARE(erp.errorText(), QStringLiteral("Hỏng"));
    }

    void erpSecretSentinel_data()
    {
        QTest::addColumn<QString>("typed"); // "-" leaves the field as loaded
        QTest::addColumn<QString>("sent");
        QTest::newRow("untouched") << "-" << "";
        QTest::newRow("cleared") << "" << "";
        QTest::newRow("edited back to the mask") << "********" << "";
        QTest::newRow("typed") << " new-s3cret " << "new-s3cret";
    }
    void erpSecretSentinel()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        auto erp = loadedErp();
        if (typed != u"-") {
            erp->setFieldText("clientSecret", QStringLiteral("x"));
            erp->setFieldText("clientSecret", typed);
        }
        erp->setEnabled(true);
        erp->save();
        erp->save(); // a double press
        QTRY_VERIFY_WITH_TIMEOUT(!erp->saving() && !erp->loading(), 10000);
        const QList<Json> posts = sandbox::logged("POST", kErpConfig);
        QCOMPARE(posts.size(), 1);
        const Json body = sandbox::bodyOf(posts.first());
        QCOMPARE(body["clientSecret"], Json(sstr(sent)));
        QCOMPARE(body["enabled"], js("true"));
        QVERIFY(!body.contains("security_pin"));
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã lưu cấu hình Business Central"));
        // The reload: the mask again, never the secret.
        QCOMPARE(erp->fieldText("clientSecret"), QStringLiteral("********"));
        QVERIFY(!erp->hasUnsavedWork());
    }

    // A sync stored by an older server as the text "true" shows on, and saving the untouched form keeps
    // it on instead of turning it off.
    void erpTextTrueStaysOn()
    {
        Json stored = js(R"({"enabled": "true", "tenantId": "t", "clientId": "c", "companyId": "CRONUS VN",
            "environment": "production", "defaultCustomerNo": "", "defaultLocationCode": "", "salesEndpoint": "salesInvoices",
            "hasSecret": true})");
        Json spec = js(R"({"method": "GET", "path": "/api/erp/config", "status": 200, "times": 2})");
        spec["body"] = stored;
        sandbox::script(spec);
        auto erp = loadedErp();
        QVERIFY(erp->enabled());
        erp->setFieldText("tenantId", "t2");
        erp->save();
        QTRY_VERIFY_WITH_TIMEOUT(!erp->saving() && sandbox::logged("POST", kErpConfig).size() == 1, 10000);
        const Json body = sandbox::bodyOf(sandbox::logged("POST", kErpConfig).first());
        QCOMPARE(body["enabled"], js("true"));
        QCOMPARE(body["tenantId"], js(R"("t2")"));
    }

    // Another manager's change between this view's load and save survives it.
    void erpSaveKeepsAnotherManagersChange()
    {
        auto mine = loadedErp();
        auto theirs = loadedErp();
        theirs->setFieldText("companyId", "CRONUS MỚI");
        theirs->save();
        QTRY_VERIFY_WITH_TIMEOUT(!theirs->saving() && !theirs->loading(), 10000);
        mine->setFieldText("tenantId", "tenant-2");
        mine->save();
        QTRY_VERIFY_WITH_TIMEOUT(!mine->saving() && !mine->loading(), 10000);
        const Json body = sandbox::bodyOf(sandbox::logged("POST", kErpConfig).last());
        QCOMPARE(body["tenantId"], js(R"("tenant-2")"));
        QCOMPARE(body["companyId"], Json(sstr(QStringLiteral("CRONUS MỚI"))));
        QCOMPARE(mine->fieldText("companyId"), QStringLiteral("CRONUS MỚI"));
    }

    // A save whose reply was lost, then a correction: the lost one is sent again under its key first,
    // then the correction from the version it made; never "another manager's" change.
    void erpLostSaveThenACorrection()
    {
        auto erp = loadedErp();
        erp->setFieldText("tenantId", "tenant-a");
        sandbox::script(js(R"({"method": "POST", "path": "/api/erp/config", "drop_reply": true})"));
        erp->save();
        QTRY_VERIFY_WITH_TIMEOUT(!erp->saving(), 20000);
        QVERIFY(m_shell->messenger().isError());
        QVERIFY(erp->hasUnsavedWork());
        erp->setFieldText("tenantId", "tenant-b");
        erp->save();
        QTRY_VERIFY_WITH_TIMEOUT(!erp->saving() && !erp->loading(), 20000);
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã lưu cấu hình Business Central"));
        const QList<Json> posts = sandbox::logged("POST", kErpConfig);
        QCOMPARE(posts.size(), 3);
        QCOMPARE(posts[1]["headers"]["idempotency-key"], posts[0]["headers"]["idempotency-key"]);
        QCOMPARE(sandbox::bodyOf(posts[0])["version"], js("1"));
        QCOMPARE(sandbox::bodyOf(posts[2])["version"], js("2"));
        QCOMPARE(sandbox::bodyOf(posts[2])["tenantId"], js(R"("tenant-b")"));
        QCOMPARE(erp->fieldText("tenantId"), QStringLiteral("tenant-b"));
        QVERIFY(!erp->hasUnsavedWork());
    }

    // Both managers changed the same field: this one's value is saved and the place named in words.
    void erpSameFieldNamedInWords()
    {
        auto mine = loadedErp();
        auto theirs = loadedErp();
        theirs->setFieldText("companyId", "CRONUS A");
        theirs->save();
        QTRY_VERIFY_WITH_TIMEOUT(!theirs->saving() && !theirs->loading(), 10000);
        mine->setFieldText("companyId", "CRONUS B");
        mine->save();
        QTRY_VERIFY_WITH_TIMEOUT(!mine->saving() && !mine->loading(), 10000);
        QVERIFY2(m_shell->messenger().title().contains(QStringLiteral("Company ID / Name (BC)")), qPrintable(m_shell->messenger().title()));
        QCOMPARE(mine->fieldText("companyId"), QStringLiteral("CRONUS B"));
    }

    void erpTestSavesFirst()
    {
        auto erp = loadedErp();
        erp->setFieldText("companyId", "");
        erp->test();
        erp->test(); // a double press
        QVERIFY(erp->testing());
        QTRY_VERIFY_WITH_TIMEOUT(!erp->testing(), 10000);
        QCOMPARE(sandbox::logged("POST", kErpConfig).size(), 1);
        QCOMPARE(sandbox::logged("POST", "/api/erp/test-connection").size(), 1);
        QVERIFY(!erp->testOk());
        QCOMPARE(erp->testMessage(), QStringLiteral("Thiếu companyId (config)"));
        QVERIFY(!erp->hasUnsavedWork());

        erp->setFieldText("companyId", "CRONUS VN");
        erp->test();
        QTRY_VERIFY_WITH_TIMEOUT(!erp->testing(), 10000);
        QVERIFY(erp->testOk());
        QCOMPARE(erp->testMessage(), QStringLiteral("Kết nối OK — Company: CRONUS VN"));

        // A failed save stops before the test and says why in the test box.
        sandbox::scriptReply("POST", kErpConfig, js(R"({"error": "Tài khoản không có quyền sửa cấu hình ERP"})"), 0, 403);
        erp->setFieldText("tenantId", "x");
        erp->test();
        QTRY_VERIFY_WITH_TIMEOUT(!erp->testing(), 10000);
        QCOMPARE(sandbox::logged("POST", "/api/erp/test-connection").size(), 2);
        QVERIFY(!erp->testOk());
        QCOMPARE(erp->testMessage(), QStringLiteral("Tài khoản không có quyền sửa cấu hình ERP"));
        QCOMPARE(erp->fieldText("tenantId"), QStringLiteral("x"));
    }

    void erpPushAndRetryActOnce()
    {
        auto erp = loadedErp();
        // Off: the server refuses; the message is red.
        erp->processNow();
        QTRY_VERIFY_WITH_TIMEOUT(!erp->pushing(), 10000);
        QVERIFY(m_shell->messenger().isError());
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đồng bộ Business Central đang tắt"));
        erp->setEnabled(true);
        erp->save();
        QTRY_VERIFY_WITH_TIMEOUT(!erp->saving() && !erp->loading() && erp->enabled(), 10000);

        // The push's answer is lost: pressing again is answered with its outcome, nothing pushed twice.
        sandbox::script(js(R"({"method": "POST", "path": "/api/erp/process-now", "drop_reply": true})"));
        erp->processNow();
        erp->processNow(); // a double press
        QTRY_VERIFY_WITH_TIMEOUT(!erp->pushing(), 20000);
        QVERIFY(m_shell->messenger().isError());
        erp->processNow();
        QTRY_VERIFY_WITH_TIMEOUT(!erp->pushing() && !erp->loading(), 10000);
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã đẩy: 2 đồng bộ, 0 thử lại, 0 lỗi"));
        const QList<Json> pushes = sandbox::logged("POST", "/api/erp/process-now");
        QCOMPARE(pushes.size(), 3);
        QCOMPARE(pushes[1]["headers"]["idempotency-key"], pushes[2]["headers"]["idempotency-key"]);
        QCOMPARE(erp->chips().at(0).toMap().value("text").toString(), QStringLiteral("Chờ: 0"));

        // A dead event is sent again once; a row that is not dead is not.
        int dead = -1;
        for (int i = 0; i < erp->rows().size(); ++i)
            if (erp->rows().at(i).toMap().value("retryable").toBool() && dead < 0)
                dead = i;
        QVERIFY(dead >= 0);
        const QString id = erp->rows().at(dead).toMap().value("id").toString();
        erp->retry(erp->rows().at(0).toMap().value("id").toString());
        QCOMPARE(erp->retryingId(), QString());
        erp->retry(id);
        erp->retry(id);
        QTRY_VERIFY_WITH_TIMEOUT(erp->retryingId().isEmpty() && !erp->loading(), 10000);
        QCOMPARE(sandbox::logged("POST", "/api/erp/retry/" + id).size(), 1);
        QCOMPARE(erp->chips().at(3).toMap().value("text").toString(), QStringLiteral("Lỗi (dead): 1"));
    }
};

QTEST_MAIN(TestIntegrationsPanelState)
#include "tst_integrations_panel_state.moc"
