#pragma once
// Rules of the table-service cart that need no server: when two lines are the same dish, how an order
// object becomes cart lines, what one line looks like in a save request, and which line of a save
// reply belongs to which line that was sent.
#include "models/pos_models.h"
#include "utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// An id read from server JSON: its text, none when absent or blank.
std::optional<QString> idOrNone(const Json &value);
// A value's text, none when absent or null.
std::optional<QString> textOrNone(const Json &value);

// Same length, and every modifier name of `a` occurs among the names of `b` (prices not compared).
bool _areModifiersEqual(const QList<Modifier> &a, const QList<Modifier> &b);

// The customer of an order or save reply: a copy of "customer" when it is an object; else
// "customer_json" when it is non-blank text that decodes to a non-empty object; else none.
std::optional<Json> _readCustomer(const Json &order);

// The cart lines of an order object: every object of its "items" whose "status" is not "cancelled",
// in order, priced exactly as the order stores them.
QList<CartItem> cartLinesFromOrder(const Json &order, const QList<MenuItem> &menu);

// One object of the save request's "items": "sku_id" or "menu_item_id", "qty", "note", "price"
// (only with a price override) and "mods".
Json submissionItem(const CartItem &line);

// The index an entry of "skipped_items" names, when it reads as a whole number in [0, sentCount).
std::optional<int> skippedIndex(const Json &entry, int sentCount);

// Which new reply line each sent line became. Lines pair by content: the dish (menu item or SKU id),
// quantity, note (trimmed) and modifier names must all agree; among equal candidates the first in
// reply order is taken. Position alone never pairs: lines another device added in between must not
// hand their ids to ours.
struct LinePairing {
    QList<int> replyIndexOf;   // per sent item: index into the reply lines, -1 when none matched
    QList<int> unmatchedReply; // reply lines that no sent item took, ascending
};
LinePairing pairByContent(const QList<Json> &sentItems, const QList<Json> &replyLines);
