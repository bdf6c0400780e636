/*
 * Registers the POS screen, the text prompt and the line edit sheet, each with its view and a
 * factory for its state. The POS factory also ties the screen to its surroundings: the notifier's
 * opener, the sales history and the customer display. The other two factories use sample data. The
 * rest prepares screenshots: seedShotFloor brings tables into different states through API calls,
 * then loads the floor into the provider and opens a bill for the named variants. What a
 * prepareShot step puts into shot.args is read by makeState, so it has to run first.
 */
#include "api_client.h"
#include "l10n.h"
#include "line_edit_sheet_state.h"
#include "pos_screen_state.h"
#include "providers/auth_provider.h"
#include "providers/customer_display_controller.h"
#include "providers/pos_provider.h"
#include "services/api/pos_api.h"
#include "services/session_services.h"
#include "screens/sales_history/sales_history_dialog_state.h"
#include "services/launch.h"
#include "services/app_notifier.h"
#include "services/api_service.h"
#include "services/socket_service.h"
#include "text_prompt_dialog_state.h"
#include "ui/app_shell.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"
#include "widgets/frame/tillora_module_top_bar_state.h"

namespace {

// The application's notifier holds the opener of the guests' pending orders for the open screen.
class NotifierOpeners final : public QObject, public PendingConfirmOpeners
{
public:
    NotifierOpeners(AppNotifier &notifier, QObject *parent) : QObject(parent), m_notifier(notifier) {}
    quint64 setPendingConfirmOpener(Opener opener) override
    {
        // The returned handle has to be kept by the caller, since releasing takes it back.
        return m_notifier.setPendingConfirmOpener(std::move(opener));
    }
    void releasePendingConfirmOpener(quint64 handle) override { m_notifier.releasePendingConfirmOpener(handle); }

private:
    AppNotifier &m_notifier;
};

// ---- The screenshot floor: a signed-in cashier at Sala with an open shift and tables in every state.

struct ShotLine
{
    // Points at string literals, which last for the whole run, so lines can be copied and held
    // across waits without owning their text.
    const char *menuItemId;
    int qty;
    const char *note = "";
};

// Saves lines on a table (confirmed to the kitchen unless `waiting`); gives the order with its lines.
QCoro::Task<Json> shotOrder(ApiServicePosApi &api, QString tableId, QList<ShotLine> lines, bool waiting = false,
                            QString source = QStringLiteral("cashier"))
{
    // The parameters are taken by value on purpose: a coroutine copies them into its own frame,
    // whereas a reference to a temporary would be dead by the time the task is awaited in a later
    // statement.
    Json items = Json::array();
    for (const ShotLine &line : lines) {
        Json item = Json::object();
        item["menu_item_id"] = line.menuItemId;
        item["qty"] = line.qty;
        item["note"] = line.note;
        item["mods"] = Json::array();
        items.push_back(item);
    }
    Json body = Json::object();
    body["table_id"] = sstr(tableId);
    body["source"] = sstr(source);
    body["items"] = items;
    auto saving = api.createOrUpdateOrder(body);
    Json order = co_await saving;
    // Without this step the items stay unconfirmed, which is how the A4 extra line and the guests'
    // order at L2 are made.
    if (!waiting) {
        const QString id = qstr(order.value("id", ""));
        auto confirming = api.confirmOrderItems(id);
        co_await confirming;
    }
    // This is the reply to the save, taken before the confirmation, so rely on its ids and not on
    // its line states.
    co_return order;
}

QStringList lineIds(const Json &order)
{
    QStringList ids;
    // A line without an id still adds an empty entry, so position n in the result stays line n of
    // the order.
    for (const Json &line : order.value("items", Json::array()))
        ids << qstr(line.value("id", ""));
    return ids;
}

// g++ 12 mishandles temporaries and braced lists in co_await operands: every task is made in its own
// statement and then awaited.
QCoro::Task<> seedShotFloor(ShotContext &shot)
{
    AuthProvider &session = shot.screen().session();
    auto loaded = session.loaded();
    co_await loaded;
    // The cashier's own language would replace the one the shot asks for.
    const QString language = L10n::locale();
    auto signedIn = session.login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala"));
    co_await signedIn;
    L10n::setLocale(language);
    ApiServicePosApi &api = shot.screen().api().pos();
    const QString ready = QStringLiteral("ready");
    const QString served = QStringLiteral("served");
    try {
        Json counts = Json::object();
        auto opened = api.openShiftCounts(false, counts, 1000000, QStringLiteral("morning"));
        co_await opened;

        // A2: started, one of three done.
        const QList<ShotLine> a2Lines{{"m-cf-sua", 2}, {"m-banh-mi", 1}};
        auto a2Saved = shotOrder(api, QStringLiteral("t-a2"), a2Lines);
        const Json a2 = co_await a2Saved;
        // value gives an empty string when the index is out of range, so a reply without lines
        // does not crash here.
        auto a2Ready = api.setItemStatus(lineIds(a2).value(0), ready);
        co_await a2Ready;

        // A4: the bill with lines in every kitchen state.
        const QList<ShotLine> a4Lines{{"m-cf-den", 1, "Ít đá"}, {"m-tra-dao", 2}, {"m-bac-xiu", 1}, {"m-tra-sua", 1}};
        auto a4Saved = shotOrder(api, QStringLiteral("t-a4"), a4Lines);
        const Json a4 = co_await a4Saved;
        const QStringList a4Ids = lineIds(a4);
        // Positions follow a4Lines, on the premise that the reply keeps the order sent: 1 becomes
        // preparing, 2 ready and 3 served, while 0 stays as the confirmation left it.
        auto a4Preparing = api.setItemStatus(a4Ids.value(1), QStringLiteral("preparing"));
        co_await a4Preparing;
        auto a4Ready = api.setItemStatus(a4Ids.value(2), ready);
        co_await a4Ready;
        auto a4Served = api.setItemStatus(a4Ids.value(3), served);
        co_await a4Served;
        const QList<ShotLine> a4More{{"m-cf-muoi", 1}};
        // A second save on the same table, left unconfirmed, adds the line that still waits to be
        // sent to the kitchen.
        auto a4Waiting = shotOrder(api, QStringLiteral("t-a4"), a4More, true);
        co_await a4Waiting;

        // A6: everything served.
        const QList<ShotLine> a6Lines{{"m-latte", 2}};
        auto a6Saved = shotOrder(api, QStringLiteral("t-a6"), a6Lines);
        const Json a6 = co_await a6Saved;
        auto a6Served = api.setItemStatus(lineIds(a6).value(0), served);
        co_await a6Served;

        // A7: the pre-bill is printed.
        const QList<ShotLine> a7Lines{{"m-cappuccino", 1}};
        auto a7Saved = shotOrder(api, QStringLiteral("t-a7"), a7Lines);
        const Json a7 = co_await a7Saved;
        auto printed = api.printOrderReceipt(qstr(a7.value("id", "")));
        co_await printed;

        // S2: part of the bill paid.
        const QList<ShotLine> s2Lines{{"m-tra-vai", 3}};
        auto s2Saved = shotOrder(api, QStringLiteral("t-s2"), s2Lines);
        const Json s2 = co_await s2Saved;
        Json tender = Json::object();
        tender["method"] = "cash";
        // Has to stay below the total of the three drinks, or the table would no longer count as
        // partly paid.
        tender["amount"] = 40000;
        Json tenders = Json::array();
        tenders.push_back(tender);
        Json payment = Json::object();
        payment["idempotency_key"] = "shot_s2";
        payment["lines"] = tenders;
        auto paid = api.payOrder(qstr(s2.value("id", "")), payment);
        co_await paid;

        // A3: a guest calls; L2: guests ordered from their tablet.
        auto called = api.callStaff(QStringLiteral("t-a3"), QStringLiteral("Xin thêm đá"));
        co_await called;
        const QList<ShotLine> l2Lines{{"m-tra-dao", 2}};
        auto guests = shotOrder(api, QStringLiteral("t-l2"), l2Lines, true, QStringLiteral("customer_tablet"));
        co_await guests;
    } catch (const ApiException &e) {
        // One try block covers the whole seeding, so the first API error skips all steps after it.
        // The floor is still loaded below and shows whatever was saved until then.
        qWarning("the screenshot floor is incomplete: %s", qPrintable(e.message));
    }
    PosProvider &pos = shot.screen().pos();
    // Loaded only now, so the provider sees the states made above; the table search below also
    // needs its list filled.
    auto floorLoaded = pos.loadFloor();
    co_await floorLoaded;
    if (shot.variant == QLatin1String("zone"))
        pos.selectZone(QStringLiteral("Trong nhà"));
    // Every named variant opens the bill of A4, "zone" included; the default shot leaves the floor
    // without one.
    if (!shot.variant.isEmpty()) {
        // Holds a copy of the table, not a pointer into the provider's list, so it stays valid
        // while selectTable is awaited. If A4 is not found it stays empty, and selectTable is
        // called with no table.
        std::optional<TableModel> bill;
        for (const TableModel &table : pos.tables()) {
            if (table.id == QLatin1String("t-a4"))
                bill = table;
        }
        auto opened = pos.selectTable(bill);
        co_await opened;
    }
    if (shot.variant == QLatin1String("multicancel"))
        shot.args.insert(QStringLiteral("multiCancelRows"), QVariantList{1, 3});
}

const ScreenRegistration posRegistration({
    .key = QStringLiteral("pos"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Pos/PosScreen.qml")),
    .blackBoxTag = QStringLiteral("pos"),
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *topBar = TilloraModuleTopBarState::forScreen(context);
        // Made before the screen because the screen's constructor needs it, and without a parent
        // because its future owner does not exist yet. Until setParent below, nothing else owns
        // it.
        auto *openers = new NotifierOpeners(context.notifier(), nullptr);
        auto *state = new PosScreenState(context.pos(), context.session(), context.api(), context.shell(),
                                         SocketService::instance(), *openers, {}, topBar);
        // The adapter goes after the screen, which gives the opener back as it closes.
        openers->setParent(state);
        // The history button opens the sales history; the screen does not wait for it.
        AppShell &shell = context.shell();
        // The lambda captures these objects and not the context, which it would otherwise need
        // after this factory has returned. They must outlive the screen; the connection itself
        // ends with state, its context object.
        ApiService &api = context.api();
        AuthProvider &session = context.session();
        QObject::connect(state, &PosScreenState::orderHistoryRequested, state, [&shell, &api, &session] {
            launch(SalesHistoryDialogState::show(shell, api, session));
        });
        // Here the display is the receiver, so the connection goes away with whichever of the two
        // is destroyed first.
        QObject::connect(state, &PosScreenState::started, &context.customerDisplay(),
                         &CustomerDisplayController::resumeSalesMirror);
        // Screenshots: multi-cancel mode with these rows picked.
        const QVariantList rows = args.value(QStringLiteral("multiCancelRows")).toList();
        // In normal use the argument is absent, which reads as an empty list, and the screen opens
        // in its ordinary mode.
        if (!rows.isEmpty()) {
            // The mode is switched before the rows are picked. Both calls are toggles, so each row
            // should appear only once in the list.
            state->bill()->toggleMultiCancelMode();
            for (const QVariant &row : rows)
                state->bill()->toggleSelection(row.toInt());
        }
        return state;
    },
    // Default: every zone; "zone": one zone on its plan with a bill open; "bill": a bill with lines in
    // every state (also narrow: scripts/shot pos:bill OUT.png 900x1300); "multicancel": two lines picked.
    .shotVariants = {QStringLiteral("zone"), QStringLiteral("bill"), QStringLiteral("multicancel")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        auto seeded = seedShotFloor(shot);
        co_await seeded;
    },
});

const ScreenRegistration textPromptRegistration({
    .key = TextPromptDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Pos/TextPromptDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * {
        // Fixed sample texts: neither the context nor the arguments are read, so this view can be
        // shown without any seeding.
        return new TextPromptDialogState(QStringLiteral("Ghi chú \"Trà đào cam sả\""),
                                         QStringLiteral("Ví dụ: ít cay, không hành…"), QStringLiteral("Ít đá"));
    },
});

const ScreenRegistration lineEditRegistration({
    .key = LineEditSheetState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Pos/LineEditSheet.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &args) -> QObject * {
        // A sample line in two forms. With "saved" it shows as "2×" without steppers; otherwise
        // its quantity can be changed from 2.
        CartItem line;
        line.menuItem.name = QStringLiteral("Trà sữa trân châu đường đen");
        line.menuItem.price = 42000;
        line.qty = 2;
        line.note = QStringLiteral("Ít đá");
        if (args.value(QStringLiteral("saved")).toBool()) {
            line.id = QStringLiteral("L1");
            line.status = QStringLiteral("preparing");
        } else {
            // Differs from the menu price of 42000, so the sheet has an overridden price to show
            // beside the listed one.
            line.price = 38000;
        }
        return new LineEditSheetState(line);
    },
    .shotVariants = {QStringLiteral("saved")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        // Turns the variant's name into the argument that makeState above reads.
        if (shot.variant == QLatin1String("saved"))
            shot.args.insert(QStringLiteral("saved"), true);
        // Nothing is awaited here, but this statement makes the lambda a coroutine; without it the
        // function would have to return a task itself.
        co_return;
    },
});

} // namespace
