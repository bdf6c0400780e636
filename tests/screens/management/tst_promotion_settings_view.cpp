// ctest-label: view
// The "loyalty" section on screen against the sandbox: the promotions tab loads without a QML warning,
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

// Scrolls the form's column so the item's top is in view, as a finger would.
void promoScrollTo(ViewHarness &view, const QString &name)
{
    QQuickItem *list = view.find(QStringLiteral("promotionFormScroll"));
    QQuickItem *item = view.find(name);
    if (!list || !item)
        return;
    auto *content = qvariant_cast<QQuickItem *>(list->property("contentItem"));
    const qreal y = item->mapToItem(content, QPointF(0, 0)).y();
    const qreal most = std::max<qreal>(0, list->property("contentHeight").toReal() - list->height());
    list->setProperty("contentY", std::clamp<qreal>(y - 8, 0, most));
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
        runTask(view.scope().auth()->loaded());
        runTask(view.scope().auth()->login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala")));
        QVERIFY2(view.load(QStringLiteral("settings"), {{QStringLiteral("shotSection"), QStringLiteral("loyalty")}}),
                 qPrintable(view.lastError()));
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
