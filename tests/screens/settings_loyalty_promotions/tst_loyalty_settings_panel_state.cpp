// ctest-label: integration
// The loyalty programme tab against the sandbox: the load (and a failed one with its retry), a save
// without a PIN that sends the one key under its request key and leaves every other setting alone, a
// typed amount read as people type it and one that cannot be read refused before anything is sent, an
// empty list that stays empty, saves that never double (a double press) nor lose or undo work (a lost
// reply then a correction, a second device's save in between, row by row in the lists, a row removed
// there while edited here, a refresh over unsaved edits); and a member buying at the retail counter
// earns what the saved programme says.
#include "l10n.h"
#include "loyalty_settings_panel_state.h"
#include "promotion_settings_panel_state.h"
#include "retail_screen_state.h"
#include "screens/checkout/checkout_dialog_state.h"
#include "services/api/pos_api.h"
#include "services/api/retail_api.h"
#include "services/api/settings_api.h"
#include "services/socket_service.h"
#include "support/fake_debouncer_time.h"
#include "support/json_test_util.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_messenger.h"
#include "ui/map_rows_model.h"
#include "widgets/confirm_dialog_state.h"
#include "widgets/customer/customer_picker_dialog_state.h"

#include <QSignalSpy>
#include <QtTest/QTest>

using testjson::js;

namespace {

const QString kAppSettings = QStringLiteral("/api/settings/app");

} // namespace

class TestLoyaltySettingsPanelState : public QObject, protected SandboxSignIn
{
    Q_OBJECT
    QList<std::pair<QString, bool>> m_loyaltyToasts;

    std::unique_ptr<LoyaltySettingsPanelState> loadedLoyalty()
    {
        auto panel = std::make_unique<LoyaltySettingsPanelState>(*m_api, *m_shell);
        panel->reload();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!panel->loading(), 10000); }();
        return panel;
    }
    Json serverSettings() { return runTask(m_api->settings().getAppSettings()); }
    void saveAndWait(LoyaltySettingsPanelState &panel)
    {
        QSignalSpy toasts(&m_shell->messenger(), &AppMessenger::serialChanged);
        panel.save();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!panel.saving() && !toasts.isEmpty(), 10000); }();
    }

private Q_SLOTS:
    void initTestCase() { useSandboxHome(); }
    void init()
    {
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
        signInAtSandbox(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        m_loyaltyToasts.clear();
        AppMessenger &messenger = m_shell->messenger();
        connect(&messenger, &AppMessenger::serialChanged, this,
                [this, &messenger] { m_loyaltyToasts.append({messenger.title(), messenger.isError()}); });
        sandbox::clearRequests();
    }
    void cleanup() { releaseSignIn(); }

    // Typed the way people type amounts; saved alone, without a PIN, everything else left as it was.
    void savesTheOneKeyWithoutAPin()
    {
        const Json before = serverSettings();
        auto panel = loadedLoyalty();
        QVERIFY(!panel->failed());
        QCOMPARE(panel->form().value("enabled").toBool(), true);
        QCOMPARE(panel->tiers()->count(), 3);
        QVERIFY(!panel->hasUnsavedWork());

        panel->setField(QStringLiteral("earn.amount.spend"), QStringLiteral("20.000"));
        panel->setField(QStringLiteral("earn.birthday.multiplier"), QStringLiteral("1,5"));
        panel->setField(QStringLiteral("earn.amount.rounding"), QStringLiteral("ceil"));
        panel->setRowField(QStringLiteral("tiers"), 1, QStringLiteral("fromPoints"), QStringLiteral("1.000"));
        panel->addRow(QStringLiteral("products"));
        panel->setRowField(QStringLiteral("products"), 0, QStringLiteral("value"), QStringLiteral("sku-cf-hat-250"));
        QVERIFY(panel->hasUnsavedWork());
        sandbox::clearRequests();
        saveAndWait(*panel);

        QCOMPARE(m_loyaltyToasts.last(), std::make_pair(QStringLiteral("Đã lưu cấu hình tích điểm"), false));
        const QList<Json> posts = sandbox::logged("POST", kAppSettings);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(testjson::keysOf(sandbox::bodyOf(posts[0])), QStringList{QStringLiteral("loyalty_config")});
        QVERIFY(!posts[0]["headers"].value("idempotency-key", std::string()).empty());
        QVERIFY(m_dialogs->asked.isEmpty());

        const Json after = serverSettings();
        const Json &saved = after["loyalty_config"];
        QCOMPARE(saved["earn"]["amount"]["spend"], Json(20000));
        QCOMPARE(saved["earn"]["amount"]["rounding"], Json("ceil"));
        QCOMPARE(saved["earn"]["birthday"]["multiplier"], Json(1.5));
        QCOMPARE(saved["tiers"][1]["fromPoints"], Json(1000));
        Json bonus = saved["earn"]["productBonus"];
        QCOMPARE(bonus.size(), size_t(1));
        // A row made here carries an id of its own.
        QVERIFY(bonus[0].value("id", std::string()).starts_with("product-"));
        bonus[0].erase("id");
        QCOMPARE(bonus, js(R"([{"key": "product_1", "match": "sku", "value": "sku-cf-hat-250", "multiplier": 2.0, "extraPoints": 0, "enabled": true}])"));
        for (const char *key : {"customer_display", "notification_sound_config", "print_config", "shifts"})
            QCOMPARE(after[key], before[key]);
        // The form shows what the server holds, and nothing is left unsaved.
        QCOMPARE(panel->form().value("earn.amount.spend").toString(), QStringLiteral("20000"));
        QVERIFY(!panel->hasUnsavedWork());
    }

    // What cannot be read is named and nothing is sent; the edits stay for a correction.
    void anUnreadableAmountIsRefusedBeforeSending()
    {
        auto panel = loadedLoyalty();
        panel->setField(QStringLiteral("earn.amount.spend"), QStringLiteral("mười nghìn"));
        panel->setRowField(QStringLiteral("tiers"), 0, QStringLiteral("fromPoints"), QStringLiteral("1.5"));
        panel->save();
        QVERIFY(!panel->saving());
        QCOMPARE(m_loyaltyToasts.size(), 1);
        QVERIFY(m_loyaltyToasts[0].second);
        QCOMPARE(m_loyaltyToasts[0].first, QStringLiteral("\"Chi tiêu\": không đọc được số \"mười nghìn\"\n"
                                                          "\"Từ điểm (dòng 1)\" cần một số nguyên: \"1.5\""));
        QVERIFY(sandbox::logged("POST", kAppSettings).isEmpty());
        QCOMPARE(panel->form().value("earn.amount.spend").toString(), QStringLiteral("mười nghìn"));
        // A row list rebuilt (a tier added) still shows what was typed.
        panel->addRow(QStringLiteral("tiers"));
        QCOMPARE(panel->tiers()->rows()[0].value("fromPoints").toString(), QStringLiteral("1.5"));
    }

    // All actions removed: an empty list is saved and comes back empty, not as the defaults.
    void anEmptyListStaysEmpty()
    {
        auto panel = loadedLoyalty();
        while (panel->actions()->count() > 0)
            panel->removeRow(QStringLiteral("actions"), 0);
        // The last tier stays.
        for (int i = 0; i < 5; ++i)
            panel->removeRow(QStringLiteral("tiers"), 0);
        QCOMPARE(panel->tiers()->count(), 1);
        saveAndWait(*panel);
        QCOMPARE(serverSettings()["loyalty_config"]["actions"], Json::array());

        auto again = loadedLoyalty();
        QCOMPARE(again->actions()->count(), 0);
        QCOMPARE(again->tiers()->count(), 1);
    }

    // Keys of products and actions tell rows apart: one added after a removal takes a free number.
    void anAddedRowTakesAFreeKey()
    {
        auto panel = loadedLoyalty();
        panel->addRow(QStringLiteral("products"));
        panel->addRow(QStringLiteral("products"));
        panel->removeRow(QStringLiteral("products"), 0);
        panel->addRow(QStringLiteral("products"));
        const Json rows = LoyaltyConfig::build(panel->formValues()).config["earn"]["productBonus"];
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[0]["key"], Json("product_2"));
        QCOMPARE(rows[1]["key"], Json("product_3"));
    }

    void aFailedLoadShowsItsMessageAndRetries()
    {
        sandbox::scriptReply("GET", kAppSettings, js(R"({"error": "Máy chủ bận"})"), 0, 500);
        auto panel = loadedLoyalty();
        QVERIFY(panel->failed());
        QCOMPARE(panel->errorText(), QStringLiteral("Máy chủ bận"));
        panel->reload();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->loading() && !panel->failed(), 5000);
        QCOMPARE(panel->tiers()->count(), 3);
        // Nothing loaded, nothing written: a save before a load sends nothing.
        auto unloaded = std::make_unique<LoyaltySettingsPanelState>(*m_api, *m_shell);
        unloaded->save();
        QVERIFY(sandbox::logged("POST", kAppSettings).isEmpty());
    }

    // A double press saves once. A lost reply keeps the edits; the next press, with a correction,
    // first sends the lost save again under its key (it had landed: answered, not done twice), then only
    // the correction, and never takes the person's own landed change for another person's.
    void aDoublePressThenALostReplyAndACorrection()
    {
        auto panel = loadedLoyalty();
        panel->setField(QStringLiteral("redeem.enabled"), true);
        panel->save();
        panel->save();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->saving(), 5000);
        QCOMPARE(sandbox::logged("POST", kAppSettings).size(), 1);

        sandbox::clearRequests();
        sandbox::script(Json{{"method", "POST"}, {"path", sstr(kAppSettings)}, {"drop_reply", true}});
        panel->setField(QStringLiteral("redeem.minPoints"), QStringLiteral("25"));
        panel->setField(QStringLiteral("earn.amount.points"), QStringLiteral("2"));
        saveAndWait(*panel);
        QVERIFY(m_loyaltyToasts.last().second);
        QVERIFY(panel->hasUnsavedWork());
        QCOMPARE(panel->form().value("redeem.minPoints").toString(), QStringLiteral("25"));
        QCOMPARE(serverSettings()["loyalty_config"]["earn"]["amount"]["points"], Json(2)); // it did land

        // The correction: the minimum changed again, the points back to what they were.
        panel->setField(QStringLiteral("redeem.minPoints"), QStringLiteral("30"));
        panel->setField(QStringLiteral("earn.amount.points"), QStringLiteral("1"));
        saveAndWait(*panel);
        QCOMPARE(m_loyaltyToasts.last(), std::make_pair(QStringLiteral("Đã lưu cấu hình tích điểm"), false));
        const QList<Json> posts = sandbox::logged("POST", kAppSettings);
        QCOMPARE(posts.size(), 3);
        QCOMPARE(posts[1]["headers"]["idempotency-key"], posts[0]["headers"]["idempotency-key"]);
        QCOMPARE(sandbox::bodyOf(posts[1]), sandbox::bodyOf(posts[0]));
        QVERIFY(posts[2]["headers"]["idempotency-key"] != posts[0]["headers"]["idempotency-key"]);
        const Json saved = serverSettings()["loyalty_config"];
        QCOMPARE(saved["redeem"]["minPoints"], Json(30));
        QCOMPARE(saved["earn"]["amount"]["points"], Json(1));
        QCOMPARE(saved["redeem"]["enabled"], Json(true));
        QVERIFY(!panel->hasUnsavedWork());
    }

    // Another manager saved since this panel read: both changes stay, row by row in the lists; the
    // same field changed by both keeps this person's value, and the message names it in words.
    void aSecondDevicesSaveSurvives()
    {
        auto mine = loadedLoyalty();
        auto theirs = loadedLoyalty();
        theirs->setField(QStringLiteral("cashback.enabled"), true);
        theirs->setField(QStringLiteral("earn.amount.points"), QStringLiteral("2"));
        theirs->setRowField(QStringLiteral("actions"), 1, QStringLiteral("enabled"), true);
        theirs->setRowField(QStringLiteral("tiers"), 1, QStringLiteral("fromPoints"), QStringLiteral("250"));
        theirs->addRow(QStringLiteral("tiers"));
        theirs->setRowField(QStringLiteral("tiers"), 3, QStringLiteral("name"), QStringLiteral("Diamond"));
        saveAndWait(*theirs);

        mine->setField(QStringLiteral("earn.amount.points"), QStringLiteral("3"));
        mine->setRowField(QStringLiteral("actions"), 2, QStringLiteral("points"), QStringLiteral("8"));
        mine->setRowField(QStringLiteral("tiers"), 2, QStringLiteral("discountPct"), QStringLiteral("7"));
        mine->setRowField(QStringLiteral("tiers"), 1, QStringLiteral("fromPoints"), QStringLiteral("300"));
        saveAndWait(*mine);
        const QString told = m_loyaltyToasts.last().first;
        QVERIFY(!m_loyaltyToasts.last().second);
        QVERIFY2(told.contains(QStringLiteral("Điểm")) && told.contains(QStringLiteral("Hạng thành viên \"Gold\": Từ điểm")),
                 qPrintable(told));
        QVERIFY2(!told.contains(QStringLiteral("earn.amount")) && !told.contains(QStringLiteral("tier-")), qPrintable(told));

        const Json saved = serverSettings()["loyalty_config"];
        QCOMPARE(saved["cashback"]["enabled"], Json(true));
        QCOMPARE(saved["earn"]["amount"]["points"], Json(3));
        QCOMPARE(saved["actions"][1]["enabled"], Json(true));
        QCOMPARE(saved["actions"][2]["points"], Json(8));
        QCOMPARE(saved["tiers"].size(), size_t(4));
        QCOMPARE(saved["tiers"][1]["fromPoints"], Json(300));
        QCOMPARE(saved["tiers"][2]["discountPct"], Json(7.0));
        QCOMPARE(saved["tiers"][3]["name"], Json("Diamond"));
        // This panel now shows the other manager's changes too.
        QCOMPARE(mine->form().value("cashback.enabled").toBool(), true);
        QCOMPARE(mine->tiers()->count(), 4);
    }

    // A tier another manager removed while this one edited it: the edit has nowhere to go, and the
    // message says so by the tier's name, not that it was saved.
    void aRowRemovedThereWhileEditedHere()
    {
        auto mine = loadedLoyalty();
        auto theirs = loadedLoyalty();
        theirs->removeRow(QStringLiteral("tiers"), 1);
        saveAndWait(*theirs);

        mine->setRowField(QStringLiteral("tiers"), 1, QStringLiteral("discountPct"), QStringLiteral("4"));
        mine->setField(QStringLiteral("redeem.minPoints"), QStringLiteral("15"));
        saveAndWait(*mine);
        QVERIFY(m_loyaltyToasts.last().second);
        QVERIFY2(m_loyaltyToasts.last().first.contains(QStringLiteral("Hạng thành viên \"Gold\" vừa bị người khác xóa")),
                 qPrintable(m_loyaltyToasts.last().first));
        const Json saved = serverSettings()["loyalty_config"];
        QCOMPARE(saved["tiers"].size(), size_t(2));
        QCOMPARE(saved["redeem"]["minPoints"], Json(15));
    }

    // A refresh over unsaved edits asks first; kept edits stay, and letting them go reads again.
    void aRefreshAsksBeforeDroppingEdits()
    {
        auto panel = loadedLoyalty();
        panel->setField(QStringLiteral("enabled"), false);
        sandbox::clearRequests();
        bool kept = false;
        m_dialogs->script(QString(ConfirmDialogState::kKey), [&kept](DialogState &dialog) {
            dialog.finish(false);
            kept = true;
        });
        panel->refresh();
        QTRY_VERIFY(kept);
        QCOMPARE(m_dialogs->asked.size(), 1);
        QVERIFY(!panel->loading()); // not read again
        QCOMPARE(panel->form().value("enabled").toBool(), false);

        m_dialogs->answer(QString(ConfirmDialogState::kKey), true);
        panel->refresh();
        QTRY_COMPARE_WITH_TIMEOUT(panel->form().value("enabled").toBool(), true, 5000);
        QCOMPARE(m_dialogs->asked.size(), 2);
        QVERIFY(!panel->hasUnsavedWork());
    }

    // The section holds both tabs: leaving it asks about the loyalty tab's edits too, and closing it
    // closes the tab, which then neither reads nor writes.
    void theSectionCoversTheLoyaltyTab()
    {
        PromotionSettingsPanelState section(*m_api, *m_shell);
        LoyaltySettingsPanelState &loyalty = *section.loyalty();
        loyalty.reload();
        QTRY_VERIFY_WITH_TIMEOUT(!loyalty.loading(), 5000);
        QVERIFY(!section.hasUnsavedWork());
        loyalty.setField(QStringLiteral("earn.amount.points"), QStringLiteral("4"));
        QVERIFY(section.hasUnsavedWork());

        sandbox::clearRequests();
        section.close();
        QVERIFY(!loyalty.isOpen());
        loyalty.reload();
        loyalty.save();
        QVERIFY(!loyalty.loading() && !loyalty.saving());
        QCOMPARE(loyalty.form().value("earn.amount.points").toString(), QStringLiteral("4"));
    }

    // End to end: the programme saved here, then a member buying at the retail counter earns by it.
    void aMemberBuyingAtTheCounterEarnsThePoints()
    {
        {
            auto panel = loadedLoyalty();
            panel->setField(QStringLiteral("earn.amount.spend"), QStringLiteral("20.000"));
            panel->setField(QStringLiteral("earn.order.enabled"), true);
            panel->setField(QStringLiteral("earn.order.points"), QStringLiteral("3"));
            saveAndWait(*panel);
            QVERIFY(!m_loyaltyToasts.last().second);
        }
        signInAtSandbox(QStringLiteral("thungan.lan"), QStringLiteral("1357"));
        Json counts = Json::object();
        runTask(m_api->pos().openShiftCounts(false, counts, 0, QStringLiteral("morning")));
        const auto heldBy = [this](const char *id) {
            for (const Json &c : runTask(m_api->retail().getCustomers()))
                if (c.value("id", std::string()) == id)
                    return c.value("loyalty_points", Json());
            return Json();
        };
        QCOMPARE(heldBy("c-thu-ha"), Json()); // never given any: her spending is worth 31

        FakeDebouncerTime time;
        SocketService socket;
        RetailScreenState screen(*m_api, *m_scope->auth(), *m_scope->pos(), *m_store, *m_shell, socket,
                                 RetailScreenTiming{time.clock(), time.timers()});
        if (screen.loading()) {
            QSignalSpy loaded(&screen, &RetailScreenState::loaded);
            QVERIFY(loaded.wait(5000));
        }
        screen.submitSearch(QStringLiteral("8936012300017"));
        QTRY_COMPARE(screen.cart().size(), qsizetype(1));
        RetailCustomer member;
        for (const RetailCustomer &c : screen.customers())
            if (c.id == u"c-thu-ha")
                member = c;
        QCOMPARE(member.id, QStringLiteral("c-thu-ha"));
        m_dialogs->answer(QString(CustomerPickerDialogState::kKey), QVariant::fromValue(CustomerChoice{member}));
        screen.openCustomerPicker();
        QTRY_VERIFY(screen.tab().customer.has_value());

        m_dialogs->script(QString(CheckoutDialogState::kKey), [](DialogState &dialog) {
            QSignalSpy finished(&dialog, &DialogState::finished);
            static_cast<CheckoutDialogState &>(dialog).confirm();
            if (finished.isEmpty())
                finished.wait(10000);
        });
        runTask(screen.runCheckout());
        QTRY_VERIFY(screen.cart().isEmpty());

        const QList<Json> sales = sandbox::logged("POST", QStringLiteral("/api/retail/checkout"));
        QCOMPARE(sales.size(), 1);
        QCOMPARE(sandbox::bodyOf(sales[0])["customer"]["id"], Json("c-thu-ha"));
        const Json day = sandbox::request("GET", QStringLiteral("/__sandbox/day?branch=sala")).json;
        QCOMPARE(day["orders"].size(), size_t(1));
        const qint64 total = day["orders"][0]["total"].get<qint64>();
        QVERIFY(total > 0);
        // 20.000đ a point, rounded down, and 3 for the bill, on Silver's 1.0.
        QCOMPARE(heldBy("c-thu-ha"), Json(31 + total / 20000 + 3));
    }
};

QTEST_MAIN(TestLoyaltySettingsPanelState)
#include "tst_loyalty_settings_panel_state.moc"
