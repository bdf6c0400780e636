// The picture-book editor ("Menu quyển") and the retail catalogue settings ("Catalogue bán lẻ") as
// sub-views of the settings' menu panel, and as views of their own for the screenshot tool and the
// all-screens test: `scripts/shot book-menus/editor[:retail|selected]`, `book-menus/catalogue[:devices]`.
#include "book_menu_dialog_states.h"
#include "book_menu_panel_state.h"
#include "catalogue_panel_state.h"
#include "l10n.h"
#include "screens/settings/menu_tab_state.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"
#include "utils/json.h"

#include <QPointer>

namespace {

// Both addresses are used twice: for the sub-panels hooked in below and for the standalone
// screens, so the two ways in show the same view.
const QString kBookMenuView = QStringLiteral("qrc:/Tillora/Screens/BookMenus/BookMenuPanel.qml");
const QString kCatalogueView = QStringLiteral("qrc:/Tillora/Screens/BookMenus/CataloguePanel.qml");

// The lambda runs while the program's static objects are initialised, and the bool exists only to
// give that run something to initialise. It must stay below the two addresses: within one source
// file such objects are initialised from top to bottom, and QUrl needs the strings filled.
const bool bookMenusHooked = [] {
    MenuSubPanels::set(QStringLiteral("book"),
                       {QUrl(kBookMenuView), [](ApiService &api, AppShell &shell) -> SettingsPanelState * {
                            return new BookMenuPanelState(api, shell, QStringLiteral("fnb"));
                        },
                        [](SettingsPanelState *panel) {
                            // The callback gets the base type, so a panel of another class casts
                            // to null and counts as having no unsaved edits.
                            auto *book = qobject_cast<BookMenuPanelState *>(panel);
                            return book && book->hasUnsavedEdits();
                        }});
    MenuSubPanels::set(QStringLiteral("catalogue"),
                       {QUrl(kCatalogueView), [](ApiService &api, AppShell &shell) -> SettingsPanelState * {
                            return new CataloguePanelState(api, shell);
                        },
                        [](SettingsPanelState *panel) {
                            auto *catalogue = qobject_cast<CataloguePanelState *>(panel);
                            // bookPanel() is null while the devices tab is shown and after the
                            // panel is closed, so it is tested before its edits are asked for.
                            return catalogue && catalogue->bookPanel() && catalogue->bookPanel()->hasUnsavedEdits();
                        }});
    return true;
}();

// A food book whose first page holds three buttons: one turned, one hidden from the guests, one plain.
QByteArray bookMenusShotDocument()
{
    // The ids tie this document to the code around it: "activeBookId" repeats the book's id, and
    // the "selected" shot picks "hs_b", the turned button. Renaming either in one place only would
    // break the link. All three buttons carry "page": 0, so the other two pages show none.
    static const char document[] = R"json({
  "books": [{
    "id": "book_shot", "kind": "fnb", "title": "Menu quyển Sala", "pageWidth": 566.929016, "pageHeight": 850.394043,
    "pages": [
      {"id": "p_1", "src": "/assets/menu-book/p_1.png", "label": "Trang 1", "category": "Cà phê"},
      {"id": "p_2", "src": "/assets/menu-book/p_2.png", "label": "Trang 2", "category": "Trà"},
      {"id": "p_3", "src": "/assets/menu-book/p_3.png", "label": "Trang 3"}
    ],
    "hotspots": [
      {"id": "hs_a", "page": 0, "x": 30, "y": 30, "angle": 0, "menu_item_id": "m-cf-den", "label": "", "enabled": true, "color": "#0891b2"},
      {"id": "hs_b", "page": 0, "x": 68, "y": 52, "angle": 90, "menu_item_id": "m-cf-sua", "label": "Cà phê sữa (dọc)", "enabled": true, "color": "#b45309"},
      {"id": "hs_c", "page": 0, "x": 40, "y": 78, "angle": 0, "menu_item_id": "m-tra-vai", "label": "Trà vải (hết mùa)", "enabled": false, "color": "15803d"}
    ]
  }],
  "activeBookId": "book_shot", "enabled": true, "retailEnabled": true
})json";
    return QByteArray(document);
}

// Screenshots: the manager of Sala.
QCoro::Task<> bookMenusSignIn(ShotContext &shot)
{
    AuthProvider &session = shot.screen().session();
    auto loaded = session.loaded();
    co_await loaded;
    // The language is read before the login and set again after it, so the shot keeps the language
    // it started with whatever the login does to it.
    const QString language = L10n::locale();
    auto signedIn = session.login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala"));
    co_await signedIn;
    L10n::setLocale(language);
}

// Signs in, then fills shot.args, which makeState of the registration below reads: "kind" picks
// the editor's kind and "select" the button to select.
QCoro::Task<> prepareBookMenuShot(ShotContext &shot)
{
    auto signingIn = bookMenusSignIn(shot);
    co_await signingIn;
    // The retail variant leaves before the reply is scripted, because the sample document holds
    // only a "fnb" book.
    if (shot.variant == QLatin1String("retail")) {
        shot.args.insert(QStringLiteral("kind"), QStringLiteral("retail"));
        co_return;
    }
    // The plain and the "selected" variants both get the sample document as the answer to the
    // editor's GET, so their pages and buttons do not depend on stored data.
    auto scripting = shot.scriptReply(QStringLiteral("GET"), QStringLiteral("/api/settings/book-menu"), 200,
                                      bookMenusShotDocument());
    co_await scripting;
    if (shot.variant == QLatin1String("selected"))
        shot.args.insert(QStringLiteral("select"), QStringLiteral("hs_b"));
}

const ScreenRegistration bookMenuRegistration({
    .key = QStringLiteral("book-menus/editor"),
    .view = QUrl(kBookMenuView),
    .kind = ViewKind::Component,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        // Without a "kind" argument the food editor is made, which is the case for the plain and
        // the "selected" variants.
        const QString kind = args.value(QStringLiteral("kind"), QStringLiteral("fnb")).toString();
        auto *state = new BookMenuPanelState(context.api(), context.shell(), kind);
        // A button can be selected only once the document is there, so the selection waits for
        // documentChanged. The connection is made before reload() below, so that the signal of the
        // first load cannot be missed.
        if (const QString select = args.value(QStringLiteral("select")).toString(); !select.isEmpty()) {
            QPointer<BookMenuPanelState> guard(state);
            // The slot has to disconnect itself, but its connection is known only after connect()
            // returns. The shared holder is captured now and filled by that assignment, so the
            // slot finds the connection in it when it runs.
            auto once = std::make_shared<QMetaObject::Connection>();
            *once = QObject::connect(state, &BookMenuPanelState::documentChanged, state, [guard, select, once] {
                // A change signalled before any document has loaded leaves the connection in
                // place, and the selection is tried again at the next one.
                if (!guard || !guard->hasDocument())
                    return;
                // Disconnecting comes before the selection, so a documentChanged raised by the
                // selection itself cannot run this slot again, and later reloads do not force the
                // button back.
                QObject::disconnect(*once);
                guard->selectHotspot(select);
            });
        }
        state->reload();
        return state;
    },
    .shotVariants = {QStringLiteral("retail"), QStringLiteral("selected")},
    .prepareShot = prepareBookMenuShot,
});

// Only the "devices" variant passes a tab; the plain one leaves the argument out and shows the
// books' tab that a load ends on.
QCoro::Task<> prepareCatalogueShot(ShotContext &shot)
{
    auto signingIn = bookMenusSignIn(shot);
    co_await signingIn;
    if (shot.variant == QLatin1String("devices"))
        shot.args.insert(QStringLiteral("tab"), 1);
}

const ScreenRegistration catalogueRegistration({
    .key = QStringLiteral("book-menus/catalogue"),
    .view = QUrl(kCatalogueView),
    .kind = ViewKind::Component,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *state = new CataloguePanelState(context.api(), context.shell());
        // A missing argument converts to 0, so the extra step runs only for an explicit 1.
        if (args.value(QStringLiteral("tab")).toInt() == 1) {
            QPointer<CataloguePanelState> guard(state);
            auto once = std::make_shared<QMetaObject::Connection>();
            *once = QObject::connect(state, &CataloguePanelState::devicesChanged, state, [guard, once] {
                // load() emits devicesChanged before its own setTab(0), so a direct selectTab(1)
                // here would be undone a moment later. The queued call runs from the event loop,
                // once the rest of load() has finished. By then the books' editor has just been
                // made and holds no edits, so no question about unsaved work comes up.
                QObject::disconnect(*once);
                // After the load has put the first tab up.
                QMetaObject::invokeMethod(guard, [guard] { if (guard) guard->selectTab(1); }, Qt::QueuedConnection);
            });
        }
        state->reload();
        return state;
    },
    .shotVariants = {QStringLiteral("devices")},
    .prepareShot = prepareCatalogueShot,
});

// The dialog's state is built from a sample title alone, without the context's services, so no
// prepareShot is needed to sign in or script a reply.
const ScreenRegistration bookImportRegistration({
    .key = BookImportDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/BookMenus/BookImportDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * {
        return new BookImportDialogState(QStringLiteral("Menu quyển Sala"));
    },
});

// Built like the import dialog above, from a sample device name and without a request.
const ScreenRegistration deviceNameRegistration({
    .key = CatalogueDeviceNameDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/BookMenus/CatalogueDeviceNameDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * {
        return new CatalogueDeviceNameDialogState(QStringLiteral("Kệ hạt điều"));
    },
});

} // namespace
