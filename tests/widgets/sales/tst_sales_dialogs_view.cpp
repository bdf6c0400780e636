// ctest-label: view
// The sales dialogs on screen against the sandbox, used as a cashier would: the manual confirmation
// (the exact transfer preselected, a PIN field that keeps digits only, confirm), and the return dialog
// (steppers, disposition, a refused return shown while the dialog stays usable, cancel), and a failed
// load of either shown in the kit's message with a way to load again.
#include "manual_confirm_dialog_state.h"
#include "return_dialog_state.h"
#include "support/sandbox.h"
#include "support/view_harness.h"

#include <QPointer>
#include <QtTest/QTest>

class TestSalesDialogsView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { sandbox::reset(); }

    void manualConfirm()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/payments/bank-transactions"),
                             Json::parse(R"({"transactions":[{"id":"t1","amount":90000,"provider":"payos"},
                                                              {"id":"t2","amount":150000,"provider":"vietqr"}]})"));
        ViewHarness view(sandbox::baseUrl());
        QVERIFY2(view.load(QString(ManualConfirmDialogState::kKey)), qPrintable(view.lastError()));
        // The host deletes a finished dialog's state with its item.
        const QPointer<ManualConfirmDialogState> state = view.stateAs<ManualConfirmDialogState>();
        QVERIFY(state);
        QVERIFY(ViewHarness::waitFor(state, "status", QVariant::fromValue(LoadStatus::Ready)));
        QCOMPARE(state->chosenId(), std::optional<QString>(QStringLiteral("t2")));
        QVERIFY(view.find(QStringLiteral("transactionRows"))->isVisible());
        QVERIFY(!view.find(QStringLiteral("noTransactions"))->isVisible());
        QVERIFY(view.type(QStringLiteral("pinField"), QStringLiteral("13a5x7")));
        QCOMPARE(state->pinLength(), 4);
        // Clicked until it lands: the dialog may still be settling its layout.
        QTRY_VERIFY((view.click(QStringLiteral("confirmButton")), !state || state->done()));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void returnDialog()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/retail/ord-sample/returns"),
                             Json::parse(R"([{"items":[{"order_item_id":"li-501","qty":2}]}])"));
        ViewHarness view(sandbox::baseUrl());
        QVERIFY2(view.load(QString(ReturnDialogState::kKey)), qPrintable(view.lastError()));
        const QPointer<ReturnDialogState> state = view.stateAs<ReturnDialogState>();
        QVERIFY(state);
        QVERIFY(ViewHarness::waitFor(state, "status", QVariant::fromValue(LoadStatus::Ready)));
        QTRY_VERIFY(view.find(QStringLiteral("increaseButton_0")));
        // Clicked until it lands (the list may still be laying out); the first line has 1 left after the
        // earlier return, so more clicks change nothing.
        QTRY_COMPARE((view.click(QStringLiteral("increaseButton_0")),
                      view.find(QStringLiteral("quantityText_0"))->property("text").toString()),
                     QStringLiteral("1"));
        QVERIFY(!view.find(QStringLiteral("increaseButton_0"))->isEnabled());
        QTRY_VERIFY((view.click(QStringLiteral("damagedButton_0")),
                     view.find(QStringLiteral("damagedButton_0"))->property("kind").toInt() == 0)); // filled: chosen
        QCOMPARE(view.find(QStringLiteral("refundTotal"))->property("text").toString(), QStringLiteral("120.000đ"));
        // The sandbox has no such bill: the refusal is shown and the dialog stays as it was.
        QVERIFY(view.click(QStringLiteral("confirmButton")));
        QTRY_COMPARE(sandbox::logged("POST", QStringLiteral("/api/retail/ord-sample/return")).size(), 1);
        QVERIFY(ViewHarness::waitFor(state, "submitting", false));
        QTRY_VERIFY(view.find(QStringLiteral("confirmButton"))->isEnabled());
        QVERIFY(!state->done());
        QCOMPARE(view.find(QStringLiteral("quantityText_0"))->property("text").toString(), QStringLiteral("1"));
        QVERIFY(view.click(QStringLiteral("cancelButton")));
        QTRY_VERIFY(!state || state->done());
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void failedLoadInTheKitsMessage_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("ownRetry"); // else the dialog's own "Tải lại"
        QTest::addColumn<Json>("second");
        QTest::newRow("manual confirmation") << QString(ManualConfirmDialogState::kKey)
                                             << QStringLiteral("/api/payments/bank-transactions") << false
                                             << Json{{"transactions", Json::array()}};
        QTest::newRow("return") << QString(ReturnDialogState::kKey) << QStringLiteral("/api/retail/ord-sample/returns")
                                << true << Json::array();
    }
    void failedLoadInTheKitsMessage()
    {
        QFETCH(QString, key);
        QFETCH(QString, path);
        QFETCH(bool, ownRetry);
        QFETCH(Json, second);
        sandbox::scriptReply("GET", path, Json{{"error", "Máy chủ bận"}}, 0, 503);
        sandbox::scriptReply("GET", path, second);
        ViewHarness view(sandbox::baseUrl());
        QVERIFY2(view.load(key), qPrintable(view.lastError()));
        QTRY_VERIFY(view.find(QStringLiteral("loadError"))->isVisible());
        QQuickItem *message = view.find(QStringLiteral("inlineMessageText"));
        QVERIFY2(message->property("text").toString().contains(QStringLiteral("Máy chủ bận")),
                 qPrintable(message->property("text").toString()));
        QCOMPARE(view.find(QStringLiteral("inlineMessageRetry"))->isVisible(), ownRetry);

        QVERIFY(view.click(ownRetry ? QStringLiteral("inlineMessageRetry") : QStringLiteral("reloadButton")));
        QTRY_COMPARE(sandbox::logged("GET", path).size(), 2);
        QTRY_VERIFY(!view.find(QStringLiteral("loadError"))->isVisible());
        QCOMPARE(view.takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestSalesDialogsView)
#include "tst_sales_dialogs_view.moc"
