// ctest-label: integration
// The promotions panel against the sandbox: the six reads together (programs and SKUs needed, the
// rest tolerated), the cards, switch and delete behind the PIN (cancelled: nothing sent), the form
// kept across a refresh, and writes that never double (a double press, a lost reply settled under its
// key before a correction goes as an edit of what landed) nor overwrite another device's edit (the
// version read goes with every save, switch and delete; another person's changes are taken in, and a
// place both changed is named in words); a program made here is priced at the retail counter as the
// form said.
#include "promotion_settings_panel_state.h"
#include "services/api/retail_api.h"
#include "support/json_test_util.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_messenger.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <QtTest/QTest>

using testjson::js;

namespace {

const QString kVouchers = QStringLiteral("/api/vouchers");

QVariantMap promoCard(const MapRowsModel *model, const QString &id)
{
    for (const QVariantMap &row : model->rows())
        if (row.value("voucherId").toString() == id)
            return row;
    return {};
}

} // namespace

class TestPromotionSettingsPanelState : public QObject, protected SandboxSignIn
{
    Q_OBJECT
    QList<std::pair<QString, bool>> m_promoToasts;

    std::unique_ptr<PromotionSettingsPanelState> loadedPanel()
    {
        auto panel = std::make_unique<PromotionSettingsPanelState>(*m_api, *m_shell);
        panel->reload();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!panel->loading(), 10000); }();
        return panel;
    }
    Json serverVoucher(const QString &name)
    {
        for (const Json &v : runTask(m_api->retail().getVouchers()))
            if (v.value("name", std::string()) == name.toStdString())
                return v;
        return Json();
    }
    void fill(PromotionSettingsPanelState &panel, const QVariantMap &values)
    {
        for (auto it = values.begin(); it != values.end(); ++it)
            panel.setField(it.key(), it.value());
    }

private Q_SLOTS:
    void initTestCase() { useSandboxHome(); }
    void init()
    {
        sandbox::reset();
        signInAtSandbox(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        m_promoToasts.clear();
        AppMessenger &messenger = m_shell->messenger();
        connect(&messenger, &AppMessenger::serialChanged, this,
                [this, &messenger] { m_promoToasts.append({messenger.title(), messenger.isError()}); });
        sandbox::clearRequests();
    }
    void cleanup() { releaseSignIn(); }

    void loadsTogetherAndShowsCards()
    {
        sandbox::delayRoute("GET", QStringLiteral("/api/users"), 400);
        auto panel = std::make_unique<PromotionSettingsPanelState>(*m_api, *m_shell);
        panel->reload();
        QTRY_COMPARE(sandbox::requestLines().size(), 6); // all asked before the slow one answers
        QVERIFY(panel->loading());
        QTRY_VERIFY_WITH_TIMEOUT(!panel->loading(), 5000);
        QVERIFY(!panel->failed());
        QVERIFY(panel->vouchers()->count() >= 5);
        QCOMPARE(panel->countText(), QString::number(panel->vouchers()->count()) + QStringLiteral(" CTKM"));
        const QVariantMap card = promoCard(panel->vouchers(), QStringLiteral("v-giam10"));
        QCOMPARE(card.value("valueLine").toString().left(13), QStringLiteral("Giảm theo %: "));
        QVERIFY(card.value("valueLine").toString().contains(QStringLiteral(" · từ ")));
        QCOMPARE(card.value("scopeLine").toString(), QStringLiteral("Hóa đơn / toàn bill"));
        QVERIFY(card.value("orderIcon").toBool());
        QCOMPARE(promoCard(panel->vouchers(), QStringLiteral("v-cf-hat")).value("scopeLine").toString(),
                 QStringLiteral("Cà phê hạt Robusta 250g"));
        QVERIFY(!panel->idOptions(QStringLiteral("staffIds")).isEmpty());
    }

    // Programs and SKUs are needed; batches, branches, staff and the configuration are not.
    void failedReads_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error"); // empty: the panel shows
        QTest::newRow("programs") << kVouchers << "Không tải được danh sách voucher";
        QTest::newRow("SKUs") << QStringLiteral("/api/skus") << "Không tải được sản phẩm";
        QTest::newRow("staff") << QStringLiteral("/api/users") << "";
        QTest::newRow("branches") << QStringLiteral("/api/branches") << "";
        QTest::newRow("configuration") << QStringLiteral("/api/operations/config") << "";
    }
    void failedReads()
    {
        QFETCH(QString, path);
        QFETCH(QString, error);
        sandbox::scriptReply("GET", path, js(R"({"error": "hỏng"})"), 0, 500);
        auto panel = loadedPanel();
        QCOMPARE(panel->failed(), !error.isEmpty());
        if (!error.isEmpty()) {
            QVERIFY2(panel->errorText().contains(error) || panel->errorText() == QStringLiteral("hỏng"), qPrintable(panel->errorText()));
            panel->reload(); // the retry reads again, now with the server well
            QTRY_VERIFY_WITH_TIMEOUT(!panel->loading() && !panel->failed(), 5000);
            QVERIFY(panel->vouchers()->count() > 0);
        } else if (path.endsWith(QLatin1String("users"))) {
            // The staff picker is then a text field for typed ids, sent as they are.
            QVERIFY(panel->idOptions(QStringLiteral("staffIds")).isEmpty());
            panel->setField(QStringLiteral("staffIds"), QStringLiteral("u-1, u-2"));
            QCOMPARE(PromotionRules::body(panel->formValues(), QStringLiteral("1"))["scope_config"]["staffIds"], js(R"(["u-1", "u-2"])"));
        }
    }

    // Another SKU empties the batch; the batches offered are the chosen SKU's own, in text order.
    void skuAndBatchPickers()
    {
        auto panel = loadedPanel();
        panel->setField(QStringLiteral("scope"), QStringLiteral("sku"));
        emit panel->skuPick()->picked(QStringLiteral("sku-banh-pia"));
        QCOMPARE(panel->formValues().skuId, QStringLiteral("sku-banh-pia"));
        QCOMPARE(panel->skuPick()->label(), QStringLiteral("Bánh pía Sóc Trăng (hộp 4)"));
        const auto lots = [&] {
            QStringList keys;
            for (const QVariant &v : panel->lotChoices())
                keys << v.toMap().value("key").toString();
            return keys;
        };
        QCOMPARE(lots(), (QStringList{QString(), QStringLiteral("BP2608"), QStringLiteral("BP2609")}));
        panel->setField(QStringLiteral("lotNo"), QStringLiteral("BP2609"));
        emit panel->skuPick()->picked(QStringLiteral("sku-cf-hat-250"));
        QCOMPARE(panel->formValues().lotNo, QString());
        QCOMPARE(lots(), (QStringList{QString(), QStringLiteral("RB2607"), QStringLiteral("RB2608")}));
        panel->setField(QStringLiteral("scope"), QStringLiteral("order"));
        QCOMPARE(panel->formValues().skuId, QString());
        QCOMPARE(panel->skuPick()->label(), QString());
    }

    void cancelledPinSendsNothing()
    {
        auto panel = loadedPanel();
        panel->setField(QStringLiteral("name"), QStringLiteral("Thử"));
        sandbox::clearRequests();
        for (int i = 0; i < 3; ++i) {
            m_dialogs->dismiss(ManagerPinDialogState::kKey);
            if (i == 0)
                panel->save();
            else if (i == 1)
                panel->toggle(QStringLiteral("v-giam10"));
            else
                panel->remove(QStringLiteral("v-giam10"));
            QTRY_COMPARE(m_dialogs->asked.size(), i + 1);
            QTRY_VERIFY(!panel->busy());
        }
        QCOMPARE(sandbox::requestLines(), QStringList());
        QCOMPARE(panel->formValues().name, QStringLiteral("Thử"));
    }

    void invalidFormAsksNothing()
    {
        auto panel = loadedPanel();
        fill(*panel, {{"name", "Giảm"}, {"value", "12.5"}});
        panel->save();
        QCOMPARE(m_dialogs->asked.size(), 0);
        QCOMPARE(m_promoToasts.last(), std::make_pair(QStringLiteral("Giá trị khuyến mại phải là số nguyên, không có dấu chấm hay phẩy"), true));
    }

    // Made here, priced there: 12 % of a 50,000 bill.
    void createdProgramIsPricedAtTheCounter()
    {
        auto panel = loadedPanel();
        const int before = panel->vouchers()->count();
        fill(*panel, {{"name", "Giảm 12% cả bill"}, {"value", "12"}, {"minTotal", "0"}});
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel->save();
        panel->save(); // a second press while the first runs sends nothing more
        QTRY_VERIFY_WITH_TIMEOUT(!panel->busy() && !panel->loading(), 5000);
        QCOMPARE(sandbox::logged("POST", kVouchers).size(), 1);
        QCOMPARE(m_dialogs->asked.size(), 1);
        QCOMPARE(m_promoToasts.last(), std::make_pair(QStringLiteral("Đã lưu chương trình khuyến mại"), false));
        QTRY_COMPARE(panel->vouchers()->count(), before + 1);
        QCOMPARE(panel->formValues(), PromotionRules::Form()); // back to a new program
        const Json made = serverVoucher(QStringLiteral("Giảm 12% cả bill"));
        QVERIFY(!made.is_null());
        bool offered = false;
        for (const Json &v : runTask(m_api->retail().getActiveVouchers()))
            offered = offered || v["id"] == made["id"];
        QVERIFY(offered);
        const Json priced = runTask(m_api->retail().retailDiscountPreview(
            Json{{"items", js(R"([{"sku_id": "sku-nuoc-suoi", "qty": 5, "lot_id": null, "voucher_id": null}])")},
                 {"order_voucher_id", made["id"]}}));
        QCOMPARE(priced["subtotal"], Json(50000));
        QCOMPARE(priced["orderDiscount"], Json(6000));
    }

    // The reply of a create is lost and the person corrects the value: the next press sends the lost
    // create again under its key (it had landed), then the correction as an edit of that program.
    void lostCreateThenACorrectionMakesOneProgram()
    {
        auto panel = loadedPanel();
        fill(*panel, {{"name", "Mất phản hồi"}, {"type", "amount"}, {"value", "5000"}});
        sandbox::script(Json{{"method", "POST"}, {"path", sstr(kVouchers)}, {"drop_reply", true}});
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel->save();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->busy(), 15000);
        QVERIFY(m_promoToasts.last().second);
        QCOMPARE(panel->formValues().name, QStringLiteral("Mất phản hồi")); // kept as typed
        QVERIFY(!panel->editing());
        panel->setField(QStringLiteral("value"), QStringLiteral("6000"));
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel->save();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->busy() && !panel->loading(), 5000);
        QCOMPARE(m_promoToasts.last(), std::make_pair(QStringLiteral("Đã lưu chương trình khuyến mại"), false));
        const QList<Json> sent = sandbox::logged("POST", kVouchers);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0]["headers"]["idempotency-key"], sent[1]["headers"]["idempotency-key"]);
        QCOMPARE(sandbox::bodyOf(sent[1]), sandbox::bodyOf(sent[0]));
        QList<Json> made;
        for (const Json &v : runTask(m_api->retail().getVouchers()))
            if (v.value("name", std::string()) == "Mất phản hồi")
                made << v;
        QCOMPARE(made.size(), 1);
        QCOMPARE(made[0]["value"], Json(6000));
        QCOMPARE(made[0]["version"], Json(2));
        const QList<Json> updates = sandbox::logged("POST", QStringLiteral("/api/vouchers/%1/update").arg(qstr(made[0]["id"].get<std::string>())));
        QCOMPARE(updates.size(), 1);
        QCOMPARE(sandbox::bodyOf(updates[0])["version"], Json(1));
    }

    // An edit whose reply was lost did land; the corrected save goes on from the version it made: no
    // "changed by someone else", the typed value kept, one version step per press.
    void lostEditThenACorrectionIsNotAnotherPersons()
    {
        auto panel = loadedPanel();
        panel->loadIntoForm(QStringLiteral("v-giam10"));
        panel->setField(QStringLiteral("note"), QStringLiteral("lần một"));
        sandbox::script(Json{{"method", "POST"}, {"path", "/api/vouchers/v-giam10/update"}, {"drop_reply", true}});
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel->save();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->busy(), 15000);
        QVERIFY(m_promoToasts.last().second);
        QCOMPARE(serverVoucher(QStringLiteral("Giảm 10% toàn bill"))["version"], Json(2)); // it did land
        QTRY_VERIFY_WITH_TIMEOUT(!panel->loading(), 5000);
        QVERIFY(panel->editing());
        panel->setField(QStringLiteral("note"), QStringLiteral("lần hai"));
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel->save();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->busy() && !panel->loading(), 5000);
        QCOMPARE(m_promoToasts.last(), std::make_pair(QStringLiteral("Đã lưu chương trình khuyến mại"), false));
        const Json stored = serverVoucher(QStringLiteral("Giảm 10% toàn bill"));
        QCOMPARE(stored["note"], Json("lần hai"));
        QCOMPARE(stored["version"], Json(3));
        const QList<Json> sent = sandbox::logged("POST", QStringLiteral("/api/vouchers/v-giam10/update"));
        QCOMPARE(sent.size(), 3); // the lost one, its repeat under its key, the correction
        QCOMPARE(sent[1]["headers"]["idempotency-key"], sent[0]["headers"]["idempotency-key"]);
        QCOMPARE(sandbox::bodyOf(sent[2])["version"], Json(2));
    }

    // The card's switch moves the version: a note saved by another manager from the copy read before
    // neither reverts the switch nor is lost; a place both changed is named and the typed value kept.
    void secondDeviceSavesAreTakenIn_data()
    {
        QTest::addColumn<bool>("sameField");
        QTest::newRow("the switch there, a note here") << false;
        QTest::newRow("both the note") << true;
    }
    void secondDeviceSavesAreTakenIn()
    {
        QFETCH(bool, sameField);
        auto mine = loadedPanel();
        auto theirs = loadedPanel();
        mine->loadIntoForm(QStringLiteral("v-giam10"));
        if (sameField) {
            theirs->loadIntoForm(QStringLiteral("v-giam10"));
            theirs->setField(QStringLiteral("note"), QStringLiteral("của người khác"));
            m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
            theirs->save();
        } else {
            m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
            theirs->toggle(QStringLiteral("v-giam10"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!theirs->busy() && !theirs->loading(), 5000);
        QCOMPARE(serverVoucher(QStringLiteral("Giảm 10% toàn bill"))["version"], Json(2));

        mine->setField(QStringLiteral("note"), QStringLiteral("của tôi"));
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        mine->save();
        QTRY_VERIFY_WITH_TIMEOUT(!mine->busy() && !mine->loading(), 5000);
        Json stored = serverVoucher(QStringLiteral("Giảm 10% toàn bill"));
        if (!sameField) {
            // Taken in at once: the switch stays off, the note is saved.
            QCOMPARE(m_promoToasts.last(), std::make_pair(QStringLiteral("Đã lưu chương trình khuyến mại"), false));
            QCOMPARE(stored["active"], Json(false));
            QCOMPARE(stored["note"], Json("của tôi"));
            QCOMPARE(stored["version"], Json(3));
            return;
        }
        // Both changed the note: nothing is written over theirs unseen; the form keeps the typed
        // note on the new version and names the place.
        QVERIFY(m_promoToasts.last().second);
        QVERIFY2(m_promoToasts.last().first.contains(QStringLiteral("Ghi chú")) && !m_promoToasts.last().first.contains(QStringLiteral("note")),
                 qPrintable(m_promoToasts.last().first));
        QCOMPARE(stored["note"], Json("của người khác"));
        QVERIFY(mine->editing());
        QCOMPARE(mine->formValues().note, QStringLiteral("của tôi"));
        QCOMPARE(mine->formValues().version, Json(2));
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        mine->save();
        QTRY_VERIFY_WITH_TIMEOUT(!mine->busy() && !mine->loading(), 5000);
        QCOMPARE(m_promoToasts.last(), std::make_pair(QStringLiteral("Đã lưu chương trình khuyến mại"), false));
        stored = serverVoucher(QStringLiteral("Giảm 10% toàn bill"));
        QCOMPARE(stored["note"], Json("của tôi"));
        QCOMPARE(stored["version"], Json(3));
    }

    // A switch whose reply was lost did land: the next save of the program, from a form filled before
    // it, goes on from the switch's version and leaves it as switched.
    void lostSwitchThenAnEditOfTheSameProgram()
    {
        auto panel = loadedPanel();
        panel->loadIntoForm(QStringLiteral("v-happy-hour"));
        sandbox::script(Json{{"method", "POST"}, {"path", "/api/vouchers/v-happy-hour/toggle"}, {"drop_reply", true}});
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel->toggle(QStringLiteral("v-happy-hour"));
        QTRY_VERIFY_WITH_TIMEOUT(!panel->busy(), 15000);
        QVERIFY(m_promoToasts.last().second);
        panel->setField(QStringLiteral("minTotal"), QStringLiteral("50000"));
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel->save();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->busy() && !panel->loading(), 5000);
        QCOMPARE(m_promoToasts.last(), std::make_pair(QStringLiteral("Đã lưu chương trình khuyến mại"), false));
        const Json stored = serverVoucher(QStringLiteral("Happy hour giảm 15%"));
        QCOMPARE(stored["active"], Json(false));
        QCOMPARE(stored["min_total"], Json(50000));
        QCOMPARE(stored["version"], Json(3));
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/vouchers/v-happy-hour/toggle")).size(), 2);
    }

    void deletingTheEditedProgramEmptiesTheForm()
    {
        auto panel = loadedPanel();
        panel->loadIntoForm(QStringLiteral("v-giam30k"));
        QCOMPARE(panel->formValues().name, QStringLiteral("Giảm 30.000đ"));
        QCOMPARE(panel->formValues().usageLimit, QStringLiteral("once"));
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel->remove(QStringLiteral("v-giam30k"));
        QTRY_VERIFY_WITH_TIMEOUT(!panel->busy() && !panel->loading(), 5000);
        QVERIFY(!panel->editing());
        QCOMPARE(panel->formValues(), PromotionRules::Form());
        QVERIFY(promoCard(panel->vouchers(), QStringLiteral("v-giam30k")).isEmpty());
        QCOMPARE(m_promoToasts.last(), std::make_pair(QStringLiteral("Đã xóa \"Giảm 30.000đ\""), false));
        QCOMPARE(sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/vouchers/v-giam30k/delete")).first()),
                 js(R"({"security_pin": "8642", "version": 1})"));
    }

    // The switch sends the opposite of what the card showed; a wrong PIN is an error toast.
    void switchActsOnWhatWasShown()
    {
        auto panel = loadedPanel();
        QVERIFY(promoCard(panel->vouchers(), QStringLiteral("v-giam10")).value("active").toBool());
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("0000"));
        panel->toggle(QStringLiteral("v-giam10"));
        QTRY_VERIFY_WITH_TIMEOUT(!panel->busy(), 5000);
        QVERIFY(m_promoToasts.last().second);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel->toggle(QStringLiteral("v-giam10"));
        QTRY_VERIFY_WITH_TIMEOUT(!panel->busy() && !panel->loading(), 5000);
        QTRY_VERIFY(!promoCard(panel->vouchers(), QStringLiteral("v-giam10")).value("active").toBool());
        QCOMPARE(m_dialogs->asked.last().state.value(QStringLiteral("message")).toString(),
                 QStringLiteral("Tắt chương trình \"Giảm 10% toàn bill\"."));
        const QList<Json> sent = sandbox::logged("POST", QStringLiteral("/api/vouchers/v-giam10/toggle"));
        QCOMPARE(sandbox::bodyOf(sent.last()), js(R"({"active": false, "security_pin": "8642", "version": 1})"));
        QCOMPARE(serverVoucher(QStringLiteral("Giảm 10% toàn bill"))["version"], Json(2));
    }
};

QTEST_MAIN(TestPromotionSettingsPanelState)
#include "tst_promotion_settings_panel_state.moc"
