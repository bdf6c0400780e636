/*
 * Turns a typed phone number into a loyalty check-in and opens the menu with whatever came back.
 * Typed text passes through the digit filter into the kept phone; a check-in measures that number,
 * marks the page busy and launches a coroutine that awaits the server. Success, failure and
 * skipping all end in the same menu-opening step, differing only in the customer, favourites and
 * notice they pass. The busy flag keeps a skip or second check-in from running beside one under
 * way.
 */
#include "self_order_phone_screen_state.h"

#include "api_client.h"
#include "l10n.h"
#include "services/api/self_order_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "ui/app_shell.h"

SelfOrderPhoneScreenState::SelfOrderPhoneScreenState(SelfOrderKiosk kiosk, SoTableModel table, QString languageCode,
                                                     AppShell &shell, SelfOrderStaffLogoState::Clock clock,
                                                     QObject *parent)
    : QObject(parent),
      m_kiosk(std::move(kiosk)),
      m_table(std::move(table)),
      m_lang(selfOrderLangByCode(languageCode)),
      m_api(m_kiosk.makeApi()),
      m_shell(shell),
      m_logo(new SelfOrderStaffLogoState(*m_api, shell, m_bar, std::move(clock), nullptr, this))
{
}

// The logo state was given references to the API client and the message bar, both members here.
// Left to QObject's child cleanup it would outlive them, since members are destroyed before the
// base class; deleting it first avoids that.
SelfOrderPhoneScreenState::~SelfOrderPhoneScreenState() { delete m_logo; }

// Compares with ASCII 0 to 9, so digits of other scripts are dropped too: "+84 90-123" gives
// "8490123". Digits past the twelfth are cut, not refused.
QString SelfOrderPhoneScreenState::keptDigits(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            digits.append(c);
            if (digits.size() == kMaxDigits)
                break;
        }
    }
    return digits;
}

QString SelfOrderPhoneScreenState::greeting(const SelfOrderLang &lang, const Json &reply)
{
    const Json customer = reply.is_object() && reply.contains("customer") && reply["customer"].is_object()
        ? reply["customer"]
        : Json();
    // The type is checked before get, which throws on a non-boolean; an "is_new" of 1 therefore
    // counts as false.
    const bool isNew = reply.is_object() && reply.contains("is_new") && reply["is_new"].is_boolean()
        && reply["is_new"].get<bool>();
    const QString name = customer.is_object() ? soText(customer.value("name", Json())) : QString();
    // The server names customers it has no name for with these; it may write them in Vietnamese
    // whatever the staff's language, so both forms count.
    const QString unregistered = QStringLiteral("Khách hàng chưa đăng ký thành viên");
    const QString unnamed = QStringLiteral("Khách hàng chưa đặt tên");
    const bool placeholder = name == unregistered || name == unnamed
        || name == t(QStringLiteral("Khách hàng chưa đăng ký thành viên")) || name == t(QStringLiteral("Khách hàng chưa đặt tên"));
    if (isNew || name.isEmpty() || placeholder)
        return lang.memberCreated;
    // The customer is an object here: otherwise the name stayed empty and the function has
    // returned. value() would throw on a null.
    const Json points = customer.value("loyalty_points", Json());
    const QString pointsText = points.is_null() ? QStringLiteral("0") : soText(points);
    QString hello = lang.helloMember;
    // Only the first "%s" is replaced, so a name that itself holds "%s" is shown as it is.
    if (const qsizetype at = hello.indexOf(QStringLiteral("%s")); at >= 0)
        hello.replace(at, 2, name);
    return hello + QStringLiteral("  ·  ") + lang.pointsLabel + QStringLiteral(": ") + pointsText;
}

void SelfOrderPhoneScreenState::editPhone(const QString &text)
{
    const QString kept = keptDigits(text);
    if (kept == m_phone)
        return;
    m_phone = kept;
    emit phoneChanged();
}

void SelfOrderPhoneScreenState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void SelfOrderPhoneScreenState::checkIn()
{
    // One check-in at a time: Enter while one runs would send a second and open the menu twice.
    if (m_busy)
        return;
    const QString phone = m_phone.trimmed();
    // Seven digits show the message and send nothing; the upper limit is already kept by
    // keptDigits.
    if (phone.size() < kMinDigits) {
        m_bar.show(m_lang.phoneInvalid, SelfOrderMessageBar::kError);
        return;
    }
    setBusy(true);
    launch(runCheckIn(phone));
}

// The phone is taken by value because the coroutine outlives checkIn's local string.
QCoro::Task<> SelfOrderPhoneScreenState::runCheckIn(QString phone)
{
    const auto ticket = m_slot.begin(this);
    bool failed = false;
    Json reply;
    try {
        auto checking = m_api->selfOrder().selfOrderCheckin(phone);
        reply = co_await checking;
    } catch (const ApiException &) {
        // The server's own message is not for guests.
        failed = true;
    }
    // Checked before either outcome is handled, so a dropped request opens no menu and touches no
    // member after the wait.
    if (!ticket)
        co_return;
    if (failed) {
        openMenu(Json(), Json::array(),
                 {t(QStringLiteral("Chưa kết nối được tích điểm — bạn vẫn có thể gọi món bình thường.")),
                  SelfOrderMessageBar::kOffline});
    } else {
        const Json customer = reply.contains("customer") && reply["customer"].is_object() ? reply["customer"] : Json();
        const Json favorites = reply.contains("favorites") && reply["favorites"].is_array() ? reply["favorites"]
                                                                                             : Json::array();
        openMenu(customer, favorites, {greeting(m_lang, reply), SelfOrderMessageBar::kAccent});
    }
    setBusy(false);
    emit checkInFinished();
}

void SelfOrderPhoneScreenState::skip()
{
    // Skipping during a check-in would open the menu now and again when the reply arrives.
    if (m_busy)
        return;
    openMenu(Json(), Json::array());
}

// Starts from the kiosk's own arguments and adds this visit's; without a notice text the three
// notice keys are left out.
void SelfOrderPhoneScreenState::openMenu(const Json &customer, const Json &favorites, const Notice &notice)
{
    QVariantMap args = m_kiosk.args();
    args.insert(QStringLiteral("table"), SelfOrderRoutes::tableArgs(m_table));
    args.insert(QStringLiteral("lang"), m_lang.code);
    args.insert(QStringLiteral("customer"), SelfOrderRoutes::jsonArg(customer));
    args.insert(QStringLiteral("favorites"), SelfOrderRoutes::jsonArg(favorites.is_array() ? favorites : Json::array()));
    if (!notice.text.isEmpty()) {
        // The menu comes over this page at once: the message shows on it.
        args.insert(QStringLiteral("notice"), notice.text);
        args.insert(QStringLiteral("noticeColor"), notice.color);
        args.insert(QStringLiteral("noticeMs"), kGreetingMs);
    }
    m_shell.navigator().open(SelfOrderRoutes::kMenuKey, args);
}
