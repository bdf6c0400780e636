/*
 * Holds the guests' language choice as one index into kSelfOrderLangs(), which texts(), the tiles
 * and the step to the phone check-in are read from. selectLanguage() moves the index and signals
 * the view; proceed() then opens the next route with the kiosk's arguments, the table and the
 * language code.
 */
#include "self_order_welcome_screen_state.h"

#include "self_order_strings.h"
#include "services/api_service.h"
#include "ui/app_shell.h"

// The initialisers run in the header's member order: m_api reads m_kiosk, as the parameter is
// already moved from, and m_logo comes last because it is given *m_api and m_bar.
SelfOrderWelcomeScreenState::SelfOrderWelcomeScreenState(SelfOrderKiosk kiosk, SoTableModel table, AppShell &shell,
                                                         SelfOrderStaffLogoState::Clock clock, QObject *parent)
    : QObject(parent),
      m_kiosk(std::move(kiosk)),
      m_table(std::move(table)),
      m_api(m_kiosk.makeApi()),
      m_shell(shell),
      m_logo(new SelfOrderStaffLogoState(*m_api, shell, m_bar, std::move(clock), nullptr, this))
{
}

// Deleted by hand although it is a child: QObject deletes children only after m_api and m_bar,
// which it was given, are gone.
SelfOrderWelcomeScreenState::~SelfOrderWelcomeScreenState() { delete m_logo; }

QVariantMap SelfOrderWelcomeScreenState::texts() const { return kSelfOrderLangs()[m_index].toVariantMap(); }

QVariantList SelfOrderWelcomeScreenState::languages() const
{
    QVariantList out;
    for (const SelfOrderLang &lang : kSelfOrderLangs())
        out.append(QVariantMap{{QStringLiteral("code"), lang.code},
                               {QStringLiteral("flag"), lang.flag},
                               {QStringLiteral("label"), lang.label}});
    return out;
}

void SelfOrderWelcomeScreenState::selectLanguage(int index)
{
    // Keeps m_index within the list, since texts() and proceed() use it unchecked.
    if (index == m_index || index < 0 || index >= kSelfOrderLangs().size())
        return;
    m_index = index;
    emit languageChanged();
}

void SelfOrderWelcomeScreenState::proceed()
{
    QVariantMap args = m_kiosk.args();
    args.insert(QStringLiteral("table"), SelfOrderRoutes::tableArgs(m_table));
    args.insert(QStringLiteral("lang"), kSelfOrderLangs()[m_index].code);
    m_shell.navigator().open(SelfOrderRoutes::kPhoneKey, args);
}
