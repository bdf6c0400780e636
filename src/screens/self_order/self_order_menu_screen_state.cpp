#include "self_order_menu_screen_state.h"

#include "services/api_service.h"

SelfOrderMenuScreenState::SelfOrderMenuScreenState(SelfOrderKiosk kiosk, const QVariantMap &args, AppShell &shell,
                                                   QObject *parent)
    : QObject(parent),
      m_kiosk(std::move(kiosk)),
      m_table(SelfOrderRoutes::tableFromArgs(args.value(QStringLiteral("table")))),
      m_lang(selfOrderLangByCode(args.value(QStringLiteral("lang")).toString())),
      m_customer(SelfOrderRoutes::jsonFromArg(args.value(QStringLiteral("customer")))),
      m_favorites(SelfOrderRoutes::jsonFromArg(args.value(QStringLiteral("favorites")))),
      m_order(SelfOrderRoutes::jsonFromArg(args.value(QStringLiteral("order")))),
      m_api(m_kiosk.makeApi()),
      m_logo(new SelfOrderStaffLogoState(*m_api, shell, m_bar, {}, this))
{
    if (!m_favorites.is_array())
        m_favorites = Json::array();
    const QString notice = args.value(QStringLiteral("notice")).toString();
    if (!notice.isEmpty())
        m_bar.show(notice, args.value(QStringLiteral("noticeColor")).value<QColor>(),
                   args.value(QStringLiteral("noticeMs"), SelfOrderMessageBar::kDefaultMs).toInt());
}

SelfOrderMenuScreenState::~SelfOrderMenuScreenState() { delete m_logo; }

QString SelfOrderMenuScreenState::customerName() const
{
    return m_customer.is_object() ? soText(m_customer.value("name", Json())) : QString();
}
