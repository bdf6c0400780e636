// ctest-label: view
// The dialogs of the bill's actions and table operations on screen, with their sample states: the
// split offered only for some of the lines, a table picked by its row, the promotion picker with and
// without promotions, the customer dialog's buttons and its failed search, and the refund reason.
#include "bill_actions_customer_dialog.h"
#include "bill_actions_voucher_picker.h"
#include "l10n.h"
#include "support/view_harness.h"
#include "table_operations_refund_dialog.h"
#include "table_operations_split_picker.h"
#include "table_operations_table_picker.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest/QTest>

// Each test loads its dialog by name into a fresh ViewHarness, works it through the names of its
// items, and ends by requiring an empty list of warnings, so a warning fails a test whose clicks
// all worked.
class TestBillActionsView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { L10n::setLocale(QStringLiteral("vi")); }

    void splitIsOfferedForSomeLines()
    {
        ViewHarness view;
        QVERIFY2(view.load(QStringLiteral("pos/split-items")), qPrintable(view.lastError()));
        auto *state = view.stateAs<SplitItemsDialogState>();
        QVERIFY(state);
        QQuickItem *split = view.find(QStringLiteral("splitButton"));
        QVERIFY(split);
        QVERIFY(!split->isEnabled());
        QVERIFY(view.click(QStringLiteral("line_2")));
        // The click reaches the button through events and bindings, so its state is polled rather
        // than read once.
        QTRY_VERIFY(split->isEnabled());
        // With line_2 already ticked, these three complete the four lines, and a split of the
        // whole bill is not offered.
        for (const char *row : {"line_0", "line_1", "line_3"})
            QVERIFY(view.click(QString::fromLatin1(row)));
        QTRY_VERIFY(!split->isEnabled());
        QVERIFY(view.click(QStringLiteral("line_0")));
        QTRY_VERIFY(split->isEnabled());
        // Must be listening before the button is clicked, or the answer could be missed.
        QSignalSpy finished(state, &DialogState::finished);
        QVERIFY(view.click(QStringLiteral("splitButton")));
        QTRY_COMPARE(finished.count(), 1);
        // The ids follow the order of ticking, not of the rows: line_2, line_0, line_1 and line_3
        // were ticked, then line_0 was unticked, which leaves l3, l2, l4.
        QCOMPARE(finished.at(0).at(0).toStringList(), (QStringList{"l3", "l2", "l4"}));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void aTableIsPickedByItsRow()
    {
        ViewHarness view;
        QVERIFY2(view.load(QStringLiteral("pos/table-picker")), qPrintable(view.lastError()));
        auto *state = view.stateAs<TablePickerDialogState>();
        QVERIFY(state);
        QVERIFY(view.find(QStringLiteral("tableList"))->isVisible());
        QVERIFY(!view.find(QStringLiteral("noTableText"))->isVisible());
        QSignalSpy finished(state, &DialogState::finished);
        // "02", "A10", "A11", "A9", ...: the second row is A10.
        QVERIFY(view.click(QStringLiteral("table_1")));
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("t-a10"));

        // The second harness loads the sample without tables while the first stays open; the
        // warnings of each are taken separately below.
        ViewHarness empty;
        QVERIFY(empty.load(QStringLiteral("pos/table-picker"), {{QStringLiteral("variant"), QStringLiteral("empty")}}));
        QTRY_VERIFY(empty.find(QStringLiteral("noTableText"))->isVisible());
        QCOMPARE(empty.takeWarnings(), QStringList());
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void promotionPicker()
    {
        ViewHarness view;
        QVERIFY2(view.load(QStringLiteral("pos/voucher-picker")), qPrintable(view.lastError()));
        auto *state = view.stateAs<PosVoucherPickerDialogState>();
        QSignalSpy finished(state, &DialogState::finished);
        // The row may not exist right after loading, so wait until find() gives one: the failure
        // text below reads its size through the pointer.
        QTRY_VERIFY(view.find(QStringLiteral("noVoucherRow")));
        QQuickItem *row = view.find(QStringLiteral("noVoucherRow"));
        QVERIFY2(view.click(QStringLiteral("noVoucherRow")),
                 qPrintable(QStringLiteral("%1x%2 visible %3").arg(row->width()).arg(row->height()).arg(row->isVisible())));
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), QString());
        // An empty string and an invalid QVariant both print as empty; only this check shows that
        // "no promotion" was really answered.
        QVERIFY(finished.at(0).at(0).isValid());

        ViewHarness none;
        QVERIFY(none.load(QStringLiteral("pos/voucher-picker"), {{QStringLiteral("empty"), true}}));
        QTRY_VERIFY(none.find(QStringLiteral("noVoucherText"))->isVisible());
        QVERIFY(!none.find(QStringLiteral("voucherList"))->isVisible());
        QCOMPARE(none.takeWarnings(), QStringList());
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void customerDialogButtons()
    {
        ViewHarness view;
        QVERIFY2(view.load(QStringLiteral("pos/customer-dialog")), qPrintable(view.lastError()));
        auto *state = view.stateAs<PosCustomerDialogState>();
        QVERIFY(view.find(QStringLiteral("customer_3")));
        QVERIFY(!view.find(QStringLiteral("searchRing"))->isVisible());
        // One spy covers both ways out: leaving the new-customer form must not end this dialog, so
        // the count has to be 0 before the last button brings it to 1.
        QSignalSpy finished(state, &DialogState::finished);
        // "Khách mới" opens its form above; leaving it keeps the customer dialog.
        QVERIFY(view.click(QStringLiteral("newCustomerButton")));
        QTRY_VERIFY(view.find(QStringLiteral("newCustomerDialog")));
        QVERIFY(view.click(QStringLiteral("cancelButton")));
        QTRY_VERIFY(!view.find(QStringLiteral("newCustomerDialog")));
        QCOMPARE(finished.count(), 0);
        QVERIFY(view.click(QStringLiteral("noCustomerButton")));
        QTRY_COMPARE(finished.count(), 1);
        // The answer is a PosCustomerChoice carried in the QVariant; its none flag tells a
        // deliberate "no customer" from a picked one.
        QVERIFY(finished.at(0).at(0).value<PosCustomerChoice>().none);
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    // No server here: the search fails, shown in the kit's message until tapped.
    void customerDialogFailedSearch()
    {
        ViewHarness view;
        QVERIFY2(view.load(QStringLiteral("pos/customer-dialog")), qPrintable(view.lastError()));
        // Hidden at first, so that its appearance after typing can only come from the search.
        QVERIFY(!view.find(QStringLiteral("customerSnack"))->isVisible());
        QVERIFY(view.type(QStringLiteral("customerSearch"), QStringLiteral("an")));
        QTRY_VERIFY(view.find(QStringLiteral("customerSnack"))->isVisible());
        // Only the start is compared, since what follows the colon is the reason for the failure
        // and depends on it.
        QVERIFY(view.find(QStringLiteral("inlineMessageText"))
                    ->property("text").toString().startsWith(QStringLiteral("Không tìm được khách hàng: ")));
        QVERIFY(view.find(QStringLiteral("closeButton"))->isVisible());
        QVERIFY(view.click(QStringLiteral("customerSnack")));
        QTRY_VERIFY(!view.find(QStringLiteral("customerSnack"))->isVisible());
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void refundReasonIsTyped()
    {
        ViewHarness view;
        QVERIFY2(view.load(QStringLiteral("pos/refund-reset")), qPrintable(view.lastError()));
        auto *state = view.stateAs<RefundResetDialogState>();
        QVERIFY(view.type(QStringLiteral("reasonField"), QStringLiteral(" Khách bỏ về ")));
        // The state keeps the text exactly as typed, blanks included; the answer is trimmed, so "
        // Khách bỏ về " finishes as "Khách bỏ về".
        QCOMPARE(state->reason(), QStringLiteral(" Khách bỏ về "));
        QSignalSpy finished(state, &DialogState::finished);
        QVERIFY(view.click(QStringLiteral("confirmButton")));
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("Khách bỏ về"));
        QCOMPARE(view.takeWarnings(), QStringList());
    }
};

// The dialogs are Qt Quick items, which need a GUI application, unlike the rules test that runs on
// QCoreApplication.
QTEST_MAIN(TestBillActionsView)
#include "tst_bill_actions_view.moc"
