// ctest-label: integration
// ctest-env: TZ=Asia/Ho_Chi_Minh
// The manual bank-transfer confirmation against the sandbox: which transfer is preselected (the first
// of exactly the amount due, also when the amount comes as text, and again after a reload), choosing
// and unchoosing, the two refusals of the confirm button, the result (reference, default reason,
// PIN kept to its digits), the empty list, and a failed reload that keeps what was shown.
#include "l10n.h"
#include "manual_confirm_dialog_state.h"
#include "services/api/printing_api.h"
#include "services/api_service.h"
#include "support/json_test_util.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/scripted_dialog_host.h"
#include "ui/app_shell.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

using testjson::js;
using testjson::text;

// The path without its query; throughTheDialogHost() checks the query separately.
const QString kTransfers = QStringLiteral("/api/payments/bank-transactions");

// Scripts the sandbox's reply to the list request. With status 200 the rows go under
// "transactions"; with another status they are ignored and an error text is sent, so callers may
// pass Json(). It must run before the load it is meant for.
void scriptTransfers(const Json &rows, int status = 200)
{
    Json body = Json::object();
    if (status == 200)
        body["transactions"] = rows;
    else
        body["error"] = "Máy chủ ngân hàng không phản hồi";
    sandbox::scriptReply("GET", kTransfers, body, 0, status);
}

// Two transfers of the amount due (the second as text), one of another amount.
Json threeTransfers()
{
    // For 150000 due, btx-2 is the expected preselection: btx-1 has another amount, and btx-3
    // matches too but comes later.
    return js(R"([
        {"id":"btx-1","amount":95000,"provider":"payos","created_at":"2026-03-02T03:04:05Z","content":"  CK ca phe  "},
        {"id":"btx-2","amount":"150000","provider":"vietqr","created_at":"2026-03-02T03:10:00Z","content":"TLRBILL12"},
        {"id":"btx-3","amount":150000,"provider":"payos","created_at":"bad","content":""}
    ])");
}

} // namespace

// A test scripts the list, lets make() wait for the first load, acts on the state as the user
// would, and then reads the rows, the toasts or the finished value.
class TestManualConfirmDialogState : public QObject
{
    Q_OBJECT

    std::unique_ptr<ApiService> m_api;
    std::unique_ptr<AppShell> m_shell;
    // Borrowed: the shell owns the host, so this is valid from init() until cleanup() resets the
    // shell.
    ScriptedDialogHost *m_dialogs = nullptr;
    // Title and error flag of the messenger at each serial change, in order; a refusal is expected
    // with false.
    QList<std::pair<QString, bool>> m_toasts;

    // Returns once the first load has ended, whether ready or failed, so the reply has to be
    // scripted beforehand.
    std::unique_ptr<ManualConfirmDialogState> make(qint64 amountDue)
    {
        auto state = std::make_unique<ManualConfirmDialogState>(amountDue, m_api->printing(), *m_shell);
        ManualConfirmDialogState *raw = state.get();
        // QTRY_VERIFY leaves its function with a bare return on failure, which make() cannot do as
        // it returns a value. The lambda gives it a void function; after a timeout the failure is
        // recorded and the state is still returned.
        [&] { QTRY_VERIFY(raw->status() != LoadStatus::Loading); }();
        return state;
    }
    // Call it before confirm(), or the signal is missed. The optional stays empty while the dialog
    // has not finished, and it is shared with the slot so that it outlives this function.
    static std::shared_ptr<std::optional<QVariant>> resultOf(DialogState &state)
    {
        auto result = std::make_shared<std::optional<QVariant>>();
        QObject::connect(&state, &DialogState::finished, [result](const QVariant &value) { *result = value; });
        return result;
    }
    // Reads the choice through the model's role, as a view would, one flag per row in row order.
    static QList<bool> chosenRows(ManualConfirmDialogState &state)
    {
        QList<bool> out;
        BankTransactionListModel *rows = state.transactions();
        for (int i = 0; i < rows->rowCount(); ++i)
            out.append(rows->data(rows->index(i), BankTransactionListModel::ChosenRole).toBool());
        return out;
    }

private Q_SLOTS:
    void init()
    {
        sandbox::reset();
        const Json login = {{"username", "thungan.lan"}, {"pin", "1357"}, {"branch_id", "sala"}};
        // Signs in by a plain request, because ApiService needs the token when it is built.
        const sandbox::Reply signedIn = sandbox::request("POST", QStringLiteral("/api/login"), login);
        QCOMPARE(signedIn.status, 200);
        m_api = std::make_unique<ApiService>(sandbox::baseUrl(), QStringLiteral("sala"),
                                             qstr(signedIn.json["token"].get<std::string>()));
        m_shell = std::make_unique<AppShell>();
        auto dialogs = std::make_unique<ScriptedDialogHost>();
        // The pointer is taken before the move below, which leaves the local unique_ptr empty.
        m_dialogs = dialogs.get();
        m_shell->setDialogHost(std::move(dialogs));
        m_toasts.clear();
        AppMessenger &messenger = m_shell->messenger();
        // The slot holds the messenger by reference; that is sound because the connection ends
        // with the messenger, which the shell owns.
        connect(&messenger, &AppMessenger::serialChanged, this,
                [this, &messenger] { m_toasts.append({messenger.title(), messenger.isError()}); });
        L10n::setLocale(QStringLiteral("vi"));
    }
    void cleanup()
    {
        L10n::setLocale(QStringLiteral("vi"));
        // The shell goes before the API, in reverse order of init().
        m_shell.reset();
        m_api.reset();
    }

    // The first transfer of exactly the amount due, in the server's order, compared as a number.
    void preselection_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<qint64>("amountDue");
        QTest::addColumn<QList<bool>>("chosen");

        // 95000 is passed over, the text "150000" equals 150000 and is taken, and the later number
        // 150000 stays unchosen.
        QTest::newRow("first of two exact, the text one") << QString::fromStdString(threeTransfers().dump())
                                                          << qint64(150000) << QList<bool>{false, true, false};
        // 150000.0 and 150000 both match, so the first one wins.
        QTest::newRow("a real that equals the whole amount")
            << R"([{"id":"a","amount":150000.0},{"id":"b","amount":150000}])" << qint64(150000)
            << QList<bool>{true, false};
        // "150.000đ" is not read as 150000 but as 0, while the spaces around " 150000 " do no
        // harm.
        QTest::newRow("text that is no number counts as 0")
            << R"([{"id":"a","amount":"150.000đ"},{"id":"b","amount":" 150000 "}])" << qint64(150000)
            << QList<bool>{false, true};
        // One đồng short is no match, and no nearest transfer is offered instead.
        QTest::newRow("no exact amount") << R"([{"id":"a","amount":149999}])" << qint64(150000)
                                         << QList<bool>{false};
        // Four elements go in and one row comes out, so the expected list has a single flag. The
        // numeric id does not disqualify the row.
        QTest::newRow("elements that are not maps are dropped")
            << R"([5, "btx", null, {"id":7,"amount":20000}])" << qint64(20000) << QList<bool>{true};
    }
    void preselection()
    {
        QFETCH(QString, rows);
        QFETCH(qint64, amountDue);
        QFETCH(QList<bool>, chosen);
        scriptTransfers(Json::parse(rows.toStdString()));
        auto state = make(amountDue);
        QCOMPARE(state->status(), LoadStatus::Ready);
        QCOMPARE(chosenRows(*state), chosen);
        // The flag behind the confirm button must agree with what the rows show.
        QCOMPARE(state->hasChoice(), chosen.contains(true));
    }

    // What a row shows: amount (an unreadable text as 0đ), exact match, bank, time on this clock, text.
    void rowTexts()
    {
        scriptTransfers(js(R"([
            {"id":"a","amount":95000,"provider":"payos","created_at":"2026-03-02T03:04:05Z","content":"  CK ca phe  "},
            {"id":"b","amount":"abc","created_at":"2026-03-02T10:04:05+07:00"},
            {"id":"c","amount":"150000","provider":"vietqr","created_at":"bad"}
        ])"));
        auto state = make(150000);
        BankTransactionListModel *rows = state->transactions();
        auto cell = [rows](int row, int role) { return rows->data(rows->index(row), role); };
        QCOMPARE(cell(0, BankTransactionListModel::AmountTextRole).toString(), QStringLiteral("95.000đ"));
        // 03:04 UTC is 10:04 at UTC+7, the time zone set for this test at the top, and 2/3 is day
        // before month.
        QCOMPARE(cell(0, BankTransactionListModel::TimeTextRole).toString(), QStringLiteral("10:04 2/3"));
        QCOMPARE(cell(0, BankTransactionListModel::ContentRole).toString(), QStringLiteral("CK ca phe"));
        QCOMPARE(cell(0, BankTransactionListModel::ProviderRole).toString(), QStringLiteral("payos"));
        QCOMPARE(cell(1, BankTransactionListModel::AmountTextRole).toString(), QStringLiteral("0đ"));
        // A provider left out of the reply reads as empty text.
        QCOMPARE(cell(1, BankTransactionListModel::ProviderRole).toString(), QString());
        // The amount came as the text "150000" and still counts as exact.
        QCOMPARE(cell(2, BankTransactionListModel::ExactRole).toBool(), true);
        // A time that cannot be parsed leaves the cell empty rather than showing a wrong time.
        QCOMPARE(cell(2, BankTransactionListModel::TimeTextRole).toString(), QString());
        QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
        L10n::setLocale(QStringLiteral("zh"));
        // The texts depend on the language, so the model must announce a change or a view would
        // keep the old ones.
        QVERIFY(changed.count() > 0);
        QCOMPARE(cell(1, BankTransactionListModel::TimeTextRole).toString(), QStringLiteral("10:04 3月2日"));
    }

    // The user's choice, then a reload: the exact match is chosen again; tapping the chosen row unchooses.
    void reloadPreselectsAgain()
    {
        scriptTransfers(threeTransfers());
        auto state = make(150000);
        // Replaces the preselected row 1: at most one row is chosen at a time.
        state->choose(0);
        QCOMPARE(chosenRows(*state), (QList<bool>{true, false, false}));
        state->choose(0);
        QCOMPARE(chosenRows(*state), (QList<bool>{false, false, false}));
        QVERIFY(!state->hasChoice());
        // btx-3 matches the amount as well, so the move to btx-2 after the reload shows that the
        // preselection is made afresh, not that the user's choice was kept.
        state->choose(2);
        scriptTransfers(threeTransfers());
        state->reload();
        // The state is already loading when reload() returns, so the wait below cannot pass on the
        // old Ready.
        QCOMPARE(state->status(), LoadStatus::Loading);
        QTRY_COMPARE(state->status(), LoadStatus::Ready);
        QCOMPARE(chosenRows(*state), (QList<bool>{false, true, false}));
    }

    // A failed reload says so and keeps the rows and the choice; the user may still confirm.
    void failedReloadKeepsRows()
    {
        scriptTransfers(threeTransfers());
        auto state = make(150000);
        // Not the row that would be preselected, so that keeping the choice can be told from
        // choosing again.
        state->choose(0);
        scriptTransfers(Json(), 503);
        state->reload();
        QTRY_COMPARE(state->status(), LoadStatus::Failed);
        // The dialog's own prefix followed by the server's error text.
        QCOMPARE(state->errorText(), QStringLiteral("Không tải được: Máy chủ ngân hàng không phản hồi"));
        QCOMPARE(chosenRows(*state), (QList<bool>{true, false, false}));
        // Nothing new is scripted: the 503 answered one request, and this load succeeds.
        state->reload();
        QCOMPARE(state->errorText(), QString()); // cleared as the next load starts
        QTRY_COMPARE(state->status(), LoadStatus::Ready);
    }

    // The two refusals (ordinary toasts, the dialog stays) and the results.
    void confirming_data()
    {
        QTest::addColumn<int>("choose"); // row to tap, -1 none (after taking back the preselection)
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("pinTyped");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("transactionId"); // "-" none
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("resultReason");
        QTest::addColumn<QString>("pin");

        const QString needChoice = QStringLiteral("Chọn giao dịch tiền-về khớp, hoặc nhập lý do xác nhận tay.");
        const QString needPin = QStringLiteral("Nhập mật khẩu (PIN) của bạn để chịu trách nhiệm xác nhận này.");
        // A reason of blanks counts as none, so even a valid PIN does not help.
        QTest::newRow("nothing chosen, no reason") << -1 << "  " << "1357" << needChoice << "" << "" << "" << "";
        // With everything missing only one refusal appears: choice or reason is asked for before
        // the PIN.
        QTest::newRow("no choice, no reason, no PIN: the first refusal")
            << -1 << "" << "" << needChoice << "" << "" << "" << "";
        // "ab" holds no digit, so the PIN stays empty.
        QTest::newRow("chosen, no PIN") << 1 << "" << "ab" << needPin << "" << "" << "" << "";
        // A reason alone is enough; it is trimmed, and the result has no transaction and an empty
        // reference.
        QTest::newRow("reason only") << -1 << "  Khách quét QR cũ " << "1357" << "" << "-" << ""
                                     << "Khách quét QR cũ" << "1357";
        // The reference is bank_tx, provider and id joined by colons: vietqr and btx-2 give
        // bank_tx:vietqr:btx-2.
        QTest::newRow("chosen, default reason") << 1 << "" << "1357" << "" << "btx-2" << "bank_tx:vietqr:btx-2"
                                                << "Đối chiếu giao dịch tiền-về" << "1357";
        // The digits of "12a3x45678 9" are 1 to 9, and the first eight are kept. Row 0 is 95000
        // against 150000 due, so a transfer of another amount can be confirmed too.
        QTest::newRow("letters dropped, ninth digit refused")
            << 0 << "Đã xem app" << "12a3x45678 9" << "" << "btx-1" << "bank_tx:payos:btx-1" << "Đã xem app"
            << "12345678";
    }
    void confirming()
    {
        QFETCH(int, choose);
        QFETCH(QString, reason);
        QFETCH(QString, pinTyped);
        QFETCH(QString, toast);
        QFETCH(QString, transactionId);
        QFETCH(QString, reference);
        QFETCH(QString, resultReason);
        QFETCH(QString, pin);
        scriptTransfers(threeTransfers());
        auto state = make(150000);
        // Row 1 is already preselected, and tapping a chosen row unchooses it. That clears the
        // choice for -1, and it is why the other branch taps only when the wanted row is not yet
        // chosen.
        if (choose < 0)
            state->choose(1); // takes back the preselected row
        else if (!chosenRows(*state).at(choose))
            state->choose(choose);
        state->setReason(reason);
        state->editPin(pinTyped);
        const auto result = resultOf(*state);
        state->confirm();
        // A refusal ends the case here: one toast, not an error, and the dialog is still open. The
        // result columns are blank in those data rows.
        if (!toast.isEmpty()) {
            QCOMPARE(m_toasts, (QList<std::pair<QString, bool>>{{toast, false}}));
            QVERIFY(!state->done());
            return;
        }
        QVERIFY(m_toasts.isEmpty());
        QVERIFY(result->has_value());
        const ManualConfirmResult got = result->value().value<ManualConfirmResult>();
        // transactionId stays unset for "-", so a result without a transaction is compared as no
        // value, not as empty text.
        ManualConfirmResult want;
        if (transactionId != u"-")
            want.transactionId = transactionId;
        want.paymentReference = reference;
        want.confirmReason = resultReason;
        want.confirmPin = pin;
        QCOMPARE(got.transactionId, want.transactionId);
        QCOMPARE(got.paymentReference, want.paymentReference);
        QCOMPARE(got.confirmReason, want.confirmReason);
        QCOMPARE(got.confirmPin, want.confirmPin);
    }

    // The sandbox's own list, empty at first, then with a transfer of the amount due: the request asks
    // for unmatched and underpaid transfers of the last 4 hours, and the caller gets the result.
    void throughTheDialogHost()
    {
        sandbox::clearRequests();
        {
            // Nothing is scripted, so this reads the sandbox's own list, which is empty after the
            // reset. The block destroys this state before the second half starts.
            auto empty = make(150000);
            QCOMPARE(empty->transactions()->count(), 0);
            QVERIFY(!empty->hasChoice());
        }
        const QStringList lines = sandbox::requestLines();
        QCOMPARE(lines, QStringList{QStringLiteral("GET /api/payments/bank-transactions")});
        const QList<Json> asked = sandbox::logged("GET", kTransfers);
        // %2C is the encoded comma between the two statuses, and 240 minutes are the 4 hours.
        QCOMPARE(text(asked.at(0)["query"]), QStringLiteral("status=unmatched%2Cunderpaid&minutes=240"));

        const Json transfer = {{"branch", "sala"}, {"amount", 150000}, {"content", "TLRBILL7 chuyen khoan"}};
        QCOMPARE(sandbox::request("POST", QStringLiteral("/__sandbox/bank-transactions"), transfer).status, 200);
        // Plays the user once the dialog with this key opens. It must wait for hasChoice(),
        // because the list is still loading then and confirming earlier would be refused.
        m_dialogs->script(ManualConfirmDialogState::kKey, [](DialogState &dialog) {
            auto &state = static_cast<ManualConfirmDialogState &>(dialog);
            QTRY_VERIFY(state.hasChoice());
            state.editPin(QStringLiteral("1357"));
            state.confirm();
        });
        const std::optional<ManualConfirmResult> got = runTask(showManualConfirmDialog(*m_shell, 150000, m_api->printing()));
        QVERIFY(got.has_value());
        QCOMPARE(got->transactionId, std::optional<QString>(QStringLiteral("btx-1")));
        // The provider in the middle is left open here, so only the two ends of the reference are
        // compared.
        QVERIFY(got->paymentReference.startsWith(QLatin1String("bank_tx:")));
        QVERIFY(got->paymentReference.endsWith(QLatin1String(":btx-1")));
        QVERIFY(got->paymentReference != QLatin1String("bank_tx::btx-1")); // the sandbox names its provider
        QCOMPARE(got->confirmPin, QStringLiteral("1357"));

        // A dismissed dialog must give the caller no value, which is how it is told from a
        // confirmation.
        m_dialogs->dismiss(ManualConfirmDialogState::kKey);
        QVERIFY(!runTask(showManualConfirmDialog(*m_shell, 150000, m_api->printing())).has_value());
    }
};

// No GUI application is started, so the dialog is tested through its state and the scripted host
// alone.
QTEST_GUILESS_MAIN(TestManualConfirmDialogState)
#include "tst_manual_confirm_dialog_state.moc"
