// ctest-label: integration
// The cash-flow panel's states against the sandbox, as Sala's manager: a cash sale at a till in
// today's overview, the periods' starts on the wire, a rule that reclassifies a matching drawer
// expense, the forecast failing whole when the obligations fail, the obligation dialog's input
// checks, double press and lost reply, a rule or an obligation corrected after a lost reply (one
// record holding the correction, nobody blamed), a dialog opened again settling its predecessor's
// lost save, a second device's edit kept with what both changed named, deletes, the ignore and the
// reclassification after a lost reply or from an outdated row, one delete and one ignore at a time.
#include "cash_exceptions_tab_state.h"
#include "cash_flow_values.h"
#include "cash_forecast_tab_state.h"
#include "cash_overview_tab_state.h"
#include "cash_rules_tab_state.h"
#include "l10n.h"
#include "money_panel_state.h"
#include "obligation_dialog_state.h"
#include "rule_dialog_state.h"
#include "services/api/money_api.h"
#include "support/sandbox.h"
#include "support/sandbox_sign_in.h"
#include "utils/settings_value_utils.h"
#include "ui/app_messenger.h"
#include "utils/fmt.h"
#include "utils/json_read.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

// Waits for the load now running to end, whether it succeeds or fails; callers check status() for
// which. The spy starts here, so this must be called right after the action that starts the load,
// before the event loop turns, or the signal is missed. False after 15 seconds.
bool waitLoad(CashFlowTabState *tab)
{
    QSignalSpy done(tab, &CashFlowTabState::loadFinished);
    return done.wait(15000);
}

// Returns an empty map for an unknown key, so the caller's comparison fails on an empty text
// instead of on a bad access.
QVariantMap tileOf(const CashOverviewTabState &tab, const QString &key)
{
    for (const QVariant &v : tab.tiles()) {
        if (v.toMap().value(QStringLiteral("key")) == key)
            return v.toMap();
    }
    return {};
}

// Maps label to shown amount. The map is sorted by label, so comparisons do not depend on the
// order of the rows; rows with the same label would fall together into one entry.
QMap<QString, QString> categoriesOf(CashOverviewTabState &tab)
{
    QMap<QString, QString> out;
    for (const QVariantMap &row : tab.categories()->rows())
        out.insert(row.value(QStringLiteral("label")).toString(), row.value(QStringLiteral("valueText")).toString());
    return out;
}

} // namespace

// Signs in afresh for each test and drives the panel's tabs and dialogs against the sandbox.
// SandboxSignIn supplies the client and the shell. A typical test starts a load or a save, waits
// for the signal that ends it, then compares the tab's rows, the toasts and the sandbox's log of
// what was sent. The log matters as much as the screen: a repeated request must carry the same
// idempotency key, and a double press must leave a single entry.
class TestCashFlowStates : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<MoneyPanelState> m_panel;
    // Toasts since init(), in order, with errors marked by a leading "! " so that a plain text
    // comparison also checks the kind.
    QStringList m_toasts;

    // Writes straight to the server, past the panel, to set up shifts, orders and expenses. It
    // blocks until the reply is in.
    Json post(const QString &path, const Json &body)
    {
        return runTask(m_api->postJson(path, body, QStringLiteral("failed")));
    }

    // Makes a new panel and drops the previous one, so a reference from an earlier call must not
    // be used after a second one.
    MoneyPanelState &panel()
    {
        m_panel = std::make_unique<MoneyPanelState>(m_api->money(), *m_shell);
        return *m_panel;
    }
    // The next POST to this path is carried out by the sandbox but its reply is lost, so the
    // client cannot tell whether the save landed. Applies to one request.
    static void dropNext(const QString &path)
    {
        sandbox::script(Json{{"method", "POST"}, {"path", sstr(path)}, {"drop_reply", true}});
    }
    static QString keyOf(const Json &logged) { return textOf(at(logged, "headers"), "idempotency-key"); }
    // Returns a null Json when no row has the id; callers can tell by is_object().
    static Json byId(const Json &rows, const QString &id)
    {
        for (const Json &row : rows)
            if (textOf(row, "id") == id)
                return row;
        return Json();
    }
    // Presses a dialog's "Lưu" and waits for the save to end.
    template <typename Dialog>
    static void press(Dialog &dialog)
    {
        // Set up before confirm() so that it counts both changes of the flag, on and off. Looking
        // at saving() alone could not tell a finished save from one that never began. Use it with
        // input that passes the dialog's checks.
        QSignalSpy saving(&dialog, &Dialog::savingChanged);
        dialog.confirm();
        QTRY_VERIFY_WITH_TIMEOUT(saving.size() >= 2 && !dialog.saving(), 15000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        useSandboxHome();
        // Labels and toasts are compared in Vietnamese throughout.
        L10n::setLocale(QStringLiteral("vi"));
    }

    void init()
    {
        sandbox::reset();
        signInAtSandbox(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        m_toasts.clear();
        // Installed after the sign-in, since it goes on the shell used by this test. It captures
        // the test object, which outlives the shell's use here.
        m_shell->messenger().setToastRoute([this](const QString &text, bool isError) {
            m_toasts.append((isError ? QStringLiteral("! ") : QString()) + text);
        });
    }

    // The panel refers to the client and the shell, so it goes before the next init() signs in
    // again.
    void cleanup() { m_panel.reset(); }

    void aCashSaleAtATillIsInTodaysOverview()
    {
        MoneyPanelState &p = panel();
        CashOverviewTabState *overview = p.overview();
        p.shown();
        QVERIFY(waitLoad(overview));
        QCOMPARE(overview->status(), LoadStatus::Ready);
        // The baseline: nothing has come in yet, so the later figure can be put down to the one
        // sale.
        QCOMPARE(tileOf(*overview, QStringLiteral("in")).value(QStringLiteral("value")).toString(), Fmt::money(0));
        QCOMPARE(tileOf(*overview, QStringLiteral("in")).value(QStringLiteral("label")).toString(),
                 QStringLiteral("Tiền vào (hôm nay)"));
        // The seeded provider transactions wait for reconciliation.
        QCOMPARE(tileOf(*overview, QStringLiteral("pending")).value(QStringLiteral("tone")).toString(), QStringLiteral("out"));

        // Two notes of 500000 make up the opening cash of 1000000, which the cash tile must later
        // include.
        post(QStringLiteral("/api/shifts/open"),
             Json::parse(R"({"shift_key":"morning","counts":{"500000":2},"opening_cash":1000000,"cash_manual":true})"));
        const Json order = post(QStringLiteral("/api/orders"), Json::parse(R"({"table_id":"t-a5","source":"cashier",
            "items":[{"menu_item_id":"m-pho-bo","qty":2,"note":"","mods":[]}]})"));
        const QString orderId = textOf(order, "id");
        post(QStringLiteral("/api/orders/") + orderId + QStringLiteral("/confirm"), Json::parse(R"({"item_ids":[]})"));
        const Json paid = post(QStringLiteral("/api/orders/") + orderId + QStringLiteral("/pay"),
                               Json::parse(R"({"lines":[{"method":"cash","amount":500000,"reference":""}],"idempotency_key":"cf-view-1"})"));
        // The expected figures come from the total in the server's reply, not from the 500000
        // handed over.
        const double total = mgmtNum(at(paid, "total")).toDouble();
        QVERIFY(total > 0);

        // The sale was made behind the panel's back, so the tab has to be told to read again.
        overview->reload();
        QVERIFY(waitLoad(overview));
        QCOMPARE(tileOf(*overview, QStringLiteral("in")).value(QStringLiteral("value")).toString(), Fmt::money(total));
        QCOMPARE(tileOf(*overview, QStringLiteral("net")).value(QStringLiteral("tone")).toString(), QStringLiteral("in"));
        // Opening cash plus the sale: with a total of 130000 the tile would show 1130000, while
        // the "in" tile shows 130000 alone.
        QCOMPARE(tileOf(*overview, QStringLiteral("cash")).value(QStringLiteral("value")).toString(),
                 Fmt::money(1000000 + total));
        QCOMPARE(overview->accounts()->count(), 1);
        const QVariantMap account = overview->accounts()->rows().first();
        QCOMPARE(account.value(QStringLiteral("label")).toString(), QStringLiteral("Tiền mặt"));
        QCOMPARE(account.value(QStringLiteral("incoming")).toBool(), true);
        QVERIFY(overview->bankNote());
    }

    // Today sends no query; 7 and 30 days send the UTC form of local midnight 6 and 29 days back.
    void periodsOnTheWire()
    {
        MoneyPanelState &p = panel();
        CashOverviewTabState *overview = p.overview();
        const QDateTime now = QDateTime::currentDateTime();
        // One fixed instant serves both the tab and the expected value, so the comparison holds
        // even if midnight passes during the test. Set before shown(), which starts the first
        // load.
        overview->setClock([now] { return now; });
        p.shown();
        QVERIFY(waitLoad(overview));
        // The tab starts on 0, so this order makes every step a change and ends by checking that
        // going back to today drops the query again.
        for (const int period : {1, 2, 0}) {
            sandbox::clearRequests();
            overview->choosePeriod(period);
            QVERIFY(waitLoad(overview));
            const QList<Json> gets = sandbox::logged("GET", QStringLiteral("/api/money/cashflow"));
            QCOMPARE(gets.size(), 1);
            // Empty for today. For 7 days on 15 March at UTC+7, local midnight of 9 March is sent
            // as 17:00 UTC on 8 March.
            const QString from = CashFlowValues::periodStart(period, now);
            QCOMPARE(textOf(gets.first(), "query"), from.isEmpty() ? QString() : QStringLiteral("from=") + from);
        }
        QCOMPARE(overview->period(), 0);
        QCOMPARE(overview->accountsTitle(), QStringLiteral("Tiền theo tài khoản (hôm nay)"));
    }

    void aRuleReclassifiesAMatchingEntry()
    {
        post(QStringLiteral("/api/shifts/open"),
             Json::parse(R"({"shift_key":"morning","counts":{"500000":2},"opening_cash":1000000,"cash_manual":true})"));
        Json expense = Json::parse(R"({"idempotency_key":"cf-exp-1","amount":45000,"counterparty":"Grab","reason":"Giao nguyên liệu"})");
        // Stamped with the present time so that the expense falls into today's overview.
        expense["occurred_at"] = sstr(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
        post(QStringLiteral("/api/cash-drawer/expense"), expense);

        MoneyPanelState &p = panel();
        CashOverviewTabState *overview = p.overview();
        p.shown();
        QVERIFY(waitLoad(overview));
        // Before any rule matches, the drawer expense stands under its default category.
        QCOMPARE(categoriesOf(*overview), (QMap<QString, QString>{{QStringLiteral("Chi tại két"), Fmt::money(45000)}}));

        // The rule, saved through its dialog (keyword and category sent trimmed).
        RuleDialogState dialog(m_api->money(), *m_shell, std::nullopt);
        // The spaces must be trimmed before sending. The rule says "grab" while the expense says
        // "Grab", so the match ignores case.
        dialog.setPattern(QStringLiteral("  grab "));
        dialog.setCategory(QStringLiteral(" Vận chuyển "));
        dialog.chooseDirection(1);
        QSignalSpy finished(&dialog, &DialogState::finished);
        dialog.confirm();
        dialog.confirm(); // a double press sends once
        QVERIFY(finished.wait(15000));
        QCOMPARE(finished.first().first().toBool(), true);
        const QList<Json> saves = sandbox::logged("POST", QStringLiteral("/api/money/rules"));
        QCOMPARE(saves.size(), 1);
        // Compared as text, so the order of the keys counts, and so does the absence of an id,
        // which a new rule does not have yet.
        QCOMPARE(sandbox::bodyOf(saves.first()).dump(),
                 std::string(R"({"pattern":"grab","category":"Vận chuyển","cost_center":"","direction":"out"})"));

        CashRulesTabState *rules = p.rules();
        p.chooseTab(3);
        QVERIFY(waitLoad(rules));
        // The two seeded rules and the new one, which is listed last.
        QCOMPARE(rules->rules()->count(), 3);
        QCOMPARE(rules->rules()->rows().last().value(QStringLiteral("title")).toString(),
                 QStringLiteral("\"grab\" → Vận chuyển"));
        QCOMPARE(rules->rules()->rows().last().value(QStringLiteral("meta")).toString(), QStringLiteral("Chỉ tiền ra"));
        QCOMPARE(rules->rules()->rows().first().value(QStringLiteral("meta")).toString(),
                 QStringLiteral("Chỉ tiền ra  ·  Mọi chi nhánh"));

        // The spy is set before the presses. The second press falls while the first is running and
        // must send nothing.
        QSignalSpy done(rules, &CashRulesTabState::reclassified);
        rules->reclassify();
        rules->reclassify();
        QVERIFY(done.wait(15000));
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/money/reclassify")).size(), 1);
        QCOMPARE(m_toasts.last(), QStringLiteral("Đã phân loại lại 1 giao dịch"));

        // The overview shows it once it reloads itself.
        QCOMPARE(categoriesOf(*overview).size(), 1);
        overview->reload();
        QVERIFY(waitLoad(overview));
        // The amount has moved to the rule's category and no longer stands under the old one; it
        // is not counted in both.
        QCOMPARE(categoriesOf(*overview), (QMap<QString, QString>{{QStringLiteral("Vận chuyển"), Fmt::money(45000)}}));
    }

    void theForecastFailsWholeWhenTheObligationsFail()
    {
        MoneyPanelState &p = panel();
        CashForecastTabState *forecast = p.forecast();
        // Fails one read of the obligations. The forecast needs them as well as its own figures,
        // so it shows no horizons at all instead of half a result.
        sandbox::scriptReply("GET", QStringLiteral("/api/money/obligations"), Json{{"error", "Máy chủ đang bảo trì"}}, 0, 503);
        p.chooseTab(1);
        QVERIFY(waitLoad(forecast));
        QCOMPARE(forecast->status(), LoadStatus::Failed);
        QCOMPARE(forecast->errorText(), QStringLiteral("Máy chủ đang bảo trì"));
        QVERIFY(forecast->horizons().isEmpty());
        // The scripted failure is used up, so the same tab recovers with a plain reload.
        forecast->reload();
        QVERIFY(waitLoad(forecast));
        QCOMPARE(forecast->status(), LoadStatus::Ready);
        QCOMPARE(forecast->horizons().size(), 3);
        QCOMPARE(forecast->obligations()->count(), 2);
        QCOMPARE(forecast->obligations()->rows().first().value(QStringLiteral("subtitle")).toString(),
                 QStringLiteral("Ngày 5 hàng tháng · Thuê nhà"));
        // Thirty days always hold both seeded obligations: a shortfall is warned of.
        QVERIFY(forecast->warning().startsWith(QStringLiteral("Cảnh báo: trong ")));
    }

    // The amount must be a whole number above zero, written as plain digits. "1.000.000" is
    // refused and not read as 1 or as a million, and a name of spaces counts as missing. One
    // message covers all these cases.
    void obligationInputIsChecked_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("amount");
        QTest::newRow("dots") << "Lương" << "1.000.000";
        QTest::newRow("decimal") << "Lương" << "1500.5";
        QTest::newRow("zero") << "Lương" << "0";
        QTest::newRow("negative") << "Lương" << "-5";
        QTest::newRow("blank name") << "   " << "1000000";
    }
    void obligationInputIsChecked()
    {
        QFETCH(QString, name);
        QFETCH(QString, amount);
        sandbox::clearRequests();
        ObligationDialogState dialog(m_api->money(), *m_shell, std::nullopt);
        dialog.setName(name);
        dialog.setAmount(amount);
        dialog.confirm();
        // Compared without waiting, because the check runs inside confirm() before anything is
        // sent.
        QCOMPARE(m_toasts, QStringList{QStringLiteral("! Nhập tên và số tiền")});
        QVERIFY(!dialog.saving());
        // Leaves time for a request sent by mistake to reach the log before it is found empty.
        QTest::qWait(50);
        QVERIFY(sandbox::logged("POST", QStringLiteral("/api/money/obligations")).isEmpty());
    }

    void obligationPrefill()
    {
        // Odd stored values are made fit for the form: an amount of 0 becomes an empty field, a
        // null category an empty text and day 40 becomes 31.
        ObligationDialogState edit(m_api->money(), *m_shell,
                                   Json::parse(R"({"id":7,"name":"Điện","amount":0,"category":null,"day_of_month":40})"));
        QCOMPARE(edit.title(), QStringLiteral("Sửa nghĩa vụ"));
        QCOMPARE(edit.amount(), QString());
        QCOMPARE(edit.day(), 31);
        // Needed before body() is read, as the empty amount would not pass the input check. The
        // body then sends the numeric id 7 as the text "7".
        edit.setAmount(QStringLiteral("1000000"));
        QCOMPARE(edit.body()->dump(),
                 std::string(R"({"id":"7","name":"Điện","amount":1000000,"category":"","day_of_month":31})"));
        // The other end of the ranges: 1499999.6 is rounded to 1500000 and day 0 is raised to 1. A
        // row without a name or an id is accepted too.
        ObligationDialogState fresh(m_api->money(), *m_shell, Json::parse(R"({"amount":1499999.6,"day_of_month":0})"));
        QCOMPARE(fresh.amount(), QStringLiteral("1500000"));
        QCOMPARE(fresh.day(), 1);
    }

    // A create whose reply was lost, pressed again, goes under the same key: one obligation.
    void obligationLostReplyMakesOne()
    {
        sandbox::script(Json{{"method", "POST"}, {"path", "/api/money/obligations"}, {"drop_reply", true}});
        ObligationDialogState dialog(m_api->money(), *m_shell, std::nullopt);
        dialog.setName(QStringLiteral("Tiền điện"));
        dialog.setAmount(QStringLiteral("3500000"));
        dialog.setDay(31);
        QSignalSpy saving(&dialog, &ObligationDialogState::savingChanged);
        dialog.confirm();
        dialog.confirm();
        // Two changes of the flag, on and off, show that the save really ran and ended. The lost
        // reply leaves the dialog open for another press.
        QTRY_VERIFY_WITH_TIMEOUT(saving.size() >= 2 && !dialog.saving(), 20000);
        QVERIFY(!dialog.done());
        QVERIFY(m_toasts.last().startsWith(QStringLiteral("! ")));
        QSignalSpy finished(&dialog, &DialogState::finished);
        dialog.confirm();
        QVERIFY(finished.wait(15000));
        const QList<Json> posts = sandbox::logged("POST", QStringLiteral("/api/money/obligations"));
        // Three presses, two requests: the second press came while the first was saving, and the
        // third is the repeat.
        QCOMPARE(posts.size(), 2);
        const QString first = textOf(at(posts.at(0), "headers"), "idempotency-key");
        // Checked on its own, as two missing keys would also compare equal.
        QVERIFY(!first.isEmpty());
        QCOMPARE(textOf(at(posts.at(1), "headers"), "idempotency-key"), first);
        const Json list = runTask(m_api->money().getObligations());
        // The two seeded obligations and one new one, although the server received the create
        // twice.
        QCOMPARE(list.size(), size_t(3));
    }

    // Two managers edit the same obligation and the same rule from one read: the second save meets
    // the first's version, takes its copy with its own edit kept, and the next save keeps both.
    void aSecondDevicesEditIsNotOverwritten()
    {
        // Takes the place of the member byId() within this test. Returns a null Json for an
        // unknown id, which race() checks first.
        const auto byId = [](const Json &rows, const char *id) {
            for (const Json &row : rows)
                if (row.value("id", "") == id)
                    return row;
            return Json();
        };
        // Both dialogs made from `row`; theirs saves first, mine meets the newer version, shows it with
        // my edit kept, and its next save is let through.
        const auto race = [this](auto *tag, const Json &row, auto theirEdit, auto myEdit) {
            using Dialog = std::remove_pointer_t<decltype(tag)>;
            QVERIFY(row.is_object());
            // Both dialogs start from the same row and so from the same version, which goes out of
            // date for mine once theirs is saved.
            Dialog theirs(m_api->money(), *m_shell, row), mine(m_api->money(), *m_shell, row);
            theirEdit(theirs);
            QSignalSpy theirsDone(&theirs, &DialogState::finished);
            theirs.confirm();
            QVERIFY(theirsDone.wait(15000));
            myEdit(mine);
            QSignalSpy saving(&mine, &Dialog::savingChanged);
            mine.confirm();
            // The refused save ends without closing the dialog, so the end is seen by the flag and
            // not by finished().
            QTRY_VERIFY_WITH_TIMEOUT(saving.size() >= 2 && !mine.saving(), 15000);
            QVERIFY(!mine.done());
            QVERIFY(m_toasts.last().contains(QStringLiteral("người khác sửa")));
            // Only theirs touched the category, so mine has to take it over while keeping its own
            // edit of another field.
            QCOMPARE(mine.category(), theirs.category());
            QSignalSpy mineDone(&mine, &DialogState::finished);
            // This save starts from the version just taken over, which is why it goes through.
            mine.confirm();
            QVERIFY(mineDone.wait(15000));
        };

        race(static_cast<ObligationDialogState *>(nullptr), byId(runTask(m_api->money().getObligations()), "ob-1"),
             [](ObligationDialogState &d) { d.setCategory(QStringLiteral("Mặt bằng")); },
             [](ObligationDialogState &d) { d.setAmount(QStringLiteral("26000000")); });
        // Read again from the server: the category from the first dialog and the amount of
        // 26000000 from the second must both be stored.
        const Json rent = byId(runTask(m_api->money().getObligations()), "ob-1");
        QCOMPARE(rent.value("category", ""), std::string("Mặt bằng"));
        QCOMPARE(rent.value("amount", 0), 26000000);

        race(static_cast<RuleDialogState *>(nullptr), byId(runTask(m_api->money().getMoneyRules()), "mr-2"),
             [](RuleDialogState &d) { d.setCategory(QStringLiteral("Điện")); },
             [](RuleDialogState &d) { d.setCostCenter(QStringLiteral("retail")); });
        const Json evn = byId(runTask(m_api->money().getMoneyRules()), "mr-2");
        QCOMPARE(evn.value("category", ""), std::string("Điện"));
        QCOMPARE(evn.value("cost_center", ""), std::string("retail"));
    }

    // A save corrected after its reply was lost: the earlier request goes again under its key, then
    // the correction as an edit of what landed, from the version it moved to. One record holding the
    // correction; nobody is blamed for the person's own save.
    void aCorrectionAfterALostReplyIsOneRecord_data()
    {
        QTest::addColumn<bool>("rule");
        QTest::addColumn<bool>("edit");
        QTest::newRow("new rule") << true << false;
        QTest::newRow("rule edit") << true << true;
        QTest::newRow("new obligation") << false << false;
        QTest::newRow("obligation edit") << false << true;
    }
    void aCorrectionAfterALostReplyIsOneRecord()
    {
        QFETCH(bool, rule);
        QFETCH(bool, edit);
        const QString path = rule ? QStringLiteral("/api/money/rules") : QStringLiteral("/api/money/obligations");
        // Reads the list of the kind under test, so the checks below are written once for rules
        // and obligations.
        const auto listed = [&] { return rule ? runTask(m_api->money().getMoneyRules()) : runTask(m_api->money().getObligations()); };
        const Json before = listed();
        // An edit starts from the last listed record, so the list must not be empty; a new one
        // starts from no record.
        const std::optional<Json> record = edit ? std::optional<Json>(before.back()) : std::nullopt;
        // The steps shared by all four rows. type writes the category, the field that is
        // corrected, and id reads the record's id once the dialog has finished, as a new record
        // has none before that.
        const auto check = [&](auto &dialog, const auto &type, const auto &id) {
            // Loses the reply to the first save alone; the repeat and the correction get theirs.
            dropNext(path);
            type(dialog, QStringLiteral("Lần 1"));
            press(dialog);
            QVERIFY(!dialog.done());
            QVERIFY(m_toasts.last().startsWith(QStringLiteral("! Chưa rõ")));
            type(dialog, QStringLiteral("Lần 2"));
            QSignalSpy finished(&dialog, &DialogState::finished);
            dialog.confirm();
            QVERIFY(finished.wait(15000));
            QVERIFY(!m_toasts.join(u'|').contains(QStringLiteral("người khác")));
            const Json after = listed();
            QCOMPARE(after.size(), before.size() + (edit ? 0 : 1));
            const Json made = byId(after, id(dialog));
            QCOMPARE(textOf(made, "category"), QStringLiteral("Lần 2"));
            // Two steps up, though three requests were sent, as the repeat under the old key
            // changes nothing. An edit from version 1 goes to 2 with the lost save and to 3 with
            // the correction; a new record goes from 1 to 2.
            QCOMPARE(asInt(at(made, "version")), (edit ? asInt(at(*record, "version")) : 0) + 2);
            const QList<Json> sent = sandbox::logged("POST", path);
            QCOMPARE(sent.size(), 3); // the lost save, its repeat under its key, the correction
            QCOMPARE(keyOf(sent[0]), keyOf(sent[1]));
            // The correction has other content, so it needs a key of its own; under the old one it
            // would pass for the same save.
            QVERIFY(keyOf(sent[2]) != keyOf(sent[0]));
        };
        sandbox::clearRequests();
        if (rule) {
            RuleDialogState dialog(m_api->money(), *m_shell, record);
            dialog.setPattern(QStringLiteral("shopee"));
            check(dialog, [](RuleDialogState &d, const QString &v) { d.setCategory(v); },
                  [](RuleDialogState &d) { return textOf(*d.record(), "id"); });
        } else {
            ObligationDialogState dialog(m_api->money(), *m_shell, record);
            dialog.setName(QStringLiteral("Internet"));
            dialog.setAmount(QStringLiteral("300000"));
            check(dialog, [](ObligationDialogState &d, const QString &v) { d.setCategory(v); },
                  [](ObligationDialogState &d) { return textOf(*d.record(), "id"); });
        }
    }

    // The dialog whose save was lost is closed; the next one of the tab for the same rule shows what
    // it sent and settles it before anything else: one rule.
    void aDialogOpenedAgainSettlesTheLostSave()
    {
        const size_t before = runTask(m_api->money().getMoneyRules()).size();
        // Shared by both dialogs and held by the test, so what the first one left unsettled
        // survives its destruction at the end of the block.
        auto pending = std::make_shared<CashFlowSaves::PendingSaves>();
        {
            RuleDialogState first(m_api->money(), *m_shell, std::nullopt, pending);
            first.setPattern(QStringLiteral("grab"));
            first.setCategory(QStringLiteral("Vận chuyển"));
            dropNext(QStringLiteral("/api/money/rules"));
            press(first);
            // Cancelling closes the dialog but does not drop the unsettled save.
            first.cancel();
        }
        // Opened for a new rule as well, with no record given; the fields come from the pending
        // save.
        RuleDialogState again(m_api->money(), *m_shell, std::nullopt, pending);
        QCOMPARE(again.pattern(), QStringLiteral("grab"));
        QCOMPARE(again.category(), QStringLiteral("Vận chuyển"));
        QSignalSpy finished(&again, &DialogState::finished);
        again.confirm();
        QVERIFY(finished.wait(15000));
        QCOMPARE(runTask(m_api->money().getMoneyRules()).size(), before + 1);
        const QList<Json> sent = sandbox::logged("POST", QStringLiteral("/api/money/rules"));
        // Nothing was corrected in between, so the repeat under the old key settles it and no
        // third request follows.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(keyOf(sent[0]), keyOf(sent[1]));
        // Once settled, the entry must go, or the next new rule would open with these values
        // again.
        QVERIFY(pending->isEmpty());
    }

    // Two managers change the same field from one read: the second is told which, in words, and its
    // value is the one kept after its next save.
    void whatBothChangedIsNamed()
    {
        const Json rent = byId(runTask(m_api->money().getObligations()), QStringLiteral("ob-1"));
        // Theirs changes amount and category, mine the amount alone. The amount is thus the one
        // field in conflict, and the category is taken over without a word.
        ObligationDialogState theirs(m_api->money(), *m_shell, rent), mine(m_api->money(), *m_shell, rent);
        theirs.setAmount(QStringLiteral("27000000"));
        theirs.setCategory(QStringLiteral("Mặt bằng"));
        QSignalSpy theirsDone(&theirs, &DialogState::finished);
        theirs.confirm();
        QVERIFY(theirsDone.wait(15000));
        mine.setAmount(QStringLiteral("26000000"));
        press(mine);
        QVERIFY(!mine.done());
        // The dash right after the label shows that no second field is named; the next check keeps
        // the field's wire name out of the text.
        QVERIFY(m_toasts.last().contains(QStringLiteral("Cả hai cùng sửa: Số tiền / tháng —")));
        QVERIFY(!m_toasts.last().contains(QStringLiteral("amount")));
        QCOMPARE(mine.amount(), QStringLiteral("26000000"));
        QCOMPARE(mine.category(), QStringLiteral("Mặt bằng"));
        QSignalSpy mineDone(&mine, &DialogState::finished);
        // Having been told of the conflict, the person confirms again, and 26000000 replaces the
        // other device's 27000000.
        mine.confirm();
        QVERIFY(mineDone.wait(15000));
        const Json stored = byId(runTask(m_api->money().getObligations()), QStringLiteral("ob-1"));
        QCOMPARE(asInt(at(stored, "amount")), 26000000);
        QCOMPARE(textOf(stored, "category"), QStringLiteral("Mặt bằng"));
    }

    // After a lost reply a delete, an ignore and the reclassification say so and the list reads the
    // server again; a reclassification pressed again goes under the same key; a delete from a row
    // another device changed since is refused and said plainly.
    void lostRepliesAndOldRows()
    {
        MoneyPanelState &p = panel();
        CashForecastTabState *forecast = p.forecast();
        p.chooseTab(1);
        QVERIFY(waitLoad(forecast));
        dropNext(QStringLiteral("/api/money/obligations/ob-1/delete"));
        // Row 0 is ob-1. The reply is lost, but the tab reads the list again afterwards, and that
        // shows the delete did land.
        forecast->deleteObligation(0);
        QVERIFY(waitLoad(forecast));
        QVERIFY(m_toasts.last().startsWith(QStringLiteral("! Chưa rõ nghĩa vụ đã được xóa")));
        QCOMPARE(forecast->obligations()->count(), 1);
        // The delete carries the version the row was read with, which is how the server can tell
        // an outdated row.
        QCOMPARE(asInt(at(sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/money/obligations/ob-1/delete")).first()), "version")), 1);

        // The salaries edited on another device after this tab read them.
        Json salaries = byId(runTask(m_api->money().getObligations()), QStringLiteral("ob-2"));
        salaries["amount"] = 50000000;
        // Saved past the tab, which goes on holding the older version of ob-2.
        runTask(m_api->money().saveObligation(salaries, QStringLiteral("k-other")));
        // With ob-1 gone, row 0 is now ob-2. Its version is out of date, so the server refuses and
        // the obligation must still be there.
        forecast->deleteObligation(0);
        QVERIFY(waitLoad(forecast));
        QVERIFY(m_toasts.last().contains(QStringLiteral("người khác sửa")));
        QVERIFY(byId(runTask(m_api->money().getObligations()), QStringLiteral("ob-2")).is_object());

        CashExceptionsTabState *exceptions = p.exceptions();
        p.chooseTab(2);
        QVERIFY(waitLoad(exceptions));
        dropNext(QStringLiteral("/api/money/exceptions/mx-1/resolve"));
        exceptions->ignore(0);
        QVERIFY(waitLoad(exceptions));
        QVERIFY(m_toasts.last().startsWith(QStringLiteral("! Chưa rõ giao dịch")));
        // One of the three exceptions is gone: the ignore landed even though its reply did not
        // arrive.
        QCOMPARE(exceptions->rows()->count(), 2);

        CashRulesTabState *rules = p.rules();
        p.chooseTab(3);
        QVERIFY(waitLoad(rules));
        dropNext(QStringLiteral("/api/money/reclassify"));
        // With its reply lost, the first run is followed by the busy flag going on and off;
        // reclassified() is awaited for the second.
        QSignalSpy busy(rules, &CashRulesTabState::busyChanged);
        rules->reclassify();
        QTRY_VERIFY_WITH_TIMEOUT(busy.size() >= 2 && !rules->reclassifying(), 15000);
        QVERIFY(m_toasts.last().startsWith(QStringLiteral("! Chưa rõ đã phân loại lại")));
        QSignalSpy done(rules, &CashRulesTabState::reclassified);
        rules->reclassify();
        QVERIFY(done.wait(15000));
        const QList<Json> sent = sandbox::logged("POST", QStringLiteral("/api/money/reclassify"));
        QCOMPARE(sent.size(), 2);
        // The same key lets the server see one request sent twice and not two reclassifications.
        QCOMPARE(keyOf(sent[0]), keyOf(sent[1]));
    }

    void oneDeleteAndOneIgnoreAtATime()
    {
        MoneyPanelState &p = panel();
        CashForecastTabState *forecast = p.forecast();
        p.chooseTab(1);
        QVERIFY(waitLoad(forecast));
        forecast->deleteObligation(0);
        // Set before deleteObligation() returns, so the two calls below are turned away whether
        // they name the same row or another.
        QVERIFY(forecast->deleting());
        forecast->deleteObligation(0);
        forecast->deleteObligation(1);
        QVERIFY(waitLoad(forecast));
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/money/obligations/ob-1/delete")).size(), 1);
        // Counts deletes of any obligation, so one for the second row would show here too.
        QCOMPARE(sandbox::requestLines().filter(QStringLiteral("/delete")).size(), 1);
        QCOMPARE(forecast->obligations()->count(), 1);

        CashExceptionsTabState *exceptions = p.exceptions();
        p.chooseTab(2);
        QVERIFY(waitLoad(exceptions));
        QCOMPARE(exceptions->rows()->count(), 3);
        const QVariantMap errorRow = exceptions->rows()->rows().last();
        // A transaction without content gets a placeholder, so its row is never blank.
        QCOMPARE(errorRow.value(QStringLiteral("contentText")).toString(), QStringLiteral("(Không có nội dung)"));
        QCOMPARE(errorRow.value(QStringLiteral("meta")).toString(), QStringLiteral("SEPAY · 0071000123456 · FT26348977"));
        exceptions->ignore(0);
        // Another row, but still ignored while the first request runs.
        exceptions->ignore(1);
        QVERIFY(waitLoad(exceptions));
        QCOMPARE(sandbox::requestLines().filter(QStringLiteral("/resolve")).size(), 1);
        QCOMPARE(m_toasts.last(), QStringLiteral("Đã bỏ qua giao dịch"));
        QCOMPARE(exceptions->rows()->count(), 2);

        // A refused ignore shows the server's text and changes nothing.
        sandbox::scriptReply("POST", QStringLiteral("/api/money/exceptions/mx-2/resolve"), Json{{"error", "Không có quyền"}}, 0, 403);
        QSignalSpy ignoring(exceptions, &CashExceptionsTabState::ignoringChanged);
        exceptions->ignore(0);
        // Waits for the flag to go on and off again. The refusal must end the running state and
        // leave both rows in place.
        QTRY_VERIFY_WITH_TIMEOUT(ignoring.size() == 2, 15000);
        QCOMPARE(m_toasts.last(), QStringLiteral("! Không có quyền"));
        QCOMPARE(exceptions->rows()->count(), 2);
    }
};

QTEST_MAIN(TestCashFlowStates)
#include "tst_cash_flow_states.moc"
