// ctest-label: integration
// The print template designer against the sandbox, its save timer on a manual clock: one request per
// burst of edits 700 ms after the last, "Lưu" at once (and once), a change of kind saving the kind
// left, the replies ({} included) and the hand-shake with the host keeping what was typed meanwhile,
// failures keeping the edit, an edit flushed when the designer closes, one save on its way at a time
// with the newest snapshot after it, the presets, the restore, paper, language and legacy rows.
#include "print_preview.h"
#include "print_template_designer_state.h"
#include "api_client.h"
#include "services/api/settings_api.h"
#include "support/fake_debouncer_time.h"
#include "support/json_metatype.h"
#include "support/json_test_util.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_messenger.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest/QTest>

using testjson::js;

namespace {

const QString kAutoSave = QStringLiteral("/api/templates/auto-save");

QList<Json> designerSaves()
{
    QList<Json> out;
    for (const Json &entry : sandbox::logged("POST", kAutoSave))
        out << sandbox::bodyOf(entry);
    return out;
}

// A second owner signed in on another device.
std::unique_ptr<ApiService> designerSecondOwner()
{
    const Json login = {{"username", "quanly.hoa"}, {"pin", "8642"}, {"branch_id", "sala"}};
    const sandbox::Reply signedIn = sandbox::request("POST", QStringLiteral("/api/login"), login);
    if (signedIn.status != 200)
        return nullptr;
    return std::make_unique<ApiService>(sandbox::baseUrl(), QStringLiteral("sala"),
                                        qstr(signedIn.json["token"].get<std::string>()));
}

Json designerRowById(const Json &templ, const QString &id)
{
    for (const Json &row : templ["rows"])
        if (qstr(row["id"].get<std::string>()) == id)
            return row;
    return Json();
}

QStringList designerRowIds(const QVariantList &rows)
{
    QStringList out;
    for (const QVariant &row : rows)
        out << row.toMap().value(QStringLiteral("id")).toString();
    return out;
}

} // namespace

class TestPrintTemplateDesignerState : public QObject, protected SandboxSignIn
{
    Q_OBJECT
    std::unique_ptr<FakeDebouncerTime> m_time;
    std::shared_ptr<PrintTemplateSaver> m_saver;
    std::unique_ptr<PrintTemplateDesignerState> m_designer;
    QList<Json> m_saved;
    QStringList m_statuses;
    // Passes each reported configuration back, as the panel does.
    bool m_handshake = true;

    PrintTemplateDesignerState &open(const Json &config)
    {
        m_saver = PrintTemplateSaver::forApi(*m_api);
        m_designer = std::make_unique<PrintTemplateDesignerState>(
            m_saver, config,
            [this](const Json &saved) {
                m_saved << saved;
                if (m_handshake)
                    m_designer->setPrintConfig(saved);
            },
            nullptr, m_time->clock(), m_time->timers());
        connect(m_designer.get(), &PrintTemplateDesignerState::saveStatusChanged, this,
                [this] { m_statuses << m_designer->saveStatus(); });
        return *m_designer;
    }
    void after(qint64 ms) { m_time->advanceTo(m_time->now + ms); }
    bool settled() { return !m_saver->busy(); }
    Json storedPrintConfig() { return runTask(m_api->settings().getAppSettings())["print_config"]; }

private Q_SLOTS:
    void initTestCase() { useSandboxHome(); }
    void init()
    {
        sandbox::reset();
        signInAtSandbox(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        sandbox::clearRequests();
        m_time = std::make_unique<FakeDebouncerTime>();
        m_saved.clear();
        m_statuses.clear();
        m_handshake = true;
    }
    void cleanup()
    {
        m_designer.reset();
        if (m_saver)
            QTRY_VERIFY_WITH_TIMEOUT(!m_saver->busy(), 10000);
        m_saver.reset();
        releaseSignIn();
    }

    void aBurstOfEditsSendsOneRequest()
    {
        PrintTemplateDesignerState &d = open(Json::object());
        d.setTemplateName(QStringLiteral("Hóa đơn A"));
        after(300);
        d.setTemplateName(QStringLiteral("Hóa đơn quầy "));
        after(699);
        QVERIFY(!m_saver->busy());
        QCOMPARE(d.saveStatus(), QStringLiteral("Đang chờ lưu"));
        after(1);
        QVERIFY(d.saving());
        QTRY_VERIFY(settled());

        const QList<Json> saves = designerSaves();
        QCOMPARE(saves.size(), 1);
        QCOMPARE(testjson::keysOf(saves[0]), (QStringList{"kind", "template", "printLang", "bill", "base_revision"}));
        QCOMPARE(saves[0]["kind"], "bill");
        QCOMPARE(saves[0]["template"]["name"], "Hóa đơn quầy");
        QCOMPARE(saves[0]["template"]["rows"].size(), std::size_t(9));
        QCOMPARE(saves[0]["printLang"], "");
        QCOMPARE(m_statuses, (QStringList{"Đang chờ lưu", "Đang lưu", "Đã lưu"}));
        QVERIFY(!d.saving());
        QCOMPARE(m_saved.size(), 1);
        QCOMPARE(m_saved[0]["templates"]["bill"]["name"], "Hóa đơn quầy");
        QCOMPARE(d.printConfig(), m_saved[0]);
        after(5000);
        QCOMPARE(designerSaves().size(), 1);
    }

    // "Lưu" cancels the timer and saves at once; pressed again while it runs, nothing.
    void theSaveButton()
    {
        PrintTemplateDesignerState &d = open(Json::object());
        d.setTemplateName(QStringLiteral("Bill"));
        after(100);
        d.save();
        QVERIFY(d.saving());
        QCOMPARE(d.saveStatus(), QStringLiteral("Đang lưu"));
        d.save();
        after(5000);
        QTRY_VERIFY(settled());
        QCOMPARE(designerSaves().size(), 1);
        QCOMPARE(designerSaves()[0]["template"]["name"], "Bill");
        QCOMPARE(d.saveStatus(), QStringLiteral("Đã lưu"));
        QCOMPARE(m_time->pending(), 0);
    }

    // Edited, then another kind within 700 ms: the bill is saved with its own name and the bill media;
    // nothing for the kitchen ticket, which shows its own name; the bill comes back as edited.
    void switchingKindSavesTheKindLeft()
    {
        PrintTemplateDesignerState &d = open(js(R"({"bill": {"paper": "K57", "storeName": "Sala"}})"));
        d.setTemplateName(QStringLiteral("Bill quầy"));
        after(200);
        d.switchKind(QStringLiteral("kitchen_ticket"));
        QCOMPARE(d.kind(), QStringLiteral("kitchen_ticket"));
        QCOMPARE(d.templateName(), QStringLiteral("Mẫu phiếu bếp chuẩn"));
        after(500);
        QTRY_VERIFY(settled());
        const QList<Json> saves = designerSaves();
        QCOMPARE(saves.size(), 1);
        QCOMPARE(saves[0]["kind"], "bill");
        QCOMPARE(saves[0]["template"]["name"], "Bill quầy");
        QCOMPARE(saves[0]["bill"], js(R"({"paper": "K57", "storeName": "Sala"})"));
        QVERIFY(!saves[0].contains("labels"));
        QCOMPARE(d.templateName(), QStringLiteral("Mẫu phiếu bếp chuẩn"));
        d.switchKind(QStringLiteral("bill"));
        QCOMPARE(d.templateName(), QStringLiteral("Bill quầy"));
    }

    // A reply without a configuration still reads "Đã lưu"; the host hears nothing.
    void aReplyWithoutConfiguration()
    {
        sandbox::scriptReply("POST", kAutoSave, Json::object());
        PrintTemplateDesignerState &d = open(js(R"({"printLang": "en"})"));
        d.setTemplateName(QStringLiteral("Bill"));
        d.save();
        QTRY_VERIFY(settled());
        QCOMPARE(d.saveStatus(), QStringLiteral("Đã lưu"));
        QVERIFY(m_saved.isEmpty());
        QCOMPARE(d.printConfig(), js(R"({"printLang": "en"})"));
    }

    void aFailedSaveKeepsTheEdit_data()
    {
        QTest::addColumn<Json>("script");
        QTest::addColumn<QString>("status");
        QTest::newRow("server error") << Json{{"status", 500}, {"body", {{"error", "Exception: Máy chủ bận"}}}} << "Máy chủ bận";
        QTest::newRow("refused") << Json{{"status", 403}, {"body", {{"error", "Tài khoản không có quyền sửa mẫu in"}}}}
                                 << "Tài khoản không có quyền sửa mẫu in";
        QTest::newRow("lost reply") << Json{{"drop_reply", true}} << "";
    }
    void aFailedSaveKeepsTheEdit()
    {
        QFETCH(Json, script);
        QFETCH(QString, status);
        script["method"] = "POST";
        script["path"] = sstr(kAutoSave);
        sandbox::script(script);
        PrintTemplateDesignerState &d = open(Json::object());
        d.setTemplateName(QStringLiteral("Bill mới"));
        d.applyPaper(QStringLiteral("K57"));
        after(700);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 30000);
        QVERIFY(!d.saving());
        if (!status.isEmpty())
            QCOMPARE(d.saveStatus(), status);
        QVERIFY(d.saveStatus() != QStringLiteral("Đã lưu") && !d.saveStatus().isEmpty());
        QVERIFY(m_saved.isEmpty());
        QCOMPARE(d.templateName(), QStringLiteral("Bill mới"));
        QCOMPARE(d.paper(), QStringLiteral("K57"));
        // "Lưu" retries at once with the edit.
        d.save();
        QTRY_VERIFY(settled());
        QCOMPARE(d.saveStatus(), QStringLiteral("Đã lưu"));
        const Json stored = storedPrintConfig();
        QCOMPARE(stored["templates"]["bill"]["name"], "Bill mới");
        QCOMPARE(stored["bill"]["paper"], "K57");
    }

    // The reported configuration handed back replaces only the configuration: what was typed while
    // the request was out stays, and goes out next.
    void textTypedDuringASaveSurvivesTheHandshake()
    {
        sandbox::delayRoute("POST", kAutoSave, 300);
        PrintTemplateDesignerState &d = open(Json::object());
        d.setTemplateName(QStringLiteral("A"));
        d.save();
        d.setTemplateName(QStringLiteral("AB"));
        d.applyPaper(QStringLiteral("A5"));
        QTRY_COMPARE(m_saved.size(), 1);
        QCOMPARE(m_saved[0]["templates"]["bill"]["name"], "A");
        QCOMPARE(d.printConfig(), m_saved[0]);
        QCOMPARE(d.templateName(), QStringLiteral("AB"));
        QCOMPARE(d.paper(), QStringLiteral("A5"));
        QCOMPARE(d.saveStatus(), QStringLiteral("Đang chờ lưu"));
        after(700);
        QTRY_COMPARE(m_saved.size(), 2);
        QCOMPARE(designerSaves().size(), 2);
        QCOMPARE(designerSaves()[1]["template"]["name"], "AB");
        QCOMPARE(designerSaves()[1]["template"]["paper"], "A5");
        QCOMPARE(d.saveStatus(), QStringLiteral("Đã lưu"));
    }

    // Closed 300 ms after an edit: the edit is sent at once, and its reply reaches no one.
    void closingSendsTheWaitingEdit()
    {
        PrintTemplateDesignerState &d = open(Json::object());
        d.switchKind(QStringLiteral("cup_label"));
        d.setTemplateName(QStringLiteral("Tem ly"));
        after(300);
        d.close();
        QVERIFY(m_saver->busy());
        QCOMPARE(m_time->pending(), 0);
        QTRY_VERIFY(settled());
        QCOMPARE(designerSaves().size(), 1);
        QCOMPARE(designerSaves()[0]["kind"], "cup_label");
        QCOMPARE(designerSaves()[0]["template"]["name"], "Tem ly");
        QVERIFY(m_saved.isEmpty());
        QCOMPARE(d.saveStatus(), QStringLiteral("Đang chờ lưu"));
        // Closed, it takes no edit.
        d.setTemplateName(QStringLiteral("Sau"));
        after(5000);
        QCOMPARE(designerSaves().size(), 1);
    }

    // A slow first reply: the newer snapshots wait for it (the newest of each kind), so the server
    // ends on the last edit of every kind.
    void oneSaveOnItsWayAtATime()
    {
        sandbox::delayRoute("POST", kAutoSave, 400);
        PrintTemplateDesignerState &d = open(Json::object());
        QList<int> loggedAtReply;
        connect(m_saver.get(), &PrintTemplateSaver::replied, this,
                [&loggedAtReply] { loggedAtReply << int(designerSaves().size()); });
        d.setTemplateName(QStringLiteral("A"));
        after(700);
        QTRY_COMPARE(designerSaves().size(), 1);
        d.setTemplateName(QStringLiteral("AB"));
        after(700);
        d.switchKind(QStringLiteral("kitchen_ticket"));
        d.setTemplateName(QStringLiteral("Bếp 1"));
        after(700);
        d.setTemplateName(QStringLiteral("Bếp 12"));
        after(700);
        QCOMPARE(d.saveStatus(), QStringLiteral("Đang chờ lưu"));
        QVERIFY(d.saving());
        QTRY_VERIFY(settled());

        QCOMPARE(loggedAtReply.value(0), 1); // nothing else went out before the first reply
        const QList<Json> saves = designerSaves();
        QCOMPARE(saves.size(), 3);
        QCOMPARE(saves[1]["template"]["name"], "AB");
        QCOMPARE(saves[2]["kind"], "kitchen_ticket");
        QCOMPARE(saves[2]["template"]["name"], "Bếp 12");
        const Json stored = storedPrintConfig();
        QCOMPARE(stored["templates"]["bill"]["name"], "AB");
        QCOMPARE(stored["templates"]["kitchen_ticket"]["name"], "Bếp 12");
        QCOMPARE(d.saveStatus(), QStringLiteral("Đã lưu"));
    }

    // A language chosen while a save is out is not undone by that save's reply.
    void printLanguage()
    {
        PrintTemplateDesignerState &d = open(js(R"({"printLang": "fr"})"));
        QCOMPARE(d.printLang(), QStringLiteral("vi"));
        d.setTemplateName(QStringLiteral("Bill"));
        d.save();
        QTRY_VERIFY(settled());
        QCOMPARE(designerSaves()[0]["printLang"], "fr");
        d.setPrintLang(QStringLiteral("de"));
        QCOMPARE(m_time->pending(), 0);

        sandbox::delayRoute("POST", kAutoSave, 300);
        d.setTemplateName(QStringLiteral("Bill 2"));
        d.save();
        d.setPrintLang(QStringLiteral("zh"));
        QTRY_COMPARE(m_saved.size(), 2);
        QCOMPARE(d.printLang(), QStringLiteral("zh"));
        after(700);
        QTRY_VERIFY(settled());
        QCOMPARE(designerSaves().last()["printLang"], "zh");
        QCOMPARE(storedPrintConfig()["printLang"], "zh");
    }

    void paperPresetOnALabel()
    {
        PrintTemplateDesignerState &d = open(js(R"({"labels": {"widthMm": 40, "backgroundSrc": "data:image/png;base64,AA"}})"));
        d.switchKind(QStringLiteral("cup_label"));
        QCOMPARE(d.paper(), QString());
        d.applyPaper(QStringLiteral("A4"));
        QCOMPARE(m_time->pending(), 0);
        d.applyPaper(QStringLiteral("K57"));
        QCOMPARE(d.paper(), QStringLiteral("K57"));
        QCOMPARE(d.editedTemplate()["widthMm"], 57.0);
        QCOMPARE(d.editedTemplate()["heightMm"], 320.0);
        QCOMPARE(d.labels(), js(R"({"widthMm": 57.0, "backgroundSrc": "data:image/png;base64,AA", "paper": "K57", "heightMm": 320.0})"));
        QVERIFY(!d.bill().contains("paper"));
        QCOMPARE(m_time->pending(), 1);
        after(700);
        QTRY_VERIFY(settled());
        QCOMPARE(designerSaves()[0]["labels"]["paper"], "K57");
        QVERIFY(!designerSaves()[0].contains("bill"));
    }

    void presetsAndTheStandardTemplate()
    {
        PrintTemplateDesignerState &d = open(js(R"({"templates": {"bill": {"name": "Bill riêng", "paper": "K57", "widthMm": 57,
                                                    "rows": [{"id": "text_5", "text": "Xin chào"}]}},
                                                    "labels": {"widthMm": 300, "heightMm": "40"}})"));
        QCOMPARE(d.activeRowId(), QStringLiteral("text_5"));
        QCOMPARE(d.preset(), QString());
        d.applyPreset(QStringLiteral("detailed"));
        const QVariantList rows = d.rows();
        QCOMPARE(rows.size(), 16);
        QCOMPARE(rows[0].toMap().value("type"), QStringLiteral("image"));
        QCOMPARE(d.preset(), QStringLiteral("detailed"));
        QCOMPARE(d.paper(), QStringLiteral("K57"));
        QCOMPARE(d.templateName(), QStringLiteral("Bill riêng"));
        QCOMPARE(d.saveStatus(), QStringLiteral("Đang chờ lưu"));
        d.applyPreset(QStringLiteral("standard"));
        QCOMPARE(d.rows().size(), 9);
        QCOMPARE(d.rows()[1].toMap().value("lineStyle"), QStringLiteral("solid"));
        // New ids, none repeating the stored one.
        QVERIFY(!designerRowIds(d.rows()).contains(QStringLiteral("text_5")));

        d.switchKind(QStringLiteral("product_label"));
        d.restoreDefault();
        QCOMPARE(d.formEpoch(), 1);
        QCOMPARE(d.templateName(), QStringLiteral("Mẫu tem chuẩn"));
        QCOMPARE(d.editedTemplate()["widthMm"], 120.0);
        QCOMPARE(d.editedTemplate()["heightMm"], 40.0);
        QStringList texts;
        for (const QVariant &row : d.rows()) {
            const QVariantMap map = row.toMap();
            texts << (map.value("type").toString() == u"text" ? map.value("text") : map.value("type")).toString();
        }
        QCOMPARE(texts, (QStringList{"{itemName}", "{price}", "barcode"}));
        // The bill's preset, still waiting when the label was edited, went then: nothing is lost.
        QCOMPARE(m_time->pending(), 1);
        after(700);
        QTRY_VERIFY(settled());
        const QList<Json> saves = designerSaves();
        QCOMPARE(saves.size(), 2);
        QCOMPARE(saves[0]["kind"], "bill");
        QCOMPARE(saves[0]["template"]["preset"], "standard");
        QCOMPARE(saves[0]["template"]["name"], "Bill riêng");
        QCOMPARE(saves[1]["kind"], "product_label");
        QCOMPARE(saves[1]["template"]["name"], "Mẫu tem chuẩn");
    }

    // Stored rows keep their ids; rows made later never take one of them.
    void newRowsAfterStoredIds()
    {
        PrintTemplateDesignerState &d = open(js(R"({"templates": {"bill": {"rows": [
            {"type": "text", "text": "no id"}, {"id": "text_0", "text": "a"}, {"id": "text_3", "text": "b"},
            {"id": "text_3", "text": "twin"}, {"id": "line_1", "type": "line"}]}}})"));
        const QStringList stored = designerRowIds(d.rows());
        QCOMPARE(QSet<QString>(stored.begin(), stored.end()).size(), 5);
        for (const char *type : {"text", "line", "items", "qr", "barcode", "image", "text"}) {
            const QString id = printText(d.newRow(QString::fromLatin1(type))["id"]);
            QVERIFY2(!stored.contains(id), qPrintable(id));
        }
    }

    // Legacy elements read as rows in order and stay in the template that is saved.
    void legacyElementsAreKeptOnSave()
    {
        const Json elements = js(R"([{"type": "text", "text": "B", "y": 10}, {"type": "text", "text": "A", "y": 2}])");
        Json config = Json::object();
        config["templates"]["bill"] = {{"name", "Cũ"}, {"elements", elements}};
        PrintTemplateDesignerState &d = open(config);
        QCOMPARE(d.rows()[0].toMap().value("text"), QStringLiteral("A"));
        d.setTemplateName(QStringLiteral("Cũ 2"));
        d.save();
        QTRY_VERIFY(settled());
        const Json sent = designerSaves()[0]["template"];
        QCOMPARE(sent["elements"], elements);
        QCOMPARE(sent["rows"].size(), std::size_t(2));
        QCOMPARE(sent["rows"][1]["text"], "B");
    }

    // A configuration from the host that is not the designer's own save reloads the kind edited.
    void aNewConfigurationFromTheHost()
    {
        PrintTemplateDesignerState &d = open(Json::object());
        d.switchKind(QStringLiteral("kitchen_ticket"));
        QSignalSpy reloaded(&d, &PrintTemplateDesignerState::templateChanged);
        d.setPrintConfig(Json::object());
        QCOMPARE(reloaded.count(), 0);
        d.setPrintConfig(js(R"({"templates": {"kitchen_ticket": {"name": "Bếp riêng", "rows": [{"type": "items"}]}}})"));
        QCOMPARE(d.templateName(), QStringLiteral("Bếp riêng"));
        QCOMPARE(d.kind(), QStringLiteral("kitchen_ticket"));
    }

    // Two owners design at once from the same copy: each save carries only what its owner changed,
    // laid onto what the other saved meanwhile (the later one is refused as stale once, then laid onto
    // the current copy), so both owners' texts and rows are on the server.
    void twoOwnersDesigningAtOnce()
    {
        const Json start = storedPrintConfig();
        PrintTemplateDesignerState &first = open(start);
        std::unique_ptr<ApiService> otherApi = designerSecondOwner();
        QVERIFY(otherApi);
        FakeDebouncerTime otherTime;
        const std::shared_ptr<PrintTemplateSaver> otherSaver = PrintTemplateSaver::forApi(*otherApi);
        QVERIFY(otherSaver != m_saver);
        auto second = std::make_unique<PrintTemplateDesignerState>(otherSaver, start, nullptr, nullptr,
                                                                   otherTime.clock(), otherTime.timers());
        const QStringList ids = designerRowIds(first.rows());
        QCOMPARE(designerRowIds(second->rows()), ids);

        first.setBillField(QStringLiteral("storeName"), QStringLiteral("Tillora Sala"));
        first.updateRow(ids[0], QStringLiteral("text"), QStringLiteral("{storeName}"));
        second->setBillField(QStringLiteral("footer"), QStringLiteral("Hẹn gặp lại"));
        second->updateRow(ids[3], QStringLiteral("text"), QStringLiteral("Số: {billNo}"));
        second->addRow(QStringLiteral("qr"));
        first.save();
        QTRY_VERIFY(settled());
        QCOMPARE(first.saveStatus(), QStringLiteral("Đã lưu"));
        second->save();
        QTRY_VERIFY(!otherSaver->busy());
        QCOMPARE(second->saveStatus(), QStringLiteral("Đã lưu"));

        const Json stored = storedPrintConfig();
        QCOMPARE(stored["bill"]["storeName"], "Tillora Sala");
        QCOMPARE(stored["bill"]["footer"], "Hẹn gặp lại");
        const Json bill = stored["templates"]["bill"];
        QCOMPARE(designerRowById(bill, ids[0])["text"], "{storeName}");
        QCOMPARE(designerRowById(bill, ids[3])["text"], "Số: {billNo}");
        QCOMPARE(bill["rows"].size(), std::size_t(ids.size() + 1));
        QCOMPARE(bill["rows"].back()["type"], "qr");
        QCOMPARE(designerSaves().size(), 3); // the second owner's save went again onto the first's

        // Both change the store's name: the later save holds, and its owner is told whose change it
        // replaced.
        QStringList toasts;
        connect(&m_shell->messenger(), &AppMessenger::serialChanged, this,
                [&] { toasts << m_shell->messenger().title(); });
        second->setShell(m_shell.get());
        second->setBillField(QStringLiteral("storeName"), QStringLiteral("Quán B"));
        second->save();
        QTRY_VERIFY(!otherSaver->busy());
        QCOMPARE(storedPrintConfig()["bill"]["storeName"], "Quán B");
        QCOMPARE(toasts, QStringList{QStringLiteral("Đã lưu. Mục người khác vừa sửa đã được thay bằng bản của bạn: storeName")});
        disconnect(&m_shell->messenger(), nullptr, this, nullptr);
        second.reset();
    }

    // A save whose reply does not come within its time-out is not taken as saved; the next save
    // first reads what became of it, and when the late one lands after that newer save it is
    // refused: the server keeps the newer edit.
    void aLateSaveNeverLandsOverANewerOne()
    {
        using std::chrono::milliseconds;
        ApiHooks::deadline = [](milliseconds timeout) { return timeout >= milliseconds(20000) ? milliseconds(300) : timeout; };
        const auto restore = qScopeGuard([] { ApiHooks::deadline = nullptr; });
        PrintTemplateDesignerState &d = open(storedPrintConfig());
        // Held at the server past the time-out: it reaches the route only after the newer save.
        sandbox::hold("POST", kAutoSave);
        d.setBillField(QStringLiteral("storeName"), QStringLiteral("Tên cũ"));
        d.save();
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        QVERIFY(d.saveStatus() != QStringLiteral("Đã lưu"));
        QVERIFY(!d.saveStatus().isEmpty());
        sandbox::clearRequests();
        d.setBillField(QStringLiteral("storeName"), QStringLiteral("Tên mới"));
        d.save();
        QTRY_VERIFY(settled());
        QCOMPARE(d.saveStatus(), QStringLiteral("Đã lưu"));
        QCOMPARE(sandbox::requestLines(), (QStringList{"GET /api/settings/app", "POST " + kAutoSave}));
        // The late save is handled before its release is answered.
        QCOMPARE(sandbox::release("POST", kAutoSave), 1);
        const Json stored = storedPrintConfig();
        QCOMPARE(stored["bill"]["storeName"], "Tên mới");
    }

    // Saves queued behind a slow one: the media shared by the kitchen ticket and the labels go out
    // as last edited in every waiting save, so a label's save going last keeps the ticket's width.
    void waitingSavesCarryTheNewestMedia()
    {
        PrintTemplateDesignerState &d = open(storedPrintConfig());
        sandbox::delayRoute("POST", kAutoSave, 600);
        d.setTemplateName(QStringLiteral("Bill"));
        d.save();
        d.switchKind(QStringLiteral("kitchen_ticket"));
        d.setTemplateName(QStringLiteral("Bếp"));
        after(700);
        d.switchKind(QStringLiteral("cup_label"));
        d.setTemplateName(QStringLiteral("Tem ly"));
        after(700);
        d.switchKind(QStringLiteral("kitchen_ticket"));
        d.submitNumber(QStringLiteral("widthMm"), QStringLiteral("70"));
        after(700);
        QTRY_VERIFY(settled());
        const QList<Json> saves = designerSaves();
        QCOMPARE(saves.size(), 3);
        QCOMPARE(saves[2]["kind"], "cup_label");
        const Json stored = storedPrintConfig();
        QCOMPARE(stored["labels"]["widthMm"], 70.0);
        QCOMPARE(stored["templates"]["kitchen_ticket"]["widthMm"], 70.0);
        QCOMPARE(stored["templates"]["cup_label"]["name"], "Tem ly");
    }

    // The server prints a receipt and a kitchen ticket from the templates as designed: the printed
    // text is the preview's layout of the same template filled with the same data (a narrow bill
    // with the detailed preset; a kitchen ticket whose items row hides the notes).
    void whatIsPrintedIsThePreviewsLayout()
    {
        PrintTemplateDesignerState &d = open(storedPrintConfig());
        d.applyPreset(QStringLiteral("detailed"));
        d.setBillField(QStringLiteral("storeSubtitle"), QStringLiteral("Mở cửa 6:00 - 22:00"));
        d.submitNumber(QStringLiteral("widthMm"), QStringLiteral("58"));
        d.save();
        QTRY_VERIFY(settled());
        const Json bill = d.editedTemplate();
        d.switchKind(QStringLiteral("kitchen_ticket"));
        QString items;
        for (const QVariant &row : d.rows())
            if (row.toMap().value(QStringLiteral("type")).toString() == u"items")
                items = row.toMap().value(QStringLiteral("id")).toString();
        QVERIFY(!items.isEmpty());
        d.updateRow(items, QStringLiteral("showNote"), false);
        d.save();
        QTRY_VERIFY(settled());
        const Json kitchen = d.editedTemplate();

        Json line = {{"menu_item_id", "m-pho-bo"}, {"qty", 2}, {"note", "ít hành"}, {"mods", Json::array()}};
        const Json order = runTask(m_api->postJson(QStringLiteral("/api/orders"),
                                                   Json{{"table_id", "t-a1"}, {"source", "cashier"}, {"items", Json::array({line})}}));
        const QString orderId = qstr(order["id"].get<std::string>());
        runTask(m_api->postJson(QStringLiteral("/api/orders/%1/confirm").arg(orderId),
                                Json{{"item_ids", Json::array({order["items"][0]["id"]})}}));
        runTask(m_api->postJson(QStringLiteral("/api/orders/%1/receipt/print").arg(orderId)));

        const auto printedAs = [](const char *type, const Json &templ) -> QString {
            for (const Json &job : sandbox::request("GET", QStringLiteral("/__sandbox/print/jobs")).json) {
                if (job["type"] != type)
                    continue;
                const Json render = sandbox::request("GET", QStringLiteral("/__sandbox/print/jobs/%1/render")
                                                                .arg(qstr(job["id"].get<std::string>()))).json;
                PrintPreview::Sample sample;
                for (auto it = render["tokens"].begin(); it != render["tokens"].end(); ++it)
                    sample.insert(qstr(it.key()), qstr(it.value().get<std::string>()));
                QList<PrintPreview::OrderLine> lines;
                for (const Json &l : render["lines"])
                    lines.append({qstr(l["name"].get<std::string>()), qstr(l["qty"].get<std::string>()),
                                  qstr(l["mods"].get<std::string>()), qstr(l["note"].get<std::string>())});
                const QString preview = PrintPreview::plainText(templ, sample, lines);
                const QString printed = qstr(job["preview"].get<std::string>());
                return preview == printed ? printed : QStringLiteral("preview:\n%1\nprinted:\n%2").arg(preview, printed);
            }
            return QStringLiteral("no %1 job").arg(QLatin1String(type));
        };
        const QString receipt = printedAs("prebill", bill);
        QVERIFY2(receipt.startsWith(u' ') && receipt.contains(QStringLiteral("Mở cửa 6:00 - 22:00")), qPrintable(receipt));
        QVERIFY2(receipt.contains(QStringLiteral("[QR https://")), qPrintable(receipt));
        const QString ticket = printedAs("kitchen_ticket", kitchen);
        QVERIFY2(ticket.contains(QStringLiteral("2 x Phở bò tái")) && !ticket.contains(QStringLiteral("ít hành")),
                 qPrintable(ticket));
    }

    void editorOrPreview()
    {
        PrintTemplateDesignerState &d = open(Json::object());
        d.setWidth(900);
        QVERIFY(d.wide());
        d.setWidth(899);
        QVERIFY(!d.wide());
        QVERIFY(!d.showPreview());
        d.setShowPreview(true);
        QVERIFY(d.showPreview());
    }
};

QTEST_MAIN(TestPrintTemplateDesignerState)
#include "tst_print_template_designer_state.moc"
