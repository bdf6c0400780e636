/*
 * Registers the print settings panel with the settings navigator, and the token list dialog and a
 * stand-alone copy of the panel with the screen registry. The registrations are namespace-scope
 * constants, set up at static initialisation, while their makeState lambdas run later, when a
 * state is wanted. The settings factory returns its state without starting a load; the stand-alone
 * one starts it itself.
 */
#include "l10n.h"
#include "providers/auth_provider.h"
#include "screens/settings/settings_panels.h"
#include "settings_print_panel_state.h"
#include "token_list_dialog_state.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {

const SettingsPanelRegistration printPanel({
    .section = QStringLiteral("print"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/PrintTemplates/PrintSettingsPanel.qml")),
    .makeState = [](const SettingsPanelContext &context) -> SettingsPanelState * {
        auto *state = new PrintSettingsPanelState(context.api);
        state->setShell(&context.shell);
        return state;
    },
});

const ScreenRegistration tokenListDialog({
    .key = TokenListDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/PrintTemplates/TokenListDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &args) -> QObject * {
        // The bill stands in only when the argument is absent; an empty kind is passed on as it
        // is.
        return new TokenListDialogState(
            PrintTemplateDesignerState::tokenListFor(args.value(QStringLiteral("kind"), QStringLiteral("bill")).toString()));
    },
});

// Screenshots of the panel on its own, signed in as the manager of Sala, on the kind of the variant
// (the bill by default): scripts/shot print-templates:kitchen_ticket OUT.png
QCoro::Task<> preparePrintTemplatesShot(ShotContext &shot)
{
    AuthProvider &session = shot.screen().session();
    auto loaded = session.loaded();
    co_await loaded;
    // Read before the sign-in and set again after it, so the shot keeps its language whatever the
    // login does to it.
    const QString language = L10n::locale();
    auto signedIn = session.login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala"));
    co_await signedIn;
    L10n::setLocale(language);
    if (!shot.variant.isEmpty())
        shot.args.insert(QStringLiteral("kind"), shot.variant);
}

const ScreenRegistration printTemplatesPanel({
    .key = QStringLiteral("print-templates"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/PrintTemplates/PrintSettingsPanel.qml")),
    .kind = ViewKind::Component,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *state = new PrintSettingsPanelState(context.api());
        state->setShell(&context.shell());
        const QString kind = args.value(QStringLiteral("kind")).toString();
        // Each completed load makes a new designer, so the kind is chosen again on every change.
        // The signal also fires when the designer is dropped, with designer() null. Connecting
        // before reload() makes sure the first designer is not missed.
        if (!kind.isEmpty())
            QObject::connect(state, &PrintSettingsPanelState::designerChanged, state, [state, kind] {
                if (PrintTemplateDesignerState *designer = state->designer())
                    designer->switchKind(kind);
            });
        state->reload();
        return state;
    },
    .shotVariants = {QStringLiteral("kitchen_ticket"), QStringLiteral("cup_label"), QStringLiteral("product_label")},
    .prepareShot = preparePrintTemplatesShot,
});

} // namespace
