// ctest-label: integration
// The expenses screen and its form against the sandbox: the opening range and the list request, the
// filters, a failed first load and its retry; a drawer expense lowering the open shift's expected
// cash; a save pressed twice or repeated after a lost reply recording one expense; a second device's
// save never overwritten; a category made on the spot; a delete asked first.
#include "expense_detail_dialog_state.h"
#include "expense_form_dialog_state.h"
#include "expenses_screen_state.h"
#include "l10n.h"
#include "services/api/expenses_api.h"
#include "support/sandbox_sign_in.h"
#include "utils/fmt.h"
#include "utils/json_read.h"
#include "utils/settings_value_utils.h"
#include "widgets/confirm_dialog_state.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QtTest/QTest>

class TestExpensesScreenState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<ExpensesScreenState> m_screen;

    ExpensesScreenState &openExpenses(QDateTime now = {})
    {
        m_screen.reset();
        ExpensesScreenState::Clock clock;
        if (now.isValid())
            clock = [now] { return now; };
        m_screen = std::make_unique<ExpensesScreenState>(*m_api, *m_shell, nullptr, nullptr, clock);
        QSignalSpy done(m_screen.get(), &ExpensesScreenState::loadFinished);
        m_screen->start();
        [&] { QVERIFY(done.wait(20000)); }();
        return *m_screen;
    }
    void settle(const std::function<void()> &step)
    {
        QSignalSpy done(m_screen.get(), &ExpensesScreenState::loadFinished);
        step();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
    }
    static void saved(ExpenseFormDialogState &form, const std::function<void()> &step, int saves = 1)
    {
        QSignalSpy ended(&form, &ExpenseFormDialogState::saveFinished);
        step();
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), saves, 15000);
    }
    std::unique_ptr<ExpenseFormDialogState> newForm(std::optional<Json> record = std::nullopt)
    {
        auto categories = std::make_shared<Json>(runTask(m_api->expenses().getExpenseCategories()));
        auto form = std::make_unique<ExpenseFormDialogState>(*m_api, *m_shell, std::move(record), categories);
        return form;
    }
    QString lastQuery()
    {
        const QList<Json> got = sandbox::logged("GET", QStringLiteral("/api/expenses"));
        return got.isEmpty() ? QString() : asText(at(got.last(), "query"));
    }
    qint64 expectedCash()
    {
        const Json drawer = runTask(m_api->getJson(QStringLiteral("/api/cash-drawer/current"), QStringLiteral("drawer")));
        return asInt(at(at(drawer, "summary"), "expected_cash"));
    }
    Json allExpenses()
    {
        ExpensesFilter filter;
        filter.from = QStringLiteral("2020-01-01");
        filter.to = QStringLiteral("2100-01-01");
        return at(runTask(m_api->expenses().getExpenses(filter)), "expenses");
    }

private slots:
    void initTestCase() { useSandboxHome(); }
    void init()
    {
        L10n::setLocale(QStringLiteral("vi"));
        sandbox::reset();
        signInAtSandbox();
    }
    void cleanup()
    {
        m_screen.reset();
        releaseSignIn();
    }

    void opensOnThisMonthAndFilters()
    {
        ExpensesScreenState &screen = openExpenses(QDateTime(QDate(2026, 3, 15), QTime(0, 40), Qt::UTC));
        QCOMPARE(screen.fromText(), QStringLiteral("Từ 2026-03-01"));
        QCOMPARE(screen.toText(), QStringLiteral("Đến 2026-03-15"));
        QCOMPARE(lastQuery(), QStringLiteral("from=2026-03-01&to=2026-03-15"));
        QCOMPARE(screen.bodyView(), QStringLiteral("content"));

        settle([&] { screen.chooseSource(QStringLiteral("drawer")); });
        QCOMPARE(lastQuery(), QStringLiteral("from=2026-03-01&to=2026-03-15&source=drawer"));
        settle([&] { screen.chooseSource(QString()); });
        QCOMPARE(lastQuery(), QStringLiteral("from=2026-03-01&to=2026-03-15"));
        QTRY_VERIFY(screen.categoryOptions().size() > 1);
        settle([&] { screen.chooseCategory(1); });
        QVERIFY(lastQuery().startsWith(QStringLiteral("from=2026-03-01&to=2026-03-15&category_id=ec-")));
        // A range that ends before it starts is sent as chosen.
        settle([&] { screen.setRangeDay(true, QDate(2026, 3, 20)); });
        QVERIFY(lastQuery().startsWith(QStringLiteral("from=2026-03-20&to=2026-03-15")));
        QCOMPARE(screen.rows()->count(), 0);
    }

    void theRowsAndTheSummaryOfThisMonth()
    {
        ExpensesScreenState &screen = openExpenses();
        QVERIFY(screen.rows()->count() >= 1);
        double sum = 0;
        for (const Json &e : screen.expenses())
            sum += asInt(at(e, "amount"));
        QCOMPARE(screen.totalText(), Fmt::money(sum));
        QVERIFY(!screen.categoryBars().isEmpty());
        const QVariantMap first = screen.rows()->rows().first();
        QVERIFY(!first.value(QStringLiteral("subtitle")).toString().isEmpty());
    }

    void aFailedFirstLoadAndItsRetry()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/expenses"), Json{{"error", "Máy chủ đang bảo trì"}}, 0, 503);
        ExpensesScreenState &screen = openExpenses();
        QCOMPARE(screen.bodyView(), QStringLiteral("error"));
        QCOMPARE(screen.errorMessage(), QStringLiteral("Không tải được chi phí (Máy chủ đang bảo trì)"));
        settle([&] { screen.reload(); });
        QCOMPARE(screen.bodyView(), QStringLiteral("content"));
        const int rows = screen.rows()->count();
        // A later failure keeps the rows.
        sandbox::scriptReply("GET", QStringLiteral("/api/expenses"), Json{{"error", "Mất kết nối"}}, 0, 503);
        settle([&] { screen.reload(); });
        QCOMPARE(screen.bodyView(), QStringLiteral("content"));
        QCOMPARE(screen.rows()->count(), rows);
    }

    void aDrawerExpenseLowersTheShiftExpectedCash()
    {
        runTask(m_api->postJson(QStringLiteral("/api/shifts/open"),
                                Json{{"shift_key", "morning"}, {"counts", Json{{"500000", 2}}}, {"opening_cash", 1000000}, {"cash_manual", true}}));
        QCOMPARE(expectedCash(), 1000000);
        auto form = newForm();
        QCOMPARE(form->source(), QStringLiteral("drawer"));
        form->setAmount(QStringLiteral("150.000"));
        form->setPayee(QStringLiteral("Ahamove"));
        QSignalSpy finished(form.get(), &DialogState::finished);
        // Pressed twice: one request, one payout.
        saved(*form, [&] {
            form->confirm();
            form->confirm();
        }, 1);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(expectedCash(), 850000);
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/expenses")).size(), 1);
        const Json rows = allExpenses();
        int drawer = 0;
        for (const Json &e : rows)
            drawer += asText(at(e, "source")) == u"drawer" ? 1 : 0;
        QCOMPARE(drawer, 1);
    }

    void aLostReplyRecordsOneExpense()
    {
        const int before = int(allExpenses().size());
        auto form = newForm();
        form->chooseSource(QStringLiteral("direct"));
        form->chooseMethod(1);
        form->setAmount(QStringLiteral("250000"));
        sandbox::script({{"method", "POST"}, {"path", "/api/expenses"}, {"drop_reply", true}});
        saved(*form, [&] { form->confirm(); });
        QVERIFY(!form->done());
        QVERIFY(!form->message().isEmpty());
        // Pressed again: the same request under the same key, answered with the first result.
        saved(*form, [&] { form->confirm(); });
        QVERIFY(form->done());
        const QList<Json> sent = sandbox::logged("POST", QStringLiteral("/api/expenses"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(asText(at(at(sent[0], "headers"), "idempotency-key")), asText(at(at(sent[1], "headers"), "idempotency-key")));
        QCOMPARE(int(allExpenses().size()), before + 1);
    }

    void anAmountThatCannotBeReadIsNotSent()
    {
        auto form = newForm();
        form->setAmount(QStringLiteral("1,5"));
        saved(*form, [&] { form->confirm(); });
        form->setAmount(QString());
        saved(*form, [&] { form->confirm(); });
        QVERIFY(!form->done());
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/expenses")).size(), 0);
    }

    void aSecondDeviceSaveIsNotOverwritten()
    {
        Json record;
        for (const Json &e : allExpenses()) {
            if (asText(at(e, "source")) == u"direct")
                record = e;
        }
        QVERIFY(record.is_object());
        auto mine = newForm(record);
        auto theirs = newForm(record);
        theirs->setNote(QStringLiteral("Sửa ở máy khác"));
        saved(*theirs, [&] { theirs->confirm(); });
        QVERIFY(theirs->done());
        mine->setPayee(QStringLiteral("Người nhận mới"));
        saved(*mine, [&] { mine->confirm(); });
        QVERIFY(!mine->done());
        QVERIFY(mine->message().contains(QStringLiteral("Lý do / Ghi chú")));
        QCOMPARE(mine->payee(), QStringLiteral("Người nhận mới"));
        // Saved again, onto the version now on the server.
        saved(*mine, [&] { mine->confirm(); });
        QVERIFY(mine->done());
    }

    void aCategoryMadeOnTheSpotIsChosenAndShared()
    {
        auto categories = std::make_shared<Json>(runTask(m_api->expenses().getExpenseCategories()));
        const size_t before = categories->size();
        ExpenseFormDialogState form(*m_api, *m_shell, std::nullopt, categories);
        QSignalSpy made(&form, &ExpenseFormDialogState::categoryFinished);
        m_dialogs->answer(QStringLiteral("expenses/category"), QStringLiteral("Điện"));
        form.addCategory();
        QVERIFY(made.wait(10000));
        QCOMPARE(categories->size(), before + 1);
        QCOMPARE(form.categoryOptions().at(form.categoryIndex()).toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Điện"));
        form.cancel();
        QCOMPARE(categories->size(), before + 1);
    }

    void aDeleteIsAskedFirst()
    {
        ExpensesScreenState &screen = openExpenses();
        const int rows = screen.rows()->count();
        QVERIFY(rows > 0);
        QSignalSpy deleted(&screen, &ExpensesScreenState::deleteFinished);
        m_dialogs->answer(ConfirmDialogState::kKey, false);
        screen.askDelete(0);
        QVERIFY(deleted.wait(10000));
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/expenses/") + asText(at(screen.expenses().first(), "id")) + QStringLiteral("/delete")).size(), 0);
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        QSignalSpy loaded(&screen, &ExpensesScreenState::loadFinished);
        screen.askDelete(0);
        QVERIFY(deleted.wait(10000));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 10000);
        QCOMPARE(screen.rows()->count(), rows - 1);
    }

    void theDetailOfAReceiptAndItsPrint()
    {
        Json record;
        for (const Json &e : allExpenses())
            record = e;
        // A real one-page PDF: its page is drawn off the UI thread and shown as a picture.
        QByteArray pdf;
        {
            QBuffer out(&pdf);
            out.open(QIODevice::WriteOnly);
            QPdfWriter writer(&out);
            QPainter painter(&writer);
            painter.drawText(QPointF(100, 100), QStringLiteral("HÓA ĐƠN"));
        }
        record["invoice_image"] = sstr(QStringLiteral("data:application/pdf;base64,") + QString::fromLatin1(pdf.toBase64()));
        record["id"] = "drawer:cd-1";
        ExpenseDetailDialogState detail(*m_api, *m_shell, record);
        runTask(detail.decoded());
        QCOMPARE(detail.receiptKind(), QStringLiteral("pdf"));
        QVERIFY(detail.receiptUrl().startsWith(QStringLiteral("data:image/png;base64,")));
        QVERIFY(detail.receipt() && detail.receipt()->isPdf());
        QVERIFY(detail.fromDrawer());
        detail.edit();
        QVERIFY(!detail.done());
        // The id travels encoded in the print path; the sandbox does not know it and refuses.
        QSignalSpy printed(&detail, &ExpenseDetailDialogState::printFinished);
        detail.print();
        detail.print();
        QVERIFY(printed.wait(10000));
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/expenses/drawer%3Acd-1/print")).size(), 1);
    }
};

QTEST_MAIN(TestExpensesScreenState)
#include "tst_expenses_screen_state.moc"
