#pragma once
// The writes of the online orders of one order list, its detail dialogs and its label dialogs. Order
// writes (steps, bulk steps, assignments, cancels, refunds) go through one request key and label prints
// through another (RequestKey::write): while a write's outcome is unknown, the next press first sends it
// again under its key (the server answers what it did) and then goes on from what it made, so a lost
// reply never moves an order twice nor prints a label twice, and one's own landed change is never taken
// for another person's. The keys live with the list, so a dialog closed after a lost reply leaves its
// key to the next one. The newest version of each order the server has answered with is kept too, so a
// press made before the list caught up carries the version its own last write made.
#include "services/save_guard.h"
#include "utils/json.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <memory>

class ApiServiceOnlineApi;

// The workflow status a step ("confirm" ...) leads to; "" for any other key.
QString onlineStepTarget(const QString &action);
// Another device changed an order since it was read (`had`: as the screen had it, `now`: as the server
// has it): what changed, in words, and what to do.
QString onlineOrderChangedText(const Json &had, const Json &now);
// A step's reply was lost and the order does not show it made.
QString onlineStepUnknownText();
// Another write's reply was lost and the order does not show it made.
QString onlineWriteUnknownText();

class OnlineOrderWrites
{
public:
    explicit OnlineOrderWrites(ApiServiceOnlineApi &api) : m_api(api) {}

    // What an order write came to.
    struct Result
    {
        Json reply;                 // the answer to the write sent last (or to the earlier one that did it all)
        bool alreadyDone = false;   // an earlier press whose reply was lost had made it: nothing more was sent
        Json earlierBody;           // that earlier press's body, when alreadyDone
        QStringList doneBefore;     // a bulk step: orders an earlier lost press had already moved
    };
    // What a label print came to.
    struct LabelResult
    {
        bool earlierLanded = false; // an earlier print of this order whose reply was lost had been made
        int earlierCopies = 0;      // ... with these copies
        QString earlierSize;        // ... of this size
        int sentCopies = 0;         // copies printed by this press (0: nothing more was sent)
    };

    // The version an order's write carries: the newer of the one read and the one the server last
    // answered with.
    Json versionOf(const QString &orderId, const Json &read) const;
    // An answer about orders (one order, or a bulk step's results): their versions from now on.
    void learn(const Json &reply);
    // One order as the server has it (a read back, a stale refusal's current copy).
    void learnOrder(const Json &order);
    // An order write's outcome is unknown: the next one settles it first.
    bool ordersInDoubt() const { return m_orders.inDoubt(); }

    // The writes; each may throw ApiException (statusCode -1: another write of the list is on its way).
    static QCoro::Task<Result> step(std::shared_ptr<OnlineOrderWrites> self, QString orderId, QString action,
                                    Json version);
    static QCoro::Task<Result> bulk(std::shared_ptr<OnlineOrderWrites> self, QStringList ids, QString action,
                                    Json versions);
    static QCoro::Task<Result> assign(std::shared_ptr<OnlineOrderWrites> self, QString orderId, QString userId,
                                      Json version);
    // `details`: the reason and, where needed, a manager's PIN; the version is added.
    static QCoro::Task<Result> cancel(std::shared_ptr<OnlineOrderWrites> self, QString orderId, Json details,
                                      Json version);
    static QCoro::Task<Result> refund(std::shared_ptr<OnlineOrderWrites> self, QString orderId, Json details,
                                      Json version);
    static QCoro::Task<LabelResult> label(std::shared_ptr<OnlineOrderWrites> self, QString orderId, int copies,
                                          QString size);

    // A marketplace waybill is being fetched for this order: a second press waits for nothing.
    bool startWaybill(const QString &orderId);
    void endWaybill(const QString &orderId) { m_waybills.remove(orderId); }

    ApiServiceOnlineApi &api() { return m_api; }

private:
    // What a write aims at, so a lost earlier press that already made it is not made again.
    struct Aim
    {
        QStringList ids;  // the orders it changes
        QString status;   // the workflow status it leads to ("" when it does not move the status)
        QString assignee; // an assignment: the staff member
    };
    static QCoro::Task<Result> order(std::shared_ptr<OnlineOrderWrites> self, KeyedWrite now, Aim aim);

    ApiServiceOnlineApi &m_api;
    RequestKey m_orders{QStringLiteral("onl_")};
    RequestKey m_labels{QStringLiteral("lbl_")};
    QHash<QString, qint64> m_versions;
    QSet<QString> m_waybills;
};
