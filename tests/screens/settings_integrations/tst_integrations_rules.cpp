// The integrations catalogue's rules: secret names and masked values, per-kind defaults, what a save
// and a test send for a channel (masked secrets stay as they came, typed ones replace them, a mask
// typed back is no new secret), the success rule of a test reply, labels and webhook addresses; the
// channel controls (e-invoice choices and templates, the static QR's address, switch, upload type and
// payment patch, Haravan rows) and the ERP form (the secret mask, defaults, queue rows, answers).
#include "erp_config_rules.h"
#include "integration_controls_rules.h"
#include "integrations_rules.h"
#include "support/json_metatype.h"
#include "support/json_test_util.h"

#include <QtTest/QTest>

using testjson::js;
namespace R = IntegrationRules;
namespace C = IntegrationControls;
namespace E = ErpConfig;

// Checks three sets of rule functions by passing them small JSON values and comparing what comes
// back, with no window, server or file involved. Qt Test runs each private slot on its own; a slot
// whose name ends in _data fills a table, and the slot of the same name without the suffix then
// runs once per row. QFETCH reads a row's cells by column name, so the names and types declared
// with addColumn must match the ones fetched. The class holds no fields, so the slots share no
// state and can run in any order. Some tables hold parsed Json, others keep the JSON as text and
// parse it in the test body.
class TestIntegrationsRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void catalogue()
    {
        const auto &defs = R::integrationDefs();
        // The size and both ends are pinned, so adding a definition, or putting a new one first or
        // last, means changing these three lines too.
        QCOMPARE(defs.size(), 20);
        QCOMPARE(defs.first().key, QStringLiteral("misa"));
        QCOMPARE(defs.last().key, QStringLiteral("zalooa"));
        // misa has no channel; erp and static_qr no text fields; the four delivery/mart share theirs.
        QVERIFY(!R::findDef("misa")->channel);
        QCOMPARE(*R::findDef("sepay")->channel, QStringLiteral("sepay"));
        QVERIFY(R::channelTextFields("erp").isEmpty());
        QVERIFY(R::channelTextFields("static_qr").isEmpty());
        // Equal text fields do not mean equal defaults: defaults_data gives grabmart syncProducts
        // where befood gets syncMenu.
        QCOMPARE(R::channelTextFields("grabmart"), R::channelTextFields("befood"));
        // QStringList equality depends on order, so this pins the sequence of the fields as well
        // as their names.
        QCOMPARE(R::channelTextFields("casso"), (QStringList{"webhookSecret", "accountNumber"}));
    }

    void secretNames_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("secret");
        // The capital APIKEY row requires the match to ignore case.
        for (const char *f : {"password", "secretKey", "apiKey", "checksumKey", "webhookSecret", "clientSecret",
                              "accessToken", "refreshToken", "verifyToken", "APIKEY"})
            QTest::newRow(f) << QString::fromLatin1(f) << true;
        // Near misses that must stay readable: clientId shares its start with clientSecret, and
        // accountNumber and shopCipher sound sensitive but are ordinary fields.
        for (const char *f : {"username", "clientId", "accountNumber", "apiBase", "shopCipher", "appId", "taxCode"})
            QTest::newRow(f) << QString::fromLatin1(f) << false;
    }
    void secretNames()
    {
        QFETCH(QString, field);
        QFETCH(bool, secret);
        QCOMPARE(R::isSecret(field), secret);
    }

    void maskedValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("masked");
        // Eight stars is the shortest star mask, since seven fail below; for bullets the limit is
        // four. Text after the mask is allowed, and blanks around it are ignored.
        QTest::newRow("eight stars") << "********" << true;
        QTest::newRow("stars and tail") << "********a1b2" << true;
        QTest::newRow("blanks around") << "  ********  " << true;
        QTest::newRow("seven stars") << "*******" << false;
        QTest::newRow("four bullets") << QString::fromUtf8("••••") << true;
        QTest::newRow("bullets and tail") << QString::fromUtf8("••••••9x") << true;
        QTest::newRow("three bullets") << QString::fromUtf8("•••") << false;
        // The mask has to open the value; a run of bullets after other text does not count.
        QTest::newRow("bullets inside") << QString::fromUtf8("ab••••") << false;
        // Empty is not masked, so a cleared field and a masked one can be told apart.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("a real key") << "sk_live_123" << false;
    }
    void maskedValues()
    {
        QFETCH(QString, value);
        QFETCH(bool, masked);
        QCOMPARE(R::isMaskedSecretValue(value), masked);
    }

    // Defaults fill absent and null keys only; a value the server sent stays.
    void defaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Json>("config");
        QTest::addColumn<Json>("expected");
        QTest::newRow("misa empty") << "misa" << js("{}")
                                    << js(R"({"enabled": false, "autoIssue": false, "syncInvoices": true, "syncCustomers": true})");
        // Three cases in one row: orderMode was sent and keeps auto_confirm, syncMenu is null and
        // becomes true, syncOrders and printOnReceive are absent and get added.
        QTest::newRow("website keeps sent") << "website" << js(R"({"enabled": true, "orderMode": "auto_confirm", "syncMenu": null})")
                                            << js(R"({"enabled": true, "orderMode": "auto_confirm", "syncMenu": true,
                                                      "syncOrders": true, "printOnReceive": true})");
        // The number 1 stays a number: a value that was sent is neither checked for type nor
        // turned into a boolean.
        QTest::newRow("delivery") << "befood" << js(R"({"syncInventory": 1})")
                                  << js(R"({"syncInventory": 1, "enabled": false, "syncOrders": true, "syncMenu": true,
                                            "autoAccept": false, "printOnReceive": true, "orderMode": "manual_confirm"})");
        QTest::newRow("mart") << "grabmart" << js("{}")
                              << js(R"({"enabled": false, "syncOrders": true, "syncProducts": true, "syncInventory": true,
                                        "autoAccept": false, "printOnReceive": true, "orderMode": "manual_confirm"})");
        QTest::newRow("haravan") << "haravan" << js("{}")
                                 << js(R"({"enabled": false, "syncOrders": true, "syncCustomers": true, "syncProducts": true,
                                           "syncInventory": true, "printOnReceive": true})");
        // tiki gets no orderMode key here although hasOrderMode is true for it in hintsAndGuides,
        // so code reading the mode must cope with a missing key.
        QTest::newRow("marketplace has no order mode") << "tiki" << js("{}") << js(R"({"enabled": false})");
    }
    void defaults()
    {
        QFETCH(QString, key);
        QFETCH(Json, config);
        QFETCH(Json, expected);
        // applyDefaults changes its argument in place. QFETCH made a local copy, so the table row
        // itself stays as written.
        R::applyDefaults(*R::findDef(key), config);
        QCOMPARE(config, expected);
    }

    // The save body of one channel from what was loaded and what was typed.
    void saveBody_data()
    {
        QTest::addColumn<Json>("loaded");
        QTest::addColumn<QVariantMap>("typed");
        QTest::addColumn<Json>("expected");
        // The shared starting point has a masked secret, a plain field, a key outside the form
        // (extra) and no bankCode or note. The rows built on it expect extra to survive and the
        // two missing plain fields to be sent as empty strings.
        const Json stored = js(R"({"enabled": true, "apiKey": "********", "accountNumber": "1", "extra": 7})");
        // Typed text is trimmed, so \" 2 \" is sent as \"2\", while apiKey goes back as the very
        // mask that was loaded.
        QTest::newRow("untouched secret keeps the mask")
            << stored << QVariantMap{{"accountNumber", " 2 "}}
            << js(R"({"enabled": true, "apiKey": "********", "accountNumber": "2", "extra": 7, "bankCode": "",
                      "note": "", "channel": "sepay"})");
        QTest::newRow("typed secret replaces it")
            << stored << QVariantMap{{"apiKey", " new-key "}, {"accountNumber", "1"}}
            << js(R"({"enabled": true, "apiKey": "new-key", "accountNumber": "1", "extra": 7, "bankCode": "",
                      "note": "", "channel": "sepay"})");
        // The typed mask is six bullets and the stored one eight stars. The stored form must come
        // back, which shows that the loaded value is reused and not the typed text.
        QTest::newRow("mask typed back is unchanged")
            << stored << QVariantMap{{"apiKey", QString::fromUtf8("••••••")}, {"accountNumber", "1"}}
            << js(R"({"enabled": true, "apiKey": "********", "accountNumber": "1", "extra": 7, "bankCode": "",
                      "note": "", "channel": "sepay"})");
        // A secret that was neither stored nor typed gets no key at all, unlike the plain fields,
        // which are sent as empty strings.
        QTest::newRow("absent secret stays absent")
            << js(R"({"enabled": false})") << QVariantMap{{"note", " quầy 1 "}}
            << js(R"({"enabled": false, "accountNumber": "", "bankCode": "", "note": "quầy 1", "channel": "sepay"})");
    }
    void saveBody()
    {
        QFETCH(Json, loaded);
        QFETCH(QVariantMap, typed);
        QFETCH(Json, expected);
        QHash<QString, QString> texts;
        // Every field first gets the text that loadedFieldText gives for it, as in a form nobody
        // has touched, so the test covers that function together with channelForSave.
        for (const QString &field : R::channelTextFields("sepay"))
            texts.insert(R::textKey("sepay", field), R::loadedFieldText(field, loaded));
        // This has to follow the loop above: insert replaces an existing entry, so the typed text
        // wins over the loaded one. In the other order the loaded text would overwrite what was
        // typed.
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            texts.insert(R::textKey("sepay", it.key()), it.value().toString());
        QCOMPARE(R::channelForSave(R::findDef("sepay"), "sepay", loaded, texts), expected);
    }

    void misaSendsNoChannel()
    {
        // The old channel value is there to show that the key is left alone, neither removed nor
        // replaced by misa.
        const Json body = R::channelForSave(R::findDef("misa"), "misa", js(R"({"channel": "old"})"), {});
        QCOMPARE(body["channel"], js(R"("old")"));
        QVERIFY(!body.contains("password")); // no secret typed, none stored: no key
        // A plain field with no text is still sent, as an empty string.
        QCOMPARE(body["taxCode"], js(R"("")"));
    }

    // A test sends every field, secrets as typed (empty when not), then the other keys, then channel.
    void testConfig()
    {
        // Texts are keyed by channel and field, joined with a colon. The mask stands both here and
        // in the config below, so the test proves that neither copy reaches the request: apiKey is
        // sent empty.
        QHash<QString, QString> texts{{"payos:clientId", " c1 "}, {"payos:apiKey", "********"}, {"payos:note", "n"}};
        const Json config = js(R"({"orderMode": "x", "apiKey": "********", "note": "old", "syncMenu": true})");
        const Json sent = R::configForTest(*R::findDef("payos"), config, texts);
        // Comparing the dumped text checks the key order as well as the values. The note comes
        // from the typed \"n\" and not from \"old\", checksumKey has no text and is sent empty,
        // and enabled is false though the config lacks it.
        QCOMPARE(sent.dump(), js(R"({"enabled": false, "clientId": "c1", "apiKey": "", "checksumKey": "", "apiBase": "",
                                     "returnUrl": "", "cancelUrl": "", "note": "n", "orderMode": "x", "syncMenu": true,
                                     "channel": "payos"})").dump());
    }

    // Success only when the reply says ok true; a reply without it is no success.
    void testOutcome_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::newRow("ok true") << js(R"({"ok": true, "message": "Xong"})") << true << "Xong";
        QTest::newRow("ok true no message") << js(R"({"ok": true})") << true << QString::fromUtf8("Kết nối thành công!");
        QTest::newRow("ok false") << js(R"({"ok": false})") << false << QString::fromUtf8("Kết nối thất bại.");
        QTest::newRow("empty reply") << js("{}") << false << QString::fromUtf8("Kết nối thất bại.");
        // The error text is not used as the message; without a message key the standard failure
        // wording appears.
        QTest::newRow("error object") << js(R"({"error": "Sai khoá"})") << false << QString::fromUtf8("Kết nối thất bại.");
        // The text \"true\" is not the boolean true, so the verdict is failure, yet the message in
        // the reply is still shown as it came.
        QTest::newRow("ok as text") << js(R"({"ok": "true", "message": "?"})") << false << "?";
        QTest::newRow("ok as 1") << js(R"({"ok": 1})") << false << QString::fromUtf8("Kết nối thất bại.");
    }
    void testOutcome()
    {
        QFETCH(Json, reply);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        QCOMPARE(R::testSucceeded(reply), ok);
        // The verdict is passed in because it picks the standard wording when the reply has no
        // message: {\"ok\": true} gives the success sentence, {} the failure one.
        QCOMPARE(R::testMessage(reply, R::testSucceeded(reply)), message);
    }

    void labels_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("label");
        QTest::newRow("table") << "bankCode" << QString::fromUtf8("Mã ngân hàng (VCB, MB, ACB...)");
        QTest::newRow("bankAccount") << "bankAccount" << "Bank Account";
        QTest::newRow("subTerminalCode") << "subTerminalCode" << "Sub Terminal Code";
        QTest::newRow("serviceId") << "serviceId" << "Service Id";
        // Underscores become spaces, the outer ones vanish and only the first word gets a capital,
        // whereas camel case names keep a capital on each word.
        QTest::newRow("underscores") << "_user_bank_" << "User bank";
        // Nothing would be left once the underscores are gone, so the name itself is returned and
        // the label is never blank.
        QTest::newRow("only underscores") << "__" << "__";
    }
    void labels()
    {
        QFETCH(QString, field);
        QFETCH(QString, label);
        const std::optional<QString> known = R::knownFieldLabel(field);
        // A known label wins; prettyField is asked only when there is none.
        QCOMPARE(known ? *known : R::prettyField(field), label);
    }

    void webhookAddresses_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("branch");
        QTest::addColumn<QString>("url");
        const QString b = QStringLiteral("http://10.0.0.5:3000");
        QTest::newRow("sepay trimmed branch") << "sepay" << QVariant(" 12 ") << b + "/api/sepay/webhook?branch_id=12";
        // The space becomes + and the ampersand %26, so \"Q 1&2\" turns into Q+1%262. A raw
        // ampersand would end the branch_id value and start another parameter.
        QTest::newRow("form encoding") << "payos" << QVariant("Q 1&2") << b + "/api/payos/webhook?branch_id=Q+1%262";
        QTest::newRow("haravan no branch") << "haravan" << QVariant() << b + "/webhooks/haravan";
        // An id made only of blanks counts as no branch, so the address carries no empty
        // branch_id.
        QTest::newRow("blank branch") << "casso" << QVariant("   ") << b + "/api/casso/webhook";
        // This row and the two below share one address that does not name the channel. The
        // channel=\"tiki\" text checked in hintsAndGuides is where the hint states it.
        QTest::newRow("tiki") << "tiki" << QVariant("sala") << b + "/api/online/webhook?branch_id=sala";
        QTest::newRow("zalooa") << "zalooa" << QVariant("sala") << b + "/api/online/webhook?branch_id=sala";
        QTest::newRow("delivery") << "grabmerchant" << QVariant("sala") << b + "/api/online/webhook?branch_id=sala";
    }
    void webhookAddresses()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, branch);
        QFETCH(QString, url);
        // An invalid QVariant stands for no branch. A string of blanks is still valid and arrives
        // as a real value, so the two cases are tested apart.
        const std::optional<QString> id = branch.isValid() ? std::optional<QString>(branch.toString()) : std::nullopt;
        QCOMPARE(R::channelWebhookUrl(*R::findDef(key), QStringLiteral("http://10.0.0.5:3000"), id), url);
    }

    void hintsAndGuides()
    {
        QVERIFY(R::webhookHintText(*R::findDef("tiki")).contains(QStringLiteral("channel=\"tiki\"")));
        QVERIFY(R::webhookHintText(*R::findDef("website")).contains(QStringLiteral("channel=\"website\". Tắt")));
        QVERIFY(R::guideOf(*R::findDef("tiki")).heading.isEmpty());
        const R::Guide casso = R::guideOf(*R::findDef("casso"));
        QCOMPARE(casso.bullets.size(), 4);
        QVERIFY(casso.bullets.at(1).startsWith(QStringLiteral("Casso — tự đối soát chuyển khoản phát hiện")));
        QVERIFY(R::hasOrderMode(*R::findDef("tiki")));
        QVERIFY(!R::hasOrderMode(*R::findDef("haravan")));
        QCOMPARE(R::togglesOf(*R::findDef("haravan")).size(), 4); // printOnReceive has no control there
    }

    // ---- channel controls

    void misaChoiceShown_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<int>("taxIndex");
        // The index is the position in the list of choices, so DIRECT_METHOD is the second one; -1
        // means no choice is selected.
        QTest::newRow("known") << R"({"taxMethod": "DIRECT_METHOD"})" << 1;
        QTest::newRow("unknown value") << R"({"taxMethod": "HYBRID"})" << -1;
        QTest::newRow("absent") << R"({})" << -1;
        QTest::newRow("null") << R"({"taxMethod": null})" << -1;
        // A number is not taken as an index: 1 gives -1, not the second choice.
        QTest::newRow("number") << R"({"taxMethod": 1})" << -1;
    }
    void misaChoiceShown()
    {
        QFETCH(QString, config);
        QFETCH(int, taxIndex);
        const C::MisaChoice &tax = C::misaChoices().at(3);
        // The choice is fetched by position, so its key is checked first. If the list is
        // reordered, the test stops here instead of judging another choice.
        QCOMPARE(QLatin1String(tax.key), QLatin1String("taxMethod"));
        // The byte array made by toUtf8 is a temporary that lives until this whole statement ends,
        // so the pointer from constData is valid while js parses it. Do not store that pointer in
        // a variable first.
        QCOMPARE(C::misaChoiceIndex(tax, js(config.toUtf8().constData())), taxIndex);
    }

    void misaTemplates()
    {
        const Json templates = js(R"([{"id": 7, "name": "GTGT", "series": "1C26"}, {"id": "t2", "name": "Bán hàng"}])");
        // A number id is matched as text; a template without series gives an empty one.
        QCOMPARE(C::templateIndex(templates, "7"), 0);
        QCOMPARE(C::templateIndex(templates, "t9"), -1);
        QCOMPARE(C::templateIndex(templates, ""), -1);
        // The separator stays even without a series, so the label ends in a dot and a blank.
        QCOMPARE(C::templateLabel(templates[1]), QStringLiteral("Bán hàng · "));
        // The note names the stored template id when there is one; with an empty config it says
        // that there are no templates yet.
        QCOMPARE(C::templateNote(js(R"({"templateId": "t2"})")),
                 QStringLiteral("Đang dùng mẫu t2 · bấm \"Kiểm tra kết nối\" để tải lại danh sách"));
        QVERIFY(C::templateNote(js("{}")).startsWith(QStringLiteral("Chưa có mẫu hóa đơn.")));
        QCOMPARE(C::invoiceCodeTypeText(js(R"({"invoiceCodeType": "WITHOUT_CODE"})")), QStringLiteral("Không có mã CQT"));
        // The code type is matched with its exact case, so the lower-case value falls back to the
        // undetermined text.
        QCOMPARE(C::invoiceCodeTypeText(js(R"({"invoiceCodeType": "with_code"})")),
                 QStringLiteral("Chưa xác định — bấm Kiểm tra kết nối"));
    }

    void staticQrAddress_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("url");
        // The joined address must have exactly one slash between server and path, whichever side
        // brings it; the next two rows cover the other combinations.
        QTest::newRow("slash on both sides") << "/uploads/qr.png" << "http://h:3000/" << "http://h:3000/uploads/qr.png";
        QTest::newRow("no slash on either") << "uploads/qr.png" << "http://h:3000" << "http://h:3000/uploads/qr.png";
        QTest::newRow("server slash only") << "uploads/qr.png" << "http://h:3000/" << "http://h:3000/uploads/qr.png";
        // A complete web address is returned unchanged and the server is ignored.
        QTest::newRow("web address") << "https://cdn.example.vn/qr.png" << "http://h:3000/" << "https://cdn.example.vn/qr.png";
        // No stored path gives an empty address, not the bare server address.
        QTest::newRow("none") << "" << "http://h:3000" << "";
    }
    void staticQrAddress()
    {
        QFETCH(QString, stored);
        QFETCH(QString, server);
        QFETCH(QString, url);
        QCOMPARE(C::staticQrImageUrl(stored, server), url);
    }

    void bankQrSwitch_data()
    {
        QTest::addColumn<QString>("payment");
        QTest::addColumn<bool>("on");
        // The switch is on unless the value is the boolean false. Absent, null, 0 and the text
        // \"false\" all leave it on, so a general truth test would break these rows.
        QTest::newRow("absent") << "{}" << true;
        QTest::newRow("null") << R"({"bankQrEnabled": null})" << true;
        QTest::newRow("false") << R"({"bankQrEnabled": false})" << false;
        QTest::newRow("zero") << R"({"bankQrEnabled": 0})" << true;
        QTest::newRow("text false") << R"({"bankQrEnabled": "false"})" << true;
    }
    void bankQrSwitch()
    {
        QFETCH(QString, payment);
        QFETCH(bool, on);
        QCOMPARE(C::bankQrOn(js(payment.toUtf8().constData())), on);
    }

    void uploadType_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        // The folder is cut off, but the name keeps its blank and its capitals; only the lookup of
        // the type ignores case.
        QTest::newRow("capital png") << "/home/a/QR Quay.PNG" << "QR Quay.PNG" << "image/png";
        // Backslashes separate folders too, on whatever platform the test runs.
        QTest::newRow("jpeg") << "C:\\Anh\\qr.jpeg" << "qr.jpeg" << "image/jpeg";
        // Without an extension the type falls back to image/jpeg.
        QTest::newRow("no extension") << "/tmp/qrcode" << "qrcode" << "image/jpeg";
        QTest::newRow("tiff") << "/tmp/a.TIF" << "a.TIF" << "image/tiff";
        QTest::newRow("heif") << "/tmp/a.heif" << "a.heif" << "image/heif";
    }
    void uploadType()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QCOMPARE(C::uploadFileName(path), name);
        QCOMPARE(C::uploadMimeType(C::uploadFileName(path)), mime);
    }

    // Only the patched payment keys change; every other key of operations_config goes back as read.
    void paymentPatch()
    {
        // store_name must not appear in the result: the body holds operations_config alone. That
        // map goes back whole, so shift and the nested cardTerminal have to be carried over from
        // what was read.
        const Json settings = js(R"({"store_name": "Sala", "operations_config": {"shift": {"requireOpenShift": true},
            "payment": {"bankName": "VCB", "cardTerminal": {"mode": "auto"}, "staticQrNote": "cũ"}}})");
        const Json body = C::paymentSaveBody(settings, js(R"({"bankQrEnabled": false})"));
        QCOMPARE(body, js(R"({"operations_config": {"shift": {"requireOpenShift": true},
            "payment": {"bankName": "VCB", "cardTerminal": {"mode": "auto"}, "staticQrNote": "cũ", "bankQrEnabled": false}}})"));
        // Not a map where a map belongs: an empty one.
        QCOMPARE(C::paymentSaveBody(js(R"({"operations_config": {"payment": [1]}})"), js(R"({"staticQrNote": "x"})")),
                 js(R"({"operations_config": {"payment": {"staticQrNote": "x"}}})"));
    }

    void haravanRows_data()
    {
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("failedText");
        // Failures outrank pending work: with 2 failed and 3 pending the icon is error.
        QTest::newRow("failed") << R"({"direction": "outbound", "total": 12, "failed": 2, "pending": 3})" << "error"
                                << "Gửi lên Haravan • 12" << "2 lỗi";
        // Zero failures give an empty text, not a count of 0.
        QTest::newRow("pending only") << R"({"direction": "inbound", "total": 3, "failed": 0, "pending": 3})" << "pending"
                                      << "Nhận từ Haravan • 3" << "";
        // A missing direction reads as inbound and a missing total as 0.
        QTest::newRow("counts absent") << R"({})" << "done" << "Nhận từ Haravan • 0" << "";
        // Counts must be JSON numbers. The text \"2\" counts as 0, so the row shows done and no
        // failure text.
        QTest::newRow("counts as text") << R"({"direction": "outbound", "failed": "2"})" << "done" << "Gửi lên Haravan • 0" << "";
    }
    void haravanRows()
    {
        QFETCH(QString, session);
        QFETCH(QString, icon);
        QFETCH(QString, title);
        QFETCH(QString, failedText);
        const QVariantMap row = C::haravanSessionRow(js(session.toUtf8().constData()));
        QCOMPARE(row.value("icon").toString(), icon);
        QCOMPARE(row.value("title").toString(), title);
        QCOMPARE(row.value("failedText").toString(), failedText);
        // This and the checks below do not depend on the row. With no external id and a null error
        // the subtitle is empty, with no stray line break; when both are present they are joined
        // by one.
        QCOMPARE(C::haravanDetailRow(js(R"({"topic": "inventory", "status": "failed", "error_message": null})")).value("subtitle").toString(),
                 QString());
        QCOMPARE(C::haravanDetailRow(js(R"({"topic": "t", "status": "s", "external_id": "X", "error_message": "hỏng"})")).value("subtitle").toString(),
                 QStringLiteral("X\nhỏng"));
        QCOMPARE(C::haravanSyncDoneText(js("{}")), QStringLiteral("Đồng bộ Haravan hoàn tất: 0 bản ghi"));
    }

    // ---- ERP form

    void erpFormRead()
    {
        const E::Form form = E::formFromConfig(js(R"({"tenantId": "t", "hasSecret": true})"));
        QVERIFY(!form.enabled);
        QCOMPARE(form.texts.value("environment"), QStringLiteral("production"));
        QCOMPARE(form.texts.value("salesEndpoint"), QStringLiteral("salesInvoices"));
        // The config says only that a secret exists, through hasSecret, so the field shows the
        // mask in its place.
        QCOMPARE(form.texts.value("clientSecret"), E::kSecretMask);
        QVERIFY(E::formFromConfig(js(R"({"enabled": true, "hasSecret": "true"})")).enabled);
        // hasSecret must be a real boolean. The text \"true\" leaves the field empty, although
        // enabled does accept such text.
        QCOMPARE(E::formFromConfig(js(R"({"hasSecret": "true"})")).texts.value("clientSecret"), QString());
        // Defaults fill absent keys only: an empty environment that was sent stays empty and does
        // not become production.
        QCOMPARE(E::formFromConfig(js(R"({"environment": ""})")).texts.value("environment"), QString());
    }

    // A sync stored as the text "true" is on: saving the untouched form keeps it on.
    void erpSyncSwitch_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<bool>("on");
        QTest::newRow("true") << R"({"enabled": true})" << true;
        // Text is trimmed and compared without case, and only \"true\" and \"1\" among the texts
        // tried here switch it on; \"yes\" does not.
        QTest::newRow("text true") << R"({"enabled": " TRUE "})" << true;
        QTest::newRow("text one") << R"({"enabled": "1"})" << true;
        QTest::newRow("one") << R"({"enabled": 1})" << true;
        QTest::newRow("text false") << R"({"enabled": "false"})" << false;
        QTest::newRow("text yes") << R"({"enabled": "yes"})" << false;
        QTest::newRow("zero") << R"({"enabled": 0})" << false;
        QTest::newRow("absent") << R"({})" << false;
    }
    void erpSyncSwitch()
    {
        QFETCH(QString, config);
        QFETCH(bool, on);
        const E::Form form = E::formFromConfig(js(config.toUtf8().constData()));
        QCOMPARE(form.enabled, on);
        // The body carries a real boolean whatever the stored form was, so a stored \"1\" goes
        // back as true.
        QCOMPARE(E::formBody(form)["enabled"], Json(on));
    }

    void erpSecretSent_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        // An untouched mask and a cleared field both send an empty string, so the mask itself is
        // never sent as a secret.
        QTest::newRow("untouched mask") << "********" << "";
        QTest::newRow("cleared") << "" << "";
        QTest::newRow("typed") << "  s3cret  " << "s3cret";
        // Trimming comes before the comparison with the mask, so blanks around it do not turn it
        // into a new secret.
        QTest::newRow("mask typed back") << " ******** " << "";
    }
    void erpSecretSent()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        E::Form form = E::formFromConfig(js(R"({"enabled": true, "hasSecret": true, "tenantId": " t "})"));
        form.texts.insert("clientSecret", typed);
        const Json body = E::formBody(form);
        // The clientSecret key is present even when its value is empty, unlike channelForSave,
        // which leaves out a secret that is neither stored nor typed.
        QCOMPARE(body["clientSecret"], Json(sstr(sent)));
        QCOMPARE(body["tenantId"], js(R"("t")"));
        QStringList keys;
        for (auto it = body.begin(); it != body.end(); ++it)
            keys << qstr(it.key());
        // The keys are collected in the order the body yields them, so this pins the order and the
        // exact set. hasSecret is read from the config but must not be sent back.
        QCOMPARE(keys, (QStringList{"enabled", "tenantId", "clientId", "clientSecret", "companyId", "environment",
                                    "defaultCustomerNo", "defaultLocationCode", "salesEndpoint"}));
    }

    void erpQueueRows()
    {
        Json reply = js(R"({"rows": []})");
        // The reply holds 40 rows, well above the limit, so the 15 checked next shows the cut.
        for (int i = 0; i < 40; ++i)
            reply["rows"].push_back(js(R"({"id": 1, "status": "synced"})"));
        QCOMPARE(E::queueRows(reply).size(), 15);
        // Rows given as a map instead of a list count as no rows.
        QCOMPARE(E::queueRows(js(R"({"rows": {"a": 1}})")).size(), 0);
        const QVariantMap failed = E::queueRow(js(R"({"id": 9, "status": "failed", "last_error": "boom", "nav_document_no": ""})"));
        QCOMPARE(failed.value("tone").toString(), QStringLiteral("other"));
        QCOMPARE(failed.value("statusText").toString(), QStringLiteral("FAILED"));
        // Without an error class the line still starts with the colon; the dead row below shows
        // the full form, class first and then the error.
        QCOMPARE(failed.value("errorLine").toString(), QStringLiteral(": boom"));
        QCOMPARE(failed.value("documentLine").toString(), QString());
        // A failed row offers no retry, while the dead one below does.
        QVERIFY(!failed.value("retryable").toBool());
        const QVariantMap dead = E::queueRow(js(R"({"id": 9, "status": "dead", "error_class": "auth", "last_error": "x", "nav_document_no": "PSI-1"})"));
        // The numeric id comes out as text.
        QCOMPARE(dead.value("id").toString(), QStringLiteral("9"));
        QCOMPARE(dead.value("errorLine").toString(), QStringLiteral("auth: x"));
        QCOMPARE(dead.value("documentLine").toString(), QStringLiteral("BC: PSI-1"));
        QVERIFY(dead.value("retryable").toBool());
        const QVariantList chips = E::countChips(js(R"({"counts": {"pending": 3, "dead": "2"}})"));
        QCOMPARE(chips.at(0).toMap().value("text").toString(), QStringLiteral("Chờ: 3"));
        // Chips are read by position, with dead in the fourth place. Its count is the text \"2\",
        // which is not a number and shows as 0.
        QCOMPARE(chips.at(3).toMap().value("text").toString(), QStringLiteral("Lỗi (dead): 0"));
        // When counts is no map at all, the chips are still there and show 0.
        QCOMPARE(E::countChips(js(R"({"counts": 5})")).at(2).toMap().value("text").toString(), QStringLiteral("Đã đồng bộ: 0"));
    }

    void erpAnswers_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::newRow("ok") << R"({"ok": true, "company": "CRONUS"})" << true << "Kết nối OK — Company: CRONUS";
        QTest::newRow("ok without company") << R"({"ok": true})" << true << "Kết nối OK — Company: ?";
        // The text \"true\" is no success, so the company is ignored and the failure message
        // appears. With neither error nor class to show, its brackets stay empty.
        QTest::newRow("ok as text") << R"({"ok": "true", "company": "C"})" << false << "Không kết nối được ()";
        QTest::newRow("bare failure") << R"({"ok": false})" << false << "Không kết nối được ()";
        QTest::newRow("failure") << R"({"ok": false, "error": "AADSTS7000215", "error_class": "auth"})" << false
                                 << "AADSTS7000215 (auth)";
    }
    void erpAnswers()
    {
        QFETCH(QString, reply);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        const E::TestAnswer answer = E::testAnswer(js(reply.toUtf8().constData()));
        QCOMPARE(answer.ok, ok);
        QCOMPARE(answer.message, message);
        QCOMPARE(E::pushText(js("{}")), QStringLiteral("Đã đẩy: 0 đồng bộ, 0 thử lại, 0 lỗi"));
        // A missing counter reads as 0, so only the synced and dead numbers appear here.
        QCOMPARE(E::pushText(js(R"({"stats": {"synced": 2, "dead": 1}})")), QStringLiteral("Đã đẩy: 2 đồng bộ, 0 thử lại, 1 lỗi"));
    }
};

QTEST_GUILESS_MAIN(TestIntegrationsRules)
#include "tst_integrations_rules.moc"
