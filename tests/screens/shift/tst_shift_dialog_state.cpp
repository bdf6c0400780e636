// ctest-label: integration
// ctest-env: TZ=Asia/Ho_Chi_Minh
// The shift dialog's state against the sandbox, signed in as a cashier: opening with and without a
// count, the report and drawer entries it shows, closing with its confirmation, the compliance
// override with a manager's PIN, sign-out keeping the branch, and one dialog at a time. Dialogs it
// opens are answered by a scripted host; request bodies are read back from the sandbox's log.
#include "cash_expense_dialog_state.h"
#include "compliance_pin_dialog_state.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "providers/root_scope.h"
#include "services/api_service.h"
#include "services/local_store.h"
#include "shift_dialog_state.h"
#include "shift_rules.h"
#include "support/run_task.h"
#include "support/json_test_util.h"
#include "support/sandbox.h"
#include "support/sandbox_dialog_session.h"
#include "support/scripted_dialog_host.h"
#include "ui/app_shell.h"
#include "services/launch.h"
#include "widgets/confirm_dialog_state.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

using testjson::text;

// The status in the spec makes the sandbox give this reply in place of its own answer. A delay is
// added only when above 0, so other specs do not carry the member at all.
void scriptShiftReply(const char *method, const QString &path, int status, const Json &body, int delayMs = 0)
{
    Json spec = Json::object();
    spec["method"] = method;
    spec["path"] = sstr(path);
    spec["status"] = status;
    spec["body"] = body;
    if (delayMs > 0)
        spec["delay_ms"] = delayMs;
    sandbox::script(spec);
}

// Flattens rows to text such as "Số bill=0; Hoàn chi=0đ", so one comparison covers the labels, the
// values and their order.
QString rowsText(const QVariantList &rows)
{
    QStringList out;
    for (const QVariant &row : rows) {
        const QVariantMap m = row.toMap();
        out << m.value(QStringLiteral("label")).toString() + QLatin1Char('=') + m.value(QStringLiteral("value")).toString();
    }
    return out.join(QStringLiteral("; "));
}

// The time is 08:30:05 in Hồ Chí Minh City, as the entry's line shows it. A test that records two
// payouts has to pass a second key, or the server takes the second for a repeat of the first.
Json payoutBody(const QString &key = QStringLiteral("ce_1_1"))
{
    Json payout = Json::object();
    payout["amount"] = 50000;
    payout["occurred_at"] = "2026-03-02T01:30:05.000Z";
    payout["counterparty"] = "Chợ";
    payout["reason"] = "Mua đá";
    payout["product"] = "";
    payout["invoice_image"] = "";
    payout["note"] = "";
    payout["idempotency_key"] = sstr(key);
    return payout;
}

// A refusal that leads to the manager's PIN prompt. The test data also has one that does so
// without naming MISA.
const QString kMisa = QStringLiteral("Còn 2 hóa đơn chưa gửi được lên MISA. Cần PIN quản lý để kết ca.");

} // namespace

// QObject has to stay the first base, as moc requires. The session base brings the scope, shell,
// scripted dialog host and toast list that the tests use without declaring them here.
class TestShiftDialogState : public QObject, protected SandboxDialogSession
{
    Q_OBJECT


    PosProvider &pos() { return *m_scope->pos(); }
    // Looked up through the scope at each call, as pos() is, so no reference is carried from one
    // test into the next.
    AuthProvider &session() { return *m_scope->auth(); }

    // The state keeps working with the session's provider, sign-in and shell, so it must not
    // outlive the test that made it.
    std::unique_ptr<ShiftDialogState> makeState()
    {
        return std::make_unique<ShiftDialogState>(pos(), session(), *m_shell);
    }
    // Whether the state ended and with what: true after an open or a close, nothing when cancelled.
    static std::shared_ptr<std::optional<QVariant>> resultOf(ShiftDialogState &state)
    {
        auto result = std::make_shared<std::optional<QVariant>>();
        QObject::connect(&state, &DialogState::finished, [result](const QVariant &value) { *result = value; });
        return result;
    }
    // Opens the shift through the provider and not through a dialog, with 2 x 500.000 in the
    // drawer. Clearing the log afterwards lets the tests count requests from zero.
    void openShiftNow(const QString &key = QStringLiteral("morning"))
    {
        Json counts = Json::object();
        counts["500000"] = 2;
        runTask(pos().openShiftCounts(counts, 1000000, key, true));
        sandbox::clearRequests();
    }

private Q_SLOTS:
    void init()
    {
        sandbox::reset();
        // When the session cannot be opened, init() stops here and Qt Test skips the test
        // function, which would otherwise use a scope that is not there.
        QVERIFY(openDialogSession());
        sandbox::clearRequests();
    }
    void cleanup()
    {
        Launch::onFailure = nullptr;
        // The locale is global. A test that switched to English may return early on a failed
        // check, or simply leave it switched, so the language is put back here.
        L10n::setLocale(QStringLiteral("vi"));
        closeDialogSession();
    }

    // ---- Opening

    // No count typed: "Tự dùng" and the suggestion; the request carries 0, zeros and no manual count.
    void openWithoutACount()
    {
        auto state = makeState();
        // The provider has to have its shift state before the suggestion is read; the dialog's
        // texts are built from it.
        QTRY_VERIFY(pos().shiftState());
        QTRY_COMPARE(state->counts()->rowCount(), 9);
        // The expected text comes from the provider's own figure, so the test does not depend on
        // the amount the sandbox suggests.
        const QString suggestion = ShiftRules::money(double(pos().openingSuggestion()));
        QVERIFY(pos().openingSuggestion() > 0); // yesterday's closing count
        QCOMPARE(state->totalText(), QStringLiteral("Tự dùng ") + suggestion);
        QCOMPARE(state->subtitle(),
                 QStringLiteral("Không nhập kiểm đếm thì hệ thống dùng ") + suggestion + QStringLiteral(" từ ca trước / tiền két gốc."));
        // The amount goes into the translated sentence, not the sentence around a Vietnamese amount.
        L10n::setLocale(QStringLiteral("en"));
        // The text is computed again in the new language, which may take a turn of the event loop,
        // hence the retrying compare.
        QTRY_COMPARE(state->totalText(), QStringLiteral("Uses ") + ShiftRules::money(double(pos().openingSuggestion())));
        QVERIFY2(state->subtitle().startsWith(QStringLiteral("Without a count, the system uses ")), qPrintable(state->subtitle()));
        L10n::setLocale(QStringLiteral("vi"));
        QVERIFY(!state->shiftOpen());
        QCOMPARE(state->shiftLabels().size(), 2); // the night shift is switched off
        QCOMPARE(state->selectedLabel(), 0);
        QCOMPARE(state->reportRows(), QVariantList());

        const auto result = resultOf(*state);
        // The index counts the labels on offer, with the night shift left out: 0 is morning and 1
        // is evening, which appears as "evening" in the body.
        state->chooseLabel(1);
        state->openShift();
        // Busy is set before openShift() returns, so the second call right after it finds it set,
        // and a single request is logged.
        QVERIFY(state->busy());
        state->openShift(); // ignored while busy
        QTRY_VERIFY(result->has_value());
        QCOMPARE(result->value(), QVariant(true));
        const QList<Json> opens = sandbox::logged("POST", QStringLiteral("/api/shifts/open"));
        QCOMPARE(opens.size(), 1);
        // All nine denominations are sent even when none was typed. What tells this apart from a
        // drawer counted as empty is cash_manual, false here.
        QCOMPARE(text(sandbox::bodyOf(opens[0])), QStringLiteral(R"({"shift_key":"evening","counts":{"500000":0,"200000":0,)"
                                                        R"("100000":0,"50000":0,"20000":0,"10000":0,"5000":0,"2000":0,)"
                                                        R"("1000":0},"opening_cash":0,"cash_manual":false})"));
        QCOMPARE(m_toasts, (QList<std::pair<QString, bool>>{{QStringLiteral("Đã mở ca"), false}}));
        // The provider already knows the new shift when the dialog ends, so whatever opens next
        // sees it.
        QVERIFY(pos().currentShift());
    }

    // 2 x 500.000 and 3 x 10.000; a count typed and erased again still counts as a manual count.
    void countsAndTotal_data()
    {
        QTest::addColumn<QStringList>("edits"); // "row=text", in order
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<qint64>("cash");
        // Row 0 is 500.000 and row 5 is 10.000: 2 x 500.000 + 3 x 10.000 = 1.030.000.
        QTest::newRow("the example") << QStringList{"0=2", "5=3"} << "1.030.000đ"
                                     << R"({"500000":2,"200000":0,"100000":0,"50000":0,"20000":0,"10000":3,"5000":0,"2000":0,"1000":0})"
                                     << qint64(1030000);
        // Row 2 is 100.000. The total goes to 400.000 and back to 0, and it then reads "0đ" and
        // not "Tự dùng": a drawer counted as empty is an answer in itself.
        QTest::newRow("typed and erased") << QStringList{"2=4", "2="} << "0đ"
                                          << R"({"500000":0,"200000":0,"100000":0,"50000":0,"20000":0,"10000":0,"5000":0,"2000":0,"1000":0})"
                                          << qint64(0);
    }
    void countsAndTotal()
    {
        QFETCH(QStringList, edits);
        QFETCH(QString, total);
        QFETCH(QString, counts);
        QFETCH(qint64, cash);
        auto state = makeState();
        QTRY_COMPARE(state->counts()->rowCount(), 9);
        // The part before "=" is the row and the rest is the typed text. "2=" gives row 2 and an
        // empty text, which is how erasing a field arrives.
        for (const QString &edit : edits)
            state->editCount(edit.section(QLatin1Char('='), 0, 0).toInt(), edit.section(QLatin1Char('='), 1));
        QCOMPARE(state->totalText(), total);
        const auto result = resultOf(*state);
        state->openShift();
        QTRY_VERIFY(result->has_value());
        const Json body = sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/shifts/open")).at(0));
        QCOMPARE(text(body["counts"]), counts);
        QCOMPARE(body["opening_cash"].get<qint64>(), cash);
        // True for both rows, also for the one whose counts are all zero. Without the flag the
        // server could not tell that body from an untouched form.
        QCOMPARE(body["cash_manual"].get<bool>(), true);
    }

    // A tap on a field holding "0" empties it without counting as an edit.
    void tapOnZeroIsNoEdit()
    {
        auto state = makeState();
        QTRY_COMPARE(state->counts()->rowCount(), 9);
        // Row 3 is the 50.000 field. The field goes blank ready for typing, but the total still
        // offers the suggestion, so a look at the field does not turn the opening into a manual
        // count.
        state->tapCount(3);
        QCOMPARE(state->counts()->countText(50000), QString());
        QVERIFY(state->totalText().startsWith(QStringLiteral("Tự dùng ")));
    }

    void openFailureKeepsTheDialog_data()
    {
        QTest::addColumn<QString>("serverText");
        QTest::addColumn<QString>("shown");
        QTest::newRow("server's text") << "Ca của Lan đang mở, hãy kết ca trước" << "Ca của Lan đang mở, hãy kết ca trước";
        // Only the technical prefix is cut; the rest of the server's sentence is shown as it is.
        QTest::newRow("leading Exception") << "Exception: Máy chủ bận" << "Máy chủ bận";
    }
    void openFailureKeepsTheDialog()
    {
        QFETCH(QString, serverText);
        QFETCH(QString, shown);
        auto state = makeState();
        QTRY_COMPARE(state->counts()->rowCount(), 9);
        state->editCount(0, QStringLiteral("1"));
        // 409 is the server refusing the opening. The dialog has to show its reason and stay open.
        scriptShiftReply("POST", QStringLiteral("/api/shifts/open"), 409, Json{{"error", sstr(serverText)}});
        state->openShift();
        QTRY_VERIFY(!state->busy());
        QCOMPARE(m_toasts, (QList<std::pair<QString, bool>>{{shown, true}}));
        QVERIFY(!state->done());
        // The typed count is still there, so the cashier can try again without counting anew.
        QCOMPARE(state->counts()->countText(500000), QStringLiteral("1"));
    }

    // A tap outside (or Escape) while the open runs leaves the dialog as it is: the open completes and
    // the dialog ends with its message. Idle, the same tap ends it.
    void notLeftWhileOpening()
    {
        auto state = makeState();
        QTRY_COMPARE(state->counts()->rowCount(), 9);
        // No status in the spec, so the sandbox does open the shift, only 300 ms later. That
        // leaves time for leave() to arrive while the request runs.
        sandbox::script(Json{{"method", "POST"}, {"path", "/api/shifts/open"}, {"delay_ms", 300}});
        const auto result = resultOf(*state);
        state->openShift();
        // Ending here would lose the result of a request that the server carries out anyway, so
        // leave() does nothing while busy.
        state->leave();
        QVERIFY(!state->done());
        QTRY_VERIFY(pos().currentShift());
        QTRY_VERIFY(state->done());
        QCOMPARE(m_toasts, (QList<std::pair<QString, bool>>{{QStringLiteral("Đã mở ca"), false}}));

        auto idle = makeState();
        // Waits until the second dialog shows the open shift, so that it is idle and leave() is
        // free to end it.
        QTRY_VERIFY(idle->shiftOpen());
        idle->leave();
        QVERIFY(idle->done());
    }

    // ---- What an open shift shows

    void openShiftReport()
    {
        openShiftNow(QStringLiteral("evening"));
        // Recorded before the state is built, so the dialog's first drawer read already finds the
        // entry.
        runTask(pos().createCashExpense(payoutBody()));
        auto state = makeState();
        QTRY_COMPARE(state->entries()->rowCount(), 1);
        QVERIFY(state->shiftOpen());
        QCOMPARE(state->selectedLabel(), 1); // the open shift's label
        // Compares just the start, because the opening time that follows is the real time of the
        // run.
        QVERIFY(state->subtitle().startsWith(QStringLiteral("Nhân viên Nguyễn Thị Lan mở Ca chiều tối (14:00 – 22:30) lúc ")));
        QCOMPARE(state->totalText(), QStringLiteral("0đ")); // a closing count shows the counted total
        // Expected cash is 1.000.000 from the opening less the 50.000 payout, 950.000. Lines
        // without any movement are still listed, with 0.
        QCOMPARE(rowsText(state->reportRows()),
                 QStringLiteral("Số bill=0; Tiền mặt bán hàng=0đ; Chi từ két=50.000đ; Hoàn chi=0đ; Chuyển khoản / ví=0đ; "
                                "Máy POS / thẻ=0đ; Tiền mặt dự kiến=950.000đ"));
        QCOMPARE(state->entries()->data(state->entries()->index(0), DrawerEntryListModel::TitleRole).toString(),
                 QStringLiteral("Chi 50.000đ"));
        // 01:30:05 UTC from the payout's body, shown in local time.
        QCOMPARE(state->entries()->data(state->entries()->index(0), DrawerEntryListModel::MetaRole).toString(),
                 QStringLiteral("08:30:05 · Nguyễn Thị Lan"));

        // The report follows the provider; texts follow the language.
        L10n::setLocale(QStringLiteral("en"));
        QVERIFY(rowsText(state->reportRows()).startsWith(QStringLiteral("Bills=0; Cash sales=0đ; Drawer payout=50.000đ")));
    }

    // Method totals in the server's order with their labels; absent or odd members read as 0; a shift
    // opened under a label no longer offered selects the first label.
    void reportOfAnOddReply()
    {
        // Each member tests one tolerance: "n/a" and null read as 0, the texts "120000" and
        // "20000" read as numbers, and the drawer figures that are left out show as 0đ.
        scriptShiftReply("GET", QStringLiteral("/api/shifts/current"), 200, parseJson(R"({
            "shift":{"id":"sh-x","user_name":"Lan","shift_key":"night","shift_label":"Ca đêm","opened_at":"2026-03-02T15:00:00Z"},
            "report":{"bill_count":"n/a","cash_sales":"120000","method_totals":{"cash":500000,"momo":"20000","grab":1}},
            "day_report":{"total_revenue":null},
            "config":{"shifts":{"labels":[{"key":"morning","label":"Ca sáng"},{"key":"night","label":"Ca đêm","enabled":false}]}}})"));
        auto state = makeState();
        QTRY_VERIFY(state->shiftOpen());
        // Only the morning label is on offer. The night label is switched off in the config,
        // though the open shift carries it.
        QCOMPARE(state->shiftLabels().size(), 1);
        QCOMPARE(state->selectedLabel(), 0);
        QCOMPARE(state->shiftKey(), QStringLiteral("morning"));
        QVERIFY(rowsText(state->reportRows()).startsWith(QStringLiteral("Số bill=0; Tiền mặt bán hàng=120.000đ; Chi từ két=0đ")));
        // Neither sorted by name nor by amount: the order of the reply is kept. A method without a
        // known label, such as grab, shows its key.
        QCOMPARE(rowsText(state->methodRows()), QStringLiteral("Tiền mặt=500.000đ; MoMo=20.000đ; grab=1đ"));
        QVERIFY(rowsText(state->dayRows()).startsWith(QStringLiteral("Tổng ngày vận hành=0đ; Số bill trong ngày=0")));
        // The label comes from the shift itself, so it is still shown though it is no longer on
        // offer. 15:00 UTC is 22:00 local.
        QCOMPARE(state->subtitle(), QStringLiteral("Nhân viên Lan mở Ca đêm lúc 02/03/2026 22:00"));
    }

    // A payout recorded from the dialog reloads the entries; a cancelled one does not; a failed
    // drawer read keeps what the list showed.
    void drawerEntriesFollowTheDialogs()
    {
        openShiftNow();
        auto state = makeState();
        // The dialog reads the drawer once by itself when it opens. The counts of 2, 3 and 4 below
        // each add one read.
        QTRY_COMPARE(sandbox::logged("GET", QStringLiteral("/api/cash-drawer/current")).size(), 1);
        QCOMPARE(state->entries()->rowCount(), 0);

        // The payout itself is recorded by its own dialog (its own test); here it is already there.
        runTask(pos().createCashExpense(payoutBody()));
        // The scripted host stands in for the payout dialog and records nothing itself. The new
        // row can therefore only come from the dialog reading the drawer again.
        m_dialogs->answer(CashExpenseDialogState::kKey, true);
        state->recordPayout();
        QTRY_COMPARE(state->entries()->rowCount(), 1);
        QCOMPARE(sandbox::logged("GET", QStringLiteral("/api/cash-drawer/current")).size(), 2);

        // "Hủy" reads again too: a payout whose reply was lost may be there all the same.
        runTask(pos().createCashExpense(payoutBody(QStringLiteral("ce_lost"))));
        m_dialogs->answer(CashExpenseDialogState::kKey, false);
        state->recordPayout();
        QTRY_COMPARE(state->entries()->rowCount(), 2);
        QCOMPARE(sandbox::logged("GET", QStringLiteral("/api/cash-drawer/current")).size(), 3);

        scriptShiftReply("GET", QStringLiteral("/api/cash-drawer/current"), 500, Json{{"error", "Két lỗi"}});
        m_dialogs->answer(CashExpenseDialogState::kKey, true);
        state->recordPayout();
        // The row count does not change here, so the test waits for the fourth request instead;
        // otherwise it could pass before the read had even been sent.
        QTRY_COMPARE(sandbox::logged("GET", QStringLiteral("/api/cash-drawer/current")).size(), 4);
        QCOMPARE(m_dialogs->asked.size(), 3);
        QCOMPARE(state->entries()->rowCount(), 2);
        // The failed read is silent. The payout itself was recorded, and an error message here
        // could be taken for a failed payout.
        QCOMPARE(m_toasts, (QList<std::pair<QString, bool>>{}));
    }

    // ---- Closing

    void closeAsksFirst()
    {
        openShiftNow();
        auto state = makeState();
        QTRY_VERIFY(state->shiftOpen());
        m_dialogs->answer(ConfirmDialogState::kKey, false);
        state->closeShift();
        // Set as soon as closeShift() is called and cleared when the question is answered, so it
        // marks the time the confirmation is up.
        QVERIFY(state->confirming());
        QTRY_VERIFY(!state->confirming());
        // Checked so that the empty close log below means "asked and refused" and not "did not get
        // as far as asking".
        QCOMPARE(m_dialogs->asked.size(), 1);
        QCOMPARE(m_dialogs->asked[0].state.value(QStringLiteral("message")).toString(),
                 QStringLiteral("Kết ca hiện tại? Hệ thống sẽ chốt báo cáo ca."));
        QCOMPARE(m_dialogs->asked[0].state.value(QStringLiteral("confirmLabel")).toString(), QStringLiteral("Đồng ý"));
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/shifts/close")).size(), 0);
        QVERIFY(!state->done());

        // A dismissed dialog gives no answer, unlike the explicit false above; both must leave the
        // shift open.
        m_dialogs->dismiss(ConfirmDialogState::kKey); // a tap outside counts as "Hủy"
        state->closeShift();
        QTRY_VERIFY(!state->confirming());
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/shifts/close")).size(), 0);
    }

    // A close signs the cashier out, keeping the branch, so the login gate of the same branch follows.
    void closeSignsOutKeepingTheBranch()
    {
        openShiftNow();
        auto state = makeState();
        QTRY_VERIFY(state->shiftOpen());
        state->editCount(0, QStringLiteral("2"));
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        const auto result = resultOf(*state);
        state->closeShift();
        // The sign-out comes after the close, so the test waits for this last step. By then the
        // dialog has already finished with true.
        QTRY_VERIFY(!session().hasToken());
        QCOMPARE(result->value_or(QVariant()), QVariant(true));
        QVERIFY(session().keepBranch());
        QCOMPARE(session().branchId(), QStringLiteral("sala"));
        const Json body = sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/shifts/close")).at(0));
        // 2 x 500.000 typed into row 0.
        QCOMPARE(body["closing_cash"].get<qint64>(), qint64(1000000));
        QVERIFY(!body.contains("manager_override_pin"));
        QCOMPARE(m_toasts, (QList<std::pair<QString, bool>>{{QStringLiteral("Đã kết ca"), false}}));
        // The server is told of the sign-out once; the token is not just forgotten on this
        // machine.
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/logout")).size(), 1);
    }

    // The close refused for pending e-invoices: the manager's PIN, then one retry with it.
    void complianceOverride_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QVariant>("pin"); // invalid: the prompt is dismissed
        QTest::addColumn<int>("closes");
        QTest::addColumn<bool>("signedOut");
        QTest::addColumn<QString>("toast"); // "" for none
        // The spaces around the PIN are there to be trimmed: the retry has to carry "8642".
        QTest::newRow("manager's PIN") << kMisa << QVariant(QStringLiteral(" 8642 ")) << 2 << true
                                       << "Đã kết ca (ghi nhận quản lý bỏ qua)";
        QTest::newRow("Vietnamese phrase without MISA")
            << "Còn 1 hóa đơn chưa phát hành" << QVariant(QStringLiteral("8642")) << 2 << true
            << "Đã kết ca (ghi nhận quản lý bỏ qua)";
        // Two closes are sent, the refused one and the retry. The second is refused for its PIN,
        // and the dialog shows that and stays open without asking again.
        QTest::newRow("wrong PIN: its failure, no second prompt")
            << kMisa << QVariant(QStringLiteral("0000")) << 2 << false << "Mã PIN quản lý không đúng";
        // The prompt is submitted here, unlike in the next row, but a blank PIN counts as no PIN,
        // so no second close is sent and nothing is shown.
        QTest::newRow("blank PIN: no retry") << kMisa << QVariant(QStringLiteral("   ")) << 1 << false << "";
        QTest::newRow("dismissed: no retry") << kMisa << QVariant() << 1 << false << "";
        QTest::newRow("another refusal: no prompt")
            << "Ca đã được kết bởi máy khác" << QVariant() << 1 << false << "Ca đã được kết bởi máy khác";
    }
    void complianceOverride()
    {
        QFETCH(QString, refusal);
        QFETCH(QVariant, pin);
        QFETCH(int, closes);
        QFETCH(bool, signedOut);
        QFETCH(QString, toast);
        openShiftNow();
        auto state = makeState();
        QTRY_VERIFY(state->shiftOpen());
        // Covers the first close alone. A retry with a PIN reaches the sandbox itself, which
        // judges the PIN, so the accepted and the wrong one end differently.
        scriptShiftReply("POST", QStringLiteral("/api/shifts/close"), 409, Json{{"error", sstr(refusal)}});
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        // Uses the dialog's own rule to work out the number of questions: two for a compliance
        // refusal, the confirmation and the PIN, and one for another refusal.
        const bool prompts = ShiftRules::isComplianceRefusal(refusal);
        // The callback acts on the dialog state in the manager's place. The cast holds because the
        // script is registered under this dialog's key.
        if (pin.isValid())
            m_dialogs->script(CompliancePinDialogState::kKey,
                              [pin](DialogState &dialog) { static_cast<CompliancePinDialogState &>(dialog).submit(pin.toString()); });
        else
            m_dialogs->dismiss(CompliancePinDialogState::kKey);
        state->closeShift();
        // Waits for the last expected close. The exact number is compared again once the dialog
        // has settled, to catch one too many.
        QTRY_COMPARE(sandbox::logged("POST", QStringLiteral("/api/shifts/close")).size(), closes);
        QTRY_COMPARE(m_dialogs->asked.size(), prompts ? 2 : 1);
        if (prompts)
            QCOMPARE(m_dialogs->asked[1].state.value(QStringLiteral("refusal")).toString(), refusal);
        if (signedOut) {
            QTRY_VERIFY(!session().hasToken());
            QVERIFY(session().keepBranch());
        } else {
            // The dialog is free again after a refusal, with the cashier still signed in, so the
            // close can be tried once more.
            QTRY_VERIFY(!state->busy());
            QVERIFY(!state->done());
            QVERIFY(session().hasToken());
        }
        const QList<Json> sent = sandbox::logged("POST", QStringLiteral("/api/shifts/close"));
        QCOMPARE(sent.size(), closes);
        // The first attempt goes without the member, so an override is not claimed before the
        // server has asked for one.
        QVERIFY(!sandbox::bodyOf(sent[0]).contains("manager_override_pin"));
        if (closes == 2)
            QCOMPARE(text(sandbox::bodyOf(sent[1])["manager_override_pin"]), pin.toString().trimmed());
        QList<std::pair<QString, bool>> toasts;
        // The sign of the message follows the outcome: a close that went through is announced as
        // plain, a failure as an error.
        if (!toast.isEmpty())
            toasts.append({toast, !signedOut});
        QTRY_COMPARE(m_toasts, toasts);
        // Asked again at the end because the PIN's own refusal arrives late; a second prompt would
        // raise the count to 3.
        QCOMPARE(m_dialogs->asked.size(), prompts ? 2 : 1);
    }

    // ---- One dialog at a time

    void secondShowJoinsTheOpenDialog()
    {
        // Registered before show(), since the host answers a dialog when it is opened.
        m_dialogs->dismiss(ShiftDialogState::kKey);
        auto first = ShiftDialogState::show(*m_shell, pos(), session());
        auto second = ShiftDialogState::show(*m_shell, pos(), session());
        // The joined call is run first on purpose: it has to end along with the dialog the first
        // call opened. If it opened one of its own, the host would have been asked twice.
        runTask(std::move(second));
        runTask(std::move(first));
        QCOMPARE(m_dialogs->asked.size(), 1);
        // The slot is free again once the dialog closed.
        runTask(ShiftDialogState::show(*m_shell, pos(), session()));
        QCOMPARE(m_dialogs->asked.size(), 2);
    }
};

// No window is needed, since the states are driven directly and the dialogs they open are answered
// by the scripted host. The event loop still serves the network and the QTRY waits.
QTEST_GUILESS_MAIN(TestShiftDialogState)
#include "tst_shift_dialog_state.moc"
