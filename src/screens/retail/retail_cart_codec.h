#pragma once
// A shared sale tab as it travels: the snapshot a till saves, the cart record the server hands back
// (each entry of GET /api/retail/carts, the "retail:cart" event, an entry of the offline copy), the
// presence reply, the offline copy of the open tabs and the discount preview's request. Plain
// functions on values: no state, no I/O. Readers are tolerant: an odd field never loses a record.
#include "models/retail_models.h"
#include "utils/json.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace RetailCartCodec {

// The code of a save refused because the tab's version is outdated (HTTP 409).
inline const QString kVersionConflictCode = QStringLiteral("CART_VERSION_CONFLICT");
// The "device" of a record restored from the offline copy: never this screen's own id.
inline const QString kOfflineDevice = QStringLiteral("offline-cache");

// One slot's cart as a record says it.
struct CartRecord
{
    qint64 slot = 0;  // missing counts as 0
    QString device;
    bool cleared = false;  // only for the JSON value true
    QList<CartLine> lines;
    std::optional<RetailCustomer> customer;
    std::optional<QString> orderVoucherId;
    double manualDiscount = 0;
    QString note;
    QString origin = QStringLiteral("staff");
    QString deviceName;
    bool payRequested = false;
    QString payMethod;
    std::optional<qint64> version;  // none: the tab keeps its own
    QStringList activeDevices;
};

// Who has a slot open: a presence touch's reply, the "retail:presence" event.
struct Presence
{
    qint64 slot = 0;
    QStringList activeDevices;
};

// A line of the snapshot: "sku", "qty", "lot_id", "voucher_id", then the combo keys, the rounded
// override price and the note only when the line has them.
Json lineJson(const CartLine &line);
// The tab as the server and the offline copy keep it. "pay_requested" is always false (a request to
// pay is the sender's, never saved back); the manager PIN and the return fields never leave the till.
Json snapshot(const RetailSaleTab &tab);

// A line entry; none when it is not an object or its "sku" is not one.
std::optional<CartLine> readLine(const Json &entry);
// A record (anything but an object reads as slot 0, so that it is ignored).
CartRecord readRecord(const Json &record);
// The non-empty "device" texts of the object entries of an "active_devices" array.
QStringList readActiveDevices(const Json &value);
Presence readPresence(const Json &reply);
// The slot a record or reply names, 0 when none.
qint64 readSlot(const Json &record);

// A record's content into the tab: lines, customer, order voucher, manual discount, note, origin,
// device name, the request to pay and its method, the active devices, and the version when the
// record has one. The manager PIN and the return fields stay.
void applyRecord(RetailSaleTab &tab, const CartRecord &record);
// A clearing record: the tab is emptied; its version, active devices, PIN and return fields stay.
void clearTab(RetailSaleTab &tab);

// Worth keeping offline: a line, a customer or an order voucher; never a return tab.
bool worthKeeping(const RetailSaleTab &tab);
// What the offline copy keeps beside a tab: its change not yet on the server, and the server's copy it
// was made from (the base of a merge when the tab comes back).
struct OfflineState
{
    QSet<qint64> unsaved;
    QHash<qint64, Json> bases;
};
// The offline copy: {"slot", "device", the snapshot, "version"} per tab worth keeping, in tab order; a
// tab whose change is not on the server also carries "unsaved": true and its "base".
Json offlineCopy(const QList<RetailSaleTab> &tabs, const QString &deviceId, const OfflineState &pending = {});
// The preferences key of the branch's offline copy.
QString offlineKey(const QString &branchId);

// The discount preview's request for the tab: {"items", "order_voucher_id", "customer", "selected_combos"};
// a combo line's item names its combo ("combo_id", "combo_per").
Json previewBody(const RetailSaleTab &tab);

// This till's edits laid onto the server's copy, all three as snapshots: `base` is the copy this till
// last agreed with the server on, `local` the tab here now, `server` the copy saved since by another
// till. A line's quantity moves by what this till added or took away, so a scan here and a scan there
// both count; a line's other fields, and the customer, voucher, discount and note, take this till's
// value where it changed them and the server's elsewhere. Lines only this till has come last, in its
// order. A line is known by its SKU, lot and combo.
Json mergeOnto(const Json &base, const Json &local, const Json &server);

// A refused save that means "someone saved this slot after you read it", as opposed to a failure
// that says nothing of the server's copy (5xx, validation, time-out, no network).
bool isVersionConflict(int httpStatus, const QString &code);

} // namespace RetailCartCodec
