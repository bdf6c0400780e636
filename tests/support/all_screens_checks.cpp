#include "support/all_screens_checks.h"

#include "support/touch_sweep.h"
#include "support/view_harness.h"
#include "api_client.h"
#include "services/api_service.h"
#include "ui/app_shell.h"
#include "ui/dialog_state.h"
#include "ui/quick_dialog_host.h"
#include "ui/screen_registry.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <algorithm>
#include <memory>
#include <vector>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

namespace {
QRectF allScreensSceneRect(const QQuickItem *item)
{
    return QRectF(item->mapToScene(QPointF(0, 0)), item->size());
}

// The main action of a view that does not put it in its dialog frame's action row ("a|b": the first
// shown of them; "" where the view has none). A view missing here and without an action row fails.
const QHash<QString, QString> &mainActions()
{
    static const QHash<QString, QString> names{
        {QStringLiteral("branch-select"), QStringLiteral("serverSettingsButton")},
        {QStringLiteral("force-change-pin"), QStringLiteral("changePinButton")},
        {QStringLiteral("launcher"), QStringLiteral("reloadButton|signOutButton")},
        {QStringLiteral("login-gate"), QStringLiteral("adminLoginButton")},
        {QStringLiteral("pos"), QStringLiteral("shiftButton")},
        {QStringLiteral("retail"), QStringLiteral("retailAddButton")},
        {QStringLiteral("kds"), QStringLiteral("inlineMessageRetry")},
        {QStringLiteral("contacts"), QStringLiteral("inlineMessageRetry|reloadButton")},
        {QStringLiteral("accounting"), QStringLiteral("settingsPanelRefresh")},
        {QStringLiteral("management"), QStringLiteral("reportsButton")},
        {QStringLiteral("online"), QStringLiteral("inlineMessageRetry|onlineTile_pending")},
        {QStringLiteral("online/connect"), QStringLiteral("inlineMessageRetry|onlineConnectButton")},
        {QStringLiteral("online/order-detail"), QStringLiteral("onlineOrderDetailClose|inlineMessageRetry")},
        {QStringLiteral("online/sku-picker"), QStringLiteral("onlineSkuPickerSearch|inlineMessageRetry")},
        {QStringLiteral("invoices"), QStringLiteral("inlineMessageRetry")},
        {QStringLiteral("invoices/vat-viewer"), QStringLiteral("printVatButton")},
        {QStringLiteral("invoices/bill-viewer"), QStringLiteral("reprintButton")},
        {QStringLiteral("expenses"), QStringLiteral("addExpenseButton")},
        {QStringLiteral("database"), QStringLiteral("integrityButton|inlineMessageRetry|documentOpen")},
        {QStringLiteral("database/activity"), QStringLiteral("filterButton")},
        {QStringLiteral("printers"), QStringLiteral("openDrawerButton")},
        {QStringLiteral("warehouse"), QStringLiteral("inlineMessageRetry|featureTab_stock")},
        {QStringLiteral("warehouse/docs"), QStringLiteral("docNewButton|docPageError")},
        {QStringLiteral("warehouse/stocktake-form"), QStringLiteral("kvMetaComplete")},
        {QStringLiteral("purchase"), QStringLiteral("inlineMessageRetry|createButton|suppliersButton")},
        {QStringLiteral("purchase/form"), QStringLiteral("kvMetaComplete")},
        {QStringLiteral("purchase/leave"), QStringLiteral("leaveDraft")},
        {QStringLiteral("purchase/match"), QStringLiteral("matchConfirm")},
        {QStringLiteral("purchase/supplier"), QStringLiteral("supplierCreate")},
        {QStringLiteral("dialogs/date-range"), QStringLiteral("doneButton")},
        {QStringLiteral("dialogs/date"), QStringLiteral("doneButton")},
        {QStringLiteral("reports"), QStringLiteral("inlineMessageRetry")},
        {QStringLiteral("settings"), QStringLiteral("settingsPanelRefresh")},
        {QStringLiteral("splash"), QString()},
        {QStringLiteral("module-placeholder"), QStringLiteral("placeholderBack")},
        {QStringLiteral("login-gate/pin-dialog"), QStringLiteral("pinPad")},
        {QStringLiteral("menu-picker/in-pos"), QStringLiteral("menuPickerBack")},
        {QStringLiteral("checkout/checkout-dialog"), QStringLiteral("checkoutConfirmButton")},
        {QStringLiteral("sales-history/history"), QStringLiteral("reloadHistoryButton")},
        {QStringLiteral("pos/line-edit-sheet"), QStringLiteral("increaseQty")},
        {QStringLiteral("pos/pending-orders"), QStringLiteral("pendingAccept|pendingRetry|pendingClose")},
        {QStringLiteral("pos/voucher-picker"), QStringLiteral("closeButton")},
        {QStringLiteral("retail/line-voucher"), QStringLiteral("lineVoucherNone")},
        {QStringLiteral("menu-picker/options"), QStringLiteral("menuOptionAdd")},
        {QStringLiteral("menu-picker/combo"), QStringLiteral("comboConfirm")},
        {QStringLiteral("frame/side-sheet"), QStringLiteral("sheetSave")},
        {QStringLiteral("login-gate/admin-login-dialog"), QStringLiteral("adminSubmitButton")},
        {QStringLiteral("customer/picker"), QStringLiteral("addCustomerButton")},
        {QStringLiteral("dialogs/date-time"), QStringLiteral("doneButton")},
        {QStringLiteral("dialogs/search-pick"), QStringLiteral("closeButton")},
        {QStringLiteral("shift/shift-dialog"), QStringLiteral("openShiftButton|closeShiftButton")},
        {QStringLiteral("self_order_table"), QStringLiteral("inlineMessageRetry")},
        {QStringLiteral("self_order_welcome"), QStringLiteral("startButton")},
        {QStringLiteral("self_order_phone"), QStringLiteral("continueButton")},
        {QStringLiteral("self_order_menu"), QStringLiteral("sendButton")},
        {QStringLiteral("self_order_pay"), QStringLiteral("payCashCard")},
        {QStringLiteral("retail_catalogue"), QStringLiteral("catalogueRetry")},
        {QStringLiteral("retail_catalogue/exit"), QStringLiteral("catalogueExitConfirm")},
        {QStringLiteral("retail_catalogue/method"), QStringLiteral("catalogueMethodBack")},
        {QStringLiteral("retail_catalogue/notice"), QStringLiteral("catalogueNoticeButton")},
        {QStringLiteral("settings/user-form"), QStringLiteral("userFormSave")},
        {QStringLiteral("settings/role-permissions"), QStringLiteral("rolePermissionSave")},
        {QStringLiteral("settings/branch-form"), QStringLiteral("branchFormSave")},
        {QStringLiteral("settings/menu-item-form"), QStringLiteral("menuItemFormSave")},
        {QStringLiteral("settings/table-form"), QStringLiteral("tableFormSave")},
        {QStringLiteral("settings/printer-chooser"), QStringLiteral("closeButton")},
    };
    return names;
}

QQuickItem *shownItem(const ViewHarness &view, const QString &names)
{
    for (const QString &name : names.split(u'|')) {
        QQuickItem *item = view.find(name);
        if (item && item->isVisible() && item->width() > 0 && item->height() > 0)
            return item;
    }
    return nullptr;
}

// The last shown button of the dialog frame's action row: the confirming one.
QQuickItem *frameAction(const ViewHarness &view)
{
    QQuickItem *row = view.find(QStringLiteral("dialogActions"));
    if (!row || !row->isVisible())
        return nullptr;
    const QList<QQuickItem *> children = row->childItems();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if ((*it)->isVisible() && (*it)->width() > 0)
            return *it;
    }
    return nullptr;
}

// Every shown scrolled area whose content is taller (or, not taller, wider) than it, and nothing that
// shows it scrolls that way: no visible hint bound to it (`flickable`) and no scroll bar of its own.
QStringList unmarkedScrollers(QQuickItem *root)
{
    QList<QQuickItem *> all{root};
    for (qsizetype i = 0; i < all.size(); ++i)
        all += all[i]->childItems();
    QStringList unmarked;
    for (QQuickItem *item : std::as_const(all)) {
        const bool down = item->property("contentHeight").toReal() > item->height() + 1;
        const bool across = item->property("contentWidth").toReal() > item->width() + 1;
        if (!item->inherits("QQuickFlickable") || !item->isVisible() || !item->clip() || (!down && !across))
            continue;
        // A wheel (its current entry held in the middle) shows its neighbours: it scrolls by its look.
        constexpr int strictlyEnforceRange = 2;
        if (item->property("highlightRangeMode").toInt() == strictlyEnforceRange)
            continue;
        // A sideways scroller needs a hint of its own way (a hint's orientation, or a scroll bar's).
        const int way = down ? Qt::Vertical : Qt::Horizontal;
        const bool marked = std::any_of(all.cbegin(), all.cend(), [item, way](const QQuickItem *other) {
            const QVariant orientation = other->property("orientation");
            return other->isVisible()
                && ((other->property("flickable").value<QQuickItem *>() == item
                     && (!orientation.isValid() || orientation.toInt() == way))
                    || (other->inherits("QQuickScrollBar") && other->parentItem() == item
                        && orientation.toInt() == way));
        });
        if (!marked)
            unmarked << (item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                                      : item->objectName());
    }
    return unmarked;
}
// Views loaded at once: one wait for late warnings serves them all.
constexpr int kLoadBatch = 12;

bool callsInFlight(const ViewHarness &view)
{
    const auto replies = view.api().findChildren<QNetworkReply *>();
    return std::any_of(replies.cbegin(), replies.cend(), [](const QNetworkReply *r) { return r->isRunning(); });
}

// Learns when the reads' pauses before trying again end, while it lives.
class RetryPauses
{
public:
    RetryPauses() : m_previous(std::exchange(ApiHooks::retryPause, nullptr))
    {
        m_clock.start();
        ApiHooks::retryPause = [this](std::chrono::milliseconds pause) {
            m_lastEnd = std::max(m_lastEnd, m_clock.elapsed() + qint64(pause.count()));
            if (m_previous)
                m_previous(pause);
        };
    }
    ~RetryPauses() { ApiHooks::retryPause = m_previous; }
    RetryPauses(const RetryPauses &) = delete;
    RetryPauses &operator=(const RetryPauses &) = delete;
    bool pending() const { return m_clock.elapsed() <= m_lastEnd; }

private:
    std::function<void(std::chrono::milliseconds)> m_previous;
    QElapsedTimer m_clock;
    qint64 m_lastEnd = -1;
};

// The guests' kiosk pages talk through a client of their own, to the server the launcher hands them;
// without one it would be the production address, a name for the resolver to look up (seconds when the
// resolver is slow). They get the address that refuses at once, as the other views have.
QVariantMap allScreensArgs(const QString &key)
{
    if (key.startsWith(QLatin1String("self_order")))
        return {{QStringLiteral("serverUrl"), ViewHarness::kNoServer}};
    return {};
}

// Until every view's server calls are over (a refused read is tried twice more, after pauses, before
// its failure reaches the state) and their windows have drawn what followed, and for at least
// `atLeastMs` (what a fixed wait gave: the late bindings). Gives up quietly after `timeoutMs`: the
// warnings are the check, not the wait.
void waitUntilSettled(const std::vector<std::unique_ptr<ViewHarness>> &views, const RetryPauses &pauses,
                      int atLeastMs, int timeoutMs = 10000)
{
    QElapsedTimer since;
    since.start();
    const QDeadlineTimer deadline(timeoutMs);
    const auto busy = [&] {
        return pauses.pending() || std::any_of(views.cbegin(), views.cend(), [](const auto &v) { return callsInFlight(*v); });
    };
    while (!deadline.hasExpired()) {
        (void)QTest::qWaitFor([&] { return since.elapsed() >= atLeastMs && !busy(); }, int(deadline.remainingTime()));
        // What the last answer changed is laid out and drawn; still quiet after that, it is over.
        for (const auto &v : views)
            QQuickTest::qWaitForPolish(v->window());
        for (const auto &v : views) {
            QSignalSpy frame(v->window(), &QQuickWindow::frameSwapped);
            v->window()->update();
            frame.wait(1000);
        }
        if (!busy())
            return;
    }
}
} // namespace

ScreenArea screenAreaOf(const QString &key)
{
    static const QHash<QString, ScreenArea> areas{
        {QStringLiteral("frame"), ScreenArea::Kit},
        {QStringLiteral("dialogs"), ScreenArea::Kit},
        {QStringLiteral("widgets"), ScreenArea::Kit},
        {QStringLiteral("pane"), ScreenArea::Kit},
        {QStringLiteral("splash"), ScreenArea::Kit},
        {QStringLiteral("login-gate"), ScreenArea::Kit},
        {QStringLiteral("branch-select"), ScreenArea::Kit},
        {QStringLiteral("force-change-pin"), ScreenArea::Kit},
        {QStringLiteral("launcher"), ScreenArea::Kit},
        {QStringLiteral("module-placeholder"), ScreenArea::Kit},
        {QStringLiteral("pos"), ScreenArea::Counter},
        {QStringLiteral("retail"), ScreenArea::Counter},
        {QStringLiteral("checkout"), ScreenArea::Counter},
        {QStringLiteral("menu-picker"), ScreenArea::Counter},
        {QStringLiteral("customer"), ScreenArea::Counter},
        {QStringLiteral("sales"), ScreenArea::Counter},
        {QStringLiteral("sales-history"), ScreenArea::Counter},
        {QStringLiteral("shift"), ScreenArea::Counter},
        {QStringLiteral("kds"), ScreenArea::Counter},
        {QStringLiteral("customer-display"), ScreenArea::Guests},
        {QStringLiteral("self_order"), ScreenArea::Guests},
        {QStringLiteral("self_order_table"), ScreenArea::Guests},
        {QStringLiteral("self_order_welcome"), ScreenArea::Guests},
        {QStringLiteral("self_order_phone"), ScreenArea::Guests},
        {QStringLiteral("self_order_menu"), ScreenArea::Guests},
        {QStringLiteral("self_order_pay"), ScreenArea::Guests},
        {QStringLiteral("retail_catalogue"), ScreenArea::Guests},
        {QStringLiteral("settings"), ScreenArea::Settings},
        {QStringLiteral("warehouse"), ScreenArea::Stock},
        {QStringLiteral("purchase"), ScreenArea::Stock},
        {QStringLiteral("purchasing"), ScreenArea::Stock},
    };
    return areas.value(key.section(u'/', 0, 0), ScreenArea::BackOffice);
}

QStringList AllScreensChecks::keys() const
{
    QStringList mine;
    for (const QString &key : ScreenRegistry::keys()) {
        if (screenAreaOf(key) == m_area)
            mine << key;
    }
    return mine;
}

void AllScreensChecks::loads_data()
{
    QTest::addColumn<QStringList>("batch");
    const QStringList all = keys();
    for (qsizetype i = 0; i < all.size(); i += kLoadBatch) {
        const QStringList batch = all.mid(i, kLoadBatch);
        QTest::addRow("%s .. %s", qPrintable(batch.first()), qPrintable(batch.last())) << batch;
    }
}
// A batch of views, each in a window of its own, loaded one after the other, then left until their
// server calls are over (refused, tried again, failed) and drawn, so the error paths' bindings run too.
// Each window's engine reports its own warnings; an engine fault that only reaches the log
// ("QQmlComponent: ...") is told to every view open at the time.
void AllScreensChecks::loads()
{
    QFETCH(QStringList, batch);
    const RetryPauses pauses;
    std::vector<std::unique_ptr<ViewHarness>> views;
    QStringList loaded;
    QStringList faults;
    for (const QString &key : std::as_const(batch)) {
        const ScreenEntry *entry = ScreenRegistry::find(key);
        if (!entry || entry->view.scheme() != QLatin1String("qrc")) {
            faults << QStringLiteral("%1: not a view in the resources").arg(key);
            continue;
        }
        auto view = std::make_unique<ViewHarness>();
        if (!view->load(key, allScreensArgs(key)))
            faults << QStringLiteral("%1: %2").arg(key, view->lastError());
        else if (!view->item() || !view->item()->isVisible())
            faults << QStringLiteral("%1: no item shown").arg(key);
        else if ((view->state() != nullptr) != bool(entry->makeState))
            faults << QStringLiteral("%1: a state where the registry has none, or none where it has one").arg(key);
        views.push_back(std::move(view));
        loaded << key;
    }
    // Late bindings included: every view waits at least as long after its load as it used to alone.
    waitUntilSettled(views, pauses, 300);
    for (qsizetype i = 0; i < loaded.size(); ++i) {
        const QStringList warnings = views[size_t(i)]->takeWarnings();
        if (!warnings.isEmpty())
            faults << QStringLiteral("%1: %2").arg(loaded[i], warnings.join(QStringLiteral("\n  ")));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

namespace {
// The rows of one dialog share a window, its engine and the shell's frame: each row sizes the window and
// opens the dialog anew. Making them is most of a row's cost; a failed row leaves the window to no other.
struct DialogWindow {
    QString key;
    std::unique_ptr<ViewHarness> view;
    bool clean = false;
};
DialogWindow &dialogWindow()
{
    static DialogWindow window;
    return window;
}

// The dialog open in `view` ended and gone, then the window at `size`, laid out.
bool emptiedAndSized(ViewHarness &view, QSize size)
{
    const QuickDialogHost *dialogs = view.shell().quickDialogs();
    if (!dialogs)
        return false;
    QList<QPointer<QQuickItem>> open;
    for (QQuickItem *item : dialogs->openDialogs()) {
        open.append(item);
        if (auto *state = item->findChild<DialogState *>(QString(), Qt::FindDirectChildrenOnly))
            state->finish(QVariant());
    }
    if (!QTest::qWaitFor([&] { return std::none_of(open.cbegin(), open.cend(), [](const auto &item) { return bool(item); }); }))
        return false;
    view.window()->resize(size);
    const QQuickItem *frame = view.find(QStringLiteral("appFrame"));
    return frame && QTest::qWaitFor([&] { return frame->size() == QSizeF(size); })
        && QQuickTest::qWaitForPolish(view.window());
}
} // namespace

void AllScreensChecks::cleanupTestCase() { dialogWindow() = {}; }

void AllScreensChecks::dialogsClearWindowButtons_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QSize>("size");
    const QList<QSize> sizes{{1280, 800}, {1366, 768}, {1024, 768}, {940, 620}};
    for (const QString &key : keys()) {
        if (ScreenRegistry::find(key)->kind != ViewKind::Dialog)
            continue;
        for (const QSize &size : sizes)
            QTest::addRow("%s %dx%d", qPrintable(key), size.width(), size.height()) << key << size;
    }
}
void AllScreensChecks::dialogsClearWindowButtons()
{
    QFETCH(QString, key);
    QFETCH(QSize, size);
    DialogWindow &shared = dialogWindow();
    if (shared.key != key || !shared.clean || !emptiedAndSized(*shared.view, size))
        shared = {key, std::make_unique<ViewHarness>(QStringLiteral("http://127.0.0.1:9"), size), false};
    ViewHarness &view = *shared.view;
    shared.clean = false;
    const auto keep = qScopeGuard([&shared] { shared.clean = !QTest::currentTestFailed(); });
    QVERIFY2(view.load(key, allScreensArgs(key)), qPrintable(view.lastError()));
    QVERIFY(QQuickTest::qWaitForPolish(view.window()));
    const QQuickItem *buttons = view.find(QStringLiteral("windowButtons"));
    QVERIFY(buttons && buttons->isVisible());
    const QRectF corner = allScreensSceneRect(buttons);
    QCOMPARE(corner, QRectF(size.width() - 146, 0, 146, 62));
    // Side sheets and the line sheet have no card: they keep their own rows clear.
    const QQuickItem *card = view.find(QStringLiteral("dialogCard"));
    if (!card) {
        QVERIFY(key != QLatin1String("sales-history/history") && key != QLatin1String("checkout/checkout-dialog"));
        return;
    }
    QVERIFY2(!allScreensSceneRect(card).intersects(corner),
             qPrintable(QStringLiteral("card at y %1").arg(allScreensSceneRect(card).y())));
    if (const QQuickItem *close = view.find(QStringLiteral("closeHistoryButton")))
        QVERIFY(!allScreensSceneRect(close).intersects(corner));
    // The shared dialogs (dates, PIN, notes, picks) open over every module, and the cash-flow and contact
    // dialogs share one form each: a finger presses each target.
    const bool swept = key.startsWith(QLatin1String("dialogs/")) || key.startsWith(QLatin1String("cash-flow/"))
                       || key.startsWith(QLatin1String("contacts/"));
    if (swept && size == QSize(1366, 768)) {
        const QStringList small = touch::smallTargets(view.find(QStringLiteral("dialogCard")), QSizeF(size));
        QVERIFY2(small.isEmpty(), qPrintable(small.join(QStringLiteral(", "))));
    }
}

void AllScreensChecks::mainActionInSight_data()
{
    QTest::addColumn<QString>("key");
    for (const QString &key : keys()) {
        if (ScreenRegistry::find(key)->kind != ViewKind::Component)
            QTest::newRow(qPrintable(key)) << key;
    }
}
namespace {
// In the window, clear of the window buttons, and inside every clipping (scrolled) area around it:
// a finger reaches it without scrolling.
void checkMainActionInSight(ViewHarness &view, const QString &key, QSize size)
{
    const QString at = QStringLiteral("%1x%2: ").arg(size.width()).arg(size.height());
    QVERIFY2(QQuickTest::qWaitForPolish(view.window()), qPrintable(at));
    const auto named = mainActions().constFind(key);
    if (named != mainActions().cend() && named->isEmpty())
        return;
    QQuickItem *action = nullptr;
    // A loaded machine (the whole suite at once) can take seconds to bring a page's action up.
    QTRY_VERIFY2_WITH_TIMEOUT((action = named != mainActions().cend() ? shownItem(view, *named) : frameAction(view)),
                              qPrintable(at + QStringLiteral("no main action shown: name it in mainActions()")), 20000);
    QVERIFY2(QQuickTest::qWaitForPolish(view.window()), qPrintable(at));
    QVERIFY2(action->height() >= 36, qPrintable(at + QString::number(action->height())));
    const QRectF window(0, 0, size.width(), size.height());
    // Sheets slide in: wait for the end of the entrance.
    QTRY_VERIFY2(window.contains(allScreensSceneRect(action)), qPrintable(at));
    const QRectF rect = allScreensSceneRect(action);
    QVERIFY2(window.contains(rect), qPrintable(at + QStringLiteral("%1 at %2,%3 %4x%5").arg(action->objectName())
                                                   .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())));
    QVERIFY2(!rect.intersects(allScreensSceneRect(view.find(QStringLiteral("windowButtons")))), qPrintable(at));
    for (QQuickItem *up = action->parentItem(); up; up = up->parentItem()) {
        if (up->clip())
            QVERIFY2(allScreensSceneRect(up).adjusted(-1, -1, 1, 1).contains(rect),
                     qPrintable(at + QStringLiteral("%1 scrolled out of %2").arg(action->objectName(), up->objectName())));
    }
    // What does not fit at this size is below the fold: the area shows that it scrolls.
    const QStringList unmarked = unmarkedScrollers(view.window()->contentItem());
    QVERIFY2(unmarked.isEmpty(), qPrintable(at + unmarked.join(u' ')));
}
} // namespace
// At the common touch terminals' sizes, in one window: the view is opened anew at each size, after the
// one before is gone.
void AllScreensChecks::mainActionInSight()
{
    QFETCH(QString, key);
    const QList<QSize> sizes{QSize(1366, 768), QSize(1024, 768)};
    ViewHarness view(QStringLiteral("http://127.0.0.1:9"), sizes.first());
    for (const QSize &size : sizes) {
        const QPointer<QQuickItem> before = view.item();
        if (before)
            QVERIFY(emptiedAndSized(view, size));
        QVERIFY2(view.load(key, allScreensArgs(key)), qPrintable(view.lastError()));
        QTRY_VERIFY2(!before, "the view at the size before is still there");
        checkMainActionInSight(view, key, size);
        if (QTest::currentTestFailed())
            return;
    }
}
