#pragma once
// The kitchen board's rules on loaded tickets: which show and in what order, the stations' counts,
// the timer and the service-level bar of a card, the colours that carry a ticket's state, and the
// one action each status offers. All of them take the time they are computed at.
#include "models/kds_models.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

namespace KdsRules {

struct Station
{
    QString key;
    QString label; // display-ready
};
// The five stations in board order ("all" first); labels in the current language.
QList<Station> stations();

// Served tickets never show; "all" keeps every station. Oldest first; a ticket without a creation
// time sorts as if made at `now`.
QList<KdsTicket> visibleTickets(const QList<KdsTicket> &tickets, const QString &station, const QDateTime &now);

struct Counts
{
    int active = 0; // still to be made: neither served, cancelled nor ready
    int late = 0;   // of those, past their service-level time
};
Counts countsFor(const QList<KdsTicket> &tickets, const QString &station, const QDateTime &now);

// "#" and the order id's last five characters, upper case (the whole id when shorter).
QString orderLabel(const QString &orderId);
// "12:30": whole minutes and seconds waited; "⚠ " before it when late. A creation time ahead of the
// till's clock reads 0:00.
QString timerText(const KdsTicket &ticket, const QDateTime &now);
// Waited share of the service-level time, 0..1. A time of 0 or less gives a full bar.
double progress(const KdsTicket &ticket, const QDateTime &now);

// The table label in two parts: the zone ("Trong nhà / "), cut first when the card is narrow, and the
// table's code ("A2"), which always shows. A label that does not end with its code is all "code";
// no label at all reads "—".
QString tableZone(const KdsTicket &ticket);
QString tableCode(const KdsTicket &ticket);
QColor progressColor(const KdsTicket &ticket, const QDateTime &now);
QColor borderColor(const KdsTicket &ticket, const QDateTime &now);
double borderWidth(const KdsTicket &ticket, const QDateTime &now);
QColor cardColor(const KdsTicket &ticket);

struct Action
{
    QString action; // the status to send, "dismiss", or "" for none
    QString label;  // display-ready
    QColor color;
    QColor textColor;
};
Action actionFor(const QString &status);
// The actions a card can send.
bool isAction(const QString &action);

} // namespace KdsRules

namespace KdsRules {
// A failure's text as the board shows it: a leading "Exception: " removed.
QString cleanError(const QString &message);
} // namespace KdsRules
