// ctest-label: view
// The "Liên kết" section on screen against the sandbox: the list and a payment channel's pane load
// without a QML warning; a stored secret is marked and its field stays empty and hidden; the webhook
// address is the sandbox's with the branch; Copy fills the clipboard; the test's answer shows and
// closes; "Lưu kết nối đang chọn" is in sight without scrolling at each size. The static QR box shows
// the picture the server serves and switches the bank QR; the ERP pane shows the mask for a stored
// secret, its queue with "Gửi lại" on dead events, and the test's answer under the form.
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

namespace {

bool integrationsViewShown(ViewHarness &view, const QString &name)
{
    QQuickItem *item = view.find(name);
    return item && item->isVisible();
}

QRectF integrationsViewRect(QQuickItem *item) { return QRectF(item->mapToScene(QPointF(0, 0)), item->size()); }

// Scrolls the detail pane so the item's top is in view, as a finger would.
void integrationsViewScrollTo(ViewHarness &view, const QString &name,
                              const QString &scroller = QStringLiteral("integrationDetailScroll"))
{
    // A pane just shown or grown places its content at the next polish.
    QVERIFY(QQuickTest::qWaitForPolish(view.window()));
    QQuickItem *pane = view.find(scroller);
    QQuickItem *item = view.find(name);
    if (!pane || !item)
        return;
    auto *content = qvariant_cast<QQuickItem *>(pane->property("contentItem"));
    const qreal y = item->mapToItem(content, QPointF(0, 0)).y();
    const qreal most = std::max<qreal>(0, pane->property("contentHeight").toReal() - pane->height());
    pane->setProperty("contentY", std::clamp<qreal>(y - 8, 0, most));
}

// The manager of Sala on the settings' "Liên kết" section.
bool integrationsViewOpen(ViewHarness &view)
{
    runTask(view.scope().auth()->loaded());
    runTask(view.scope().auth()->login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala")));
    return view.load(QStringLiteral("settings"), {{QStringLiteral("shotSection"), QStringLiteral("integrations")}});
}

} // namespace

class TestIntegrationsView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { sandbox::reset(); }

    void paymentChannel_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("narrow") << QSize(760, 700);
    }
    void paymentChannel()
    {
        QFETCH(QSize, size);
        ViewHarness view(sandbox::baseUrl(), size);
        QVERIFY2(integrationsViewOpen(view), qPrintable(view.lastError()));
        QTRY_VERIFY_WITH_TIMEOUT(integrationsViewShown(view, QStringLiteral("integrationRow_sepay")), 10000);
        QVERIFY(view.click(QStringLiteral("integrationRow_sepay")));
        QTRY_VERIFY(integrationsViewShown(view, QStringLiteral("integrationStored_apiKey")));
        QVERIFY(QQuickTest::qWaitForPolish(view.window()));

        QQuickItem *apiKey = view.find(QStringLiteral("integrationField_apiKey"));
        QVERIFY(apiKey);
        QCOMPARE(apiKey->property("text").toString(), QString());
        QCOMPARE(apiKey->property("echoMode").toInt(), 2); // TextInput.Password
        QCOMPARE(apiKey->property("placeholderText").toString(), QStringLiteral("********"));
        QVERIFY(!integrationsViewShown(view, QStringLiteral("integrationStored_accountNumber")));

        const QString url = sandbox::baseUrl() + QStringLiteral("/api/sepay/webhook?branch_id=sala");
        QCOMPARE(view.find(QStringLiteral("integrationWebhookUrl"))->property("text").toString(), url);
        QVERIFY(view.click(QStringLiteral("integrationCopyWebhook")));
        QCOMPARE(QGuiApplication::clipboard()->text(), url);

        QQuickItem *save = view.find(QStringLiteral("integrationSave"));
        QVERIFY(save && save->isVisible());
        QVERIFY(save->height() >= 44);
        QVERIFY(QRectF(QPointF(0, 0), QSizeF(size)).contains(integrationsViewRect(save)));

        // Typing is kept when another channel is shown and back.
        QVERIFY(view.type(QStringLiteral("integrationField_accountNumber"), QStringLiteral("42")));
        QVERIFY(view.click(QStringLiteral("integrationRow_casso")));
        QTRY_VERIFY(!integrationsViewShown(view, QStringLiteral("integrationField_apiKey")));
        QVERIFY(view.click(QStringLiteral("integrationRow_sepay")));
        QTRY_VERIFY(view.find(QStringLiteral("integrationField_accountNumber")) &&
                    view.find(QStringLiteral("integrationField_accountNumber"))->property("text").toString().endsWith("42"));

        integrationsViewScrollTo(view, QStringLiteral("integrationTest"));
        QVERIFY(QQuickTest::qWaitForPolish(view.window()));
        QVERIFY(view.click(QStringLiteral("integrationTest")));
        QTRY_VERIFY_WITH_TIMEOUT(integrationsViewShown(view, QStringLiteral("integrationTestResult")), 10000);
        QCOMPARE(view.find(QStringLiteral("integrationTestResultTitle"))->property("text").toString(),
                 QStringLiteral("Kiểm tra thành công"));
        QVERIFY(view.click(QStringLiteral("integrationTestResultClose")));
        QTRY_VERIFY(!integrationsViewShown(view, QStringLiteral("integrationTestResult")));
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void staticQrAndErp_data() { paymentChannel_data(); }
    void staticQrAndErp()
    {
        QFETCH(QSize, size);
        ViewHarness view(sandbox::baseUrl(), size);
        QVERIFY2(integrationsViewOpen(view), qPrintable(view.lastError()));
        QTRY_VERIFY_WITH_TIMEOUT(integrationsViewShown(view, QStringLiteral("integrationRow_static_qr")), 10000);
        QVERIFY(view.click(QStringLiteral("integrationRow_static_qr")));
        QTRY_VERIFY_WITH_TIMEOUT(integrationsViewShown(view, QStringLiteral("staticQrBox")), 10000);
        // The served picture, loaded from the relative address joined to the server.
        QTRY_COMPARE_WITH_TIMEOUT(view.find(QStringLiteral("staticQrImage"))->property("status").toInt(), 1, 10000); // Image.Ready
        QVERIFY(!integrationsViewShown(view, QStringLiteral("staticQrPlaceholder")));
        QCOMPARE(view.find(QStringLiteral("staticQrUpload"))->property("text").toString(), QStringLiteral("Đổi ảnh QR"));
        QVERIFY(view.find(QStringLiteral("staticQrBankSwitch"))->property("checked").toBool());
        integrationsViewScrollTo(view, QStringLiteral("staticQrBankSwitch"));
        QVERIFY(view.click(QStringLiteral("staticQrBankSwitch")));
        // Where customers' transfers go: the manager's PIN first.
        QTRY_VERIFY(view.find(QStringLiteral("managerPinDialog")));
        QVERIFY(view.type(QStringLiteral("pinField"), QStringLiteral("8642")));
        QVERIFY(view.click(QStringLiteral("confirmButton")));
        QTRY_VERIFY_WITH_TIMEOUT(sandbox::logged("POST", QStringLiteral("/api/settings/app")).size() == 1, 10000);
        QVERIFY(!view.find(QStringLiteral("staticQrBankSwitch"))->property("checked").toBool());
        QTRY_VERIFY(!view.find(QStringLiteral("managerPinDialog")));
        QVERIFY(QQuickTest::qWaitForPolish(view.window()));

        QVERIFY(view.click(QStringLiteral("integrationRow_erp")));
        QTRY_VERIFY_WITH_TIMEOUT(integrationsViewShown(view, QStringLiteral("erpField_clientSecret")), 10000);
        QVERIFY(!integrationsViewShown(view, QStringLiteral("integrationSaveBar")));
        QQuickItem *secret = view.find(QStringLiteral("erpField_clientSecret"));
        QCOMPARE(secret->property("text").toString(), QStringLiteral("********"));
        QCOMPARE(secret->property("echoMode").toInt(), 2); // TextInput.Password
        QCOMPARE(view.find(QStringLiteral("erpOnOff"))->property("text").toString(), QStringLiteral("ĐANG TẮT"));
        QVERIFY(view.click(QStringLiteral("erpEnabled")));
        QCOMPARE(view.find(QStringLiteral("erpOnOff"))->property("text").toString(), QStringLiteral("ĐANG BẬT"));
        // The newest dead event of the seeded queue is the fourth row.
        QQuickItem *retry = view.find(QStringLiteral("erpRetry_3"));
        QVERIFY(retry && retry->isVisible());
        QCOMPARE(retry->property("text").toString(), QStringLiteral("Gửi lại"));
        QVERIFY(!integrationsViewShown(view, QStringLiteral("erpRetry_0")));
        integrationsViewScrollTo(view, QStringLiteral("erpTest"), QStringLiteral("erpScroll"));
        QVERIFY(view.click(QStringLiteral("erpTest")));
        QTRY_VERIFY_WITH_TIMEOUT(integrationsViewShown(view, QStringLiteral("erpTestMessage")), 10000);
        QCOMPARE(view.find(QStringLiteral("erpTestText"))->property("text").toString(),
                 QStringLiteral("Kết nối OK — Company: CRONUS VN"));

        // Haravan's sessions, and one session's records above them.
        QMetaObject::invokeMethod(view.find(QStringLiteral("integrationChannelList")), "positionViewAtIndex",
                                  Q_ARG(int, 12), Q_ARG(int, 1)); // ListView.Center
        QVERIFY(view.click(QStringLiteral("integrationRow_haravan")));
        QTRY_VERIFY_WITH_TIMEOUT(integrationsViewShown(view, QStringLiteral("haravanActions")), 10000);
        integrationsViewScrollTo(view, QStringLiteral("haravanSessions"));
        QVERIFY(view.click(QStringLiteral("haravanSessions")));
        QTRY_VERIFY_WITH_TIMEOUT(integrationsViewShown(view, QStringLiteral("haravanSession_2")), 10000);
        QVERIFY(view.click(QStringLiteral("haravanSession_0")));
        QTRY_VERIFY_WITH_TIMEOUT(integrationsViewShown(view, QStringLiteral("haravanDetailsDialog")), 10000);
        QVERIFY(view.click(QStringLiteral("haravanDetailsClose")));
        QTRY_VERIFY_WITH_TIMEOUT(!integrationsViewShown(view, QStringLiteral("haravanDetailsDialog")), 10000);
        QVERIFY(view.click(QStringLiteral("haravanSessionsClose")));
        QTRY_VERIFY_WITH_TIMEOUT(!integrationsViewShown(view, QStringLiteral("haravanSessionsOverlay")), 10000);
        QCOMPARE(view.takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestIntegrationsView)
#include "tst_integrations_view.moc"
