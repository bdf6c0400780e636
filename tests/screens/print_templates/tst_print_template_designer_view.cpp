// ctest-label: view
// The "Bill & Tem nhãn" section on screen against the sandbox: the designer under the panel's
// frame, a name typed and saved with "Lưu" reaching the server, the kind buttons, the presets, and
// the switch between editor and preview below 900 wide; no QML warning.
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "settings_print_panel_state.h"
#include "settings_screen_state.h"
#include "settings_tab_state.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"

#include <QtTest/QTest>

namespace {

bool designerShown(ViewHarness &view, const QString &name)
{
    QQuickItem *item = view.find(name);
    return item && item->isVisible();
}

QString designerText(ViewHarness &view, const QString &name)
{
    QQuickItem *item = view.find(name);
    return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
}

// The settings screen on the print section, signed in as the manager.
bool openPrintSection(ViewHarness &view)
{
    runTask(view.scope().auth()->loaded());
    runTask(view.scope().auth()->login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala")));
    return view.load(QStringLiteral("settings"), {{QStringLiteral("shotSection"), QStringLiteral("print")}});
}

} // namespace

class TestPrintTemplateDesignerView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { sandbox::reset(); }

    void editAndSave()
    {
        ViewHarness view(sandbox::baseUrl(), QSize(1366, 768));
        QVERIFY2(openPrintSection(view), qPrintable(view.lastError()));
        QTRY_VERIFY(designerShown(view, QStringLiteral("printTemplateDesigner")));
        QCOMPARE(designerText(view, QStringLiteral("settingsPanelTitle")), QStringLiteral("Bill & Tem nhãn"));
        QVERIFY(designerShown(view, QStringLiteral("printEditorPane")));
        QVERIFY(designerShown(view, QStringLiteral("printPreviewPane")));
        QVERIFY(!designerShown(view, QStringLiteral("printPaneSwitch")));
        QVERIFY(designerShown(view, QStringLiteral("printPreset_detailed")));

        QVERIFY(view.click(QStringLiteral("printPreset_compact")));
        QVERIFY(view.type(QStringLiteral("printTemplateName"), QStringLiteral("Bill quầy 1")));
        QVERIFY(view.click(QStringLiteral("printSave")));
        QTRY_COMPARE(designerText(view, QStringLiteral("printSaveStatus")), QStringLiteral("Đã lưu"));
        const Json stored = runTask(view.api().settings().getAppSettings())["print_config"]["templates"]["bill"];
        QCOMPARE(stored["name"], "Bill quầy 1");
        QCOMPARE(stored["preset"], "compact");
        QCOMPARE(stored["rows"].size(), std::size_t(8));

        // Another kind: its own name, no presets.
        QVERIFY(view.click(QStringLiteral("printKind_kitchen_ticket")));
        QTRY_COMPARE(designerText(view, QStringLiteral("printTemplateName")), QStringLiteral("Mẫu phiếu bếp chuẩn"));
        QVERIFY(!designerShown(view, QStringLiteral("printPreset_detailed")));
        QVERIFY(view.takeWarnings().isEmpty());
    }

    // Below 900 the switch shows the editor first, then the preview.
    void narrowShowsOnePane()
    {
        ViewHarness view(sandbox::baseUrl(), QSize(800, 768));
        QVERIFY2(openPrintSection(view), qPrintable(view.lastError()));
        QTRY_VERIFY(designerShown(view, QStringLiteral("printTemplateDesigner")));
        QVERIFY(designerShown(view, QStringLiteral("printPaneSwitch")));
        QVERIFY(designerShown(view, QStringLiteral("printEditorPane")));
        QVERIFY(!designerShown(view, QStringLiteral("printPreviewPane")));
        auto *panel = qobject_cast<PrintSettingsPanelState *>(view.stateAs<SettingsScreenState>()->tab()->panel());
        QVERIFY(panel && panel->designer());
        panel->designer()->setShowPreview(true);
        QTRY_VERIFY(designerShown(view, QStringLiteral("printPreviewPane")));
        QVERIFY(!designerShown(view, QStringLiteral("printEditorPane")));
        QVERIFY(view.takeWarnings().isEmpty());
    }
};

QTEST_MAIN(TestPrintTemplateDesignerView)
#include "tst_print_template_designer_view.moc"
