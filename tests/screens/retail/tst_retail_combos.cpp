// ctest-label: integration
// Combos on the counter with the sandbox's combo vouchers: the combo bar, the picker over every retail
// SKU the combo takes (the loaded ones when that read fails), the shift rule, and a combo in the cart
// counted up (never past the stock), down to nothing, edited and removed.
#include "l10n.h"
#include "retail_screen_state.h"
#include "screens/menu_picker/combo_picker_dialog_state.h"
#include "screens/shift/shift_dialog_state.h"
#include "services/api/pos_api.h"
#include "services/socket_service.h"
#include "support/fake_debouncer_time.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_messenger.h"

#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest/QTest>

namespace {

// `perCombo` holds the quantities inside one combo and `count` says how many combos were picked,
// so a cart line ends up as qty times count: coca 1 with count 2 becomes 2 cans.
QVariantMap comboAnswer(const QList<std::pair<const char *, int>> &perCombo, int count)
{
    QVariantList entries;
    for (const auto &[id, qty] : perCombo)
        entries.append(QVariantMap{{QStringLiteral("id"), QString::fromLatin1(id)}, {QStringLiteral("qty"), qty}});
    return QVariantMap{{QStringLiteral("perCombo"), entries}, {QStringLiteral("count"), count}};
}

} // namespace

class TestRetailCombos : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    FakeDebouncerTime m_time;
    // Declared ahead of the screen, which is built on it, so that implicit destruction takes the
    // screen first.
    std::unique_ptr<SocketService> m_socket;
    std::unique_ptr<RetailScreenState> m_screen;
    // Filled in step with `m_toastErrors`: the same index in both lists is the same toast.
    QStringList m_toastTexts;
    QList<bool> m_toastErrors;

    // Replaces any earlier screen, so a reference from a previous call dangles once this one
    // returns.
    RetailScreenState &openCounter(bool withShift = true)
    {
        if (withShift) {
            Json counts = Json::object();
            // The shift is opened before the screen exists, so that the screen's first load can
            // already find it.
            runTask(m_api->pos().openShiftCounts(false, counts, 0, QStringLiteral("morning")));
        }
        m_screen = std::make_unique<RetailScreenState>(*m_api, *m_scope->auth(), *m_scope->pos(), *m_store, *m_shell,
                                                       *m_socket, RetailScreenTiming{m_time.clock(), m_time.timers()});
        // If loading has already ended, no `loaded` signal is left to come and the wait would run
        // its full five seconds and fail.
        if (m_screen->loading()) {
            QSignalSpy loaded(m_screen.get(), &RetailScreenState::loaded);
            // On failure QVERIFY does a bare `return`, which a function returning a reference
            // cannot contain. The lambda takes that return, so a timeout is recorded but the
            // function still goes on.
            [&] { QVERIFY(loaded.wait(5000)); }();
        }
        // The screen is the context object, so the connection ends with it and a second call in
        // one test does not record each toast twice. Toasts shown while loading are not recorded,
        // as this connects afterwards.
        QObject::connect(&m_shell->messenger(), &AppMessenger::serialChanged, m_screen.get(), [this] {
            m_toastTexts << m_shell->messenger().title();
            m_toastErrors << m_shell->messenger().isError();
        });
        return *m_screen;
    }
    // Returns a copy, which a test may alter without touching the screen's own list. An unknown id
    // gives a default voucher and no failure here.
    RetailVoucher voucher(const QString &id) const
    {
        for (const RetailVoucher &v : m_screen->vouchers()) {
            if (v.id == id)
                return v;
        }
        return {};
    }
    // One "sku:qty:comboId" string per cart line, in cart order; a line outside a combo ends with
    // a bare colon.
    QStringList lines() const
    {
        QStringList out;
        for (const CartLine &l : m_screen->tab().lines)
            out << l.sku.id + u':' + QString::number(l.qty) + u':' + l.comboId.value_or(QString());
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        useSandboxHome();
    }
    void init()
    {
        sandbox::reset();
        // The expected chips, toasts and prices are Vietnamese literals, so the locale must be
        // fixed before the screen makes any text.
        L10n::setLocale(QStringLiteral("vi"));
        m_screen.reset();
        m_socket.reset();
        m_toastTexts.clear();
        m_toastErrors.clear();
        signInAtSandbox();
        m_socket = std::make_unique<SocketService>();
    }
    void cleanup() { m_screen.reset(); }
    void cleanupTestCase()
    {
        // The screen was built from the socket and the signed-in services, so it has to go before
        // both.
        m_screen.reset();
        m_socket.reset();
        releaseSignIn();
    }

    void theBarOffersTheRunningCombos()
    {
        RetailScreenState &screen = openCounter();
        QStringList chips;
        for (const QVariant &c : screen.comboChips())
            chips << c.toMap().value("text").toString();
        // The paused one is not offered.
        QCOMPARE(chips, (QStringList{QStringLiteral("Combo quà 3 món (COMBO3) · chọn 3"),
                                     QStringLiteral("Combo 2 nước đóng chai (NUOC2) · chọn 2")}));
    }

    void aComboGoesInAsItsLinesAndIsPricedAsOne()
    {
        RetailScreenState &screen = openCounter();
        // Drops the requests made while the counter was loading, so that the single SKU read
        // counted below is the picker's own.
        sandbox::clearRequests();
        QStringList offered;
        // The handler runs when the picker is asked for and writes to `offered` by reference; this
        // is fine because `runTask` finishes while the list is still in scope.
        m_dialogs->script(QString(ComboPickerDialogState::kKey), [&offered](DialogState &dialog) {
            for (const Sku &s : static_cast<ComboPickerDialogState &>(dialog).offered())
                offered << s.id;
            dialog.finish(comboAnswer({{"sku-nuoc-suoi", 1}, {"sku-coca", 1}}, 2));
        });
        runTask(screen.openComboPicker(voucher(QStringLiteral("v-combo-nuoc"))));
        // Every retail SKU in one read, and only those the combo takes.
        const QList<Json> reads = sandbox::logged("GET", QStringLiteral("/api/skus"));
        QCOMPARE(reads.size(), 1);
        QCOMPARE(QUrlQuery(qstr(reads.first()["query"].get<std::string>())).queryItemValue(QStringLiteral("limit")),
                 QStringLiteral("2000"));
        QCOMPARE(offered, (QStringList{"sku-nuoc-suoi", "sku-coca", "sku-tra-xanh"}));
        // Two combos of one each make two of each bottle. Both lines share the id made of the
        // voucher id, `#` and a number that starts at 0.
        QCOMPARE(lines(), (QStringList{"sku-nuoc-suoi:2:v-combo-nuoc#0", "sku-coca:2:v-combo-nuoc#0"}));
        QCOMPARE(screen.tab().lines.first().comboName, std::optional<QString>(QStringLiteral("Combo 2 nước đóng chai (NUOC2)")));
        // With 10.000đ off and 40.000đ to pay, the four bottles come to 50.000đ before the combo
        // price.
        QCOMPARE(screen.totals().comboDiscount, 10000.0);
        QCOMPARE(screen.payText(), QStringLiteral("40.000đ"));

        // One more; one past the stock is refused by name; then down to nothing.
        screen.changeComboCount(QStringLiteral("v-combo-nuoc#0"), 1);
        QCOMPARE(lines(), (QStringList{"sku-nuoc-suoi:3:v-combo-nuoc#0", "sku-coca:3:v-combo-nuoc#0"}));
        // Written straight into the cart to reach the stock limit without dozens of presses.
        screen.tab().lines.last().qty = 96; // all the cans in stock
        screen.changeComboCount(QStringLiteral("v-combo-nuoc#0"), 1);
        // The water line stays at 3 although only the cola ran short: a refused step changes no
        // line of the combo.
        QCOMPARE(lines(), (QStringList{"sku-nuoc-suoi:3:v-combo-nuoc#0", "sku-coca:96:v-combo-nuoc#0"}));
        QCOMPARE(m_toastTexts, QStringList{QStringLiteral("Không đủ tồn cho Coca-Cola lon 330ml")});
        QCOMPARE(m_toastErrors, QList<bool>{true});
        // Level with the water again, so that three steps down bring both lines to zero together.
        screen.tab().lines.last().qty = 3;
        for (int i = 0; i < 3; ++i)
            screen.changeComboCount(QStringLiteral("v-combo-nuoc#0"), -1);
        QVERIFY(lines().isEmpty());

        // A second combo takes the next number.
        m_dialogs->answer(QString(ComboPickerDialogState::kKey), comboAnswer({{"sku-tra-xanh", 2}}, 1));
        runTask(screen.openComboPicker(voucher(QStringLiteral("v-combo-nuoc"))));
        // The number moves on to 1 even though combo 0 has left the cart. Two of the same SKU also
        // fill a combo.
        QCOMPARE(lines(), QStringList{"sku-tra-xanh:2:v-combo-nuoc#1"});
    }

    void editingAComboReplacesItAndEmptyRemovesIt()
    {
        RetailScreenState &screen = openCounter();
        m_dialogs->answer(QString(ComboPickerDialogState::kKey), comboAnswer({{"sku-nuoc-suoi", 2}}, 1));
        runTask(screen.openComboPicker(voucher(QStringLiteral("v-combo-nuoc"))));
        m_dialogs->answer(QString(ComboPickerDialogState::kKey), comboAnswer({{"sku-coca", 1}, {"sku-tra-xanh", 1}}, 3));
        screen.editCombo(QStringLiteral("v-combo-nuoc#0"));
        // `editCombo` is started without `runTask`, so its result is polled for. The edited combo
        // keeps its id `#0`, and one of each times three gives 3.
        QTRY_COMPARE(lines(), (QStringList{"sku-coca:3:v-combo-nuoc#0", "sku-tra-xanh:3:v-combo-nuoc#0"}));
        // The picker opened on what the combo held.
        QCOMPARE(m_dialogs->asked.last().state.value(QStringLiteral("count")).toInt(), 1);
        // Two bottles of water already fill a combo that asks for two.
        QVERIFY(m_dialogs->asked.last().state.value(QStringLiteral("complete")).toBool());
        // Confirmed with nothing: the combo goes.
        m_dialogs->answer(QString(ComboPickerDialogState::kKey), comboAnswer({}, 1));
        screen.editCombo(QStringLiteral("v-combo-nuoc#0"));
        QTRY_VERIFY(lines().isEmpty());
        // Removing an id that is no longer in the cart is harmless.
        screen.removeCombo(QStringLiteral("v-combo-nuoc#0"));
        QVERIFY(lines().isEmpty());
    }

    void thePickerFallsBackToTheLoadedProducts()
    {
        RetailScreenState &screen = openCounter();
        // Scripted only after the counter has loaded, so that the failure meets the picker's read
        // and the screen still has products to fall back on.
        sandbox::scriptReply("GET", QStringLiteral("/api/skus"), Json{{"error", "hỏng"}}, 0, 500);
        m_dialogs->answer(QString(ComboPickerDialogState::kKey), comboAnswer({{"sku-coca", 2}}, 1));
        runTask(screen.openComboPicker(voucher(QStringLiteral("v-combo-nuoc"))));
        QCOMPARE(lines(), QStringList{"sku-coca:2:v-combo-nuoc#0"});
        // The fallback is silent: the cashier sees no error.
        QVERIFY(m_toastTexts.isEmpty());
    }

    void refusals()
    {
        // Without a shift: the shift dialog, not the picker.
        RetailScreenState &locked = openCounter(false);
        runTask(locked.openComboPicker(voucher(QStringLiteral("v-combo-nuoc"))));
        QCOMPARE(m_toastTexts, QStringList{QStringLiteral("Cần mở ca làm việc trước khi bán hàng.")});
        // The dialog follows the shift's refresh.
        QTRY_COMPARE(m_dialogs->asked.size(), 1);
        QCOMPARE(m_dialogs->asked.first().key, QString(ShiftDialogState::kKey));

        // A combo that takes nothing the shop sells.
        m_toastTexts.clear();
        // Opens a shift and replaces the screen, so `locked` must not be used from here on.
        RetailScreenState &screen = openCounter();
        RetailVoucher nothing = voucher(QStringLiteral("v-combo-nuoc"));
        // Changes the local copy only, leaving a combo whose one SKU matches no product.
        nothing.skus = {QStringLiteral("sku-khong-co")};
        runTask(screen.openComboPicker(nothing));
        QCOMPARE(m_toastTexts, QStringList{QStringLiteral("Combo chưa có sản phẩm phù hợp trong kho")});
        // Still the one shift dialog from above, so the picker was not opened.
        QCOMPARE(m_dialogs->asked.size(), 1);
        QVERIFY(lines().isEmpty());
    }
};

// The `.moc` include that follows brings in the meta-object code of a Q_OBJECT class defined in a
// .cpp; the program would not link without it.
QTEST_MAIN(TestRetailCombos)
#include "tst_retail_combos.moc"
