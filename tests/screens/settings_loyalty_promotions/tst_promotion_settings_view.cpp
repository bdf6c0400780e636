// ctest-label: view
// The "loyalty" section on screen against the sandbox: it opens on the loyalty programme, whose
// amount typed with a thousands dot is saved from the "Lưu" button and whose rows add and remove; the
// promotions tab loads without a QML warning,
// the form and the list side by side from 1040 wide and one above the other below that; a weekday
// picker's chips change the form only on "Áp dụng"; the combo scope shows its id-set pickers, whose
// dialog filters with a search typed without accents.
#include "promotion_settings_panel_state.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"

#include <QtQuickTest/quicktest.h>
#include <algorithm>
#include <QtTest/QTest>

namespace {

bool promoShown(ViewHarness &view, const QString &name)
{
    QQuickItem *item = view.find(name);
    return item && item->isVisible();
}

// Scrolls a column (the promotion form's unless named) so the item's top is in view, as a finger would.
void promoScrollTo(ViewHarness &view, const QString &name, const QString &scroller = QStringLiteral("promotionFormScroll"))
{
    QQuickItem *list = view.find(scroller);
    QQuickItem *item = view.find(name);
    if (!list || !item)
        return;
    // Rows just added or removed move the button and the content's height at the next polish.
    QVERIFY(QQuickTest::qWaitForPolish(view.window()));
    auto *content = qvariant_cast<QQuickItem *>(list->property("contentItem"));
    const qreal y = item->mapToItem(content, QPointF(0, 0)).y();
    const qreal most = std::max<qreal>(0, list->property("contentHeight").toReal() - list->height());
    list->setProperty("contentY", std::clamp<qreal>(y - 8, 0, most));
}

void openLoyaltySection(ViewHarness &view)
{
    runTask(view.scope().auth()->loaded());
    runTask(view.scope().auth()->login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala")));
    QVERIFY2(view.load(QStringLiteral("settings"), {{QStringLiteral("shotSection"), QStringLiteral("loyalty")}}),
             qPrintable(view.lastError()));
}

PromotionSettingsPanelState *promoState(ViewHarness &view)
{
    QQuickItem *panel = view.find(QStringLiteral("loyaltyPromotionsPanel"));
    return panel ? qvariant_cast<PromotionSettingsPanelState *>(panel->property("state")) : nullptr;
}

} // namespace

class TestPromotionSettingsView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { sandbox::reset(); }

    void loyaltyProgramme_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("narrow") << QSize(760, 700);
    }
    void loyaltyProgramme()
    {
        QFETCH(QSize, size);
        ViewHarness view(sandbox::baseUrl(), size);
        const auto press = [&view](const QString &name) {
            promoScrollTo(view, name, QStringLiteral("loyaltyConfigScroll"));
            return view.click(name);
        };
        openLoyaltySection(view);
        QTRY_VERIFY_WITH_TIMEOUT(promoShown(view, QStringLiteral("loyaltyField_earn.amount.spend")), 10000);
        QVERIFY(!promoShown(view, QStringLiteral("promotionForm")));
        QCOMPARE(view.find(QStringLiteral("loyaltyField_earn.birthday.multiplier"))->property("text").toString(), QStringLiteral("2.0"));
        QCOMPARE(view.find(QStringLiteral("loyaltyRow_tiers_2_earnMultiplier"))->property("text").toString(), QStringLiteral("1.25"));

        QVERIFY(view.type(QStringLiteral("loyaltyField_earn.amount.spend"), QStringLiteral("25.000")));
        QVERIFY(press(QStringLiteral("loyaltySwitch_redeem.enabled")));
        // Rows: the last tier cannot go; an action goes.
        QVERIFY(press(QStringLiteral("loyaltyRemove_tiers_0")));
        QVERIFY(press(QStringLiteral("loyaltyRemove_tiers_0")));
        QTRY_VERIFY(!view.find(QStringLiteral("loyaltyRow_tiers_1_name")));
        QVERIFY(!view.find(QStringLiteral("loyaltyRemove_tiers_0"))->isEnabled());
        QVERIFY(press(QStringLiteral("loyaltyRemove_actions_2")));
        QTRY_VERIFY(!view.find(QStringLiteral("loyaltyRow_actions_2_key")));
        QVERIFY(press(QStringLiteral("loyaltyAdd_tiers")));
        QTRY_COMPARE(view.find(QStringLiteral("loyaltyRow_tiers_1_name"))->property("text").toString(), QStringLiteral("Tier 2"));

        QVERIFY(press(QStringLiteral("loyaltySave")));
        QTRY_VERIFY_WITH_TIMEOUT(sandbox::logged("POST", QStringLiteral("/api/settings/app")).size() == 1, 5000);
        const Json saved = sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/settings/app"))[0])["loyalty_config"];
        QCOMPARE(saved["earn"]["amount"]["spend"], Json(25000));
        QCOMPARE(saved["redeem"]["enabled"], Json(true));
        QCOMPARE(saved["tiers"].size(), size_t(2));
        QCOMPARE(saved["tiers"][0]["name"], Json("Platinum"));
        QCOMPARE(saved["actions"].size(), size_t(2));
        QVERIFY(view.takeWarnings().isEmpty());
    }

    void listFormAndPickers_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("1366x768") << QSize(1366, 768) << true;
        QTest::newRow("narrow") << QSize(760, 700) << false;
    }
    void listFormAndPickers()
    {
        QFETCH(QSize, size);
        QFETCH(bool, sideBySide);
        ViewHarness view(sandbox::baseUrl(), size);
        openLoyaltySection(view);
        QTRY_VERIFY(promoShown(view, QStringLiteral("loyaltyTab_promotions")));
        QVERIFY(view.click(QStringLiteral("loyaltyTab_promotions")));
        QTRY_VERIFY_WITH_TIMEOUT(promoShown(view, QStringLiteral("promotionCard_v-giam10")), 10000);
        QVERIFY(promoShown(view, QStringLiteral("promotionForm")));
        QCOMPARE(promoShown(view, QStringLiteral("promotionListScroll")), sideBySide);
        PromotionSettingsPanelState *state = promoState(view);
        QVERIFY(state);

        // Weekdays: Monday and Sunday, applied.
        promoScrollTo(view, QStringLiteral("promotionSetPicker_weekdaysButton"));
        QVERIFY(view.click(QStringLiteral("promotionSetPicker_weekdaysButton")));
        QTRY_VERIFY(promoShown(view, QStringLiteral("promotionSetChip_weekdays_7")));
        QVERIFY(view.click(QStringLiteral("promotionSetChip_weekdays_7")));
        QVERIFY(view.click(QStringLiteral("promotionSetChip_weekdays_1")));
        QVERIFY(state->formValues().weekdays.isEmpty()); // nothing before "Áp dụng"
        QVERIFY(view.click(QStringLiteral("promotionSetApply_weekdays")));
        QTRY_COMPARE(state->formValues().weekdays, (QList<int>{1, 7}));
        QCOMPARE(state->numberSetSummary(QStringLiteral("weekdays")), QStringLiteral("T2, CN"));

        // Combo: the SKU set picker, searched without accents.
        state->setField(QStringLiteral("scope"), QStringLiteral("combo"));
        QTRY_VERIFY(promoShown(view, QStringLiteral("promotionPickerButton_comboSkusButton")));
        promoScrollTo(view, QStringLiteral("promotionPickerButton_comboSkusButton"));
        QVERIFY(view.click(QStringLiteral("promotionPickerButton_comboSkusButton")));
        QTRY_VERIFY(promoShown(view, QStringLiteral("promotionIdSetSearch_comboSkus")));
        QVERIFY(view.type(QStringLiteral("promotionIdSetSearch_comboSkus"), QStringLiteral("nuoc suoi")));
        QQuickItem *rows = view.find(QStringLiteral("promotionIdSetRows_comboSkus"));
        QVERIFY(rows);
        QTRY_COMPARE(rows->property("count").toInt(), 1);
        QVERIFY(view.click(QStringLiteral("promotionIdSetCancel_comboSkus")));
        QVERIFY(view.takeWarnings().isEmpty());
    }
};

QTEST_MAIN(TestPromotionSettingsView)
#include "tst_promotion_settings_view.moc"
