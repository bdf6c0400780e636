/*
 * Turns loaded tickets into what the board shows, as free functions that keep no state and take
 * the time as an argument where it matters. visibleTickets and countsFor share one station filter,
 * so the cards and the counts agree on which station a ticket belongs to. A card's timer, bar and
 * colours come from the ticket's own flags and the waited time, which is held at zero or above.
 * actionFor maps a status to the next step, and isAction lets a caller check that step before
 * sending it.
 */
#include "kds_rules.h"

#include "l10n.h"
#include "theme/tillora_theme.h"

#include <algorithm>
#include <cmath>

namespace KdsRules {

namespace {

QColor rgb(QRgb value) { return QColor::fromRgb(value); }

// Minutes waited, never below 0: a ticket stamped by a server clock ahead of ours has not waited.
double waited(const KdsTicket &ticket, const QDateTime &now) { return std::max(0.0, ticket.elapsedMinutes(now)); }

// The key must match exactly, so a ticket whose station is none of the listed ones shows under
// "all" alone.
bool ofStation(const KdsTicket &ticket, const QString &station)
{
    return station == u"all" || ticket.station == station;
}

} // namespace

QList<Station> stations()
{
    return {
        {QStringLiteral("all"), t(QStringLiteral("Tất cả"))},
        {QStringLiteral("kitchen"), t(QStringLiteral("Bếp"))},
        {QStringLiteral("bar"), QStringLiteral("Bar")},
        {QStringLiteral("salad"), t(QStringLiteral("Salad/Lạnh"))},
        {QStringLiteral("beverage"), QStringLiteral("Beverage")},
    };
}

QList<KdsTicket> visibleTickets(const QList<KdsTicket> &tickets, const QString &station, const QDateTime &now)
{
    QList<KdsTicket> out;
    for (const KdsTicket &ticket : tickets) {
        if (ticket.status != u"served" && ofStation(ticket, station))
            out.append(ticket);
    }
    // Stable, so tickets with equal times keep the order they were loaded in and cards do not swap
    // places between reloads. One `now` stands in for each missing time, which keeps the
    // comparison consistent during the sort.
    std::stable_sort(out.begin(), out.end(), [&now](const KdsTicket &a, const KdsTicket &b) {
        return a.createdAt.value_or(now) < b.createdAt.value_or(now);
    });
    return out;
}

Counts countsFor(const QList<KdsTicket> &tickets, const QString &station, const QDateTime &now)
{
    Counts counts;
    for (const KdsTicket &ticket : tickets) {
        // Ready tickets are left out of the late count too: their cooking is done, even though
        // their cards stay on the board until served.
        if (!ofStation(ticket, station) || !ticket.isActive() || ticket.isReady())
            continue;
        ++counts.active;
        if (ticket.isLate(now))
            ++counts.late;
    }
    return counts;
}

QString orderLabel(const QString &orderId)
{
    // "ab12cd34" gives "#2CD34", and "a7" gives "#A7".
    return QLatin1Char('#') + (orderId.size() > 5 ? orderId.right(5) : orderId).toUpper();
}

QString timerText(const KdsTicket &ticket, const QDateTime &now)
{
    // Whole milliseconds, so 10:01 never reads 10:00 through a rounding of fractional minutes.
    const qint64 ms = ticket.createdAt ? std::max<qint64>(0, ticket.createdAt->msecsTo(now)) : 0;
    // Both divisions drop the remainder: 65,900 ms gives 1 minute and 5 whole seconds, padded to
    // "1:05".
    const QString text = QString::number(ms / 60000) + QLatin1Char(':')
                         + QStringLiteral("%1").arg((ms % 60000) / 1000, 2, 10, QLatin1Char('0'));
    return ticket.isLate(now) ? QStringLiteral("⚠ ") + text : text;
}

double progress(const KdsTicket &ticket, const QDateTime &now)
{
    // Also keeps the division below away from zero.
    if (ticket.slaMinutes <= 0)
        return 1.0;
    return std::clamp(waited(ticket, now) / double(ticket.slaMinutes), 0.0, 1.0);
}

QString tableZone(const KdsTicket &ticket)
{
    const QString &code = ticket.tableCode;
    // A label equal to its code has no zone, hence the size check before the ending is compared.
    if (code.isEmpty() || ticket.table.size() <= code.size() || !ticket.table.endsWith(code))
        return {};
    return ticket.table.left(ticket.table.size() - code.size());
}

QString tableCode(const KdsTicket &ticket)
{
    if (ticket.table.isEmpty())
        return QStringLiteral("—");
    const QString zone = tableZone(ticket);
    // Cuts by the zone's length, so zone and code joined always give back the whole label.
    return zone.isEmpty() ? ticket.table : ticket.table.mid(zone.size());
}

QColor progressColor(const KdsTicket &ticket, const QDateTime &now)
{
    // Cancelled is tested before late, so a cancelled ticket's bar stays grey however long ago it
    // was sent; borderColor still gives it the error colour.
    if (ticket.isCancelled())
        return rgb(ThemeConst::stateGrey);
    if (ticket.isLate(now))
        return rgb(ThemeConst::error);
    // Strictly above 0.7: with 20 minutes allowed the bar is still mint at 14 minutes and amber
    // just after. A ticket with no service-level time has a full bar, so it is amber unless late
    // or cancelled.
    if (progress(ticket, now) > 0.7)
        return rgb(ThemeConst::stateAmber);
    return rgb(ThemeConst::stateMint);
}

QColor borderColor(const KdsTicket &ticket, const QDateTime &now)
{
    // Late comes before ready, so a ticket that is both keeps the error border.
    if (ticket.isCancelled() || ticket.isLate(now))
        return rgb(ThemeConst::error);
    if (ticket.isReady())
        return rgb(ThemeConst::stateMint);
    return rgb(ThemeConst::cardBorder);
}

double borderWidth(const KdsTicket &ticket, const QDateTime &now)
{
    return ticket.isLate(now) || ticket.isReady() ? 1.5 : 1.0;
}

QColor cardColor(const KdsTicket &ticket)
{
    return rgb(ticket.isCancelled() ? ThemeConst::errorContainer : ThemeConst::surface);
}

// One step forward per press: new, accepted, preparing, ready, served. Each result carries the
// status to send, not the current one.
Action actionFor(const QString &status)
{
    const QColor light = rgb(ThemeConst::onPrimary);
    const QColor dark = rgb(ThemeConst::text);
    if (status == u"new")
        return {QStringLiteral("accepted"), t(QStringLiteral("Nhận món")), rgb(ThemeConst::primary), light};
    if (status == u"accepted")
        return {QStringLiteral("preparing"), t(QStringLiteral("Bắt đầu làm")), rgb(ThemeConst::stateAmber), dark};
    if (status == u"preparing")
        return {QStringLiteral("ready"), QStringLiteral("Xong"), rgb(ThemeConst::stateMint), dark};
    if (status == u"ready")
        return {QStringLiteral("served"), t(QStringLiteral("Đã giao")), rgb(ThemeConst::stateSlate), light};
    if (status == u"cancelled")
        return {QStringLiteral("dismiss"), t(QStringLiteral("Xác nhận đã hủy")), rgb(ThemeConst::error), light};
    // Any other status, "served" included, gets an empty action, which isAction refuses.
    return {};
}

bool isAction(const QString &action)
{
    // Must list each action that actionFor can return; one missing here would leave its button
    // without effect, as the screen's act() drops it.
    static const QStringList actions{QStringLiteral("accepted"), QStringLiteral("preparing"), QStringLiteral("ready"),
                                     QStringLiteral("served"), QStringLiteral("dismiss")};
    return actions.contains(action);
}

} // namespace KdsRules

namespace KdsRules {

QString cleanError(const QString &message)
{
    static const QString prefix = QStringLiteral("Exception: ");
    return message.startsWith(prefix) ? message.mid(prefix.size()) : message;
}

} // namespace KdsRules
