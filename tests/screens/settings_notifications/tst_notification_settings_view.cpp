// ctest-label: view
// The "Cấu hình thông báo" section on screen against the sandbox: the sounds, the matrix and the staff
// tiles load without a QML warning; the master switch greys the rows; a tile opens on a press; a
// search with no match says so; "Lưu thay đổi" is in sight without scrolling and saves.
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"

#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

namespace {

bool notifyViewShown(ViewHarness &view, const QString &name)
{
    QQuickItem *item = view.find(name);
    return item && item->isVisible();
}

bool notifyViewEnabled(ViewHarness &view, const QString &name)
{
    QQuickItem *item = view.find(name);
    return item && item->isEnabled();
}

QRectF notifyViewRect(QQuickItem *item) { return QRectF(item->mapToScene(QPointF(0, 0)), item->size()); }

// Scrolls the panel's list so the item's top is in view, as a finger would.
void notifyViewScrollTo(ViewHarness &view, const QString &name)
{
    QQuickItem *list = view.find(QStringLiteral("notificationSettingsList"));
    QQuickItem *item = view.find(name);
    if (!list || !item)
        return;
    auto *content = qvariant_cast<QQuickItem *>(list->property("contentItem"));
    const qreal y = item->mapToItem(content, QPointF(0, 0)).y();
    const qreal most = std::max<qreal>(0, list->property("contentHeight").toReal() - list->height());
    list->setProperty("contentY", std::clamp<qreal>(y - 8, 0, most));
}

bool openNotificationSection(ViewHarness &view)
{
    runTask(view.scope().auth()->loaded());
    runTask(view.scope().auth()->login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala")));
    return view.load(QStringLiteral("settings"), {{QStringLiteral("shotSection"), QStringLiteral("notifications")}});
}

} // namespace

class TestNotificationSettingsView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { sandbox::reset(); }

    void editAndSave_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("narrow") << QSize(760, 700);
    }
    void editAndSave()
    {
        QFETCH(QSize, size);
        ViewHarness view(sandbox::baseUrl(), size);
        QVERIFY2(openNotificationSection(view), qPrintable(view.lastError()));
        QTRY_VERIFY_WITH_TIMEOUT(notifyViewShown(view, QStringLiteral("notificationSettingsList")), 10000);
        QTRY_VERIFY(notifyViewShown(view, QStringLiteral("notifyUser_u-thungan")));
        QVERIFY(QQuickTest::qWaitForPolish(view.window()));

        // The save button in sight, inside the body, without scrolling.
        QQuickItem *save = view.find(QStringLiteral("notifySave"));
        QVERIFY(save && save->isVisible());
        QVERIFY(save->height() >= 44);
        QVERIFY(QRectF(QPointF(0, 0), QSizeF(size)).contains(notifyViewRect(save)));

        QVERIFY(notifyViewEnabled(view, QStringLiteral("notifyEventSwitch_payment")));
        QVERIFY(view.click(QStringLiteral("notifyMasterSwitch")));
        QTRY_VERIFY(!notifyViewEnabled(view, QStringLiteral("notifyEventSwitch_payment")));
        QVERIFY(!notifyViewEnabled(view, QStringLiteral("notifyEventSoundBox_payment")));
        QVERIFY(!notifyViewEnabled(view, QStringLiteral("notifyVolume")));
        QVERIFY(notifyViewEnabled(view, QStringLiteral("notifyEventTest_payment")));

        // A tile opens on a press and shows its rows.
        QVERIFY(!view.find(QStringLiteral("notifyUserOverride_u-thungan_invoice")));
        notifyViewScrollTo(view, QStringLiteral("notifyUser_u-thungan"));
        QVERIFY(view.click(QStringLiteral("notifyUser_u-thungan")));
        QTRY_VERIFY(notifyViewShown(view, QStringLiteral("notifyUserOverride_u-thungan_invoice")));

        QVERIFY(!notifyViewShown(view, QStringLiteral("notifyNoStaff")));
        QVERIFY(view.type(QStringLiteral("notifyStaffSearch"), QStringLiteral("khong co ai")));
        QTRY_VERIFY(notifyViewShown(view, QStringLiteral("notifyNoStaff")));

        QVERIFY(view.click(QStringLiteral("notifySave")));
        QTRY_VERIFY_WITH_TIMEOUT(runTask(view.api().settings().getAppSettings())["notification_sound_config"]["enabled"] == false, 5000);
        QVERIFY(view.takeWarnings().isEmpty());
    }
};

QTEST_MAIN(TestNotificationSettingsView)
#include "tst_notification_settings_view.moc"
