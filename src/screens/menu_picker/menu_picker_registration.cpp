/*
 * Registers four views of the menu picker: the panel alone, the panel inside the POS screen, the
 * option dialog and the combo dialog. Each registration pairs a key and a QML file with a factory
 * that builds the state behind it. The two panel entries share a screenshot preparation that signs
 * in, loads the data and opens a bill, and they choose between dishes and retail through the
 * "retail" argument. The two dialog entries fill their state with the sample data built here.
 */
#include "api_client.h"
#include "combo_picker_dialog_state.h"
#include "l10n.h"
#include "menu_option_dialog_state.h"
#include "menu_picker_state.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "services/session_services.h"
#include "screens/pos/pos_screen_state.h"
#include "services/socket_service.h"
#include "services/api_service.h"
#include "ui/app_shell.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"
#include "widgets/frame/tillora_module_top_bar_state.h"

namespace {

// A signed-in cashier at Sala with the menu, the vouchers and table A1's bill open.
QCoro::Task<> menuPickerShotSession(ShotContext &shot)
{
    AuthProvider &session = shot.screen().session();
    auto loaded = session.loaded();
    co_await loaded;
    // The language is read before the login and set again after it, so the screenshot keeps the
    // language it started with whatever signing in does to the locale.
    const QString language = L10n::locale();
    auto signedIn = session.login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala"));
    co_await signedIn;
    L10n::setLocale(language);
    PosProvider &pos = shot.screen().pos();
    auto menu = pos.loadMenu();
    co_await menu;
    auto vouchers = pos.loadActiveVouchers();
    co_await vouchers;
    // The floor has to be loaded before the loop, which looks for the table in it. If no table has
    // that id, no bill is opened and nothing reports it.
    auto floor = pos.loadFloor();
    co_await floor;
    for (const TableModel &table : pos.tables()) {
        if (table.id == QLatin1String("t-a1")) {
            auto opened = pos.selectTable(table);
            co_await opened;
        }
    }
}

MenuItem menuPickerSampleDish()
{
    MenuItem item;
    item.id = QStringLiteral("m-tra-sua");
    item.name = QStringLiteral("Trà sữa trân châu đường đen");
    item.price = 42000;
    // The last option costs 0, so the dialog also shows how a free option looks beside paid ones.
    item.modifiers = {Modifier{QStringLiteral("Size L"), 5000}, Modifier{QStringLiteral("Trân châu trắng"), 7000},
                      Modifier{QStringLiteral("Thạch cà phê"), 6000}, Modifier{QStringLiteral("Ít ngọt"), 0}};
    return item;
}

// The texts are decoded as UTF-8, which the Vietnamese names need. The picture path is built from
// the id: "sku-coca" gives "/assets/skus/sku-coca.png". Without a picture, the image field keeps
// its default.
Sku menuPickerSampleSku(const char *id, const char *barcode, const char *name, qint64 price, bool image)
{
    Sku sku;
    sku.id = QString::fromUtf8(id);
    sku.barcode = QString::fromUtf8(barcode);
    sku.name = QString::fromUtf8(name);
    sku.price = JsonNumber(price);
    if (image)
        sku.image = QStringLiteral("/assets/skus/") + sku.id + QStringLiteral(".png");
    return sku;
}

const ScreenRegistration menuPickerPanelRegistration({
    .key = QStringLiteral("menu-picker/panel"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/MenuPicker/MenuPickerPanel.qml")),
    .kind = ViewKind::Component,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        // A missing argument reads as false, which gives the menu form.
        const bool retail = args.value(QStringLiteral("retail")).toBool();
        return new MenuPickerState(context.pos(), context.session(), context.api(), context.shell(), retail,
                                   retail ? t(QStringLiteral("Thêm retail")) : t(QStringLiteral("Thêm món FnB")));
    },
    // Default: the menu form (its unavailable dishes faded); "retail": stock items with combo chips.
    .shotVariants = {QStringLiteral("retail")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        auto session = menuPickerShotSession(shot);
        co_await session;
        // The factory reads only its arguments, so the variant's name has to be turned into one
        // here.
        if (shot.variant == QLatin1String("retail"))
            shot.args.insert(QStringLiteral("retail"), true);
    },
    .shotSize = QSize(960, 760),
});

// The screenshot's POS screen answers no notice.
class MenuPickerShotOpeners final : public QObject, public PendingConfirmOpeners
{
public:
    // Drops the opener and hands out the same id each time, which is enough because releasing does
    // nothing.
    quint64 setPendingConfirmOpener(Opener) override { return 1; }
    void releasePendingConfirmOpener(quint64) override {}
};

// The picker where the cashier meets it: in the POS screen beside the open bill (also narrow:
// scripts/shot menu-picker/in-pos OUT.png 900x1300).
const ScreenRegistration menuPickerInPosRegistration({
    .key = QStringLiteral("menu-picker/in-pos"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Pos/PosScreen.qml")),
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *openers = new MenuPickerShotOpeners;
        auto *state = new PosScreenState(context.pos(), context.session(), context.api(), context.shell(),
                                         SocketService::instance(), *openers, {},
                                         TilloraModuleTopBarState::forScreen(context));
        // The state holds the openers by reference, so they are created first and then made its
        // child. Qt deletes children in the QObject base destructor, after the state's own
        // destructor has run.
        openers->setParent(state);
        const bool retail = args.value(QStringLiteral("retail")).toBool();
        // The picker is opened before the state is returned, so the view starts with it showing.
        state->showMenuPicker(retail, retail ? t(QStringLiteral("Thêm retail")) : t(QStringLiteral("Thêm món FnB")));
        return state;
    },
    .shotVariants = {QStringLiteral("retail")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        auto session = menuPickerShotSession(shot);
        co_await session;
        if (shot.variant == QLatin1String("retail"))
            shot.args.insert(QStringLiteral("retail"), true);
    },
});

// The key is the same constant that request() puts into its DialogRequest, so the two cannot drift
// apart.
const ScreenRegistration menuOptionRegistration({
    .key = MenuOptionDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/MenuPicker/MenuOptionDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        // This save succeeds at once without storing anything, so confirming closes the dialog
        // with true. add() still puts the sample dish into the cart of the provider passed in.
        auto *state = new MenuOptionDialogState(context.pos(), menuPickerSampleDish(), []() -> QCoro::Task<bool> {
            co_return true;
        });
        // Ticks the first two options, 5000 and 7000, leaving the other two unticked so both looks
        // are visible.
        state->toggle(0);
        state->toggle(1);
        state->setNote(QStringLiteral("Ít đá"));
        return state;
    },
});

const ScreenRegistration comboPickerRegistration({
    .key = ComboPickerDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/MenuPicker/ComboPickerDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        // Pictures only where the sandbox serves them (the screenshot).
        const bool images = args.value(QStringLiteral("images")).toBool();
        RetailVoucher voucher;
        voucher.id = QStringLiteral("v-combo-nuoc");
        voucher.name = QStringLiteral("Combo nước mát");
        voucher.scope = QStringLiteral("combo");
        voucher.type = QStringLiteral("amount");
        voucher.value = JsonNumber(5000);
        // Three units are needed and two are picked below, so the dialog shows 2/3: adding is
        // still possible, confirming is not yet.
        voucher.comboQty = 3;
        const QList<Sku> skus{
            menuPickerSampleSku("sku-nuoc-suoi", "8934588012345", "Nước suối Lavie 500ml", 8000, images),
            menuPickerSampleSku("sku-coca", "8935049500018", "Coca-Cola lon 330ml", 12000, images),
            menuPickerSampleSku("sku-tra-xanh", "8934588123456", "Trà xanh không độ 455ml", 12000, images),
        };
        // With no initial picks the dialog counts as new, not as an edit, and its button offers to
        // add to the cart. The count starts at 2, so it can be decreased once.
        auto *state = new ComboPickerDialogState(voucher, skus, std::nullopt, 2, context.session().serverUrl());
        // No search is set, so row 1 is the second SKU; two presses give it quantity 2 and a gross
        // of 24000.
        state->bump(1, 1);
        state->bump(1, 1);
        return state;
    },
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        shot.args.insert(QStringLiteral("images"), true);
        // There is nothing to wait for; co_return is what makes this lambda a coroutine that
        // yields a task.
        co_return;
    },
});

} // namespace
