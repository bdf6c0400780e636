// ctest-label: integration
// The expenses screen and its form against the sandbox: the opening range and the list request, the
// filters, a failed first load and its retry; a drawer expense lowering the open shift's expected
// cash; a save pressed twice or repeated after a lost reply recording one expense, and a save
// corrected after a lost reply (a create or an edit) leaving one expense that holds the correction;
// a form opened again settling its predecessor's lost save; a second device's save taken in with
// what both changed named; a category made on the spot, and one after a lost reply; a delete asked
// first, one whose reply was lost pressed again, one from an outdated row; a voucher printed once.
#include "expense_detail_dialog_state.h"
#include "expense_form_dialog_state.h"
#include "expenses_screen_state.h"
#include "l10n.h"
#include "platform/machine_interfaces.h"
#include "services/api/expenses_api.h"
#include "services/save_guard.h"
#include "support/sandbox_sign_in.h"
#include "utils/fmt.h"
#include "utils/json_read.h"
#include "utils/settings_value_utils.h"
#include "widgets/confirm_dialog_state.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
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
    std::unique_ptr<ExpenseFormDialogState> newForm(std::optional<Json> record = std::nullopt,
                                                    std::shared_ptr<ExpensePendingWrites> pending = {})
    {
        auto categories = std::make_shared<Json>(runTask(m_api->expenses().getExpenseCategories()));
        auto form = std::make_unique<ExpenseFormDialogState>(*m_api, *m_shell, std::move(record), categories, std::move(pending));
        return form;
    }
    Json seededDirect()
    {
        for (const Json &e : allExpenses())
            if (asText(at(e, "source")) == u"direct")
                return e;
        return Json();
    }
    Json expenseById(const QString &id) { return runTask(m_api->getJson(QStringLiteral("/api/expenses/") + id, QStringLiteral("read"))); }
    static QString keyOf(const Json &logged) { return asText(at(at(logged, "headers"), "idempotency-key")); }
    static void dropNext(const QString &path)
    {
        sandbox::script({{"method", "POST"}, {"path", sstr(path)}, {"drop_reply", true}});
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

    // A save corrected after its reply was lost: the earlier request goes again under its key first
    // (the server answers as it did), then the correction as an edit of what it made, from the
    // version it moved to. One expense, holding the correction; nobody is blamed.
    void aCorrectionAfterALostReplyIsOneExpense_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("a new expense") << false;
        QTest::newRow("an edit") << true;
    }
    void aCorrectionAfterALostReplyIsOneExpense()
    {
        QFETCH(bool, edit);
        const int before = int(allExpenses().size());
        const Json seeded = seededDirect();
        auto form = edit ? newForm(seeded) : newForm();
        const QString path = edit ? QStringLiteral("/api/expenses/") + asText(at(seeded, "id")) : QStringLiteral("/api/expenses");
        form->chooseSource(QStringLiteral("direct"));
        form->setAmount(QStringLiteral("250000"));
        form->setNote(QStringLiteral("Ga lần 1"));
        dropNext(path);
        saved(*form, [&] { form->confirm(); });
        QVERIFY(!form->done());
        QVERIFY(form->message().startsWith(QStringLiteral("Chưa rõ khoản chi")));

        form->setAmount(QStringLiteral("260000"));
        saved(*form, [&] { form->confirm(); });
        QVERIFY2(form->done(), qPrintable(form->message()));
        QVERIFY(!form->message().contains(QStringLiteral("người khác")));

        QCOMPARE(int(allExpenses().size()), before + (edit ? 0 : 1));
        Json made;
        for (const Json &e : allExpenses())
            if (asText(at(e, "note")) == u"Ga lần 1")
                made = e;
        QCOMPARE(asInt(at(made, "amount")), 260000);
        // One version step per press: the lost save, then the correction.
        QCOMPARE(asInt(at(made, "version")), (edit ? asInt(at(seeded, "version")) : 0) + 2);
        // The lost save and its repeat under one key, then the correction under another.
        const QList<Json> first = sandbox::logged("POST", path);
        QCOMPARE(first.size(), edit ? 3 : 2);
        QCOMPARE(keyOf(first[0]), keyOf(first[1]));
        const QList<Json> correction = sandbox::logged("POST", QStringLiteral("/api/expenses/") + asText(at(made, "id")));
        QVERIFY(!correction.isEmpty());
        QVERIFY(keyOf(correction.last()) != keyOf(first[0]));
        QCOMPARE(asInt(at(sandbox::bodyOf(correction.last()), "amount")), 260000);
    }

    // The form whose save was lost is closed; the next form of the screen for the same expense shows
    // what it sent and settles it before anything else: one expense.
    void aFormOpenedAgainSettlesTheLostSave()
    {
        const int before = int(allExpenses().size());
        auto pending = std::make_shared<ExpensePendingWrites>();
        auto first = newForm(std::nullopt, pending);
        first->chooseSource(QStringLiteral("direct"));
        first->setAmount(QStringLiteral("90000"));
        first->setPayee(QStringLiteral("Giấy in bill"));
        dropNext(QStringLiteral("/api/expenses"));
        saved(*first, [&] { first->confirm(); });
        first->cancel();
        first.reset();

        auto again = newForm(std::nullopt, pending);
        QCOMPARE(again->amount(), QStringLiteral("90000"));
        QCOMPARE(again->payee(), QStringLiteral("Giấy in bill"));
        QVERIFY(again->message().startsWith(QStringLiteral("Chưa rõ khoản chi")));
        saved(*again, [&] { again->confirm(); });
        QVERIFY(again->done());
        QCOMPARE(int(allExpenses().size()), before + 1);
        const QList<Json> sent = sandbox::logged("POST", QStringLiteral("/api/expenses"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(keyOf(sent[0]), keyOf(sent[1]));
        QVERIFY(pending->saves.isEmpty());
        // A new form after that starts empty.
        QCOMPARE(newForm(std::nullopt, pending)->amount(), QString());
    }

    // A second device saved the expense between this form's read and its save: the form takes in what
    // they changed where this person changed nothing, keeps what this person typed, and names what
    // both changed; the next save keeps both people's edits.
    void aSecondDeviceSaveIsTakenIn_data()
    {
        QTest::addColumn<QString>("theirNote");
        QTest::addColumn<QString>("theirAmount");
        QTest::addColumn<QString>("myAmount");
        QTest::addColumn<QString>("clash"); // "" when the two edits do not meet
        QTest::newRow("different fields") << "Sửa ở máy khác" << "3500000" << "" << "";
        QTest::newRow("both changed the amount") << "Sửa ở máy khác" << "3500000" << "3600000" << "Số tiền";
    }
    void aSecondDeviceSaveIsTakenIn()
    {
        QFETCH(QString, theirNote);
        QFETCH(QString, theirAmount);
        QFETCH(QString, myAmount);
        QFETCH(QString, clash);
        const Json record = seededDirect();
        QVERIFY(record.is_object());
        auto mine = newForm(record);
        auto theirs = newForm(record);
        theirs->setNote(theirNote);
        theirs->setAmount(theirAmount);
        saved(*theirs, [&] { theirs->confirm(); });
        QVERIFY(theirs->done());

        mine->setPayee(QStringLiteral("Người nhận mới"));
        if (!myAmount.isEmpty())
            mine->setAmount(myAmount);
        saved(*mine, [&] { mine->confirm(); });
        QVERIFY(!mine->done());
        QVERIFY(mine->message().contains(QStringLiteral("người khác sửa")));
        // What they changed is in the form; what this person typed stayed.
        QCOMPARE(mine->note(), theirNote);
        QCOMPARE(mine->payee(), QStringLiteral("Người nhận mới"));
        QCOMPARE(mine->amount(), myAmount.isEmpty() ? theirAmount : myAmount);
        if (clash.isEmpty())
            QVERIFY(!mine->message().contains(QStringLiteral("Cả hai")));
        else
            QVERIFY(mine->message().contains(QStringLiteral("Cả hai cùng sửa: ") + clash + QStringLiteral(" —")));
        QVERIFY(!mine->message().contains(QStringLiteral("amount")));

        saved(*mine, [&] { mine->confirm(); });
        QVERIFY(mine->done());
        const Json stored = expenseById(asText(at(record, "id")));
        QCOMPARE(asText(at(stored, "note")), theirNote);
        QCOMPARE(asText(at(stored, "payee_name")), QStringLiteral("Người nhận mới"));
        QCOMPARE(asInt(at(stored, "amount")), (myAmount.isEmpty() ? theirAmount : myAmount).toLongLong());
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

    // The category asked for by a press whose reply was lost is settled before the next one is made:
    // both are listed, once each, and the last is chosen.
    void aCategoryAfterALostReplyIsListedOnce()
    {
        auto categories = std::make_shared<Json>(runTask(m_api->expenses().getExpenseCategories()));
        const size_t before = categories->size();
        ExpenseFormDialogState form(*m_api, *m_shell, std::nullopt, categories);
        dropNext(QStringLiteral("/api/expenses/categories"));
        QSignalSpy made(&form, &ExpenseFormDialogState::categoryFinished);
        runTask(form.createCategory(QStringLiteral("Gas")));
        QCOMPARE(categories->size(), before);
        runTask(form.createCategory(QStringLiteral("Nước đá")));
        QCOMPARE(categories->size(), before + 2);
        QCOMPARE(form.categoryOptions().at(form.categoryIndex()).toMap().value(QStringLiteral("label")).toString(),
                 QStringLiteral("Nước đá"));
        const Json stored = runTask(m_api->expenses().getExpenseCategories());
        QCOMPARE(stored.size(), before + 2);
        const QList<Json> sent = sandbox::logged("POST", QStringLiteral("/api/expenses/categories"));
        QCOMPARE(sent.size(), 3); // Gas, Gas again under its key, Nước đá under a new one
        QCOMPARE(keyOf(sent[0]), keyOf(sent[1]));
        QVERIFY(keyOf(sent[2]) != keyOf(sent[0]));
    }

    // A delete whose reply was lost, pressed again from the same row: the same request under the same
    // key, answered as the first was (not "not found"); a delete from a row another device changed
    // since is refused, said plainly, and the list reads the server again.
    void aDeleteAfterALostReplyOrFromAnOldRow()
    {
        ExpensesScreenState &screen = openExpenses();
        QStringList toasts;
        m_shell->messenger().setToastRoute([&](const QString &text, bool isError) {
            toasts.append((isError ? QStringLiteral("! ") : QString()) + text);
        });
        const Json row = screen.expenses().first();
        const QString path = QStringLiteral("/api/expenses/") + asText(at(row, "id")) + QStringLiteral("/delete");
        dropNext(path);
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        runTask(screen.deleteExpense(row));
        QCOMPARE(toasts, QStringList{QStringLiteral("! Chưa rõ khoản chi đã được xóa chưa; danh sách đã tải lại theo máy chủ.")});
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        runTask(screen.deleteExpense(row));
        QCOMPARE(toasts.size(), 1); // answered as the first was: nothing to say
        const QList<Json> sent = sandbox::logged("POST", path);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(keyOf(sent[0]), keyOf(sent[1]));
        QCOMPARE(asInt(at(sandbox::bodyOf(sent[0]), "version")), asInt(at(row, "version")));

        // Another device edits the next row after this screen read it.
        settle([&] { screen.reload(); });
        Json next = screen.expenses().first();
        Json edited = next;
        edited["note"] = "Sửa ở máy khác";
        runTask(m_api->expenses().updateExpense(asText(at(next, "id")), edited, QStringLiteral("k-other")));
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        runTask(screen.deleteExpense(next));
        QCOMPARE(toasts.size(), 2);
        QVERIFY(toasts.last().startsWith(QStringLiteral("! ")));
        QVERIFY(toasts.last().contains(QStringLiteral("người khác sửa")));
        QVERIFY(expenseById(asText(at(next, "id"))).is_object());
        m_shell->messenger().setToastRoute({});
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

    // A voucher whose print reply was lost, printed again from the detail opened anew: the same request
    // under the same key, so the printer gets one job.
    void aVoucherIsPrintedOnceAfterALostReply()
    {
        const Json record = seededDirect();
        const QString path = QStringLiteral("/api/expenses/") + asText(at(record, "id")) + QStringLiteral("/print");
        const auto jobs = [&] {
            const Json listed = runTask(m_api->getJson(QStringLiteral("/api/print/jobs"), QStringLiteral("jobs")));
            const Json rows = listed.is_array() ? listed : at(listed, "jobs");
            return int(std::count_if(rows.begin(), rows.end(), [](const Json &j) { return asText(at(j, "type")) == u"expense_voucher"; }));
        };
        const int before = jobs();
        auto key = std::make_shared<RequestKey>(QStringLiteral("expense_print_"));
        dropNext(path);
        for (int press = 0; press < 2; ++press) {
            ExpenseDetailDialogState detail(*m_api, *m_shell, record);
            detail.setPrintKey(key);
            QSignalSpy printed(&detail, &ExpenseDetailDialogState::printFinished);
            detail.print();
            QVERIFY(printed.wait(10000));
        }
        QCOMPARE(jobs(), before + 1);
        const QList<Json> sent = sandbox::logged("POST", path);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(keyOf(sent[0]), keyOf(sent[1]));
    }

    // Saving a receipt's picture says where it went; a save dialog that cannot open says why.
    void savingTheReceiptSaysWhereOrWhyNot()
    {
        Json record;
        for (const Json &e : allExpenses())
            record = e;
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray png;
        {
            QBuffer out(&png);
            out.open(QIODevice::WriteOnly);
            picture.save(&out, "PNG");
        }
        record["invoice_image"] = sstr(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
        ExpenseDetailDialogState detail(*m_api, *m_shell, record);
        runTask(detail.decoded());
        QStringList toasts;
        m_shell->messenger().setToastRoute([&](const QString &text, bool isError) {
            toasts.append((isError ? QStringLiteral("! ") : QString()) + text);
        });
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("hd.png"));
        detail.setSavePicker([path](QString) -> QCoro::Task<std::optional<QString>> { co_return path; });
        QSignalSpy done(&detail, &ExpenseDetailDialogState::receiptSaveFinished);
        detail.saveReceipt();
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 30000);
        QVERIFY(QFile::exists(path));
        QCOMPARE(toasts, QStringList{QStringLiteral("Đã lưu ảnh hóa đơn vào ") + path});
        detail.setSavePicker([](QString) -> QCoro::Task<std::optional<QString>> {
            throw MachineError(QStringLiteral("Không mở được hộp chọn file: thiếu thành phần"), QStringLiteral("DialogUnavailable"));
            co_return std::nullopt;
        });
        detail.saveReceipt();
        QTRY_COMPARE(done.size(), 2);
        QCOMPARE(toasts.last(), QStringLiteral("! Không mở được hộp chọn file: thiếu thành phần"));
        m_shell->messenger().setToastRoute({});
    }
};

QTEST_MAIN(TestExpensesScreenState)
#include "tst_expenses_screen_state.moc"
