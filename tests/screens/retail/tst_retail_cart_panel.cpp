// ctest-label: integration
// The retail counter's cart panel and sale tabs against the sandbox: combo cards at their first line,
// quantity and lot edits, the price override behind a manager PIN kept per tab (and never in a saved
// cart), "Xóa giỏ", the tab bar's add, open and close, the shift lock of the footer, the provisional
// receipt and the checkout hand-off with its settle rules. Dialogs are answered by a script.
#include "cart_line_list_model.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "providers/root_scope.h"
#include "retail_screen_state.h"
#include "screens/checkout/checkout_dialog_state.h"
#include "screens/checkout/line_price_dialog_state.h"
#include "screens/checkout/manual_discount_dialog_state.h"
#include "services/api/pos_api.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "services/socket_service.h"
#include "support/fake_debouncer_time.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/sandbox_sign_in.h"
#include "support/scripted_dialog_host.h"
#include "ui/app_shell.h"
#include "widgets/confirm_dialog_state.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"
#include "widgets/dialogs/order_note_dialog_state.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

// Every toast shown, in order, with its error flag.
class PanelToasts : public QObject
{
public:
    // Records only toasts raised after construction. Using this object as the connection's context
    // ends the recording when it is destroyed, so a recorder can be replaced between tests without
    // the old one still receiving signals.
    explicit PanelToasts(AppMessenger &messenger) : m_messenger(messenger)
    {
        // The signal carries nothing used here: the title and flag are read from the messenger at
        // that moment. Both lists grow together, so texts[i] and errors[i] describe the same
        // toast.
        connect(&messenger, &AppMessenger::serialChanged, this, [this] {
            texts << m_messenger.title();
            errors << m_messenger.isError();
        });
    }
    QStringList texts;
    QList<bool> errors;

private:
    // Held by reference, so the messenger has to outlive the recorder.
    AppMessenger &m_messenger;
};

// Three lots of the 250 g coffee: 3 on hand, none (and no expiry date), 40.
Json panelLots()
{
    // The order matters: theLotDropDown() finds each lot at its position here plus one, because
    // the automatic choice takes index 0. lot-b covers two edge cases at once, nothing on hand and
    // an empty expiry date.
    return Json::parse(R"([
        {"id":"lot-a","item_type":"sku","item_id":"sku-cf-hat-250","lot_no":"A1","expiry_date":"2027-01-01","qty_on_hand":3,"warehouse_id":"wh-sala"},
        {"id":"lot-b","item_type":"sku","item_id":"sku-cf-hat-250","lot_no":"B1","expiry_date":"","qty_on_hand":0,"warehouse_id":"wh-sala"},
        {"id":"lot-c","item_type":"sku","item_id":"sku-cf-hat-250","lot_no":"C1","expiry_date":"2027-06-01","qty_on_hand":40,"warehouse_id":"wh-sala"}
    ])");
}

// Reads through data(), as a view does, so the tests compare the formatted text the panel would
// show rather than the cart's own fields.
QVariant panelRole(CartLineListModel *model, int row, int role) { return model->data(model->index(row), role); }

} // namespace

// One signed-in sandbox session per test function or data row. A test calls open() to get a loaded
// screen, fills the cart through setLines(), scripts the dialog answers and then drives the
// screen. The members that hold a screen are empty until open(), so sku(), line() and setLines()
// may only be used after it. QObject has to stay the first base, as moc requires.
class TestRetailCartPanel : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    FakeDebouncerTime m_time;
    // Declared before the screen, which is given a reference to it: members are destroyed in
    // reverse order, so the socket goes last.
    std::unique_ptr<SocketService> m_socket;
    std::unique_ptr<RetailScreenState> m_screen;
    std::unique_ptr<PanelToasts> m_toasts;

    // Builds a fresh screen on the current sign-in and returns it once loaded. With withShift
    // false the shift step is left out, which gives the locked counter that noShiftNoPaying()
    // needs.
    RetailScreenState &open(bool withShift = true)
    {
        // The shift is opened through the API before the screen exists, so the screen can find it
        // while it loads.
        if (withShift) {
            Json counts = Json::object();
            runTask(m_api->pos().openShiftCounts(false, counts, 0, QStringLiteral("morning")));
        }
        // The old recorder and screen go first. Assigning the result of make_unique alone would
        // build the new screen while the old one was still alive and listening to the same
        // providers.
        m_toasts.reset();
        m_screen.reset();
        // The clock and timers come from m_time, so debounced work in the screen runs on the
        // test's time and not on the real clock.
        m_screen = std::make_unique<RetailScreenState>(*m_api, *m_scope->auth(), *m_scope->pos(), *m_store, *m_shell,
                                                       *m_socket, RetailScreenTiming{m_time.clock(), m_time.timers()});
        // Attached right after construction and before the wait below, so toasts raised during the
        // rest of the load are recorded too.
        m_toasts = std::make_unique<PanelToasts>(m_shell->messenger());
        // Checked first because a load that has already ended would not send the signal again, and
        // the wait would run its full 5 seconds and fail.
        if (m_screen->loading()) {
            QSignalSpy loaded(m_screen.get(), &RetailScreenState::loaded);
            // QVERIFY leaves its function with a plain return, which a function returning a
            // reference can't have, hence the lambda. A timeout marks the test failed but leaves
            // only the lambda: open() still returns the screen.
            [&] { QVERIFY(loaded.wait(5000)); }();
        }
        return *m_screen;
    }
    // Searches the products the screen has loaded, so the tests use the sandbox's own prices and
    // stock.
    const Sku &sku(const QString &id)
    {
        for (const Sku &s : m_screen->skus()) {
            if (s.id == id)
                return s;
        }
        // Something to return by reference after a failed search. QFAIL below leaves only its
        // lambda, so the caller goes on with this blank product while the test is already marked
        // failed.
        static const Sku none;
        [&] { QFAIL(qPrintable(QStringLiteral("no SKU ") + id)); }();
        return none;
    }
    // Builds a line without adding it to the cart. No lotId stands for the automatic lot choice.
    CartLine line(const QString &skuId, qint64 qty, std::optional<QString> lotId = std::nullopt)
    {
        CartLine l;
        l.sku = sku(skuId);
        l.qty = qty;
        l.lotId = std::move(lotId);
        return l;
    }
    // Lines with the same comboId form one combo. comboPer is how many of this product one combo
    // takes: a qty of 2 with a per of 1 makes two combos.
    CartLine comboLine(const QString &skuId, qint64 qty, const QString &comboId, qint64 per)
    {
        CartLine l = line(skuId, qty);
        l.comboId = comboId;
        l.comboName = QStringLiteral("Combo nước");
        l.comboPer = per;
        return l;
    }
    // Replaces the lines of the current tab, whichever that is after addTab() or a switch. Writing
    // to the tab directly goes past the screen's own edit methods, so cartEdited() has to follow
    // for the list model and the totals to catch up.
    void setLines(QList<CartLine> lines)
    {
        m_screen->tab().lines = std::move(lines);
        m_screen->cartEdited();
    }
    // The checkout dialog answers with this reply (the sandbox is not asked to pay).
    void answerCheckout(const QVariantMap &reply) { m_dialogs->answer(QString(CheckoutDialogState::kKey), reply); }
    // The slots in tab bar order, so a comparison checks both which tabs are left and where they
    // stand.
    QList<qint64> tabSlots() const
    {
        QList<qint64> out;
        for (const RetailSaleTab &t : m_screen->tabs())
            out << t.slot;
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        useSandboxHome();
    }

    // Runs before each test function and each data row. The screen and socket of the previous run
    // are dropped before signing in again, because the screen was built on the objects of the
    // earlier sign-in.
    void init()
    {
        sandbox::reset();
        // The expected texts are the Vietnamese ones, so the locale can't be left to the machine
        // the test runs on.
        L10n::setLocale(QStringLiteral("vi"));
        m_toasts.reset();
        m_screen.reset();
        m_socket.reset();
        signInAtSandbox();
        m_socket = std::make_unique<SocketService>();
    }

    // Runs even when a test has returned early on a failed check, so a half-finished screen
    // doesn't stay alive into the next one.
    void cleanup()
    {
        m_toasts.reset();
        m_screen.reset();
    }

    void cleanupTestCase()
    {
        // The screen goes before the socket and the sign-in, as it holds references to both.
        m_screen.reset();
        m_socket.reset();
        releaseSignIn();
    }

    // ---- Entries

    void aComboIsOneCardAtItsFirstLine()
    {
        RetailScreenState &screen = open();
        // The combo's two lines stand apart, with a plain line between them.
        setLines({line(QStringLiteral("sku-coca"), 1), comboLine(QStringLiteral("sku-nuoc-suoi"), 2, QStringLiteral("v-combo-nuoc#1"), 1),
                  line(QStringLiteral("sku-keo-dua"), 1), comboLine(QStringLiteral("sku-tra-xanh"), 2, QStringLiteral("v-combo-nuoc#1"), 1)});
        CartLineListModel *entries = screen.cartLines();
        // Four cart lines make three entries: the combo's second line, at cart index 3, is folded
        // into the card at index 1.
        QCOMPARE(entries->rowCount(), 3);
        QCOMPARE(panelRole(entries, 0, CartLineListModel::KindRole).toString(), QStringLiteral("line"));
        QCOMPARE(panelRole(entries, 1, CartLineListModel::KindRole).toString(), QStringLiteral("combo"));
        // LineRole is an index into the cart, not the row. The two agree here only because the
        // folded line is the last one.
        QCOMPARE(panelRole(entries, 1, CartLineListModel::LineRole).toInt(), 1);
        QCOMPARE(panelRole(entries, 1, CartLineListModel::ComboMembersRole).toString(),
                 QStringLiteral("Nước suối Lavie 500ml ×2   •   Trà xanh không độ 455ml ×2"));
        // 10.000 + 12.000 a combo, 5.000 off: 17.000 each, two of them.
        QCOMPARE(panelRole(entries, 1, CartLineListModel::ComboCountRole).toInt(), 2);
        QCOMPARE(panelRole(entries, 1, CartLineListModel::ComboPerTextRole).toString(), QStringLiteral("17.000đ/combo"));
        QCOMPARE(panelRole(entries, 1, CartLineListModel::AmountTextRole).toString(), QStringLiteral("34.000đ"));
        QCOMPARE(panelRole(entries, 2, CartLineListModel::LineRole).toInt(), 2);
        QCOMPARE(screen.entryCountText(), QStringLiteral("3 mặt hàng"));
    }

    void theLotDropDown()
    {
        // Scripted before open(), so the reply is in place for whatever the screen reads while it
        // loads.
        sandbox::scriptReply("GET", QStringLiteral("/api/warehouse/lots"), panelLots());
        RetailScreenState &screen = open();
        // Three cases in one cart: a known lot, a lot that panelLots() doesn't have, and a product
        // without lots.
        setLines({line(QStringLiteral("sku-cf-hat-250"), 1, QStringLiteral("lot-b")),
                  line(QStringLiteral("sku-cf-hat-250"), 1, QStringLiteral("lot-gone")),
                  line(QStringLiteral("sku-coca"), 1)});
        CartLineListModel *entries = screen.cartLines();
        const QVariantList options = panelRole(entries, 0, CartLineListModel::LotOptionsRole).toList();
        // The three lots and the automatic choice in front of them. A lot with nothing on hand is
        // still listed.
        QCOMPARE(options.size(), 4);
        QCOMPARE(options[0].toMap().value(QStringLiteral("text")).toString(), QStringLiteral("FEFO tự động"));
        // The open list writes the date as the server sent it, 2027-01-01, and adds the stock. The
        // short form turns the same date into 01/01/27.
        QCOMPARE(options[1].toMap().value(QStringLiteral("text")).toString(), QStringLiteral("A1 · HSD 2027-01-01 · tồn 3"));
        QCOMPARE(options[2].toMap().value(QStringLiteral("text")).toString(), QStringLiteral("B1 · HSD không HSD · tồn 0"));
        // The closed box: the lot's number and expiry.
        QCOMPARE(options[1].toMap().value(QStringLiteral("short")).toString(), QStringLiteral("A1 · 01/01/27"));
        QCOMPARE(options[2].toMap().value(QStringLiteral("short")).toString(), QStringLiteral("B1 · không HSD"));
        // lot-b is the second lot, so with the automatic choice at 0 its index is 2.
        QCOMPARE(panelRole(entries, 0, CartLineListModel::LotIndexRole).toInt(), 2);
        // A lot that is not among the product's shows the automatic choice.
        QCOMPARE(panelRole(entries, 1, CartLineListModel::LotIndexRole).toInt(), 0);
        // A product without lots has no drop-down.
        QVERIFY(panelRole(entries, 2, CartLineListModel::LotOptionsRole).toList().isEmpty());
    }

    // ---- Quantity and lot

    void quantitySteps_data()
    {
        // In the row that ends with linesAfter 0, qtyAfter is not compared, since no line is left
        // to read.
        QTest::addColumn<qint64>("qty");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("linesAfter");
        QTest::addColumn<qint64>("qtyAfter");
        QTest::addColumn<QString>("toast");
        QTest::newRow("minus at 1 removes") << qint64(1) << -1 << 0 << qint64(0) << QString();
        QTest::newRow("minus") << qint64(3) << -1 << 1 << qint64(2) << QString();
        QTest::newRow("plus within stock") << qint64(8) << 1 << 1 << qint64(9) << QString();
        // Stock doesn't cap the quantity: 9 + 1 gives 10 against 9 in stock, and the cashier is
        // only told.
        QTest::newRow("plus over stock keeps and tells") << qint64(9) << 1 << 1 << qint64(10)
                                                         << QStringLiteral("Ly giữ nhiệt Tillora 500ml: vượt tồn hiển thị");
    }
    void quantitySteps()
    {
        QFETCH(qint64, qty);
        QFETCH(int, step);
        QFETCH(int, linesAfter);
        QFETCH(qint64, qtyAfter);
        QFETCH(QString, toast);
        RetailScreenState &screen = open();
        // 9 cups in stock.
        setLines({line(QStringLiteral("sku-ly-giu-nhiet"), qty)});
        // The first argument is the line's index in the cart, the second the difference to add,
        // not the new quantity.
        screen.changeQty(0, step);
        QCOMPARE(screen.cart().size(), linesAfter);
        // first() on an empty list is not allowed, so the quantity is read only when a line should
        // remain.
        if (linesAfter)
            QCOMPARE(screen.cart().first().qty, qtyAfter);
        // The whole list is compared, so an unexpected toast in the quiet rows fails as well.
        QCOMPARE(m_toasts->texts, toast.isEmpty() ? QStringList{} : QStringList{toast});
        // A notice, not an error.
        QVERIFY(!m_toasts->errors.contains(true));
    }

    void aLotChange_data()
    {
        // The quantity is 5 in each row. It is cut down only by a lot that has something on hand
        // but less than that: lot-a gives 3. A lot with 0 on hand would otherwise cut the line to
        // nothing, so it leaves the 5 alone.
        QTest::addColumn<QString>("lot");
        QTest::addColumn<qint64>("qtyAfter");
        QTest::newRow("3 on hand for 5") << QStringLiteral("lot-a") << qint64(3);
        QTest::newRow("none on hand keeps") << QStringLiteral("lot-b") << qint64(5);
        QTest::newRow("plenty keeps") << QStringLiteral("lot-c") << qint64(5);
        // Automatic: the product's stock (42) counts.
        QTest::newRow("automatic") << QString() << qint64(5);
    }
    void aLotChange()
    {
        QFETCH(QString, lot);
        QFETCH(qint64, qtyAfter);
        sandbox::scriptReply("GET", QStringLiteral("/api/warehouse/lots"), panelLots());
        RetailScreenState &screen = open();
        // The line starts on lot-c, so the "plenty keeps" row picks the lot it already has, and
        // even then the voucher is dropped.
        CartLine l = line(QStringLiteral("sku-cf-hat-250"), 5, QStringLiteral("lot-c"));
        l.voucherId = QStringLiteral("v-cf-hat");
        setLines({l});
        screen.changeLot(0, lot);
        const CartLine &after = screen.cart().first();
        // An unset lot and an empty one count as the same here: both mean the automatic choice.
        QCOMPARE(after.lotId.value_or(QString()), lot);
        QCOMPARE(after.qty, qtyAfter);
        QVERIFY(!after.voucherId);
    }

    // ---- Price override

    void thePinIsAskedOncePerTab()
    {
        // Follows one PIN through three price changes. The dialog host's asked list keeps growing
        // over the whole test, so its size tells how many dialogs each step added.
        RetailScreenState &screen = open();
        setLines({line(QStringLiteral("sku-coca"), 2), line(QStringLiteral("sku-bia-sg"), 1)});
        // Answers are matched by dialog key. Both are given up front because linePrice() opens the
        // PIN dialog and then the price dialog within a single call.
        m_dialogs->answer(QString(ManagerPinDialogState::kKey), QStringLiteral("8642"));
        m_dialogs->answer(QString(LinePriceDialogState::kKey), 12000.0);
        runTask(screen.linePrice(0));
        QCOMPARE(m_dialogs->asked.size(), 2);
        QCOMPARE(m_dialogs->asked[0].state.value(QStringLiteral("message")).toString(),
                 QStringLiteral("Chỉnh giá bán \"Coca-Cola lon 330ml\" — cần PIN Quản lý/Admin."));
        QCOMPARE(screen.cart()[0].priceOverride, std::optional<double>(12000));
        // The PIN is stored on the tab, which is what lets the next change skip the question.
        QCOMPARE(screen.tab().securityPin, std::optional<QString>(QStringLiteral("8642")));
        QCOMPARE(panelRole(screen.cartLines(), 0, CartLineListModel::HasOverrideRole).toBool(), true);
        // 2 cans at the overridden 12.000 make 24.000, so the amount follows the override and not
        // the list price of 15.000.
        QCOMPARE(panelRole(screen.cartLines(), 0, CartLineListModel::AmountTextRole).toString(), QStringLiteral("24.000đ"));

        // The second change on the tab asks no PIN.
        m_dialogs->answer(QString(LinePriceDialogState::kKey), 18000.0);
        runTask(screen.linePrice(1));
        // Only one dialog more than before, and it is the price dialog.
        QCOMPARE(m_dialogs->asked.size(), 3);
        QCOMPARE(m_dialogs->asked[2].key, QString(LinePriceDialogState::kKey));

        // Another tab asks again.
        screen.addTab();
        // addTab() has made the new tab the current one, so these lines go there and the first tab
        // keeps its own.
        setLines({line(QStringLiteral("sku-coca"), 1)});
        // Dismissing the PIN ends the change: the price dialog isn't opened, and neither an
        // override nor a PIN is stored.
        m_dialogs->dismiss(QString(ManagerPinDialogState::kKey));
        runTask(screen.linePrice(0));
        QCOMPARE(m_dialogs->asked.last().key, QString(ManagerPinDialogState::kKey));
        QVERIFY(!screen.cart()[0].priceOverride);
        QVERIFY(!screen.tab().securityPin);
    }

    void backToTheListPrice_data()
    {
        QTest::addColumn<double>("answer");
        // 15.000 is the list price of sku-coca. Typing it clears the override instead of storing
        // one equal to the list price.
        QTest::newRow("the list price typed") << 15000.0;
        // A negative answer is how the price dialog reports its "Về giá gốc" choice. It must not
        // be taken for a price.
        QTest::newRow("Về giá gốc") << -1.0;
    }
    void backToTheListPrice()
    {
        QFETCH(double, answer);
        RetailScreenState &screen = open();
        CartLine l = line(QStringLiteral("sku-coca"), 1);
        l.priceOverride = 9000;
        setLines({l});
        // With a PIN already on the tab, linePrice() goes straight to the price dialog, the only
        // one answered here.
        screen.tab().securityPin = QStringLiteral("8642");
        m_dialogs->answer(QString(LinePriceDialogState::kKey), answer);
        runTask(screen.linePrice(0));
        QVERIFY(!screen.cart()[0].priceOverride);
        QCOMPARE(panelRole(screen.cartLines(), 0, CartLineListModel::HasOverrideRole).toBool(), false);
    }

    void aComboLineHasNoPriceChip()
    {
        RetailScreenState &screen = open();
        setLines({comboLine(QStringLiteral("sku-nuoc-suoi"), 1, QStringLiteral("v-combo-nuoc#1"), 1),
                  comboLine(QStringLiteral("sku-tra-xanh"), 1, QStringLiteral("v-combo-nuoc#1"), 1)});
        // A combo's price belongs to the whole card, so a single member line can't be overridden:
        // the call ends before the PIN or the price dialog.
        runTask(screen.linePrice(0));
        QVERIFY(m_dialogs->asked.isEmpty());
    }

    void thePinNeverReachesASavedCart()
    {
        RetailScreenState &screen = open();
        CartLine l = line(QStringLiteral("sku-coca"), 1);
        l.priceOverride = 9000;
        l.note = QStringLiteral("lạnh");
        setLines({l});
        screen.tab().securityPin = QStringLiteral("8642");
        // Checked first on the snapshot alone, then below on the body that is really sent, as the
        // two could differ.
        const Json snapshot = RetailRealtimeBinding::cartSnapshot(screen.tab());
        QVERIFY(!QString::fromStdString(snapshot.dump()).contains(QStringLiteral("8642")));
        QCOMPARE(snapshot["lines"][0]["price_override"], Json(9000));
        // The save before a checkout carries the override, never the PIN; the checkout gets the PIN.
        sandbox::clearRequests();
        // Dismissed, so no payment ends the sale and the tab still has its PIN to compare at the
        // end.
        m_dialogs->dismiss(QString(CheckoutDialogState::kKey));
        runTask(screen.runCheckout());
        const QList<Json> saves = sandbox::logged("POST", QStringLiteral("/api/retail/cart/1"));
        // The save goes out before the dialog opens, so there is exactly one even though the
        // checkout was dismissed.
        QCOMPARE(saves.size(), 1);
        // The cart itself, not the device id beside it, whose microseconds may hold any four digits.
        Json body = sandbox::bodyOf(saves.first());
        QVERIFY(!body.contains("security_pin"));
        const QString sent = QString::fromStdString(body["snapshot"].dump());
        QVERIFY(sent.contains(QStringLiteral("\"price_override\":9000")));
        QVERIFY2(!sent.contains(QStringLiteral("8642")), qPrintable(sent));
        QCOMPARE(m_dialogs->asked.last().state.value(QStringLiteral("headerTitle")).toString(), QStringLiteral("Checkout RT01"));
        QCOMPARE(screen.tab().securityPin, std::optional<QString>(QStringLiteral("8642")));
    }

    // ---- Clearing and the footer

    void clearingKeepsTheCustomer()
    {
        RetailScreenState &screen = open();
        setLines({line(QStringLiteral("sku-coca"), 2)});
        // This reference is read again after clearCart(), so the test relies on the tab being
        // emptied in place and not replaced.
        RetailSaleTab &tab = screen.tab();
        tab.customer = screen.customers().first();
        tab.manualDiscount = 5000;
        tab.orderVoucherId = QStringLiteral("v-happy-hour");
        tab.note = QStringLiteral("giao sau");
        tab.securityPin = QStringLiteral("8642");
        screen.cartEdited();
        // Payable first, so the canPay() check at the end shows the effect of clearing and not of
        // some other lock.
        QVERIFY(screen.canPay());
        screen.clearCart();
        QVERIFY(screen.cart().isEmpty());
        QCOMPARE(tab.manualDiscount, 0.0);
        QVERIFY(!tab.orderVoucherId);
        QVERIFY(tab.note.isEmpty());
        QVERIFY(!tab.securityPin);
        // The customer is what sets clearing apart from closing the only tab or a settled
        // checkout, which both drop the customer too.
        QCOMPARE(tab.customer->id, screen.customers().first().id);
        QVERIFY(!screen.canPay());
        QCOMPARE(screen.entryCountText(), QStringLiteral("0 mặt hàng"));
    }

    void noShiftNoPaying()
    {
        RetailScreenState &screen = open(false);
        QVERIFY(screen.salesLocked());
        setLines({line(QStringLiteral("sku-coca"), 1)});
        // The cart does have a line, so it is the missing shift that makes canPay() false.
        QVERIFY(screen.hasLines());
        QVERIFY(!screen.canPay());
        // "In" sends nothing and says nothing.
        sandbox::clearRequests();
        screen.printPreview();
        // printPreview() doesn't hand back a task to wait for. One turn of the event loop gives a
        // wrongly started request the chance to show up in the log.
        QTest::qWait(0);
        QVERIFY(sandbox::logged("POST", QStringLiteral("/api/retail/receipt/preview/print")).isEmpty());
        QVERIFY(m_toasts->texts.isEmpty());
        // Paying tells and opens the shift dialog.
        runTask(screen.runCheckout());
        QCOMPARE(m_toasts->texts, QStringList{QStringLiteral("Cần mở ca làm việc trước khi bán hàng.")});
        // Polled, so it doesn't matter whether the shift dialog opens before or after the checkout
        // task ends.
        QTRY_COMPARE(m_dialogs->asked.size(), 1);
        QCOMPARE(m_dialogs->asked.first().key, QStringLiteral("shift/shift-dialog"));
    }

    // The screen closed while the shift is read again after its dialog: that read's reply takes the
    // closed screen no further (it went on to ask the server from the freed screen).
    void closedWhileTheShiftIsReadAgain()
    {
        RetailScreenState &screen = open(false);
        const QString path = QStringLiteral("/api/shifts/current");
        bool closed = false;
        // Runs when the shift dialog opens. The first read is over by then, so the hold catches
        // only the second one.
        m_dialogs->script(QStringLiteral("shift/shift-dialog"), [&closed, &path](DialogState &dialog) {
            sandbox::hold("GET", path); // the read after the dialog, until the screen has gone
            closed = true;
            dialog.cancel();
        });
        screen.openShiftDialog(); // read, the dialog, read again
        QTRY_VERIFY_WITH_TIMEOUT(closed, 10000);
        // The spy watches the provider, which lives on after the screen: it is the sign that the
        // late reply has been handled.
        QSignalSpy read(m_scope->pos(), &PosProvider::shiftChanged);
        m_screen.reset();
        // release() returns how many held requests it let go. It is tried until that is 1, since
        // the second read may not have reached the sandbox yet when the screen goes.
        QVERIFY(QTest::qWaitFor([&path] { return sandbox::release("GET", path) == 1; }, 10000));
        QTRY_VERIFY_WITH_TIMEOUT(!read.isEmpty(), 10000);
        // The baseline already contains the reads made so far. Any further read would mean the
        // closed screen had carried on.
        const qsizetype reads = sandbox::logged("GET", path).size();
        runTask(m_api->pos().getTables()); // a round trip behind anything the reply set off
        QCOMPARE(sandbox::logged("GET", path).size(), reads);
    }

    void theManualDiscount_data()
    {
        QTest::addColumn<double>("answer");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("pay");
        // Two cans at 15.000 make 30.000, so 5.000 off leaves 25.000 to pay.
        QTest::newRow("some") << 5000.0 << QStringLiteral("-5.000đ") << QStringLiteral("25.000đ");
        // A negative answer is stored as 0, and the row then shows "Thêm", as it does with no
        // discount, instead of an amount.
        QTest::newRow("negative stores 0") << -3000.0 << QStringLiteral("Thêm") << QStringLiteral("30.000đ");
        // The discount is kept as typed, 50.000, and only the sum to pay stops at 0.
        QTest::newRow("above the total pays 0") << 50000.0 << QStringLiteral("-50.000đ") << QStringLiteral("0đ");
    }
    void theManualDiscount()
    {
        QFETCH(double, answer);
        QFETCH(QString, row);
        QFETCH(QString, pay);
        RetailScreenState &screen = open();
        setLines({line(QStringLiteral("sku-coca"), 2)});
        m_dialogs->answer(QString(ManualDiscountDialogState::kKey), answer);
        runTask(screen.manualDiscount());
        QCOMPARE(screen.discountText(), row);
        QCOMPARE(screen.payText(), pay);
        QVERIFY(screen.tab().manualDiscount >= 0);
    }

    // ---- Tabs

    void closingTabs_data()
    {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<qint64>("current");
        QTest::addColumn<qint64>("closed");
        QTest::addColumn<QList<qint64>>("slotsAfter");
        QTest::addColumn<qint64>("currentAfter");
        QTest::newRow("the only tab stays, emptied") << 1 << qint64(1) << qint64(1) << QList<qint64>{1} << qint64(1);
        // When the current tab closes, its left neighbour takes over: closing 2 of 1, 2, 3 leads
        // to 1. The first tab has none, so the tab after it takes over, as in the next row.
        // Closing another tab leaves the current one alone.
        QTest::newRow("the current 2nd of 3") << 3 << qint64(2) << qint64(2) << QList<qint64>{1, 3} << qint64(1);
        QTest::newRow("the current first") << 3 << qint64(1) << qint64(1) << QList<qint64>{2, 3} << qint64(2);
        QTest::newRow("another than the current") << 3 << qint64(3) << qint64(1) << QList<qint64>{2, 3} << qint64(3);
    }
    void closingTabs()
    {
        QFETCH(int, tabs);
        QFETCH(qint64, current);
        QFETCH(qint64, closed);
        QFETCH(QList<qint64>, slotsAfter);
        QFETCH(qint64, currentAfter);
        RetailScreenState &screen = open();
        // Starts at 1 because open() already gives the tab with slot 1.
        for (int i = 1; i < tabs; ++i)
            screen.addTab();
        // Each tab needs a line, or closing it would not ask. The customer is there so that the
        // single-tab case can show that it is dropped.
        for (RetailSaleTab &t : screen.tabsForEdit()) {
            CartLine l = line(QStringLiteral("sku-coca"), t.slot);
            t.lines = {l};
            t.customer = screen.customers().first();
        }
        runTask(screen.openTabAsked(current));
        QCOMPARE(screen.tab().slot, current);
        // Empties the log here, so a DELETE found later can only come from the closing.
        sandbox::clearRequests();
        // Declined first: nothing changes.
        m_dialogs->answer(QString(ConfirmDialogState::kKey), false);
        runTask(screen.closeTabAsked(closed));
        QCOMPARE(screen.tabs().size(), tabs);
        // The message counts entries, not pieces: slot 2 holds 2 cans and still reads "1 mặt
        // hàng". The slot is padded to two digits, so 1 becomes 01.
        QCOMPARE(m_dialogs->asked.last().state.value(QStringLiteral("message")).toString(),
                 QStringLiteral("Hóa đơn %1 đang có 1 mặt hàng. Xóa toàn bộ giỏ này? Thao tác không thể hoàn tác.")
                     .arg(closed, 2, 10, QLatin1Char('0')));
        m_dialogs->answer(QString(ConfirmDialogState::kKey), true);
        runTask(screen.closeTabAsked(closed));
        QCOMPARE(tabSlots(), slotsAfter);
        QCOMPARE(screen.tab().slot, currentAfter);
        // The last tab can't go away: it keeps slot 1 and loses its lines and customer, and no
        // DELETE is sent for it.
        if (tabs == 1) {
            QVERIFY(screen.cart().isEmpty());
            QVERIFY(!screen.tab().customer);
            QVERIFY(sandbox::logged("DELETE", QStringLiteral("/api/retail/cart/1")).isEmpty());
        } else {
            // Polled, because the DELETE may reach the sandbox after closeTabAsked() has ended.
            QTRY_COMPARE(sandbox::logged("DELETE", QStringLiteral("/api/retail/cart/%1").arg(closed)).size(), 1);
        }
    }

    void anEmptyTabClosesWithoutAsking()
    {
        RetailScreenState &screen = open();
        screen.addTab();
        runTask(screen.closeTabAsked(2));
        QVERIFY(m_dialogs->asked.isEmpty());
        QCOMPARE(tabSlots(), QList<qint64>{1});
        // A new tab takes a number never used here.
        screen.addTab();
        // Slot 2 is free again but isn't reused: the next number is 3.
        QCOMPARE(tabSlots(), (QList<qint64>{1, 3}));
        QCOMPARE(screen.tab().slot, 3);
    }

    void aTabAnotherDeviceHoldsIsConfirmed()
    {
        RetailScreenState &screen = open();
        screen.addTab();
        // The current tab is slot 2, and slot 1 is marked as open on a device with another id.
        screen.tabsForEdit()[0].activeDevices = {QStringLiteral("rt-other")};
        QVERIFY(screen.tabChips()[0].toMap().value(QStringLiteral("otherDevice")).toBool());
        m_dialogs->answer(QString(ConfirmDialogState::kKey), false);
        runTask(screen.openTabAsked(1));
        // After the refusal the screen stays on slot 2. Only the confirmed second try below moves
        // it to slot 1.
        QCOMPARE(screen.tab().slot, 2);
        QCOMPARE(m_dialogs->asked.last().state.value(QStringLiteral("title")).toString(),
                 QStringLiteral("Giỏ đang được mở ở thiết bị khác"));
        m_dialogs->answer(QString(ConfirmDialogState::kKey), true);
        runTask(screen.openTabAsked(1));
        QCOMPARE(screen.tab().slot, 1);
        // Only this device: no question.
        screen.tabsForEdit()[1].activeDevices = {screen.deviceId()};
        runTask(screen.openTabAsked(2));
        QCOMPARE(screen.tab().slot, 2);
        // Still the two questions from slot 1, so opening slot 2 added none.
        QCOMPARE(m_dialogs->asked.size(), 2);
    }

    // ---- Checkout

    void checkoutReplies_data()
    {
        QTest::addColumn<QVariantMap>("reply");
        QTest::addColumn<bool>("emptied");
        QTest::addColumn<QStringList>("toasts");
        // The toast shows the total from the reply, 30.000, even though the cart would come to
        // 27.000 with the customer's discount.
        QTest::newRow("paid") << QVariantMap{{"id", "o-1"}, {"total", 30000}} << true
                              << QStringList{QStringLiteral("Đã thanh toán 30.000đ")};
        // Without a total in the reply: the cart's, 30.000đ less the customer's 10 %.
        QTest::newRow("only a bill number") << QVariantMap{{"bill_no", " HD-7 "}} << true
                                            << QStringList{QStringLiteral("Đã thanh toán 27.000đ")};
        // An id alone isn't enough when the reply says fully_settled is false. When that field is
        // absent, as in the rows above, the sale counts as settled.
        QTest::newRow("not settled keeps the cart")
            << QVariantMap{{"id", "o-1"}, {"fully_settled", false}} << false
            << QStringList{QStringLiteral("Chưa xác nhận được hóa đơn đã thanh toán — giỏ hàng được giữ lại. Vui "
                                          "lòng kiểm tra Lịch sử.")};
        // The opposite case: a total but none of id, order_id or bill_no. Without one of them the
        // sale isn't taken as paid.
        QTest::newRow("no bill id keeps the cart")
            << QVariantMap{{"total", 30000}} << false
            << QStringList{QStringLiteral("Chưa xác nhận được hóa đơn đã thanh toán — giỏ hàng được giữ lại. Vui "
                                          "lòng kiểm tra Lịch sử.")};
        // The sale is paid, so the cart is emptied although printing failed. The printer's message
        // is trimmed before it goes into the second toast.
        QTest::newRow("a print error shows both")
            << QVariantMap{{"order_id", "o-2"}, {"total", 28000}, {"print_error", " Máy in hết giấy "}} << true
            << QStringList{QStringLiteral("Đã thanh toán 28.000đ"),
                           QStringLiteral("Đã thanh toán, nhưng chưa in được: Máy in hết giấy")};
    }
    void checkoutReplies()
    {
        QFETCH(QVariantMap, reply);
        QFETCH(bool, emptied);
        QFETCH(QStringList, toasts);
        RetailScreenState &screen = open();
        setLines({line(QStringLiteral("sku-coca"), 2)});
        screen.tab().securityPin = QStringLiteral("8642");
        screen.tab().customer = screen.customers().first();
        answerCheckout(reply);
        runTask(screen.runCheckout());
        QCOMPARE(screen.cart().isEmpty(), emptied);
        // The PIN, the customer and the lines go together after a settled sale, and stay together
        // otherwise so that the cashier can try again.
        QCOMPARE(screen.tab().securityPin.has_value(), !emptied);
        QCOMPARE(screen.tab().customer.has_value(), !emptied);
        QCOMPARE(m_toasts->texts, toasts);
        QVERIFY(!screen.checkingOut());
    }

    // A bank QR after a cash part asks for what is due now, and says so itself.
    void aQrForWhatIsDueNow()
    {
        // The screen itself isn't used: open() sets up the session with its shift, and the calls
        // below go straight to the API.
        RetailScreenState &screen = open();
        Q_UNUSED(screen);
        Json draft = Json::parse(R"({"client_request_id":"qr-part","items":[{"sku_id":"sku-coca","qty":2}],
                                     "voucher_id":null,"customer":null,"customer_id":null,"manual_discount":0,
                                     "note":"","selected_combos":[]})");
        const Json order = runTask(m_api->retail().createRetailDraft(draft));
        const QString id = retailS(at(order, "order_id"));
        QVERIFY(!id.isEmpty());
        const Json part = runTask(m_api->retail().orderPaymentQr(id, QStringLiteral("bank"), 10000));
        QCOMPARE(retailN(at(part, "amount")).toInt(), 10000);
        // Without an amount the QR is for all that is due. Asking for 10.000 above paid nothing,
        // so this one is still for the full 30.000.
        const Json whole = runTask(m_api->retail().orderPaymentQr(id, QStringLiteral("bank")));
        QCOMPARE(retailN(at(whole, "amount")).toInt(), 30000);
    }

    // The amount asked is the server's: without its figures for this cart, no checkout dialog opens.
    void noCheckoutWithoutTheServersFigures()
    {
        RetailScreenState &screen = open();
        // Scripted after open(), so the load isn't touched. The error repeats 20 times because
        // editing the cart may ask for figures too, and a retry must not find a working answer.
        sandbox::script(Json{{"method", "POST"}, {"path", "/api/retail/discount-preview"}, {"status", 503},
                             {"body", {{"error", "Bận"}}}, {"times", 20}});
        setLines({line(QStringLiteral("sku-coca"), 2)});
        runTask(screen.runCheckout());
        QVERIFY(m_dialogs->asked.isEmpty());
        // Only the last toast is compared, as the failing previews may have shown others before
        // it.
        QCOMPARE(m_toasts->texts.last(), QStringLiteral("Chưa xác nhận được tổng tiền với máy chủ. Vui lòng thử lại."));
        QVERIFY(!screen.checkingOut());
    }

    void checkoutOfSlot3SendsItsSlotAndVersion()
    {
        RetailScreenState &screen = open();
        screen.addTab();
        screen.addTab();
        setLines({line(QStringLiteral("sku-coca"), 1), comboLine(QStringLiteral("sku-nuoc-suoi"), 1, QStringLiteral("v-combo-nuoc#4"), 1),
                  comboLine(QStringLiteral("sku-tra-xanh"), 1, QStringLiteral("v-combo-nuoc#4"), 1)});
        QCOMPARE(screen.tab().slot, 3);
        // A double press: one save, one dialog.
        sandbox::clearRequests();
        m_dialogs->dismiss(QString(CheckoutDialogState::kKey));
        QSignalSpy ended(&screen, &RetailScreenState::checkingOutChanged);
        // The second call comes before the event loop has run, so checkingOut() has to be set
        // within the first call itself to stop it.
        screen.checkout();
        screen.checkout();
        QVERIFY(screen.checkingOut());
        QTRY_VERIFY(!screen.checkingOut());
        QCOMPARE(m_dialogs->asked.size(), 1);
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/retail/cart/3")).size(), 1);
        // The first save moves the tab to version 1. The second checkout below saves again, which
        // is why its arguments carry version 2.
        QCOMPARE(screen.tab().version, 1);
        const QVariantMap asked = m_dialogs->asked.first().state;
        QCOMPARE(asked.value(QStringLiteral("headerTitle")).toString(), QStringLiteral("Checkout RT03"));
        // A dismissed checkout leaves all three lines in the cart.
        QCOMPARE(screen.cart().size(), 3);

        // The next checkout carries the slot, the version the save gave and the combos.
        CheckoutArgs seen;
        // The cast relies on the key: this script runs only for the checkout dialog. The arguments
        // are copied out because the dialog may be gone once the checkout ends.
        m_dialogs->script(QString(CheckoutDialogState::kKey), [&seen](DialogState &dialog) {
            seen = static_cast<CheckoutDialogState &>(dialog).args();
            dialog.cancel();
        });
        runTask(screen.runCheckout());
        QCOMPARE(seen.cartSlot, std::optional<qint64>(3));
        QCOMPARE(seen.cartVersion, std::optional<qint64>(2));
        QCOMPARE(seen.billLabel, QStringLiteral("RT03"));
        // The voucher id without its "#4" suffix, and just once although two lines belong to the
        // combo.
        QCOMPARE(seen.selectedCombos, QStringList{QStringLiteral("v-combo-nuoc")});
        QCOMPARE(seen.lines.size(), 3);
        // 15.000 + the combo 22.000 less 5.000.
        QCOMPARE(seen.subtotal, 37000.0);
        // 15.000 + 10.000 + 12.000 is the subtotal of 37.000. The combo's 5.000 comes off only in
        // the total, 32.000.
        QCOMPARE(seen.total, 32000.0);
    }

    // ---- Provisional receipt

    void theProvisionalReceipt()
    {
        RetailScreenState &screen = open();
        setLines({line(QStringLiteral("sku-coca"), 2)});
        screen.tab().note = QStringLiteral("khách lấy sau");
        sandbox::clearRequests();
        screen.printPreview();
        // printPreview() returns before the server has answered, so the toast is waited for. Its
        // arrival also means the request is in the log read next.
        QTRY_COMPARE(m_toasts->texts, QStringList{QStringLiteral("Đã gửi lệnh in tạm tính.")});
        const QList<Json> sent = sandbox::logged("POST", QStringLiteral("/api/retail/receipt/preview/print"));
        QCOMPARE(sent.size(), 1);
        const Json body = sandbox::bodyOf(sent.first());
        QCOMPARE(body["items"][0]["sku_id"], Json("sku-coca"));
        QCOMPARE(body["note"], Json("khách lấy sau"));
        // No customer was chosen: the field is sent as null.
        QVERIFY(body["customer"].is_null());

        sandbox::scriptReply("POST", QStringLiteral("/api/retail/receipt/preview/print"),
                             Json{{"error", "Exception: Máy in không phản hồi"}}, 0, 502);
        screen.printPreview();
        // The second toast joins the success toast from above, so the list holds two and last() is
        // the failure.
        QTRY_COMPARE(m_toasts->texts.size(), 2);
        QVERIFY(m_toasts->errors.last());
        // The server's text starts with "Exception: ", a technical prefix that is cut before the
        // cashier sees the message.
        QVERIFY(!m_toasts->texts.last().startsWith(QStringLiteral("Exception: ")));
    }
};

// Supplies main(), which runs the private slots in the order they are declared, with init() and
// cleanup() around each. The moc file is included below because a class with Q_OBJECT is declared
// in this source file and not in a header.
QTEST_MAIN(TestRetailCartPanel)
#include "tst_retail_cart_panel.moc"
