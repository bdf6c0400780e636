// ctest-label: view
// "Kho & kênh bán" on screen against the sandbox, as Sala's manager: it loads without a QML warning at
// 1366x768 and at its narrowest; a tile fills the form, a channel tile ticks and unticks, "Tạo kho mới"
// empties the form, a book switch in the price book list saves it, and "Mở màn Kho" opens the
// warehouse module above the settings.
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"
#include "ui/app_navigator.h"
#include "ui/app_shell.h"
#include "ui/map_rows_model.h"
#include "warehouse_settings_panel_state.h"

#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

namespace {

bool whsShown(ViewHarness &view, const QString &name)
{
    QQuickItem *item = view.find(name);
    return item && item->isVisible() && item->width() > 0;
}

// Scrolls the form so the item's top is in view, as a finger would.
void whsScrollTo(ViewHarness &view, const QString &name)
{
    QQuickItem *list = view.find(QStringLiteral("warehouseFormScroller"));
    QQuickItem *item = view.find(name);
    if (!list || !item)
        return;
    auto *content = qvariant_cast<QQuickItem *>(list->property("contentItem"));
    const qreal y = item->mapToItem(content, QPointF(0, 0)).y();
    const qreal most = std::max<qreal>(0, list->property("contentHeight").toReal() - list->height());
    list->setProperty("contentY", std::clamp<qreal>(y - 8, 0, most));
}

WarehouseSettingsPanelState *whsState(ViewHarness &view)
{
    QQuickItem *panel = view.find(QStringLiteral("warehouseSettingsPanel"));
    return panel ? qobject_cast<WarehouseSettingsPanelState *>(panel->property("state").value<QObject *>()) : nullptr;
}

} // namespace

class TestWarehouseSettingsView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { sandbox::reset(); }

    void showsAndEdits_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("narrow") << QSize(760, 700);
    }
    void showsAndEdits()
    {
        QFETCH(QSize, size);
        ViewHarness view(sandbox::baseUrl(), size);
        runTask(view.scope().auth()->loaded());
        runTask(view.scope().auth()->login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala")));
        QVERIFY2(view.load(QStringLiteral("settings"), {{QStringLiteral("shotSection"), QStringLiteral("warehouse")}}),
                 qPrintable(view.lastError()));
        QTRY_VERIFY_WITH_TIMEOUT(whsShown(view, QStringLiteral("warehouseTile_wh-sala")), 10000);
        WarehouseSettingsPanelState *state = whsState(view);
        QVERIFY(state);
        QVERIFY(QQuickTest::qWaitForPolish(view.window()));
        QCOMPARE(view.find(QStringLiteral("warehouseFormTitle"))->property("text").toString(), QStringLiteral("Tạo kho mới"));

        QVERIFY(view.click(QStringLiteral("warehouseTile_wh-sala-bep")));
        QTRY_COMPARE(state->selectedId(), QStringLiteral("wh-sala-bep"));
        QTRY_COMPARE(view.find(QStringLiteral("warehouseName"))->property("text").toString(), QStringLiteral("Kho bếp Sala"));
        QCOMPARE(view.find(QStringLiteral("warehouseFormTitle"))->property("text").toString(), QStringLiteral("Cấu hình kho"));
        whsScrollTo(view, QStringLiteral("warehouseChannel_pos"));
        QVERIFY(QQuickTest::qWaitForPolish(view.window()));
        QVERIFY(view.click(QStringLiteral("warehouseChannel_pos")));
        QTRY_COMPARE(state->formChannels(), QStringList{QStringLiteral("pos")});
        QVERIFY(view.click(QStringLiteral("warehouseChannel_pos")));
        QTRY_VERIFY(state->formChannels().isEmpty());
        whsScrollTo(view, QStringLiteral("warehouseNew"));
        QVERIFY(QQuickTest::qWaitForPolish(view.window()));
        QVERIFY(view.click(QStringLiteral("warehouseNew")));
        QTRY_COMPARE(state->selectedId(), QString());
        QCOMPARE(state->formChannels(), QStringList{QStringLiteral("retail")});

        QVERIFY(whsShown(view, QStringLiteral("priceBookSwitch_pb-thanh-vien")));
        QVERIFY(view.click(QStringLiteral("priceBookSwitch_pb-thanh-vien_switch")));
        QTRY_VERIFY_WITH_TIMEOUT(!state->priceBooks()->rows().at(2).value("inactive").toBool(), 10000);

        // "Mở màn Kho": the warehouse module as a page above the settings; back returns to the panel.
        whsScrollTo(view, QStringLiteral("warehouseOpenScreen"));
        QVERIFY(QQuickTest::qWaitForPolish(view.window()));
        QVERIFY(view.click(QStringLiteral("warehouseOpenScreen")));
        QTRY_COMPARE(view.shell().navigator().currentKey(), QStringLiteral("warehouse"));
        QCOMPARE(view.shell().navigator().depth(), 2);
        QVERIFY(view.shell().navigator().back());
        QTRY_COMPARE(view.shell().navigator().currentKey(), QStringLiteral("settings"));
        QVERIFY(whsShown(view, QStringLiteral("warehouseSettingsPanel")));
        QCOMPARE(view.takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestWarehouseSettingsView)
#include "tst_warehouse_settings_view.moc"
