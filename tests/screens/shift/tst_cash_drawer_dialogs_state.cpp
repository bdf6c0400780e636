// ctest-label: integration
// ctest-env: TZ=Asia/Ho_Chi_Minh
// The payout and reimbursement dialogs' states against the sandbox, with an open shift: the checks and
// their order, the request bodies (UTC time with milliseconds, empty optional fields, the receipt
// sent whole, chosen payouts in the order chosen), one idempotency key per dialog across retries, the
// figures on the cards, and a failed drawer read that leaves the dialog usable.
#include "cash_expense_dialog_state.h"
#include "cash_reimbursement_dialog_state.h"
#include "widgets/dialogs/tillora_date_time_dialog_state.h"
#include "platform/machine_interfaces.h"
#include "providers/pos_provider.h"
#include "services/api_service.h"
#include "support/run_task.h"
#include "support/json_test_util.h"
#include "support/sandbox.h"
#include "support/scripted_dialog_host.h"
#include "ui/app_shell.h"
#include "services/launch.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

using testjson::text;
using testjson::keysOf;

// Filters the sandbox's request log by method and exact path, then parses the bodies. The log's
// order is kept, so index 0 is the first attempt and index 1 its retry. GETs and POSTs to other
// paths do not disturb the counts the tests compare.
QList<Json> sentBodies(const QString &path)
{
    QList<Json> out;
    for (const Json &r : sandbox::requests()) {
        if (text(r["method"]) == QLatin1String("POST") && text(r["path"]) == path)
            out.append(parseJson(text(r["body"]).toUtf8()));
    }
    return out;
}

// A scripted reply stands in for the sandbox's own answer to one matching request. The tests count
// on that: after a scripted 503 the same request sent again reaches the sandbox's normal handling
// and succeeds.
void scriptReply(const char *method, const QString &path, int status, const Json &body)
{
    Json spec = Json::object();
    spec["method"] = method;
    spec["path"] = sstr(path);
    spec["status"] = status;
    spec["body"] = body;
    sandbox::script(spec);
}

// 10:04:05.678 on 2 March 2026 in Hồ Chí Minh City.
QDateTime fixedNow() { return QDateTime(QDate(2026, 3, 2), QTime(10, 4, 5, 678)); }

// Stands in for the machine's file picker. It answers at once with whatever path holds at the time
// of the pick, and an empty path is a cancelled pick. A test keeps its own shared pointer to
// change the answer between two picks.
struct PickedFile : FileDialogs {
    std::optional<QString> path;
    QCoro::Task<std::optional<QString>> pickOne(QString, QList<FileFilter>) override { co_return path; }
};

// Used both to script replies and to filter the log, so the two cannot drift apart.
const QString kExpense = QStringLiteral("/api/cash-drawer/expense");
const QString kReimbursement = QStringLiteral("/api/cash-drawer/reimbursement");

} // namespace

// Each test gets a fresh sandbox, sign-in and open shift from init(). The provider holds a raw
// pointer to the service, and dialog states are given references to the provider and the shell, so
// a state has to be gone before cleanup() destroys those.
class TestCashDrawerDialogsState : public QObject
{
    Q_OBJECT

    std::unique_ptr<ApiService> m_api;
    std::unique_ptr<PosProvider> m_pos;
    std::unique_ptr<AppShell> m_shell;
    // Not owned: the shell owns the host after setDialogHost(), so this pointer is valid until
    // m_shell is reset.
    ScriptedDialogHost *m_dialogs = nullptr;
    // Title and error flag of each message, in the order shown. Comparing the whole list also
    // proves that nothing else was announced.
    QList<std::pair<QString, bool>> m_toasts;

    // The function itself is passed as the clock, so an untouched payout has the same time in
    // every run: 10:04:05.678 local, seven hours ahead of UTC, is sent as 03:04:05.678Z.
    std::unique_ptr<CashExpenseDialogState> makeExpense()
    {
        return std::make_unique<CashExpenseDialogState>(*m_pos, *m_shell, fixedNow);
    }
    // A new state begins reading the drawer by itself, so tests wait for loading() to turn false
    // before they rely on the payout list or the amount before.
    std::unique_ptr<CashReimbursementDialogState> makeReimbursement()
    {
        auto state = std::make_unique<CashReimbursementDialogState>(*m_pos, *m_shell, false, fixedNow);
        return state;
    }
    // Call this before the step that ends the dialog, because a signal sent earlier is not seen.
    // The outer optional stays empty until the state finishes, which tells "still open" apart from
    // "ended with false". The shared pointer is captured by value, so the lambda's target stays
    // valid whichever side goes first.
    static std::shared_ptr<std::optional<QVariant>> resultOf(DialogState &state)
    {
        auto result = std::make_shared<std::optional<QVariant>>();
        QObject::connect(&state, &DialogState::finished, [result](const QVariant &value) { *result = value; });
        return result;
    }
    // A payout recorded straight through the provider; gives its id.
    QString recordPayout(int amount, const char *reason)
    {
        Json body = Json::object();
        body["amount"] = amount;
        body["occurred_at"] = "2026-03-02T01:00:00.000Z";
        body["counterparty"] = "Chợ";
        body["reason"] = reason;
        body["product"] = "";
        body["invoice_image"] = "";
        body["note"] = "";
        // The key comes from the reason, so two payouts seeded in one test need different reasons.
        // With the same key the server would take the second for a repeat of the first.
        body["idempotency_key"] = sstr(QStringLiteral("ce_seed_") + QString::fromLatin1(reason));
        // Waits for the reply, so the payout is in the drawer before a dialog built afterwards
        // reads it.
        const Json reply = runTask(m_pos->createCashExpense(body));
        return text(reply["entry"]["id"]);
    }
    // Sets just the three fields that confirm() checks. Note, product and receipt keep their
    // defaults.
    static void fill(CashExpenseDialogState &state, const QString &amount, const QString &payee, const QString &reason)
    {
        state.setAmount(amount);
        state.setPayee(payee);
        state.setReason(reason);
    }
    // Rows are the denominations from the largest down: 0 is 500.000, 1 is 200.000, 3 is 50.000, 5
    // is 10.000 and 6 is 5.000. The pair {3, "2"} therefore adds 100.000. Counts are passed as
    // text, as the cashier types them.
    static void count(CashReimbursementDialogState &state, std::initializer_list<std::pair<int, const char *>> rows)
    {
        for (const auto &[row, n] : rows)
            state.editCount(row, QString::fromLatin1(n));
    }

private Q_SLOTS:
    void init()
    {
        // Comes first, so that the sign-in and the shift opened below belong to the clean sandbox.
        sandbox::reset();
        const Json login = {{"username", "thungan.lan"}, {"pin", "1357"}, {"branch_id", "sala"}};
        const sandbox::Reply signedIn = sandbox::request("POST", QStringLiteral("/api/login"), login);
        // If the sign-in fails, init() returns here and Qt Test does not run the test function, so
        // no test starts on a null provider.
        QCOMPARE(signedIn.status, 200);
        m_api = std::make_unique<ApiService>(sandbox::baseUrl(), QStringLiteral("sala"),
                                             qstr(signedIn.json["token"].get<std::string>()));
        m_pos = std::make_unique<PosProvider>(m_api.get());
        m_shell = std::make_unique<AppShell>();
        auto dialogs = std::make_unique<ScriptedDialogHost>();
        // Taken before the move, which leaves the unique pointer empty.
        m_dialogs = dialogs.get();
        m_shell->setDialogHost(std::move(dialogs));
        m_toasts.clear();
        AppMessenger &messenger = m_shell->messenger();
        // The title and flag are read at the moment of the signal, since the messenger holds the
        // current message and a later one would replace it.
        connect(&messenger, &AppMessenger::serialChanged, this,
                [this, &messenger] { m_toasts.append({messenger.title(), messenger.isError()}); });
        // 2 x 500.000 puts 1.000.000 in the drawer. The figures in the reimbursement tests that
        // read the sandbox's own drawer start from this amount.
        Json counts = Json::object();
        counts["500000"] = 2;
        runTask(m_pos->openShiftCounts(counts, 1000000, QStringLiteral("morning"), true));
        // Drops the sign-in and the shift opening from the log, so a test can expect exactly 0
        // requests after a refused confirm.
        sandbox::clearRequests();
    }
    void cleanup()
    {
        // The unfinished payout is kept statically and outlives its dialog. Left in place, it
        // would fill in the form of the next test's first dialog.
        CashExpenseDialogState::forgetUnfinished();
        Launch::onFailure = nullptr;
        // Lets go of the picker a test installed, so the next test does not get its path.
        Machine::setFileDialogs(nullptr);
        // Reverse order of building: the shell goes first, then the provider, and last the service
        // the provider points to.
        m_shell.reset();
        m_pos.reset();
        m_api.reset();
    }

    // ---- Payout

    // Amount, payee, reason: only the first failing check shows, and nothing is sent.
    void payoutChecks_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("payee");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("error");
        // All three fields fail here, yet only the amount's message is expected, which fixes the
        // amount as the first check.
        QTest::newRow("zero before the rest") << "0" << "" << "" << "Nhập số tiền chi";
        QTest::newRow("empty amount") << "" << "Chợ" << "Đá" << "Nhập số tiền chi";
        // Payee and reason are both blank, so this row fixes the payee before the reason. A single
        // space counts as blank.
        QTest::newRow("blank payee") << "50000" << " " << "" << "Nhập bên nhận tiền / NCC";
        QTest::newRow("blank reason") << "50000" << "Chợ" << "  " << "Nhập lý do chi";
    }
    void payoutChecks()
    {
        QFETCH(QString, amount);
        QFETCH(QString, payee);
        QFETCH(QString, reason);
        QFETCH(QString, error);
        auto state = makeExpense();
        fill(*state, amount, payee, reason);
        // The checks run before confirm() first waits for anything, so the toast is there when the
        // call returns and no QTRY is needed.
        state->confirm();
        QCOMPARE(m_toasts, (QList<std::pair<QString, bool>>{{error, true}}));
        QVERIFY(!state->saving());
        QVERIFY(!state->done());
        QCOMPARE(int(sandbox::requests().size()), 0);
    }

    // The body in its order: UTC time with milliseconds, trimmed texts, empty optional fields.
    void payoutRecorded()
    {
        auto state = makeExpense();
        // The card shows minutes; the seconds and milliseconds are still in the state and appear
        // in the body below.
        QCOMPARE(state->occurredText(), QStringLiteral("02/03/2026 10:04"));
        fill(*state, QStringLiteral(" 50000 "), QStringLiteral(" Đại lý đá Hùng "), QStringLiteral("Mua đá "));
        state->setNote(QStringLiteral("  "));
        const auto result = resultOf(*state);
        state->confirm();
        // Saving is set within confirm() itself, before the reply can arrive. That is what lets a
        // second tap be ignored.
        QVERIFY(state->saving());
        QTRY_VERIFY(result->has_value());
        QCOMPARE(result->value(), QVariant(true));
        const Json body = sentBodies(kExpense).at(0);
        // Checked apart from the values so that a changed order or an extra member gives a
        // readable failure. The JSON type keeps members in the order they were added.
        QCOMPARE(keysOf(body), (QStringList{"amount", "occurred_at", "counterparty", "reason", "product", "invoice_image",
                                            "note", "idempotency_key"}));
        // Compares the exact text: " 50000 " has become the number 50000, the payee and the reason
        // have lost their outer spaces, and the note of two spaces is an empty string but still
        // present.
        QCOMPARE(text(body), QStringLiteral(R"({"amount":50000,"occurred_at":"2026-03-02T03:04:05.678Z",)"
                                            R"("counterparty":"Đại lý đá Hùng","reason":"Mua đá","product":"",)"
                                            R"("invoice_image":"","note":"","idempotency_key":")")
                               + state->idempotencyKey() + QStringLiteral(R"("})"));
        QCOMPARE(m_toasts, (QList<std::pair<QString, bool>>{{QStringLiteral("Đã ghi nhận chi tiền két"), false}}));
        // Compared without a wait, so the provider has to have reloaded the shift report before
        // the dialog reports its result.
        QCOMPARE(text(at(m_pos->shiftReport(), "drawer_expenses")), QStringLiteral("50000")); // reloaded
    }

    // A failed attempt and its retry carry one key; the next dialog makes a new one.
    void oneKeyPerDialog()
    {
        auto state = makeExpense();
        fill(*state, QStringLiteral("50000"), QStringLiteral("Chợ"), QStringLiteral("Mua đá"));
        scriptReply("POST", kExpense, 503, Json{{"error", "Exception: Máy chủ đang bận"}});
        state->confirm();
        QTRY_VERIFY(!state->saving());
        // The server's "Exception: " prefix is cut off before the text is shown.
        QCOMPARE(m_toasts, (QList<std::pair<QString, bool>>{{QStringLiteral("Máy chủ đang bận"), true}}));
        QCOMPARE(state->amount(), QStringLiteral("50000")); // the form stays
        const auto result = resultOf(*state);
        state->confirm();
        QTRY_VERIFY(result->has_value());
        auto next = makeExpense();
        fill(*next, QStringLiteral("20000"), QStringLiteral("Grab"), QStringLiteral("Giao hàng"));
        next->confirm();
        // Three in all: the failed attempt, its retry and the second dialog's payout. The wait
        // ends when the third request is logged, not when its reply has come.
        QTRY_COMPARE(sentBodies(kExpense).size(), 3);
        const QList<Json> bodies = sentBodies(kExpense);
        QCOMPARE(text(bodies[0]["idempotency_key"]), state->idempotencyKey());
        QCOMPARE(text(bodies[1]["idempotency_key"]), state->idempotencyKey());
        QCOMPARE(text(bodies[2]["idempotency_key"]), next->idempotencyKey());
        QVERIFY(next->idempotencyKey() != state->idempotencyKey());
        QVERIFY(state->idempotencyKey().startsWith(QStringLiteral("ce_")));
    }

    // The payout's reply is lost: the same dialog's retry, or a new dialog opened after "Hủy" (it comes
    // back with the unfinished payout), sends the same key, and the drawer holds one payout. A changed
    // payout is a new one with a key of its own. A double tap sends once.
    void lostPayoutReply_data()
    {
        QTest::addColumn<QString>("then"); // what the cashier does after the lost reply
        QTest::addColumn<int>("entries");
        QTest::newRow("retry in the dialog") << "retry" << 1;
        QTest::newRow("leave, open again, confirm") << "reopen" << 1;
        QTest::newRow("leave, open again, another amount") << "change" << 2;
    }
    void lostPayoutReply()
    {
        QFETCH(QString, then);
        QFETCH(int, entries);
        // Has to come before makeExpense(), because a new dialog takes over an unfinished payout
        // as it is built.
        CashExpenseDialogState::forgetUnfinished();
        auto state = makeExpense();
        fill(*state, QStringLiteral("50000"), QStringLiteral("Chợ"), QStringLiteral("Mua đá"));
        // With no status in the spec the sandbox still carries out the request and only the reply
        // is lost. The "change" row shows it: its two entries include the first payout.
        sandbox::script(Json{{"method", "POST"}, {"path", sstr(kExpense)}, {"drop_reply", true}});
        state->confirm();
        state->confirm(); // a double tap
        // A lost reply can take longer to show up as a failure than QTRY_VERIFY's default five
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!state->saving(), 10000);
        QCOMPARE(sentBodies(kExpense).size(), 1);
        QVERIFY(CashExpenseDialogState::unfinished().has_value());
        if (then == u"retry") {
            state->confirm();
        } else {
            // Leaving ends the dialog but keeps the unfinished payout, since the server may
            // already have recorded it.
            state->decline();
            QVERIFY(state->done());
            // The new state is built before the assignment destroys the old one, so the values
            // below come from the static record and not from the old dialog.
            state = makeExpense();
            QCOMPARE(state->amount(), QStringLiteral("50000"));
            QCOMPARE(state->payee(), QStringLiteral("Chợ"));
            if (then == u"change")
                state->setAmount(QStringLiteral("60000"));
            state->confirm();
        }
        QTRY_VERIFY(state->done());
        const QList<Json> bodies = sentBodies(kExpense);
        QCOMPARE(bodies.size(), 2);
        // For "retry" and "reopen" the keys are equal and both sides are true; for "change" they
        // differ and both sides are false.
        QCOMPARE(text(bodies[1]["idempotency_key"]) == text(bodies[0]["idempotency_key"]), then != u"change");
        const Json drawer = runTask(m_pos->getCashDrawer());
        QCOMPARE(int(drawer["entries"].size()), entries);
        // The confirmed payout clears the record, so the next dialog starts empty and with another
        // key.
        QVERIFY(!CashExpenseDialogState::unfinished().has_value());
    }

    // A chosen receipt goes whole into the body; a cancelled pick keeps what was attached; the time
    // picked replaces the payout's.
    void receiptAndTime()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("hoa-don.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 3000 bytes make 4000 base64 characters, so a shortened receipt would show in the
        // comparison. The content is no real PNG: the image/png type has to come from the file's
        // name.
        const QByteArray bytes(3000, 'x');
        file.write(bytes);
        // Closing writes out the buffered bytes before the dialog reads the file.
        file.close();
        auto picker = std::make_shared<PickedFile>();
        picker->path = path;
        Machine::setFileDialogs(picker);

        auto state = makeExpense();
        state->attachReceipt();
        QTRY_VERIFY(state->attachment() != QString());
        const QString dataUrl = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
        QCOMPARE(state->attachment(), dataUrl);
        QVERIFY(state->attachmentIsImage());
        picker->path.reset();
        state->attachReceipt(); // cancelled
        QCOMPARE(state->attachment(), dataUrl);

        // The answer has to be registered before pickOccurredAt() opens the dialog that takes it.
        m_dialogs->answer(TilloraDateTimeDialogState::kKey, QDateTime(QDate(2026, 3, 1), QTime(21, 30)));
        state->pickOccurredAt();
        QTRY_COMPARE(state->occurredText(), QStringLiteral("01/03/2026 21:30"));

        fill(*state, QStringLiteral("50000"), QStringLiteral("Chợ"), QStringLiteral("Mua đá"));
        state->confirm();
        QTRY_COMPARE(sentBodies(kExpense).size(), 1);
        const Json body = sentBodies(kExpense).at(0);
        QCOMPARE(text(body["invoice_image"]), dataUrl);
        // 21:30 on 1 March is 14:30 UTC. The picked time replaces the clock's time whole, so its
        // seconds and milliseconds are zero.
        QCOMPARE(text(body["occurred_at"]), QStringLiteral("2026-03-01T14:30:00.000Z"));

        state->removeAttachment();
        QCOMPARE(state->attachment(), QString());
    }

    // ---- Reimbursement

    // Counted above what the chosen payouts owe is refused; with nothing chosen any amount goes.
    void reimbursementOverDue()
    {
        // Deliberately uneven data: amounts come as numbers and as text, e2 has no title, e3 has
        // neither title nor reason, and the last item is not an object. The list drops that item
        // and titles the rest by title, then reason, then id.
        scriptReply("GET", QStringLiteral("/api/cash-drawer/current"), 200, parseJson(R"({
            "entries":[],"summary":{"expected_cash":"800000"},
            "reimbursable_expenses":[{"id":"e1","title":"Mua đá","outstanding_amount":150000},
                                     {"id":"e2","reason":"Giao hàng","outstanding_amount":"30000"},
                                     {"id":"e3","outstanding_amount":70000}, "junk"]})"));
        auto state = makeReimbursement();
        QVERIFY(state->loading());
        QTRY_VERIFY(!state->loading());
        QCOMPARE(state->payouts()->rowCount(), 3);
        QCOMPARE(state->payouts()->data(state->payouts()->index(1), ReimbursableListModel::TitleRole).toString(),
                 QStringLiteral("Giao hàng"));
        QCOMPARE(state->payouts()->data(state->payouts()->index(2), ReimbursableListModel::TitleRole).toString(),
                 QStringLiteral("e3"));
        QCOMPARE(state->beforeText(), QStringLiteral("800.000đ"));
        // One note of 200.000 on top of the 800.000 already in the drawer gives 1.000.000 after.
        count(*state, {{1, "1"}}); // 200.000
        QCOMPARE(state->countedText(), QStringLiteral("200.000đ"));
        QCOMPARE(state->afterText(), QStringLiteral("1.000.000đ"));
        state->togglePayout(0);
        state->togglePayout(1);
        // 150000 and the text "30000" add up to 180.000, less than the 200.000 counted, so the
        // confirm below is refused.
        QCOMPARE(state->dueText(), QStringLiteral("180.000đ"));
        QCOMPARE(state->afterText(), QStringLiteral("1.000.000đ")); // whatever is chosen
        state->confirm();
        QCOMPARE(m_toasts, (QList<std::pair<QString, bool>>{
                               {QStringLiteral("Tiền thực nhận lớn hơn số phải hoàn của các khoản đã chọn"), true}}));
        QCOMPARE(sentBodies(kReimbursement).size(), 0);

        state->togglePayout(0);
        state->togglePayout(1);
        // With no payout chosen, a due of 0 means there is no limit. If it were compared like the
        // others, 200.000 over 0 would be refused too.
        QCOMPARE(state->dueText(), QStringLiteral("0đ"));
        const auto result = resultOf(*state);
        state->confirm();
        QTRY_VERIFY(result->has_value());
        QCOMPARE(text(sentBodies(kReimbursement).at(0)["reimburses_entry_ids"]), QStringLiteral("[]"));
    }

    // A count of zero is stopped before the request. The drawer is read first, so the refusal
    // cannot come from a dialog that is still loading.
    void nothingCountedIsRefused()
    {
        auto state = makeReimbursement();
        QTRY_VERIFY(!state->loading());
        state->confirm();
        QCOMPARE(m_toasts, (QList<std::pair<QString, bool>>{{QStringLiteral("Vui lòng kiểm đếm số tiền thực nhận"), true}}));
        QCOMPARE(sentBodies(kReimbursement).size(), 0);
    }

    // A, B chosen, A un-chosen and chosen again: B then A. The body in its order, the key reused
    // after a failure, and the server settles the payouts.
    void reimbursementRecorded()
    {
        const QString a = recordPayout(80000, "Mua đá");
        const QString b = recordPayout(45000, "Giao hàng");
        sandbox::clearRequests();
        auto state = makeReimbursement();
        QTRY_VERIFY(!state->loading());
        // 1.000.000 from the opening, less 80.000 and 45.000 paid out.
        QCOMPARE(state->beforeText(), QStringLiteral("875.000đ"));
        QCOMPARE(state->payouts()->rowCount(), 2);
        // The chosen list goes [A], [A, B], [B], [B, A]. A payout chosen again joins at the end
        // and does not get its old place back, and this order decides which one the server settles
        // first.
        state->togglePayout(0);
        state->togglePayout(1);
        state->togglePayout(0);
        state->togglePayout(0);
        QCOMPARE(state->chosenIds(), (QStringList{b, a}));
        QVERIFY(state->payouts()->data(state->payouts()->index(0), ReimbursableListModel::ChosenRole).toBool());
        // 105.000 is within the 125.000 the two payouts owe, so the check on the amount lets it
        // through.
        count(*state, {{3, "2"}, {6, "1"}}); // 100.000 + 5.000
        state->setCounterparty(QStringLiteral(" Kế toán Hương "));

        // The reply has no error text, so the dialog falls back to a message of its own.
        scriptReply("POST", kReimbursement, 500, Json::object());
        state->confirm();
        QTRY_VERIFY(!state->saving());
        QCOMPARE(m_toasts.last(), (std::pair<QString, bool>{QStringLiteral("Không ghi được hoàn chi"), true}));
        const auto result = resultOf(*state);
        state->confirm();
        QTRY_VERIFY(result->has_value());
        QCOMPARE(result->value(), QVariant(true));
        const QList<Json> bodies = sentBodies(kReimbursement);
        QCOMPARE(bodies.size(), 2);
        QCOMPARE(text(bodies[1]), QStringLiteral(R"({"amount":105000,"occurred_at":"2026-03-02T03:04:05.678Z",)"
                                                 R"("counterparty":"Kế toán Hương","note":"","reimburses_entry_ids":[")")
                                      + b + QStringLiteral(R"(",")") + a + QStringLiteral(R"("],"idempotency_key":")")
                                      + state->idempotencyKey() + QStringLiteral(R"("})"));
        QCOMPARE(text(bodies[0]["idempotency_key"]), state->idempotencyKey());
        QVERIFY(state->idempotencyKey().startsWith(QStringLiteral("cr_")));
        QCOMPARE(m_toasts.last(), (std::pair<QString, bool>{QStringLiteral("Đã ghi nhận hoàn chi"), false}));
        const Json drawer = runTask(m_pos->getCashDrawer());
        // B, chosen first, is settled whole; what is left goes to A.
        const Json &left = drawer["reimbursable_expenses"];
        QCOMPARE(int(left.size()), 1);
        QCOMPARE(text(left[0]["id"]), a);
        // 45.000 of the 105.000 settles B and the other 60.000 goes to A, which leaves 80.000 -
        // 60.000 = 20.000.
        QCOMPARE(text(left[0]["outstanding_amount"]), QStringLiteral("20000"));
    }

    // The drawer cannot be read: an empty list, 0 before, and still usable.
    void failedDrawerReadStillUsable()
    {
        // The error text given here must not reach the cashier: the toast list below is expected
        // to be empty.
        scriptReply("GET", QStringLiteral("/api/cash-drawer/current"), 500, Json{{"error", "Két lỗi"}});
        auto state = makeReimbursement();
        QTRY_VERIFY(!state->loading());
        QCOMPARE(state->payouts()->rowCount(), 0);
        QCOMPARE(state->beforeText(), QStringLiteral("0đ"));
        QCOMPARE(m_toasts, (QList<std::pair<QString, bool>>{}));
        // Two notes of 10.000 on an unknown drawer, which is taken as 0, give 20.000 after.
        count(*state, {{5, "2"}});
        QCOMPARE(state->afterText(), QStringLiteral("20.000đ"));
        const auto result = resultOf(*state);
        state->confirm();
        QTRY_VERIFY(result->has_value());
        QCOMPARE(sentBodies(kReimbursement).size(), 1);
    }

    // The reimbursement is declined without waiting for its drawer read, so leaving must work
    // while loading. If a state did not finish, value_or() gives an invalid QVariant, which is not
    // equal to false.
    void declineEndsWithFalse()
    {
        auto expense = makeExpense();
        auto reimbursement = makeReimbursement();
        const auto expenseResult = resultOf(*expense);
        const auto reimbursementResult = resultOf(*reimbursement);
        expense->decline();
        reimbursement->decline();
        QCOMPARE(expenseResult->value_or(QVariant()), QVariant(false));
        QCOMPARE(reimbursementResult->value_or(QVariant()), QVariant(false));
    }

};

// Runs the tests under a QCoreApplication: the network and the QTRY waits need an event loop, but
// no window is made. The .moc include below is needed because the Q_OBJECT class is defined in a
// .cpp.
QTEST_GUILESS_MAIN(TestCashDrawerDialogsState)
#include "tst_cash_drawer_dialogs_state.moc"
