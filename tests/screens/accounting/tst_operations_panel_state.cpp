// ctest-label: integration
// The accounting panel against the sandbox: the sequential load applied whole (or, on a failure,
// not at all) with the spinner and error only before an operations config is held; the payment and
// shift save that merges onto a fresh read, so another panel's or device's save stays; the manager
// PIN for the receiving account and the drawer cash (and the server's refusal without it); drawer
// amounts in Vietnamese grouping and the ones refused; a double press and a lost reply followed by a
// change, what both changed named; the tax wizard from the branches to the stored profile, a rate with
// a decimal comma, a failed save that stays on the last step; the profile saved from its version: a
// second device's profile taken in with what both changed named, a finish corrected after a lost
// reply; the revenue group held as text; a switched-off method leaves the checkout; a refresh that
// asks before it drops unsaved edits.
// ctest-env: TZ=Asia/Ho_Chi_Minh
#include "checkout_rules.h"
#include "operations_panel_state.h"
#include "services/api/pos_api.h"
#include "services/api/settings_api.h"
#include "support/json_test_util.h"
#include "support/sandbox_sign_in.h"
#include "utils/settings_value_utils.h"
#include "ui/app_messenger.h"
#include "widgets/confirm_dialog_state.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <QImage>
#include <QSignalSpy>
#include <QtTest/QTest>

#ifdef TILLORA_HAVE_ZBAR
#include <zbar.h>
using namespace zbar;
#endif

using testjson::js;

namespace {

#ifdef TILLORA_HAVE_ZBAR
// What a scanner reads off the panel's QR picture (a PNG data URL); "" when it finds no code.
QString acctScannedQr(const QString &dataUrl)
{
    const QByteArray png = QByteArray::fromBase64(dataUrl.section(QLatin1Char(','), 1).toLatin1());
    const QImage grey = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull())
        return {};
    QByteArray raw;
    for (int y = 0; y < grey.height(); ++y)
        raw.append(reinterpret_cast<const char *>(grey.constScanLine(y)), grey.width());
    zbar_image_scanner_t *scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t *image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(grey.width()), unsigned(grey.height()));
    zbar_image_set_data(image, raw.constData(), unsigned(raw.size()), nullptr);
    zbar_scan_image(scanner, image);
    QString text;
    if (const zbar_symbol_t *symbol = zbar_image_first_symbol(image))
        text = QString::fromUtf8(zbar_symbol_get_data(symbol), int(zbar_symbol_get_data_length(symbol)));
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return text;
}
#endif

// The fields of an EMV payload by id (one level).
QHash<QString, QString> acctEmvFields(const QString &payload)
{
    QHash<QString, QString> out;
    for (int i = 0; i + 4 <= payload.size();) {
        const int n = payload.mid(i + 2, 2).toInt();
        out.insert(payload.mid(i, 2), payload.mid(i + 4, n));
        i += 4 + n;
    }
    return out;
}

const QString kAcctSettings = QStringLiteral("/api/settings/app");

const Json *acctMethod(const Json &ops, const char *key)
{
    for (const Json &m : ops["payment"]["methods"])
        if (m["key"] == key)
            return &m;
    return nullptr;
}

int acctMethodIndex(const Json &ops, const char *key)
{
    int i = 0;
    for (const Json &m : ops["payment"]["methods"]) {
        if (m["key"] == key)
            return i;
        ++i;
    }
    return -1;
}

} // namespace

class TestOperationsPanelState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<OperationsPanelState> loadedPanel()
    {
        auto panel = std::make_unique<OperationsPanelState>(*m_api, *m_shell);
        panel->setToday([] { return QDate(2026, 12, 16); });
        panel->start();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(panel->status() == LoadStatus::Ready, 10000); }();
        return panel;
    }
    Json storedOps() { return runTask(m_api->settings().getAppSettings())["operations_config"]; }
    void saveOps(const Json &ops, const char *pin = nullptr)
    {
        Json body = Json::object();
        body["operations_config"] = ops;
        if (pin)
            body["security_pin"] = pin;
        runTask(m_api->settings().saveAppSettings(body));
    }
    int settingsPosts() { return int(sandbox::logged("POST", kAcctSettings).size()); }
    QString toastText() { return m_shell->messenger().title(); }

private Q_SLOTS:
    void initTestCase() { useSandboxHome(); }
    void init()
    {
        sandbox::reset();
        signInAtSandbox(QStringLiteral("admin"), QStringLiteral("1234"));
        sandbox::clearRequests();
    }
    void cleanup() { releaseSignIn(); }

    // The four reads one after the other; everything fills at once: the editors from the stored
    // payment and shift sections, the wizard from the branches, the e-invoice view with its fallbacks.
    void loadFillsEverything()
    {
        auto panel = loadedPanel();
        const QStringList gets = sandbox::requestLines().filter(QStringLiteral("GET "));
        QCOMPARE(gets, (QStringList{QStringLiteral("GET /api/settings/app"), QStringLiteral("GET /api/settings/integrations"),
                                    QStringLiteral("GET /api/settings/branches"), QStringLiteral("GET /api/categories")}));
        QCOMPARE(panel->bodyView(), QStringLiteral("content"));
        QCOMPARE(panel->paymentFields().value("bankAccount").toString(), QStringLiteral("0071001234567"));
        QCOMPARE(panel->paymentFields().value("drawerCash").toString(), QStringLiteral("2000000"));
        QVERIFY(panel->drawerCurrentText().startsWith(QStringLiteral("Hiện tại: ")));
        QCOMPARE(panel->prefixPreview(), QStringLiteral("Tiền tố thực dùng: TLRBILL"));
        QCOMPARE(panel->methods().size(), 6);
        QVERIFY(panel->requireOpenShift());

        QVERIFY(!panel->dashboard());
        QCOMPARE(panel->wizardStep(), 1);
        const QVariantList locations = panel->locations();
        QCOMPARE(locations.size(), 2);
        QVERIFY(locations.at(0).toMap().value("headquarters").toBool());
        QVERIFY(!locations.at(1).toMap().value("headquarters").toBool());
        QVERIFY(locations.at(0).toMap().value("address").toString().startsWith(QStringLiteral("12 Đường số 10")));
        QCOMPARE(panel->taxFields().value("transitionDate").toString(), QStringLiteral("2026-12-16"));
        QCOMPARE(panel->rateRows().size(), 4);
        QCOMPARE(panel->productScope(), QStringLiteral("all"));

        const QVariantMap einvoice = panel->einvoice();
        QCOMPARE(einvoice.value("statusText").toString(), QStringLiteral("Chưa liên kết"));
        for (const QVariant &row : einvoice.value("rows").toList())
            QCOMPARE(row.toMap().value("value").toString(), QStringLiteral("Chưa thiết lập"));

        // Switching sub-tabs keeps what was typed.
        panel->chooseSubtab(QStringLiteral("payments"));
        panel->setPaymentField(QStringLiteral("bankName"), QStringLiteral("ACB Sala"));
        panel->chooseSubtab(QStringLiteral("tax_profile"));
        panel->chooseSubtab(QStringLiteral("payments"));
        QCOMPARE(panel->paymentFields().value("bankName").toString(), QStringLiteral("ACB Sala"));

        // The refresh asks before it drops that edit: kept when the person stays, gone when not.
        sandbox::clearRequests();
        m_dialogs->answer(ConfirmDialogState::kKey, false);
        panel->refresh();
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->asked.size(), 1, 5000);
        QTest::qWait(200);
        QVERIFY(sandbox::requestLines().isEmpty());
        QCOMPARE(panel->paymentFields().value("bankName").toString(), QStringLiteral("ACB Sala"));
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        panel->refresh();
        QTRY_COMPARE_WITH_TIMEOUT(panel->paymentFields().value("bankName").toString(), QStringLiteral("Vietcombank"), 10000);
        QVERIFY(!panel->hasUnsavedWork());
    }

    // A failed read applies nothing: before any content, the error with a retry; after, the content
    // stays. A connected provider given as "1" shows as connected.
    void failedLoads()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/settings/branches"), js(R"({"error": "Máy chủ bận"})"), 0, 503);
        auto panel = std::make_unique<OperationsPanelState>(*m_api, *m_shell);
        panel->start();
        QTRY_VERIFY_WITH_TIMEOUT(panel->status() == LoadStatus::Failed, 10000);
        QCOMPARE(panel->bodyView(), QStringLiteral("error"));
        QCOMPARE(panel->errorText(), QStringLiteral("Máy chủ bận"));
        QVERIFY(panel->operationsConfig().empty()); // the settings that had arrived are not applied

        sandbox::scriptReply("GET", QStringLiteral("/api/settings/integrations"),
                             js(R"({"channels": {"misa": {"enabled": "1", "username": "sala@misa"}}})"));
        panel->reload();
        QTRY_VERIFY_WITH_TIMEOUT(panel->status() == LoadStatus::Ready, 10000);
        QCOMPARE(panel->einvoice().value("statusText").toString(), QStringLiteral("Đã liên kết (Đang hoạt động)"));
        QCOMPARE(panel->einvoice().value("rows").toList().first().toMap().value("value").toString(), QStringLiteral("sala@misa"));

        sandbox::scriptReply("GET", kAcctSettings, js(R"({"error": "down"})"), 0, 500);
        panel->reload();
        QTRY_VERIFY_WITH_TIMEOUT(panel->status() == LoadStatus::Failed, 10000);
        QCOMPARE(panel->bodyView(), QStringLiteral("content"));
        QCOMPARE(panel->einvoice().value("statusText").toString(), QStringLiteral("Đã liên kết (Đang hoạt động)"));
    }

    // Two panels open at once (a second device): one switches a method off, the other changes the
    // bank name and switches another method on; both changes are on the server, and every key of
    // operations_config neither touched (card terminal, static QR, promotions) stays. A double press
    // posts once; no PIN is asked for these.
    void secondPanelsSaveSurvives()
    {
        auto mine = loadedPanel();
        auto other = loadedPanel();
        Json seeded = storedOps();
        seeded["promotions"] = js(R"({"stackable": false})");
        saveOps(seeded);
        sandbox::clearRequests();

        other->setMethodEnabled(acctMethodIndex(seeded, "momo"), false);
        QSignalSpy otherSaved(other.get(), &OperationsPanelState::paymentsSaved);
        other->savePayments();
        QTRY_COMPARE_WITH_TIMEOUT(otherSaved.size(), 1, 10000);

        mine->setPaymentField(QStringLiteral("bankName"), QStringLiteral(" Vietcombank Sala "));
        mine->setMethodEnabled(acctMethodIndex(seeded, "zalopay"), true);
        QSignalSpy saved(mine.get(), &OperationsPanelState::paymentsSaved);
        mine->savePayments();
        mine->savePayments();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
        QCOMPARE(saved.first().first().toBool(), true);
        QCOMPARE(settingsPosts(), 2);
        QVERIFY(m_dialogs->asked.isEmpty());
        QVERIFY(!sandbox::bodyOf(sandbox::logged("POST", kAcctSettings).last()).contains("security_pin"));

        const Json ops = storedOps();
        QCOMPARE((*acctMethod(ops, "momo"))["enabled"], Json(false));
        QCOMPARE((*acctMethod(ops, "zalopay"))["enabled"], Json(true));
        QCOMPARE(ops["payment"]["bankName"], Json("Vietcombank Sala"));
        QCOMPARE(ops["payment"]["cardTerminal"], seeded["payment"]["cardTerminal"]);
        QCOMPARE(ops["payment"]["staticQrUrl"], seeded["payment"]["staticQrUrl"]);
        QCOMPARE(ops["promotions"], seeded["promotions"]);
        QCOMPARE(toastText(), QStringLiteral("Đã lưu cấu hình tài chính"));
        // The panel now shows what the server holds, the other panel's switch included.
        QVERIFY(!mine->methods().at(acctMethodIndex(seeded, "momo")).toMap().value("enabled").toBool());

        // The till's checkout offers the methods switched on, and no longer MoMo.
        const Json config = runTask(m_api->pos().getOperationsConfig());
        QStringList offered;
        for (const CheckoutPayMethod &m : CheckoutRules::methods(config))
            offered.append(m.key);
        QVERIFY(!offered.contains(QStringLiteral("momo")));
        QVERIFY(offered.contains(QStringLiteral("zalopay")));
    }

    // The account customers pay into changes only with a manager's PIN: cancelling sends nothing; a
    // wrong PIN is the server's refusal, the typed account stays; the right one stores it.
    void receivingAccountNeedsPin()
    {
        auto panel = loadedPanel();
        panel->setPaymentField(QStringLiteral("bankAccount"), QStringLiteral("9999888877"));
        QSignalSpy saved(panel.get(), &OperationsPanelState::paymentsSaved);

        m_dialogs->dismiss(ManagerPinDialogState::kKey);
        panel->savePayments();
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->asked.size(), 1, 5000);
        QTest::qWait(200);
        QCOMPARE(settingsPosts(), 0);
        QCOMPARE(saved.size(), 0);

        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("1357"));
        panel->savePayments();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
        QCOMPARE(saved.last().first().toBool(), false);
        QVERIFY(m_shell->messenger().isError());
        QCOMPARE(toastText(), QStringLiteral("Cần PIN quản lý để đổi tài khoản nhận chuyển khoản"));
        QCOMPARE(panel->paymentFields().value("bankAccount").toString(), QStringLiteral("9999888877"));
        QCOMPARE(storedOps()["payment"]["bankAccount"], Json("0071001234567"));

        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel->savePayments();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 2, 10000);
        QCOMPARE(saved.last().first().toBool(), true);
        QCOMPARE(m_dialogs->asked.size(), 3);
        QCOMPARE(sandbox::bodyOf(sandbox::logged("POST", kAcctSettings).last())["security_pin"], Json("8642"));
        QCOMPARE(storedOps()["payment"]["bankAccount"], Json("9999888877"));
    }

    // The QR follows the bank the person picks: its BIN from the code in the bank table, read back off
    // the picture by a real scanner; a code the table lacks shows no QR and is not saved.
    void transferQrFollowsTheBankChosen()
    {
#ifndef TILLORA_HAVE_ZBAR
        QSKIP("zbar is not installed");
#else
        auto panel = loadedPanel();
        struct Case {
            const char *code;
            const char *bin;
        };
        for (const Case c : {Case{"VCB", "970436"}, Case{"mb", "970422"}, Case{" ACB ", "970416"}, Case{"CTG", "970415"}}) {
            panel->setPaymentField(QStringLiteral("bankCode"), QString::fromLatin1(c.code));
            panel->setPaymentField(QStringLiteral("bankAccount"), QStringLiteral("0988777666"));
            const QString scanned = acctScannedQr(panel->transferQrImage());
            QVERIFY2(!scanned.isEmpty(), c.code);
            QCOMPARE(scanned, panel->transferQrText());
            const QHash<QString, QString> beneficiary = acctEmvFields(acctEmvFields(acctEmvFields(scanned).value("38")).value("01"));
            QCOMPARE(beneficiary.value("00"), QString::fromLatin1(c.bin));
            QCOMPARE(beneficiary.value("01"), QStringLiteral("0988777666"));
            QVERIFY(panel->bankCodeError().isEmpty());
        }

        panel->setPaymentField(QStringLiteral("bankCode"), QStringLiteral("XYZ"));
        QVERIFY(panel->transferQrImage().isEmpty());
        QVERIFY(panel->bankCodeError().contains(QStringLiteral("XYZ")));
        panel->savePayments();
        QTest::qWait(200);
        QCOMPARE(m_dialogs->asked.size(), 0);
        QCOMPARE(settingsPosts(), 0);
        QVERIFY(m_shell->messenger().isError());
        QVERIFY(toastText().contains(QStringLiteral("XYZ")));

        // Saved with the manager's PIN: the server's QR for a bill names the same bank.
        panel->setPaymentField(QStringLiteral("bankCode"), QStringLiteral("MB"));
        QSignalSpy saved(panel.get(), &OperationsPanelState::paymentsSaved);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel->savePayments();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
        QCOMPARE(saved.last().first().toBool(), true);
        QCOMPARE(storedOps()["payment"]["bankCode"], Json("MB"));
#endif
    }

    void drawerCash_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("stored"); // -1: refused before any PIN or request
        QTest::newRow("grouped") << "500.000" << qint64(500000);
        QTest::newRow("plain") << "750000" << qint64(750000);
        QTest::newRow("comma") << "500,000" << qint64(-1);
        QTest::newRow("exponent") << "1e5" << qint64(-1);
        QTest::newRow("negative") << "-500000" << qint64(-1);
    }
    // A new drawer amount asks for the PIN and stores the number; what does not read is refused with
    // a message instead of passing as the old amount.
    void drawerCash()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, stored);
        auto panel = loadedPanel();
        panel->setPaymentField(QStringLiteral("drawerCash"), typed);
        QVERIFY(panel->drawerCurrentText().isEmpty());
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        QSignalSpy saved(panel.get(), &OperationsPanelState::paymentsSaved);
        panel->savePayments();
        if (stored < 0) {
            QTest::qWait(200);
            QCOMPARE(saved.size(), 0);
            QVERIFY(m_dialogs->asked.isEmpty());
            QCOMPARE(settingsPosts(), 0);
            QVERIFY(m_shell->messenger().isError());
            QCOMPARE(toastText(), QStringLiteral("Tiền két gốc phải là số đồng nguyên không âm, ví dụ 500.000"));
            QCOMPARE(storedOps()["shifts"]["defaultDrawerCash"], Json(2000000));
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
        QCOMPARE(saved.first().first().toBool(), true);
        QCOMPARE(m_dialogs->asked.size(), 1);
        QCOMPARE(storedOps()["shifts"]["defaultDrawerCash"], Json(stored));
        QCOMPARE(storedOps()["shifts"]["requireOpenShift"], Json(true));
        QVERIFY(!panel->drawerCurrentText().isEmpty());
    }

    // The reply of a save is lost: the message says so and the editors keep the edit; the next press,
    // with one more change, repeats the lost request first and lays only the change on top: nothing
    // doubled or undone, nobody blamed for the person's own save.
    void lostReplyThenAgain()
    {
        auto panel = loadedPanel();
        Json drop = Json::object();
        drop["method"] = "POST";
        drop["path"] = sstr(kAcctSettings);
        drop["drop_reply"] = true;
        sandbox::script(drop);
        panel->setPaymentField(QStringLiteral("transferPrefix"), QStringLiteral(" tt-01 "));
        QCOMPARE(panel->prefixPreview(), QStringLiteral("Tiền tố thực dùng: TT01"));
        QSignalSpy saved(panel.get(), &OperationsPanelState::paymentsSaved);
        panel->savePayments();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 15000);
        QCOMPARE(saved.first().first().toBool(), false);
        QCOMPARE(panel->paymentFields().value("transferPrefix").toString(), QStringLiteral(" tt-01 "));
        QCOMPARE(storedOps()["payment"]["transferPrefix"], Json("tt-01")); // it landed

        // Meanwhile another device switches the shift rule off; the second press keeps that.
        Json other = storedOps();
        other["shifts"]["requireOpenShift"] = false;
        saveOps(other);
        // The person corrects the prefix the lost press saved, and names the bank.
        panel->setPaymentField(QStringLiteral("transferPrefix"), QStringLiteral("tt-02"));
        panel->setPaymentField(QStringLiteral("bankName"), QStringLiteral("VCB Sala"));
        panel->savePayments();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 2, 10000);
        QCOMPARE(saved.last().first().toBool(), true);
        const Json ops = storedOps();
        QCOMPARE(ops["payment"]["transferPrefix"], Json("tt-02"));
        QCOMPARE(ops["payment"]["bankName"], Json("VCB Sala"));
        QCOMPARE(ops["shifts"]["requireOpenShift"], Json(false));
        QCOMPARE(ops["payment"]["methods"].size(), std::size_t(6));
        QCOMPARE(panel->paymentsNotice(), QString());
        QVERIFY(!panel->requireOpenShift()); // the panel shows the server as it is
        const QList<Json> posts = sandbox::logged("POST", kAcctSettings);
        // The lost one, the other device's, the repeat under the lost one's key, the change.
        QCOMPARE(posts.size(), 4);
        const auto keyOf = [](const Json &p) { return asText(at(at(p, "headers"), "idempotency-key")); };
        QCOMPARE(keyOf(posts[2]), keyOf(posts[0]));
        QCOMPARE(sandbox::bodyOf(posts[2]), sandbox::bodyOf(posts[0]));
        QVERIFY(keyOf(posts[3]) != keyOf(posts[0]));
    }

    // Another device changed the bank name after this panel read it, and this person changed it too:
    // this person's value is saved and the panel names the field.
    void bothChangingTheBankNameIsNamed()
    {
        auto panel = loadedPanel();
        Json other = storedOps();
        other["payment"]["bankName"] = "Techcombank";
        saveOps(other);
        panel->setPaymentField(QStringLiteral("bankName"), QStringLiteral("ACB Sala"));
        QSignalSpy saved(panel.get(), &OperationsPanelState::paymentsSaved);
        panel->savePayments();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
        QCOMPARE(storedOps()["payment"]["bankName"], Json("ACB Sala"));
        QVERIFY(panel->paymentsNotice().contains(QStringLiteral("Tên ngân hàng")));
        QVERIFY(!panel->paymentsNotice().contains(QStringLiteral("bankName")));
    }

    // The wizard from the branches to the stored profile: a blank business name stays on step 2, a
    // rate that does not read stops step 5, "1,5" stores 1.5; the profile is saved whole with its
    // keys in order and the summary shows it; a stored revenue group "2" reads as group 2.
    void wizardToDashboard()
    {
        auto panel = loadedPanel();
        panel->startWizard();
        panel->setTaxField(QStringLiteral("businessName"), QStringLiteral("   "));
        panel->nextStep();
        QCOMPARE(panel->wizardStep(), 2);
        QCOMPARE(toastText(), QStringLiteral("Vui lòng nhập tên Hộ kinh doanh"));
        panel->setTaxField(QStringLiteral("businessName"), QStringLiteral(" Hộ kinh doanh Sala "));
        panel->setTaxField(QStringLiteral("taxCode"), QStringLiteral("0312345678"));
        panel->nextStep();
        panel->setLocationAddress(1, QStringLiteral("0312345678-002"));
        panel->chooseHeadquarters(1);
        panel->nextStep();
        panel->chooseRevenueGroup(3);
        panel->nextStep();
        QCOMPARE(panel->wizardStep(), 5);
        panel->chooseScope(QStringLiteral("groups"));
        panel->toggleCategory(QStringLiteral("cat-tra"));
        panel->toggleCategory(QStringLiteral("cat-ca-phe"));
        panel->toggleCategory(QStringLiteral("cat-tra"));
        panel->setRate(0, QStringLiteral("vat"), QStringLiteral("abc"));
        panel->nextStep();
        QCOMPARE(panel->wizardStep(), 5);
        panel->setRate(0, QStringLiteral("vat"), QStringLiteral("1,5"));
        panel->setRate(1, QStringLiteral("pit"), QString());
        panel->nextStep();
        QCOMPARE(panel->wizardStep(), 6);
        const QVariantList rows = panel->confirmRows();
        QCOMPARE(rows.at(3).toMap().value("value").toString(), QStringLiteral("Nhóm 3 (3 tỷ - 50 tỷ/năm)"));
        QCOMPARE(rows.at(4).toMap().value("value").toString(), QStringLiteral("Tillora Quận 1 - 0312345678-002"));

        panel->finishWizard(); // not yet declared
        QCOMPARE(settingsPosts(), 0);
        panel->setConfirmFinal(true);
        QSignalSpy saved(panel.get(), &OperationsPanelState::taxProfileSaved);
        panel->finishWizard();
        panel->finishWizard();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
        QCOMPARE(settingsPosts(), 1);
        QVERIFY(panel->dashboard());
        QCOMPARE(toastText(), QStringLiteral("Đã lưu hồ sơ kê khai thuế thành công!"));

        const Json sent = sandbox::bodyOf(sandbox::logged("POST", kAcctSettings).first());
        QCOMPARE(sent.size(), std::size_t(1));
        const Json &p = sent["tax_filing_profile"];
        std::vector<std::string> keys;
        for (auto it = p.begin(); it != p.end(); ++it)
            keys.push_back(it.key());
        QCOMPARE(keys, (std::vector<std::string>{"hasProfile", "taxCode", "businessName", "transitionDate", "locations",
                                                 "revenueGroup", "productScope", "scopeValue", "confirmNoTax", "taxRates",
                                                 "version"}));
        QCOMPARE(p["version"], Json(0)); // read with none stored
        QCOMPARE(p["businessName"], Json("Hộ kinh doanh Sala"));
        QCOMPARE(p["revenueGroup"], Json(3));
        QCOMPARE(p["scopeValue"], js(R"(["cat-ca-phe"])"));
        QCOMPARE(p["taxRates"][0]["vat"], Json(1.5));
        QCOMPARE(p["taxRates"][1]["pit"], Json(0.0));
        QCOMPARE(p["locations"][1]["isHeadquarters"], Json(true));
        QCOMPARE(p["locations"][0]["isHeadquarters"], Json(false));
        QCOMPARE(panel->dashboardRates().first().toMap().value("vat").toString(), QStringLiteral("1.5%"));

        // "Cập nhật hồ sơ" reopens the wizard prefilled, the declaration to tick again.
        panel->reopenWizard();
        QVERIFY(!panel->dashboard());
        QCOMPARE(panel->taxFields().value("businessName").toString(), QStringLiteral("Hộ kinh doanh Sala"));
        QVERIFY(!panel->confirmFinal());

        // A revenue group the server holds as text reads as its number.
        Json settings = runTask(m_api->settings().getAppSettings());
        settings["tax_filing_profile"]["revenueGroup"] = "2";
        sandbox::scriptReply("GET", kAcctSettings, settings);
        panel->reload();
        QTRY_VERIFY_WITH_TIMEOUT(panel->dashboard(), 10000);
        QCOMPARE(panel->dashboardRows().at(3).toMap().value("value").toString(), QStringLiteral("Nhóm 2 (1 tỷ - 3 tỷ/năm)"));
    }

    // Walks a reopened wizard to its last step with the declaration ticked.
    static void toLastStep(OperationsPanelState &panel)
    {
        panel.reopenWizard();
        panel.startWizard();
        for (int i = 0; i < 4; ++i)
            panel.nextStep();
        panel.setConfirmFinal(true);
    }
    void storeProfile(const char *businessName)
    {
        Json profile = js(R"({"hasProfile": true, "taxCode": "0312345678", "transitionDate": "2026-01-01",
            "locations": [{"id": "sala", "name": "Sala", "address": "", "branchId": "sala", "isHeadquarters": true}],
            "revenueGroup": 1, "productScope": "all", "scopeValue": [], "confirmNoTax": false,
            "taxRates": [{"category": "distribution", "name": "Bán buôn/Bán lẻ", "vat": 1.0, "pit": 0.5}], "version": 0})");
        profile["businessName"] = businessName;
        Json body = Json::object();
        body["tax_filing_profile"] = profile;
        runTask(m_api->settings().saveAppSettings(body));
    }
    Json storedProfile() { return runTask(m_api->settings().getAppSettings())["tax_filing_profile"]; }

    // A second device saved the profile between this wizard's read and its finish: the wizard takes in
    // what they changed where this person changed nothing, keeps what this person entered, names what
    // both changed and stays on its last step; the next finish keeps both people's edits.
    void aSecondDevicesProfileIsTakenIn_data()
    {
        QTest::addColumn<QString>("myName"); // "" when this person leaves the name alone
        QTest::addColumn<QString>("clash");
        QTest::newRow("different fields") << "" << "";
        QTest::newRow("both changed the name") << "Hộ Sala Quận 1" << "Tên Hộ kinh doanh";
    }
    void aSecondDevicesProfileIsTakenIn()
    {
        QFETCH(QString, myName);
        QFETCH(QString, clash);
        storeProfile("Hộ Sala");
        auto mine = loadedPanel();
        auto theirs = loadedPanel();
        toLastStep(*theirs);
        theirs->setTaxField(QStringLiteral("businessName"), QStringLiteral("Hộ kinh doanh Sala Bến Thành"));
        QSignalSpy theirsSaved(theirs.get(), &OperationsPanelState::taxProfileSaved);
        theirs->finishWizard();
        QTRY_COMPARE_WITH_TIMEOUT(theirsSaved.size(), 1, 10000);
        QCOMPARE(storedProfile()["version"], Json(2));

        toLastStep(*mine);
        mine->chooseRevenueGroup(3);
        if (!myName.isEmpty())
            mine->setTaxField(QStringLiteral("businessName"), myName);
        QSignalSpy saved(mine.get(), &OperationsPanelState::taxProfileSaved);
        mine->finishWizard();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
        QCOMPARE(saved.first().first().toBool(), false);
        QVERIFY(!mine->dashboard());
        QCOMPARE(mine->wizardStep(), 6);
        QVERIFY(mine->taxNotice().contains(QStringLiteral("người khác lưu")));
        QCOMPARE(mine->taxFields().value("businessName").toString(),
                 myName.isEmpty() ? QStringLiteral("Hộ kinh doanh Sala Bến Thành") : myName);
        QCOMPARE(mine->wizard()["revenueGroup"], Json(3));
        if (clash.isEmpty())
            QVERIFY(!mine->taxNotice().contains(QStringLiteral("Cả hai")));
        else
            QVERIFY(mine->taxNotice().contains(QStringLiteral("Cả hai cùng sửa: ") + clash + QStringLiteral(" —")));
        QVERIFY(!mine->confirmFinal()); // looked at again before it goes

        mine->setConfirmFinal(true);
        mine->finishWizard();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 2, 10000);
        QCOMPARE(saved.last().first().toBool(), true);
        QVERIFY(mine->dashboard());
        const Json stored = storedProfile();
        QCOMPARE(stored["businessName"], Json(sstr(myName.isEmpty() ? QStringLiteral("Hộ kinh doanh Sala Bến Thành") : myName)));
        QCOMPARE(stored["revenueGroup"], Json(3));
        QCOMPARE(stored["version"], Json(3));
    }

    // A finish whose reply was lost, corrected and finished again: the lost request goes again under
    // its key first, then the correction from the version it made. One step per press, nobody blamed.
    void aFinishCorrectedAfterALostReply()
    {
        storeProfile("Hộ Sala");
        auto panel = loadedPanel();
        toLastStep(*panel);
        panel->setTaxField(QStringLiteral("businessName"), QStringLiteral("Hộ Sala 1"));
        Json drop = Json::object();
        drop["method"] = "POST";
        drop["path"] = sstr(kAcctSettings);
        drop["drop_reply"] = true;
        sandbox::script(drop);
        QSignalSpy saved(panel.get(), &OperationsPanelState::taxProfileSaved);
        panel->finishWizard();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 15000);
        QCOMPARE(saved.first().first().toBool(), false);
        QVERIFY(toastText().startsWith(QStringLiteral("Chưa rõ hồ sơ thuế")));
        QCOMPARE(panel->wizardStep(), 6);

        panel->setTaxField(QStringLiteral("businessName"), QStringLiteral("Hộ Sala 2"));
        panel->finishWizard();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 2, 10000);
        QCOMPARE(saved.last().first().toBool(), true);
        QCOMPARE(panel->taxNotice(), QString());
        const Json stored = storedProfile();
        QCOMPARE(stored["businessName"], Json("Hộ Sala 2"));
        QCOMPARE(stored["version"], Json(3));
    }

    // A refused profile save shows nothing as active: the wizard stays on its last step with the
    // data and the server's message; the next press saves it.
    void failedProfileSaveStays()
    {
        auto panel = loadedPanel();
        panel->startWizard();
        panel->setTaxField(QStringLiteral("businessName"), QStringLiteral("Hộ Sala"));
        for (int i = 0; i < 4; ++i)
            panel->nextStep();
        QCOMPARE(panel->wizardStep(), 6);
        panel->setConfirmFinal(true);
        sandbox::scriptReply("POST", kAcctSettings, js(R"({"error": "Máy chủ bận"})"), 0, 503);
        QSignalSpy saved(panel.get(), &OperationsPanelState::taxProfileSaved);
        panel->finishWizard();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
        QCOMPARE(saved.first().first().toBool(), false);
        QVERIFY(!panel->dashboard());
        QCOMPARE(panel->wizardStep(), 6);
        QCOMPARE(panel->taxFields().value("businessName").toString(), QStringLiteral("Hộ Sala"));
        QVERIFY(panel->confirmFinal());
        QCOMPARE(toastText(), QStringLiteral("Máy chủ bận"));
        QVERIFY(!runTask(m_api->settings().getAppSettings()).contains("tax_filing_profile"));

        panel->finishWizard();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 2, 10000);
        QVERIFY(panel->dashboard());
        QCOMPARE(runTask(m_api->settings().getAppSettings())["tax_filing_profile"]["businessName"], Json("Hộ Sala"));
    }
};

QTEST_MAIN(TestOperationsPanelState)
#include "tst_operations_panel_state.moc"
