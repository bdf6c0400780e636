// The integrations catalogue's rules: secret names and masked values, per-kind defaults, what a save
// and a test send for a channel (masked secrets stay as they came, typed ones replace them, a mask
// typed back is no new secret), the success rule of a test reply, labels and webhook addresses.
#include "integrations_rules.h"
#include "support/json_metatype.h"
#include "support/json_test_util.h"

#include <QtTest/QTest>

using testjson::js;
namespace R = IntegrationRules;

class TestIntegrationsRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void catalogue()
    {
        const auto &defs = R::integrationDefs();
        QCOMPARE(defs.size(), 20);
        QCOMPARE(defs.first().key, QStringLiteral("misa"));
        QCOMPARE(defs.last().key, QStringLiteral("zalooa"));
        // misa has no channel; erp and static_qr no text fields; the four delivery/mart share theirs.
        QVERIFY(!R::findDef("misa")->channel);
        QCOMPARE(*R::findDef("sepay")->channel, QStringLiteral("sepay"));
        QVERIFY(R::channelTextFields("erp").isEmpty());
        QVERIFY(R::channelTextFields("static_qr").isEmpty());
        QCOMPARE(R::channelTextFields("grabmart"), R::channelTextFields("befood"));
        QCOMPARE(R::channelTextFields("casso"), (QStringList{"webhookSecret", "accountNumber"}));
    }

    void secretNames_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("secret");
        for (const char *f : {"password", "secretKey", "apiKey", "checksumKey", "webhookSecret", "clientSecret",
                              "accessToken", "refreshToken", "verifyToken", "APIKEY"})
            QTest::newRow(f) << QString::fromLatin1(f) << true;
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
        QTest::newRow("eight stars") << "********" << true;
        QTest::newRow("stars and tail") << "********a1b2" << true;
        QTest::newRow("blanks around") << "  ********  " << true;
        QTest::newRow("seven stars") << "*******" << false;
        QTest::newRow("four bullets") << QString::fromUtf8("••••") << true;
        QTest::newRow("bullets and tail") << QString::fromUtf8("••••••9x") << true;
        QTest::newRow("three bullets") << QString::fromUtf8("•••") << false;
        QTest::newRow("bullets inside") << QString::fromUtf8("ab••••") << false;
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
        QTest::newRow("website keeps sent") << "website" << js(R"({"enabled": true, "orderMode": "auto_confirm", "syncMenu": null})")
                                            << js(R"({"enabled": true, "orderMode": "auto_confirm", "syncMenu": true,
                                                      "syncOrders": true, "printOnReceive": true})");
        QTest::newRow("delivery") << "befood" << js(R"({"syncInventory": 1})")
                                  << js(R"({"syncInventory": 1, "enabled": false, "syncOrders": true, "syncMenu": true,
                                            "autoAccept": false, "printOnReceive": true, "orderMode": "manual_confirm"})");
        QTest::newRow("mart") << "grabmart" << js("{}")
                              << js(R"({"enabled": false, "syncOrders": true, "syncProducts": true, "syncInventory": true,
                                        "autoAccept": false, "printOnReceive": true, "orderMode": "manual_confirm"})");
        QTest::newRow("haravan") << "haravan" << js("{}")
                                 << js(R"({"enabled": false, "syncOrders": true, "syncCustomers": true, "syncProducts": true,
                                           "syncInventory": true, "printOnReceive": true})");
        QTest::newRow("marketplace has no order mode") << "tiki" << js("{}") << js(R"({"enabled": false})");
    }
    void defaults()
    {
        QFETCH(QString, key);
        QFETCH(Json, config);
        QFETCH(Json, expected);
        R::applyDefaults(*R::findDef(key), config);
        QCOMPARE(config, expected);
    }

    // The save body of one channel from what was loaded and what was typed.
    void saveBody_data()
    {
        QTest::addColumn<Json>("loaded");
        QTest::addColumn<QVariantMap>("typed");
        QTest::addColumn<Json>("expected");
        const Json stored = js(R"({"enabled": true, "apiKey": "********", "accountNumber": "1", "extra": 7})");
        QTest::newRow("untouched secret keeps the mask")
            << stored << QVariantMap{{"accountNumber", " 2 "}}
            << js(R"({"enabled": true, "apiKey": "********", "accountNumber": "2", "extra": 7, "bankCode": "",
                      "note": "", "channel": "sepay"})");
        QTest::newRow("typed secret replaces it")
            << stored << QVariantMap{{"apiKey", " new-key "}, {"accountNumber", "1"}}
            << js(R"({"enabled": true, "apiKey": "new-key", "accountNumber": "1", "extra": 7, "bankCode": "",
                      "note": "", "channel": "sepay"})");
        QTest::newRow("mask typed back is unchanged")
            << stored << QVariantMap{{"apiKey", QString::fromUtf8("••••••")}, {"accountNumber", "1"}}
            << js(R"({"enabled": true, "apiKey": "********", "accountNumber": "1", "extra": 7, "bankCode": "",
                      "note": "", "channel": "sepay"})");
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
        for (const QString &field : R::channelTextFields("sepay"))
            texts.insert(R::textKey("sepay", field), R::loadedFieldText(field, loaded));
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            texts.insert(R::textKey("sepay", it.key()), it.value().toString());
        QCOMPARE(R::channelForSave(R::findDef("sepay"), "sepay", loaded, texts), expected);
    }

    void misaSendsNoChannel()
    {
        const Json body = R::channelForSave(R::findDef("misa"), "misa", js(R"({"channel": "old"})"), {});
        QCOMPARE(body["channel"], js(R"("old")"));
        QVERIFY(!body.contains("password")); // no secret typed, none stored: no key
        QCOMPARE(body["taxCode"], js(R"("")"));
    }

    // A test sends every field, secrets as typed (empty when not), then the other keys, then channel.
    void testConfig()
    {
        QHash<QString, QString> texts{{"payos:clientId", " c1 "}, {"payos:apiKey", "********"}, {"payos:note", "n"}};
        const Json config = js(R"({"orderMode": "x", "apiKey": "********", "note": "old", "syncMenu": true})");
        const Json sent = R::configForTest(*R::findDef("payos"), config, texts);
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
        QTest::newRow("error object") << js(R"({"error": "Sai khoá"})") << false << QString::fromUtf8("Kết nối thất bại.");
        QTest::newRow("ok as text") << js(R"({"ok": "true", "message": "?"})") << false << "?";
        QTest::newRow("ok as 1") << js(R"({"ok": 1})") << false << QString::fromUtf8("Kết nối thất bại.");
    }
    void testOutcome()
    {
        QFETCH(Json, reply);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        QCOMPARE(R::testSucceeded(reply), ok);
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
        QTest::newRow("underscores") << "_user_bank_" << "User bank";
        QTest::newRow("only underscores") << "__" << "__";
    }
    void labels()
    {
        QFETCH(QString, field);
        QFETCH(QString, label);
        const std::optional<QString> known = R::knownFieldLabel(field);
        QCOMPARE(known ? *known : R::prettyField(field), label);
    }

    void webhookAddresses_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("branch");
        QTest::addColumn<QString>("url");
        const QString b = QStringLiteral("http://10.0.0.5:3000");
        QTest::newRow("sepay trimmed branch") << "sepay" << QVariant(" 12 ") << b + "/api/sepay/webhook?branch_id=12";
        QTest::newRow("form encoding") << "payos" << QVariant("Q 1&2") << b + "/api/payos/webhook?branch_id=Q+1%262";
        QTest::newRow("haravan no branch") << "haravan" << QVariant() << b + "/webhooks/haravan";
        QTest::newRow("blank branch") << "casso" << QVariant("   ") << b + "/api/casso/webhook";
        QTest::newRow("tiki") << "tiki" << QVariant("sala") << b + "/api/online/webhook?branch_id=sala";
        QTest::newRow("zalooa") << "zalooa" << QVariant("sala") << b + "/api/online/webhook?branch_id=sala";
        QTest::newRow("delivery") << "grabmerchant" << QVariant("sala") << b + "/api/online/webhook?branch_id=sala";
    }
    void webhookAddresses()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, branch);
        QFETCH(QString, url);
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
};

QTEST_GUILESS_MAIN(TestIntegrationsRules)
#include "tst_integrations_rules.moc"
