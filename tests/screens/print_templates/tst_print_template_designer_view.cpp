// ctest-label: view
// The "Bill & Tem nhãn" section on screen against the sandbox: the designer under the panel's
// frame, a name typed and saved with "Lưu" reaching the server, the kind buttons, the presets, the
// switch between editor and preview below 900 wide, a row dragged by its handle, a paper number
// applied only on Enter, the token list of the kitchen ticket and the preview's codes; no QML warning.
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

#include <QQuickWindow>
#include <QtTest/QTest>

namespace {

PrintTemplateDesignerState *shownDesigner(ViewHarness &view)
{
    auto *panel = qobject_cast<PrintSettingsPanelState *>(view.stateAs<SettingsScreenState>()->tab()->panel());
    return panel ? panel->designer() : nullptr;
}

// Scrolls the editor pane so the item stands in its upper part, as a user would before touching it.
bool scrollEditorTo(ViewHarness &view, const QString &name)
{
    QQuickItem *pane = view.find(QStringLiteral("printEditorPane"));
    QQuickItem *item = view.find(name);
    if (!pane || !item)
        return false;
    const qreal contentY = pane->property("contentY").toReal();
    const qreal top = item->mapToItem(pane, QPointF(0, 0)).y() + contentY;
    const qreal most = std::max<qreal>(0, pane->property("contentHeight").toReal() - pane->height());
    pane->setProperty("contentY", std::clamp<qreal>(top - 40, 0, most));
    return true;
}

QStringList designerRowOrder(PrintTemplateDesignerState *designer)
{
    QStringList out;
    for (const Json &row : designer->editedTemplate()["rows"])
        out << QString::fromStdString(row["id"].get<std::string>());
    return out;
}

QPoint windowCentre(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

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

        QVERIFY(scrollEditorTo(view, QStringLiteral("printPresetBar")));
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

    // Opening the designer on stored texts with CR LF, line separators and no-break spaces shows them
    // plainly and writes nothing: no save is scheduled, the stored texts stay as they are.
    void openingRewritesNoStoredText()
    {
        ViewHarness view(sandbox::baseUrl(), QSize(1366, 768));
        runTask(view.scope().auth()->loaded());
        runTask(view.scope().auth()->login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala")));
        Json rows = Json::array();
        rows.push_back(Json{{"id", "t1"}, {"type", "text"}, {"text", "Dòng 1\r\nDòng 2"}});
        rows.push_back(Json{{"id", "t2"}, {"type", "text"}, {"text", "ĐT:\u00a0{phone}\u2028{email}"}});
        Json bill = {{"address", "12 Lý Tự Trọng\r\nQuận 1"}};
        runTask(view.api().settings().autoSavePrintTemplate(
            Json{{"kind", "bill"}, {"template", {{"kind", "bill"}, {"rows", rows}}}, {"printLang", ""}, {"bill", bill}}));
        const Json before = runTask(view.api().settings().getAppSettings())["print_config"];
        QVERIFY2(view.load(QStringLiteral("settings"), {{QStringLiteral("shotSection"), QStringLiteral("print")}}),
                 qPrintable(view.lastError()));
        QTRY_VERIFY(designerShown(view, QStringLiteral("printRowText_t2")));
        QCOMPARE(designerText(view, QStringLiteral("printRowText_t1")), QStringLiteral("Dòng 1\nDòng 2"));
        QCOMPARE(designerText(view, QStringLiteral("printStore_address")), QStringLiteral("12 Lý Tự Trọng\nQuận 1"));
        PrintTemplateDesignerState *designer = shownDesigner(view);
        QVERIFY(designer);
        QCOMPARE(designer->saveStatus(), QString());
        QCOMPARE(designer->editedTemplate()["rows"][0]["text"], "Dòng 1\r\nDòng 2");
        QCOMPARE(designer->bill()["address"], "12 Lý Tự Trọng\r\nQuận 1");
        QCOMPARE(runTask(view.api().settings().getAppSettings())["print_config"], before);
        // Each row's box is as tall as its two lines, and the row's buttons stand clear of it.
        QQuickItem *box = view.find(QStringLiteral("printRowText_t1"));
        QQuickItem *remove = view.find(QStringLiteral("printRowDelete_t1"));
        QVERIFY(box && remove);
        QVERIFY2(box->height() >= box->property("contentHeight").toReal(), qPrintable(QString::number(box->height())));
        QVERIFY(box->mapToScene(QPointF(box->width(), 0)).x() <= remove->mapToScene(QPointF(0, 0)).x());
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

    // Pressed on its handle, the first card follows the pointer below the third and lands there;
    // a card let go where it was changes nothing.
    void dragARowByItsHandle()
    {
        ViewHarness view(sandbox::baseUrl(), QSize(1366, 768));
        QVERIFY2(openPrintSection(view), qPrintable(view.lastError()));
        QTRY_VERIFY(shownDesigner(view));
        PrintTemplateDesignerState *designer = shownDesigner(view);
        QVERIFY(view.click(QStringLiteral("printKind_kitchen_ticket")));
        QTRY_COMPARE(designer->kind(), QStringLiteral("kitchen_ticket"));
        const QStringList before = designerRowOrder(designer);
        QCOMPARE(before.size(), 6);
        QVERIFY(scrollEditorTo(view, QStringLiteral("printRowCards")));
        QQuickWindow *window = view.window();

        // Let go where it was: no change, no save.
        QQuickItem *handle = view.find(QStringLiteral("printRowHandle_") + before[0]);
        QTRY_VERIFY(handle && handle->isVisible());
        QPoint at = windowCentre(handle);
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QTest::mouseMove(window, at + QPoint(0, 6), 16);
        QTest::mouseRelease(window, Qt::LeftButton, {}, at + QPoint(0, 6), 16);
        QCOMPARE(designerRowOrder(designer), before);
        QCOMPARE(designer->saveStatus(), QString());

        // Below the third card's middle.
        QQuickItem *third = view.find(QStringLiteral("printRow_") + before[2]);
        QVERIFY(third);
        const int target = third->mapToScene(QPointF(0, third->height() * 0.75)).toPoint().y();
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        const int steps = 8;
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(window, QPoint(at.x(), at.y() + (target - at.y()) * i / steps), 16);
        // The card follows the pointer while it is held.
        QQuickItem *first = view.find(QStringLiteral("printRow_") + before[0]);
        QVERIFY(first->mapToScene(QPointF(0, 0)).y() > third->mapToScene(QPointF(0, 0)).y() - first->height());
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(at.x(), target), 16);
        QCOMPARE(designerRowOrder(designer), (QStringList{before[1], before[2], before[0], before[3], before[4], before[5]}));
        QCOMPARE(designer->saveStatus(), QStringLiteral("Đang chờ lưu"));
        // The card now stands third, and back under the pointer's rest.
        QTRY_VERIFY(view.find(QStringLiteral("printRow_") + before[0])->y() > third->y());
        QVERIFY(view.takeWarnings().isEmpty());
    }

    // A number typed in a paper field counts only once Enter is pressed: "," reads as ".", the
    // preview's paper follows; a refused value shows why and the stored value again.
    void paperNumbersOnEnter()
    {
        ViewHarness view(sandbox::baseUrl(), QSize(1366, 768));
        QVERIFY2(openPrintSection(view), qPrintable(view.lastError()));
        QTRY_VERIFY(shownDesigner(view));
        PrintTemplateDesignerState *designer = shownDesigner(view);
        QQuickItem *paper = view.find(QStringLiteral("printPreviewPaper"));
        QVERIFY(paper);
        QCOMPARE(paper->width(), 72 * 3.6 + 34);

        QVERIFY(view.type(QStringLiteral("printNumber_widthMm"), QStringLiteral("58,5")));
        QCOMPARE(designer->editedTemplate()["widthMm"], Json(72.0));
        QTest::keyClick(view.window(), Qt::Key_Return);
        QCOMPARE(designer->editedTemplate()["widthMm"], Json(58.5));
        QCOMPARE(designer->bill()["widthMm"], Json(58.5));
        QTRY_COMPARE(designerText(view, QStringLiteral("printNumber_widthMm")), QStringLiteral("58.5"));
        QTRY_COMPARE(paper->width(), 58.5 * 3.6 + 34);

        QVERIFY(view.type(QStringLiteral("printNumber_copies"), QStringLiteral("0")));
        QTest::keyClick(view.window(), Qt::Key_Return);
        QTRY_VERIFY(designerShown(view, QStringLiteral("printPaperError")));
        QCOMPARE(designerText(view, QStringLiteral("printNumber_copies")), QStringLiteral("1"));
        QVERIFY(!designer->bill().contains("copies"));
        QVERIFY(view.takeWarnings().isEmpty());
    }

    // The kitchen ticket's token list names the kitchen's own data; its preview draws the QR code.
    void kitchenTokensAndCodes()
    {
        ViewHarness view(sandbox::baseUrl(), QSize(1366, 768));
        QVERIFY2(openPrintSection(view), qPrintable(view.lastError()));
        QTRY_VERIFY(shownDesigner(view));
        PrintTemplateDesignerState *designer = shownDesigner(view);
        QVERIFY(view.click(QStringLiteral("printKind_kitchen_ticket")));
        QTRY_COMPARE(designer->kind(), QStringLiteral("kitchen_ticket"));
        QVERIFY(view.click(QStringLiteral("printTokenInfo")));
        QTRY_VERIFY(designerShown(view, QStringLiteral("tokenListDialog")));
        QCOMPARE(designerText(view, QStringLiteral("tokenLine")),
                 QStringLiteral("{zone} {table} {station} {seq} {staff} {time} {date} {orderNo}"));
        QVERIFY(view.click(QStringLiteral("tokenListClose")));
        QTRY_VERIFY(!view.find(QStringLiteral("tokenListDialog")));

        designer->addRow(QStringLiteral("qr"));
        const int last = int(designer->previewItems().size()) - 1;
        QTRY_VERIFY(view.find(QStringLiteral("printPreviewQr_%1").arg(last)));
        QQuickItem *qr = view.find(QStringLiteral("printPreviewQr_%1").arg(last));
        QCOMPARE(qr->property("text").toString(), QStringLiteral("Orv1208260069"));
        QVERIFY(qr->property("encoded").toBool());
        QCOMPARE(qr->width(), 98.0);
        QVERIFY(view.takeWarnings().isEmpty());
    }
};

QTEST_MAIN(TestPrintTemplateDesignerView)
#include "tst_print_template_designer_view.moc"
