// The customer forms in the registry. Their pictures sign a cashier in at the sandbox's first branch;
// the picker starts from the sandbox's customers with one of them current, and the editor's "verified"
// picture looks a tax code up in the sandbox's register.
#include "customer_edit_dialog_state.h"
#include "customer_picker_dialog_state.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "ui/app_shell.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {

// The order matters: the language is read before the login and put back after it, and the session
// is awaited first so that the login starts from a loaded one.
QCoro::Task<> customerShotSignIn(const ScreenContext &context)
{
    // The cashier's own language comes with the sign-in; the picture keeps the one it was asked in.
    const QString language = L10n::locale();
    AuthProvider &session = context.session();
    co_await session.loaded();
    co_await session.login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala"));
    L10n::setLocale(language);
}

// Anything but an array gives an empty list, and entries that are not objects are skipped.
QList<RetailCustomer> customerShotList(const QVariant &list)
{
    QList<RetailCustomer> out;
    const Json json = fromVariant(list);
    if (json.is_array()) {
        for (const Json &entry : json) {
            if (entry.is_object())
                out.append(RetailCustomer::fromJson(entry));
        }
    }
    return out;
}

const ScreenRegistration customerPickerRegistration({
    .key = CustomerPickerDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Widgets/Customer/CustomerPickerDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        const QList<RetailCustomer> initial = customerShotList(args.value(QStringLiteral("customers")));
        std::optional<RetailCustomer> selected;
        // Index 3 is the fourth customer; with three or fewer the picker opens with none marked.
        if (initial.size() > 3)
            selected = initial.at(3);
        auto *state = new CustomerPickerDialogState(context.api(), context.shell(), initial, selected);
        // setQuery() goes through the debouncer, so the state is returned with the initial
        // customers still listed and the search pending.
        if (const QString query = args.value(QStringLiteral("query")).toString(); !query.isEmpty())
            state->setQuery(query);
        return state;
    },
    .shotVariants = {QStringLiteral("search"), QStringLiteral("empty")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        co_await customerShotSignIn(shot.screen());
        // No customers are passed on for this variant, so makeState builds the picker from an
        // empty list.
        if (shot.variant == QLatin1String("empty"))
            co_return;
        auto reading = shot.screen().api().retail().getCustomers(); // its own statement: g++ 12
        const Json customers = co_await reading;
        // The arguments are a QVariantMap, so the JSON travels as a variant and customerShotList()
        // turns it back.
        shot.args.insert(QStringLiteral("customers"), toVariant(customers));
        // The search variant carries both the customers and a query, so it has rows to show until
        // the reply comes.
        if (shot.variant == QLatin1String("search"))
            shot.args.insert(QStringLiteral("query"), QStringLiteral("cong ty"));
    },
});

const ScreenRegistration customerEditorRegistration({
    .key = CustomerEditDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Widgets/Customer/CustomerEditDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *state = new CustomerEditDialogState(context.api(), context.shell());
        // A missing argument reads as false, which leaves the form blank.
        if (args.value(QStringLiteral("verified")).toBool()) {
            state->name()->setText(QStringLiteral("Nguyễn Văn Phát"));
            state->phone()->setText(QStringLiteral("0283822333"));
            state->email()->setText(QStringLiteral("ketoan@anphat.example.com"));
            state->taxCode()->setText(QStringLiteral("0312345678"));
            state->setPerkType(QStringLiteral("pct"));
            state->perkValue()->setText(QStringLiteral("5"));
            state->setAutoInvoice(true);
            // Run last, once the tax code holder given to the lookup has its text.
            state->taxLookup()->run();
        }
        return state;
    },
    .shotVariants = {QStringLiteral("verified")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        co_await customerShotSignIn(shot.screen());
        // The other pictures add no argument and so show the blank form.
        if (shot.variant == QLatin1String("verified"))
            shot.args.insert(QStringLiteral("verified"), true);
    },
});

} // namespace
