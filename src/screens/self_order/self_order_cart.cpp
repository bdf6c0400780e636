/*
 * Keeps the cart's lines under identities that are not reused, builds the order request from them,
 * and folds the server's answers into the order being followed. A snapshot() of a send is later
 * given to removeSent(), which matches by identity, so the cart may change in between. On the
 * order side, orderOfEvent() picks out events for one order, applyEvent() merges their items, and
 * apply() takes a whole order. Unusable input leaves the order as it was.
 */
#include "self_order_cart.h"

#include "l10n.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>

qint64 SelfOrderCart::count() const
{
    qint64 sum = 0;
    for (const SelfOrderCartLine &line : m_lines)
        sum += line.item.qty;
    return sum;
}

qint64 SelfOrderCart::total() const
{
    qint64 sum = 0;
    for (const SelfOrderCartLine &line : m_lines)
        sum += line.item.totalPrice();
    return sum;
}

void SelfOrderCart::addPlain(const SoMenuItem &item)
{
    // The first matching line wins. A plain line that has since been given a note no longer
    // matches, so the next add starts a new line.
    for (SelfOrderCartLine &line : m_lines) {
        // Combo components are not compared.
        if (line.item.item.id == item.id && line.item.note.isEmpty() && line.item.modifiers.isEmpty()) {
            ++line.item.qty;
            return;
        }
    }
    // The counter only goes up, and clear() leaves it alone, so an old snapshot cannot hit a line
    // added later.
    m_lines.append({m_nextUid++, SoCartItem(item, 1, {})});
}

void SelfOrderCart::append(SoCartItem item)
{
    if (item.qty < 1)
        item.qty = 1;
    m_lines.append({m_nextUid++, std::move(item)});
}

void SelfOrderCart::changeQty(int index, qint64 qty)
{
    if (index < 0 || index >= m_lines.size())
        return;
    if (qty > 0)
        m_lines[index].item.qty = qty;
    else
        m_lines.removeAt(index);
}

bool SelfOrderCart::setNote(int index, const QString &note)
{
    if (index < 0 || index >= m_lines.size())
        return false;
    // Trimmed again after the cut, which may have left a space at the end.
    m_lines[index].item.note = cutNote(note.trimmed()).trimmed();
    return true;
}

bool SelfOrderCart::setComboNote(int index, int child, const QString &note)
{
    if (index < 0 || index >= m_lines.size())
        return false;
    QList<SoComboChild> &children = m_lines[index].item.comboChildren;
    if (child < 0 || child >= children.size())
        return false;
    children[child].note = cutNote(note.trimmed()).trimmed();
    return true;
}

QString SelfOrderCart::cutNote(const QString &text, int max)
{
    QString out = text;
    if (out.size() > max) {
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
        graphemes.setPosition(max);
        // If the limit falls inside a character, the cut steps back to its start: with a limit of
        // 200 and an emoji in units 199 and 200, the text is cut to 199 units. A first character
        // longer than the limit leaves nothing.
        const qsizetype at = graphemes.isAtBoundary() ? max : graphemes.toPreviousBoundary();
        out = text.left(std::max<qsizetype>(at, 0));
    }
    // Runs for short texts too, so a text ending in half a surrogate pair loses that half.
    while (!out.isEmpty() && out.back().isHighSurrogate())
        out.chop(1);
    return out;
}

QList<SelfOrderCart::Sent> SelfOrderCart::snapshot() const
{
    QList<Sent> out;
    out.reserve(m_lines.size());
    for (const SelfOrderCartLine &line : m_lines)
        out.append({line.uid, line.item.qty});
    return out;
}

void SelfOrderCart::removeSent(const QList<Sent> &sent)
{
    for (const Sent &s : sent) {
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            if (m_lines[i].uid != s.uid)
                continue;
            // With 2 sent, a line now at 3 keeps 1, while a line at 2 or lowered to 1 goes. A line
            // the guest removed meanwhile is not found and is skipped.
            if (m_lines[i].item.qty <= s.qty)
                m_lines.removeAt(i);
            else
                m_lines[i].item.qty -= s.qty;
            // Identities are unique, so the search can stop; after removeAt() the index would also
            // point at the next line.
            break;
        }
    }
}

Json SelfOrderCart::orderItems(const QList<SelfOrderCartLine> &lines)
{
    Json items = Json::array();
    for (const SelfOrderCartLine &line : lines) {
        const SoCartItem &c = line.item;
        Json mods = Json::array();
        for (const SoModifierOption &m : c.modifiers) {
            // An option is identified by its group and name; no prices are sent.
            Json mod = Json::object();
            mod["group"] = sstr(m.group);
            mod["name"] = sstr(m.name);
            mods.push_back(std::move(mod));
        }
        Json combo = Json::array();
        for (const SoComboChild &child : c.comboChildren) {
            Json entry = Json::object();
            entry["ref_item_id"] = sstr(child.refItemId);
            entry["note"] = sstr(child.note);
            combo.push_back(std::move(entry));
        }
        Json item = Json::object();
        item["menu_item_id"] = sstr(c.item.id);
        // The request never carries a quantity below 1.
        item["qty"] = std::max<qint64>(c.qty, 1);
        item["note"] = sstr(c.note);
        item["mods"] = std::move(mods);
        item["combo"] = std::move(combo);
        items.push_back(std::move(item));
    }
    return items;
}

std::optional<Json> SelfOrderCart::orderCustomer(const Json &customer)
{
    if (!customer.is_object())
        return std::nullopt;
    const auto id = customer.find("id");
    if (id == customer.end() || soText(*id).isEmpty())
        return std::nullopt;
    Json out = Json::object();
    // The id is tested as text but passed on in its own JSON type, so a numeric id stays a number.
    out["id"] = *id;
    const auto name = customer.find("name");
    // A missing or null name or phone is sent as an empty string.
    out["name"] = name == customer.end() || name->is_null() ? Json("") : *name;
    const auto phone = customer.find("phone");
    out["phone"] = phone == customer.end() || phone->is_null() ? Json("") : *phone;
    return out;
}

bool SelfOrderOrderState::apply(const Json &order)
{
    if (!order.is_object())
        return false;
    // Checked before any field is written, so a rejected order changes nothing. The id is not
    // compared with the current one; orderOfEvent() does that for events.
    const QString orderId = soText(order.value("id", Json()));
    if (orderId.isEmpty())
        return false;
    id = orderId;
    if (const auto it = order.find("total"); it != order.end()) {
        if (it->is_number_integer()) {
            total = it->get<qint64>();
        } else if (it->is_number()) {
            // A decimal total is truncated, 950.7 to 950. As text, "950" is accepted but "950.5"
            // does not parse and keeps the last total.
            total = qint64(it->get<double>());
        } else {
            bool ok = false;
            const qint64 parsed = soText(*it).trimmed().toLongLong(&ok);
            if (ok)
                total = parsed;
        }
    }
    if (const auto it = order.find("items"); it != order.end() && it->is_array()) {
        // The list replaces the known items as a whole, so an empty one clears them. Only objects
        // are kept, because applyEvent() looks up keys in each known item.
        Json kept = Json::array();
        for (const Json &entry : *it) {
            if (entry.is_object())
                kept.push_back(entry);
        }
        items = std::move(kept);
    }
    return true;
}

bool SelfOrderOrderState::applyEvent(const Json &order)
{
    if (!order.is_object())
        return false;
    const auto it = order.find("items");
    if (it == order.end() || !it->is_array())
        return apply(order);
    // apply() would replace the whole item list, so it gets a copy without "items" and updates
    // only the id and total.
    Json withoutItems = order;
    withoutItems.erase("items");
    if (!apply(withoutItems))
        return false;
    for (const Json &entry : *it) {
        if (!entry.is_object())
            continue;
        const QString entryId = soText(entry.value("id", Json()));
        bool replaced = false;
        // An item without an id cannot be matched and is appended each time it arrives.
        if (!entryId.isEmpty()) {
            for (Json &known : items) {
                if (soText(known.value("id", Json())) == entryId) {
                    // Merged field by field: fields the event leaves out keep their known values.
                    for (auto field = entry.begin(); field != entry.end(); ++field)
                        known[field.key()] = field.value();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            items.push_back(entry);
    }
    return true;
}

std::optional<Json> SelfOrderOrderState::orderOfEvent(const QString &event, const Json &payload, const QString &orderId)
{
    static const QStringList orderEvents{QStringLiteral("order:item"), QStringLiteral("order:updated"),
                                         QStringLiteral("order:pending"), QStringLiteral("order:confirmed"),
                                         QStringLiteral("order:new")};
    if (!orderEvents.contains(event) || !payload.is_object() || orderId.isEmpty())
        return std::nullopt;
    const auto nested = payload.find("order");
    // The order is either nested under "order" or the payload itself.
    const Json order = nested != payload.end() ? *nested : payload;
    if (!order.is_object())
        return std::nullopt;
    const auto eventId = payload.find("order_id");
    // The payload's own "order_id" takes precedence; the order's id is used only when that key is
    // absent.
    const QString id = eventId != payload.end() ? soText(*eventId) : soText(order.value("id", Json()));
    if (id != orderId)
        return std::nullopt;
    return order;
}

// The currency mark is the same in every language.
QString selfOrderAmount(qint64 amount) { return QStringLiteral("đ") + QString::number(amount); }
