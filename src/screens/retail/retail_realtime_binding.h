#pragma once
// The sale tabs shared between the tills of a branch (and the catalogue kiosk's carts), bound to the
// retail counter: every cart change goes through pushCustomerDisplay(), which mirrors the current tab
// on the customer display, writes the offline copy, saves the tab on the server (debounced, with the
// version this till last saw) and asks for the discount preview. Records from the server replace a
// tab; presence says which tills have a tab open.
//
// The counter holds one and is its only user: the binding reads and changes the counter's tabs, and
// the counter's cart panel, totals and checkout read the binding's preview and pending saves.
#include "models/retail_models.h"
#include "utils/debouncer.h"
#include "utils/json.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ApiService;
class AuthProvider;
class CustomerDisplayController;
class LocalStore;
class RetailScreenState;

class RetailRealtimeBinding
{
public:
    RetailRealtimeBinding(RetailScreenState &screen, ApiService &api, AuthProvider &session, LocalStore &store,
                          Debouncer::Clock clock = {}, Debouncer::TimerFactory timers = {});
    RetailRealtimeBinding(const RetailRealtimeBinding &) = delete;
    RetailRealtimeBinding &operator=(const RetailRealtimeBinding &) = delete;

    // This opening's device id for shared carts, presence and leases: "rt" and the microseconds now.
    const QString &deviceId() const { return m_deviceId; }
    // The display the cart is mirrored on (none in tests that do not look at it).
    void setCustomerDisplay(CustomerDisplayController *display);
    // After the screen's first frame: the display's mirror, presence and its 10 s tick.
    void start();
    // The screen goes: pending saves are sent without waiting, the debouncers and the tick stop.
    void close();

    // Every cart change ends here, in this order: the cart panel, the customer display's mirror, the
    // offline copy and the debounced save (unless records are being applied), the discount preview.
    void pushCustomerDisplay();
    // The push without a save: after applying records and after a reload, where nothing was edited.
    void pushWithoutSave();
    // The current tab on the customer display.
    void mirrorOnDisplay();
    // The tab as the server and the offline copy keep it. Never the manager PIN: that stays in memory.
    static Json cartSnapshot(const RetailSaleTab &tab);
    // Saves the tab of `slot` on the server with the version it last saw; the reply's version becomes
    // the tab's. A version conflict lays this till's changes onto the server's copy (the refusal's, or
    // read again) and saves again; any other failure keeps the tab as it is, to be saved again on the
    // next change or tick.
    QCoro::Task<> saveCartRemote(qint64 slot);

    // A cart record from the server, the load or the offline copy. Ignored when it is this screen's
    // own, names no slot (below 1), the slot being paid in the checkout dialog, or a version older
    // than the tab's (a late event, a save made from a tab paid since). On a tab with changes not yet
    // on the server, those changes are laid onto the record and saved again: no scan is dropped.
    void applyRemoteCart(const Json &record);
    // The carts the load read: applied, then the tabs with changes not on the server are saved.
    void applyLoadedCarts(const Json &records);
    // Who has a slot open: the reply of a touch or a save, or the "retail:presence" event.
    void applyPresence(const Json &reply);
    // Announces this screen on the current tab (at start, every 10 s, on resume, on a tab switch).
    void heartbeatPresence();
    // Withdraws this screen from a slot; not awaited, a failure changes nothing.
    void leavePresence(qint64 slot);
    // The app went to the background (or is going away), or came back to the front.
    void onAppPaused();
    void onAppResumed();

    // The tabs whose last change is not on the server yet (a save pending or failed); saved again on
    // the next change or the next 10 s tick, and sent when the screen closes.
    const QSet<qint64> &unsavedSlots() const { return m_unsavedSlots; }
    // The tabs whose save is on its way.
    const QSet<qint64> &savingSlots() const { return m_savingSlots; }
    // The newest record that came for `slot` while it was in the checkout dialog (null when none).
    Json takeHeldRecord(qint64 slot) { return m_heldRecords.take(slot); }
    // The tab of `slot` was paid and emptied: the paid copy is what the server last agreed with, and
    // a save due for the paid content is not sent again.
    void settlePaid(qint64 slot, const Json &paidCopy);

    // The preferences key of the offline copy of this branch's tabs.
    QString localCartKey() const;
    // The offline copy of an earlier opening of this till, once per opening.
    QCoro::Task<> restoreLocalCarts();

    // The server's discount preview and the signature of the cart it was made for.
    const std::optional<Json> &preview() const { return m_preview; }
    const QString &previewSignature() const { return m_previewSignature; }
    // Asks the server to price the tab of `slot` as it was when `signature` was taken; a reply for a
    // cart that changed since is dropped.
    QCoro::Task<> requestPreview(qint64 slot, QString signature);

private:
    static QString makeDeviceId();
    void schedulePresenceTick();
    void presenceTick();
    void syncCart();
    void saveSettled(qint64 slot);
    void persistLocalCarts();
    void touchPresence();
    QCoro::Task<> touchPresenceNow(qint64 slot);
    void refreshPreview();
    // After a refused save without the server's copy: the slot's copy is read and landed.
    QCoro::Task<> recoverConflict(qint64 slot);
    // The server's copy of a slot lands on the tab: taken as it is when the tab has nothing unsaved,
    // else this till's changes laid onto it and saved again. A copy written by this till (this
    // opening, or the one whose offline copy was restored) only gives its version and base.
    void landServerCopy(RetailSaleTab &tab, const Json &record);
    // After a copy landed outside a record's arrival: the cart panel, display and offline copy follow.
    void showLanded(qint64 slot);
    // The debounced save of one slot.
    void scheduleSave(qint64 slot);
    // The copy of the server this till last agreed with for a slot (an empty tab when none).
    Json serverBase(qint64 slot) const;
    // Closing: the tabs with changes not on the server are sent without waiting for the screen.
    void flushPendingSaves();

    RetailScreenState &m_screen;
    ApiService &m_api;
    AuthProvider &m_session;
    LocalStore &m_store;
    const QString m_deviceId;
    // Saves of the shared tabs, one pending per slot, and the discount preview.
    Debouncer m_syncDebouncer;
    Debouncer m_previewDebouncer;
    // Set while records are applied: what they change is not saved back.
    bool m_suppressSync = false;
    bool m_localCartsRestored = false;
    Debouncer::TimerFactory m_tickTimers;
    std::unique_ptr<Debouncer::Timer> m_presenceTimer;
    QSet<qint64> m_unsavedSlots;
    // In the background: the tick does not announce this till again until it is back.
    bool m_appAway = false;
    QSet<qint64> m_savingSlots;
    // Edited while their save travelled: saved again when it settles.
    QSet<qint64> m_resaveSlots;
    // Per slot, the server's copy this till last agreed with: the base a merge takes the till's own
    // changes from.
    QHash<qint64, Json> m_serverBase;
    // Per slot restored with unsaved changes, the device of the opening that wrote the offline copy:
    // a server copy it saved holds those changes already.
    QHash<qint64, QString> m_restoredDevice;
    // Per slot in the checkout dialog, the newest record that came meanwhile.
    QHash<qint64, Json> m_heldRecords;
    QPointer<CustomerDisplayController> m_display;
    std::optional<Json> m_preview;
    QString m_previewSignature;
};
