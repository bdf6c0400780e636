#pragma once
// The guest's cart on the kiosk's menu page and the order it becomes: plain adds merge into a line of
// the same dish without note or options, configured lines never merge, quantities of 0 remove a line.
// Every line carries an identity of its own, so that the lines of a send are taken out of the cart when
// the server took them, and lines the guest added or raised meanwhile stay.
#include "models/self_order_models.h"
#include "utils/json.h"

#include <QList>
#include <QString>

#include <optional>

struct SelfOrderCartLine
{
    quint64 uid = 0;
    SoCartItem item;
};

class SelfOrderCart
{
public:
    static constexpr int kNoteMax = 200;

    // What a send carried of one line: its identity and the quantity sent.
    struct Sent
    {
        quint64 uid = 0;
        qint64 qty = 0;
    };

    const QList<SelfOrderCartLine> &lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }
    int size() const { return int(m_lines.size()); }
    // The sum of the quantities.
    qint64 count() const;
    // The sum of the lines' totals.
    qint64 total() const;

    // One more of a dish with nothing to choose.
    void addPlain(const SoMenuItem &item);
    // A configured line: always a line of its own.
    void append(SoCartItem item);
    // Above 0 sets the quantity, else removes the line.
    void changeQty(int index, qint64 qty);
    // False when the index (or the component's) is outside the cart.
    bool setNote(int index, const QString &note);
    bool setComboNote(int index, int child, const QString &note);
    void clear() { m_lines.clear(); }

    QList<Sent> snapshot() const;
    // Takes out what a send delivered: a line still at the sent quantity or below goes, a line raised
    // meanwhile keeps only what was added since.
    void removeSent(const QList<Sent> &sent);

    // A note kept to `max` UTF-16 units without cutting a character in two (an emoji, a letter with its
    // marks): the cut falls on the last whole character that fits, and a half character is dropped.
    static QString cutNote(const QString &text, int max = kNoteMax);

    // The "items" of the order request, in cart order.
    static Json orderItems(const QList<SelfOrderCartLine> &lines);
    // The "customer" of the order request: only for a customer with an id.
    static std::optional<Json> orderCustomer(const Json &customer);

private:
    QList<SelfOrderCartLine> m_lines;
    quint64 m_nextUid = 1;
};

// The table's order as the kiosk follows it: id, total and the items sent.
struct SelfOrderOrderState
{
    QString id;
    qint64 total = 0;
    Json items = Json::array();

    // Takes an order (a send's reply, a refresh, an event): nothing for an empty id; a total that is
    // neither a number nor a whole number's text keeps the last one; no "items" list keeps the items.
    bool apply(const Json &order);
    // The same for an order carried by a real-time event, whose "items" may be only the items that
    // changed: those replace the known items of the same id, new ones are added, none is dropped.
    bool applyEvent(const Json &order);

    // The order an event carries for this order id, or nothing (other orders, other events).
    static std::optional<Json> orderOfEvent(const QString &event, const Json &payload, const QString &orderId);
};

// "đ" and the whole amount in plain digits (đ950).
QString selfOrderAmount(qint64 amount);
