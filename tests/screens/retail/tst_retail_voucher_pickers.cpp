// ctest-label: integration
// The counter's two voucher pickers with the sandbox's vouchers: what each offers, what each answer
// does to the tab (a voucher, none, or nothing when dismissed) and how the totals follow.
#include "l10n.h"
#include "retail_screen_state.h"
#include "retail_voucher_dialogs.h"
#include "services/api/pos_api.h"
#include "services/socket_service.h"
#include "support/fake_debouncer_time.h"
#include "support/sandbox_sign_in.h"

#include <QSignalSpy>
#include <QtTest/QTest>

class TestRetailVoucherPickers : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    FakeDebouncerTime m_time;
    std::unique_ptr<SocketService> m_socket;
    std::unique_ptr<RetailScreenState> m_screen;

    // The counter with the shift open, loaded, with two bags of Robusta (lot-bound) and a bottle of water.
    RetailScreenState &openWithCart()
    {
        Json counts = Json::object();
        runTask(m_api->pos().openShiftCounts(false, counts, 0, QStringLiteral("morning")));
        m_screen = std::make_unique<RetailScreenState>(*m_api, *m_scope->auth(), *m_scope->pos(), *m_store, *m_shell,
                                                       *m_socket, RetailScreenTiming{m_time.clock(), m_time.timers()});
        if (m_screen->loading()) {
            QSignalSpy loaded(m_screen.get(), &RetailScreenState::loaded);
            [&] { QVERIFY(loaded.wait(5000)); }();
        }
        const auto sku = [this](const char *id) {
            for (const Sku &s : m_screen->skus()) {
                if (s.id == QLatin1String(id))
                    return s;
            }
            return Sku();
        };
        runTask(m_screen->addToCart(sku("sku-cf-hat-250")));
        runTask(m_screen->addToCart(sku("sku-cf-hat-250")));
        runTask(m_screen->addToCart(sku("sku-nuoc-suoi")));
        return *m_screen;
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
        L10n::setLocale(QStringLiteral("vi"));
        m_screen.reset();
        m_socket.reset();
        signInAtSandbox();
        m_socket = std::make_unique<SocketService>();
    }
    void cleanup() { m_screen.reset(); }
    void cleanupTestCase()
    {
        m_screen.reset();
        m_socket.reset();
        releaseSignIn();
    }

    void theLinePickerOffersTheLinesPromotions()
    {
        RetailScreenState &screen = openWithCart();
        QCOMPARE(screen.cart().size(), 2);
        QCOMPARE(screen.cartLines()->data(screen.cartLines()->index(0), CartLineListModel::CanPickVoucherRole).toBool(), true);

        // The bag's own 15.000đ each, then the 5 % on every product: each with what it takes off here.
        m_dialogs->answer(QString(LineVoucherDialogState::kKey), QStringLiteral("v-cf-hat"));
        runTask(screen.lineVoucherPicker(0));
        const QVariantList options = m_dialogs->asked.last().state.value(QStringLiteral("options")).toList();
        QStringList shown;
        for (const QVariant &o : options)
            shown << o.toMap().value("name").toString() + u' ' + o.toMap().value("valueText").toString();
        QCOMPARE(shown, (QStringList{QStringLiteral("Giảm 15.000đ cà phê hạt 250g (HAT15) -30.000đ"),
                                     QStringLiteral("Quà lưu niệm giảm 5% (QUA5) -12.000đ")}));
        QCOMPARE(screen.cart().first().voucherId, std::optional<QString>(QStringLiteral("v-cf-hat")));
        QCOMPARE(screen.totals().lineDiscount, 30000.0);
        QCOMPARE(screen.cartLines()->data(screen.cartLines()->index(0), CartLineListModel::PromoTextRole).toString(),
                 QStringLiteral("Giảm 15.000đ cà phê hạt 250g (HAT15): giảm 30.000đ"));

        // Dismissed: the line keeps it. "Không áp dụng CTKM": the line has none.
        m_dialogs->dismiss(QString(LineVoucherDialogState::kKey));
        runTask(screen.lineVoucherPicker(0));
        QCOMPARE(screen.cart().first().voucherId, std::optional<QString>(QStringLiteral("v-cf-hat")));
        m_dialogs->answer(QString(LineVoucherDialogState::kKey), QString(QLatin1String("")));
        runTask(screen.lineVoucherPicker(0));
        QVERIFY(!screen.cart().first().voucherId);
        QCOMPARE(screen.totals().lineDiscount, 0.0);
    }

    void theLinePickerAnswersTheLineThatWasShown()
    {
        RetailScreenState &screen = openWithCart();
        // While the list is open the line goes: the answer lands nowhere.
        m_dialogs->script(QString(LineVoucherDialogState::kKey), [this](DialogState &dialog) {
            m_screen->tabsForEdit().first().lines.removeFirst();
            static_cast<LineVoucherDialogState &>(dialog).choose(0);
        });
        runTask(screen.lineVoucherPicker(0));
        QCOMPARE(screen.cart().size(), 1);
        QVERIFY(!screen.cart().first().voucherId);
        // A row that is not there opens nothing.
        const qsizetype asked = m_dialogs->asked.size();
        runTask(screen.lineVoucherPicker(5));
        QCOMPARE(m_dialogs->asked.size(), asked);
    }

    void theOrderPickerTypesOrChoosesAVoucher()
    {
        RetailScreenState &screen = openWithCart();
        QCOMPARE(screen.orderVoucherText(), QStringLiteral("Thêm"));
        // 250.000đ in the cart: GIAM10 (from 200.000đ) takes 10 % of it.
        m_dialogs->script(QString(ExternalVoucherDialogState::kKey), [](DialogState &dialog) {
            auto &external = static_cast<ExternalVoucherDialogState &>(dialog);
            external.setCode(QStringLiteral("  giam10 "));
            external.apply();
        });
        runTask(screen.orderVoucherPicker());
        const ScriptedDialogHost::Asked first = m_dialogs->asked.last();
        QCOMPARE(first.state.value(QStringLiteral("code")).toString(), QString());
        QStringList offered;
        for (const QVariant &t : first.state.value(QStringLiteral("tiles")).toList())
            offered << t.toMap().value("id").toString();
        // Usable order vouchers with a code: not the birthday one without a customer, nor an expired one.
        QVERIFY(offered.contains(QStringLiteral("v-giam10")) && offered.contains(QStringLiteral("v-giam30k")));
        QVERIFY(!offered.contains(QStringLiteral("v-sinh-nhat")) && !offered.contains(QStringLiteral("v-tet-2026")));
        QCOMPARE(screen.tab().orderVoucherId, std::optional<QString>(QStringLiteral("v-giam10")));
        QCOMPARE(screen.totals().orderDiscount, 25000.0);
        QCOMPARE(screen.orderVoucherText(), QStringLiteral("Giảm 10% toàn bill (GIAM10)"));
        QCOMPARE(screen.payText(), QStringLiteral("225.000đ"));

        // Opened again: its code in the field. Dismissed: kept. The close button: removed.
        m_dialogs->dismiss(QString(ExternalVoucherDialogState::kKey));
        runTask(screen.orderVoucherPicker());
        QCOMPARE(m_dialogs->asked.last().state.value(QStringLiteral("code")).toString(), QStringLiteral("GIAM10"));
        QCOMPARE(m_dialogs->asked.last().state.value(QStringLiteral("content")).toString(), QStringLiteral("match"));
        QCOMPARE(screen.tab().orderVoucherId, std::optional<QString>(QStringLiteral("v-giam10")));
        m_dialogs->script(QString(ExternalVoucherDialogState::kKey), [](DialogState &dialog) {
            static_cast<ExternalVoucherDialogState &>(dialog).chooseNone();
        });
        runTask(screen.orderVoucherPicker());
        QVERIFY(!screen.tab().orderVoucherId);
        QCOMPARE(screen.totals().orderDiscount, 0.0);
    }
};

QTEST_MAIN(TestRetailVoucherPickers)
#include "tst_retail_voucher_pickers.moc"
