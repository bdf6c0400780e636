// The contacts module and its partner form in the registry. Pictures sign the administrator in at
// Sala; "detail" selects a customer with an address, "suppliers" opens the list as the warehouse does,
// "error" cannot read the list. The form's "edit" opens a customer as the register holds it.
// Narrow: scripts/shot contacts OUT.png 900x768.
#include "api_client.h"
#include "contacts_screen_state.h"
#include "l10n.h"
#include "partner_form_dialog_state.h"
#include "providers/auth_provider.h"
#include "services/api/contacts_api.h"
#include "services/api_service.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"
#include "utils/json.h"
#include "utils/json_read.h"

namespace {

// Signs in for a picture. The locale is read first and set again last, so the picture keeps the
// language it was started with even if loading the session or logging in changes it. Loading is
// awaited before the login, so the two don't overlap.
QCoro::Task<> contactsShotSignIn(const ScreenContext &context)
{
    const QString language = L10n::locale();
    AuthProvider &session = context.session();
    co_await session.loaded();
    co_await session.login(QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("sala"));
    L10n::setLocale(language);
}

// Built during static initialization, when no screen context exists yet; whatever needs one sits
// in the lambdas, which receive it when they are called.
const ScreenRegistration contactsRegistration({
    .key = QStringLiteral("contacts"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Contacts/ContactsScreen.qml")),
    .blackBoxTag = QStringLiteral("contacts"),
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *topBar = TilloraModuleTopBarState::forScreen(context);
        // The warehouse opens the suppliers with {section, type}; the launcher with nothing.
        const QString type = args.value(QStringLiteral("type"), args.value(QStringLiteral("section"))).toString();
        // type wins over section when both are given; with neither the text is empty.
        auto *state = new ContactsScreenState(context.api(), context.shell(), type, topBar);
        AuthProvider *session = &context.session();
        // Captures the session's address and not the context, which is only a reference parameter
        // of this call. The session has to outlive the state's use of the check.
        state->setPermissionCheck([session](const QString &key) { return session->hasPermission(key); });
        if (const QString selected = args.value(QStringLiteral("selected")).toString(); !selected.isEmpty()) {
            // The tap waits for the first finished load. The connection is single-shot, so later
            // reloads don't select the row again, and a selection already made by then is left
            // alone.
            QObject::connect(state, &ContactsScreenState::loadFinished, state, [state, selected] {
                if (state->selectedId().isEmpty())
                    state->tapRow(selected);
            }, Qt::SingleShotConnection);
        }
        return state;
    },
    .shotVariants = {QStringLiteral("detail"), QStringLiteral("suppliers"), QStringLiteral("error")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        co_await contactsShotSignIn(shot.screen());
        if (shot.variant == QLatin1String("detail"))
            shot.args.insert(QStringLiteral("selected"), QStringLiteral("c-cong-ty-an-phat"));
        if (shot.variant == QLatin1String("suppliers"))
            shot.args.insert(QStringLiteral("type"), QStringLiteral("supplier"));
        if (shot.variant == QLatin1String("error")) {
            // Set up after the sign-in: the partner list is then answered with 503 and a JSON
            // error body.
            auto scripted = shot.scriptReply(QStringLiteral("GET"), QStringLiteral("/api/partners"), 503,
                                             QByteArrayLiteral(R"({"error":"Máy chủ đang bảo trì"})"));
            co_await scripted;
        }
    },
    .shotSize = QSize(1366, 768),
});

const ScreenRegistration partnerFormRegistration({
    .key = PartnerFormDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Contacts/PartnerFormDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        std::optional<Json> partner;
        // A missing partner, or a value that isn't a JSON object, leaves the optional empty.
        if (const Json p = fromVariant(args.value(QStringLiteral("partner"))); p.is_object())
            partner = p;
        return new PartnerFormDialogState(context.api(), context.shell(), partner, true);
    },
    .shotVariants = {QStringLiteral("edit")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        co_await contactsShotSignIn(shot.screen());
        if (shot.variant != QLatin1String("edit"))
            co_return;
        auto reading = shot.screen().api().contacts().getPartners(QStringLiteral("customer"), QStringLiteral("0283822333"));
        // Kept in a named local because list is a reference that may point into it.
        const Json reply = co_await reading;
        const Json &list = at(reply, "partners");
        // The first match travels through the same argument that makeState reads. Without a match
        // nothing is inserted, and the form is built with no partner.
        if (list.is_array() && !list.empty())
            shot.args.insert(QStringLiteral("partner"), toVariant(list.front()));
    },
});

} // namespace
