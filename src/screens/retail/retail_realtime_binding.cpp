// What is never lost: a save refused for an outdated version lays this till's changes (what it changed
// since the server's copy it last agreed with) onto the server's newer copy and saves that, so a scan
// made here while another till saved survives; a record that arrives while this till has changes
// pending is merged the same way. A save that failed for any other reason keeps the tab as it is,
// held by the offline copy, and is sent again on the next change of that tab, the next 10 s tick, or
// when the screen closes; a restored offline tab newer than the server's wins over it.
#include "retail_realtime_binding.h"

#include "api_client.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/customer_display_controller.h"
#include "retail_canonical_orders.h"
#include "retail_cart_codec.h"
#include "retail_screen_state.h"
#include "services/api/retail_api.h"
#include "services/retail_canonical.h"
#include "services/api_service.h"
#include "services/local_store.h"
#include "services/launch.h"
#include "utils/log_categories.h"

#include <QPointer>
#include <QTimer>

#include <atomic>
#include <chrono>

namespace {

constexpr std::chrono::milliseconds kSharedPresenceEvery{10000};

// The 10 s tick when no test drives the time.
class SharedTabsQtTimer final : public Debouncer::Timer
{
public:
    SharedTabsQtTimer(std::chrono::milliseconds wait, std::function<void()> fire) : m_timer(new QTimer)
    {
        m_timer->setSingleShot(true);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(fire));
        m_timer->start(wait);
    }
    ~SharedTabsQtTimer() override
    {
        // It may be the timer firing now: stopped here, deleted by the event loop.
        if (m_timer) {
            m_timer->stop();
            m_timer->deleteLater();
        }
    }

private:
    QPointer<QTimer> m_timer;
};

// Not awaited, and it must not touch the screen: it may run after the screen is gone.
QCoro::Task<> sharedLeaveSlot(QPointer<ApiService> api, qint64 slot, QString device)
{
    if (!api)
        co_return;
    try {
        auto leaving = api->retail().leaveRetailCartPresence(int(slot), device);
        co_await leaving;
    } catch (const std::exception &) {
    }
}

// The offline copy is written in full on every change; the store writes before it returns.
QCoro::Task<> sharedWriteOffline(LocalStore &store, QString key, std::optional<QString> value)
{
    try {
        if (value) {
            auto writing = store.setString(key, *value);
            co_await writing;
        } else {
            auto removing = store.remove(key);
            co_await removing;
        }
    } catch (const std::exception &e) {
        qCDebug(lcUi) << "retail: the offline copy of the tabs was not written:" << e.what();
    }
}

// A cart line as the customer display shows it.
CustomerLine sharedDisplayLine(const CartLine &line, const RetailPricing &pricing)
{
    CustomerLine out;
    out.name = line.sku.name;
    // "Lot L-01 • HSD 2026-03-01": not translated, as the lot texts of the cart panel.
    if (const auto lot = pricing.selectedLot(line)) {
        QStringList parts;
        if (!lot->lotNo.isEmpty())
            parts << QStringLiteral("Lot ") + lot->lotNo;
        if (!lot->expiryDate.isEmpty())
            parts << QStringLiteral("HSD ") + lot->expiryDate;
        out.options = parts.join(QStringLiteral(" • "));
    }
    out.promoText = pricing.lineAppliedPromoText(line);
    out.qty = int(line.qty);
    out.unitPrice = line.sku.price.toDouble();
    out.lineTotal = (line.priceOverride ? *line.priceOverride : line.sku.price.toDouble()) * double(line.qty);
    return out;
}

} // namespace

// ---- Identity, start and end

QString RetailRealtimeBinding::makeDeviceId()
{
    // Microseconds, and never the same twice in one process: two screens made in the same instant
    // (two tills in one test) must not take each other's records for their own.
    static std::atomic<qint64> last{0};
    const qint64 now = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    qint64 prev = last.load();
    qint64 next = 0;
    do {
        next = std::max(now, prev + 1);
    } while (!last.compare_exchange_weak(prev, next));
    return QStringLiteral("rt") + QString::number(next);
}

RetailRealtimeBinding::RetailRealtimeBinding(RetailScreenState &screen, ApiService &api, AuthProvider &session,
                                             LocalStore &store, Debouncer::Clock clock, Debouncer::TimerFactory timers)
    : m_screen(screen),
      m_api(api),
      m_session(session),
      m_store(store),
      m_deviceId(makeDeviceId()),
      m_syncDebouncer(std::chrono::milliseconds(350), std::chrono::milliseconds(2000), clock, timers),
      m_previewDebouncer(std::chrono::milliseconds(300), std::chrono::milliseconds(2000), clock, timers),
      m_tickTimers(timers)
{
}

void RetailRealtimeBinding::setCustomerDisplay(CustomerDisplayController *display) { m_display = display; }

void RetailRealtimeBinding::start()
{
    if (m_display)
        m_display->resumeSalesMirror();
    heartbeatPresence();
    schedulePresenceTick();
}

void RetailRealtimeBinding::close()
{
    if (m_display)
        m_display->clearRetailMirror();
    flushPendingSaves();
    m_syncDebouncer.dispose();
    m_previewDebouncer.dispose();
    m_presenceTimer.reset();
    if (m_screen.m_started)
        leavePresence(m_screen.tab().slot);
}

void RetailRealtimeBinding::schedulePresenceTick()
{
    const auto fire = [this] { presenceTick(); };
    if (m_tickTimers)
        m_presenceTimer = m_tickTimers(kSharedPresenceEvery, fire);
    else
        m_presenceTimer = std::make_unique<SharedTabsQtTimer>(kSharedPresenceEvery, fire);
}

void RetailRealtimeBinding::presenceTick()
{
    if (m_screen.m_closed)
        return;
    schedulePresenceTick();
    if (!m_appAway)
        heartbeatPresence();
    m_screen.m_canonical->heartbeat();
    // Tabs whose save failed go again; not the one being paid, whose version the checkout holds.
    const QSet<qint64> unsaved = m_unsavedSlots;
    for (const qint64 slot : unsaved) {
        if (!m_savingSlots.contains(slot) && m_screen.m_checkoutSlot != slot)
            launch(saveCartRemote(slot));
    }
}

void RetailRealtimeBinding::onAppPaused()
{
    m_appAway = true;
    if (!m_screen.m_closed && m_screen.m_started)
        leavePresence(m_screen.tab().slot);
}

void RetailRealtimeBinding::onAppResumed()
{
    m_appAway = false;
    heartbeatPresence();
}

// ---- The hook of every cart change

void RetailRealtimeBinding::pushCustomerDisplay()
{
    if (m_screen.m_closed)
        return;
    m_screen.showCart();
    mirrorOnDisplay();
    if (!m_suppressSync)
        syncCart();
    refreshPreview();
}

void RetailRealtimeBinding::pushWithoutSave()
{
    const bool was = m_suppressSync;
    m_suppressSync = true;
    pushCustomerDisplay();
    m_suppressSync = was;
}

void RetailRealtimeBinding::mirrorOnDisplay()
{
    if (!m_display)
        return;
    // The display is a nicety: nothing that goes wrong there stops the save or the preview.
    try {
        // A tab backed by a server-held order shows that order, as the server priced it.
        if (m_screen.m_canonical && m_screen.m_canonical->active() && !m_screen.tab().returnOfOrderId) {
            const CanonicalRender order = m_screen.m_canonical->render();
            QList<CustomerLine> items;
            for (const CanonicalLine &line : order.lines) {
                CustomerLine out;
                out.name = line.name;
                out.promoText = line.promoLabel;
                out.qty = int(line.qty);
                out.unitPrice = line.unitPrice;
                out.lineTotal = line.lineTotal;
                items.append(out);
            }
            m_display->showRetailCart(items, order.subtotal, order.discount, t(QStringLiteral("Khuyến mãi / giảm giá")),
                                      0, order.total);
            return;
        }
        const RetailPricing figures = m_screen.pricing();
        const RetailTotals sums = figures.totals(m_screen.tab(), m_preview, m_previewSignature);
        QList<CustomerLine> items;
        for (const CartLine &line : m_screen.tab().lines)
            items.append(sharedDisplayLine(line, figures));
        const double discount =
            sums.lineDiscount + sums.comboDiscount + sums.orderDiscount + sums.perkDiscount + sums.manualDiscount;
        m_display->showRetailCart(items, sums.subtotal, discount, t(QStringLiteral("Khuyến mãi / giảm giá")),
                                  sums.vatAmount, sums.amountToPay());
    } catch (const std::exception &e) {
        qCDebug(lcUi) << "retail: the customer display was not updated:" << e.what();
    }
}

// ---- Saving

Json RetailRealtimeBinding::cartSnapshot(const RetailSaleTab &tab) { return RetailCartCodec::snapshot(tab); }

void RetailRealtimeBinding::syncCart()
{
    const qint64 slot = m_screen.tab().slot;
    if (!m_screen.tab().returnOfOrderId)
        m_unsavedSlots.insert(slot);
    persistLocalCarts();
    if (m_screen.tab().returnOfOrderId)
        return;
    scheduleSave(slot);
}

void RetailRealtimeBinding::scheduleSave(qint64 slot)
{
    m_unsavedSlots.insert(slot);
    // One pending save per slot: an edit followed at once by a switch to another tab is saved too.
    m_syncDebouncer.call(
        [this, slot] {
            // Closed, or settled meanwhile (saved with a later edit, paid and cleared).
            if (m_screen.m_closed || !m_unsavedSlots.contains(slot))
                return;
            // One save of a slot at a time: two with the same version would refuse each other.
            if (m_savingSlots.contains(slot)) {
                m_unsavedSlots.insert(slot);
                m_resaveSlots.insert(slot);
                return;
            }
            launch(saveCartRemote(slot));
        },
        QString::number(slot));
}

Json RetailRealtimeBinding::serverBase(qint64 slot) const
{
    const auto it = m_serverBase.constFind(slot);
    return it != m_serverBase.constEnd() ? *it : cartSnapshot(RetailSaleTab(slot));
}

void RetailRealtimeBinding::saveSettled(qint64 slot)
{
    m_savingSlots.remove(slot);
    if (m_resaveSlots.remove(slot) && m_unsavedSlots.contains(slot) && !m_screen.m_closed)
        launch(saveCartRemote(slot));
}

QCoro::Task<> RetailRealtimeBinding::saveCartRemote(qint64 slot)
{
    const QPointer<RetailScreenState> self(&m_screen);
    const RetailSaleTab *saved = m_screen.tabOfSlot(slot);
    if (m_screen.m_closed)
        co_return;
    if (!saved || saved->returnOfOrderId) {
        // Closed meanwhile (or a return tab, which is never shared): nothing to save.
        m_unsavedSlots.remove(slot);
        co_return;
    }
    const Json snapshot = cartSnapshot(*saved);
    const qint64 expected = saved->version;
    m_savingSlots.insert(slot);
    bool conflict = false;
    Json current;
    try {
        auto saving = m_api.retail().saveRetailCart(int(slot), snapshot, m_deviceId, expected);
        const Json reply = co_await saving;
        if (!self || m_screen.m_closed)
            co_return;
        if (RetailSaleTab *now = m_screen.tabOfSlot(slot)) {
            if (const auto version = RetailCartCodec::readRecord(reply).version)
                now->version = *version;
            m_serverBase.insert(slot, snapshot);
            m_restoredDevice.remove(slot);
            // Edited again while this one travelled: that edit is saved next.
            if (cartSnapshot(*now) == snapshot) {
                m_unsavedSlots.remove(slot);
                persistLocalCarts();
            }
        }
        applyPresence(reply);
        saveSettled(slot);
        co_return;
    } catch (const ApiException &e) {
        conflict = RetailCartCodec::isVersionConflict(e.statusCode, e.code);
        if (isStaleSave(e))
            current = e.current;
        qCDebug(lcUi) << "retail: the cart of slot" << slot << "was not saved:" << e.statusCode << e.message;
    } catch (const std::exception &e) {
        qCDebug(lcUi) << "retail: the cart of slot" << slot << "was not saved:" << e.what();
    }
    if (!self || m_screen.m_closed)
        co_return;
    // Kept here either way until a save or the server's copy settles it.
    m_unsavedSlots.insert(slot);
    if (conflict) {
        RetailSaleTab *tab = m_screen.tabOfSlot(slot);
        if (current.is_object() && tab && !tab->returnOfOrderId) {
            current["slot"] = std::int64_t(slot);
            landServerCopy(*tab, current);
            showLanded(slot);
        } else {
            auto recovering = recoverConflict(slot);
            co_await recovering;
            if (!self || m_screen.m_closed)
                co_return;
        }
        // The merge is saved at once onto the version just learnt (never again on the same version:
        // a server that keeps refusing waits for the next change or tick).
        const RetailSaleTab *landed = m_screen.tabOfSlot(slot);
        if (landed && landed->version != expected && m_unsavedSlots.contains(slot))
            m_resaveSlots.insert(slot);
    }
    saveSettled(slot);
}

void RetailRealtimeBinding::settlePaid(qint64 slot, const Json &paidCopy)
{
    m_serverBase.insert(slot, paidCopy);
    m_resaveSlots.remove(slot);
}

QCoro::Task<> RetailRealtimeBinding::recoverConflict(qint64 slot)
{
    const QPointer<RetailScreenState> self(&m_screen);
    Json carts = Json::array();
    try {
        auto reading = m_api.retail().getRetailCarts();
        carts = co_await reading;
    } catch (const std::exception &) {
        // The tab stays as it is, with its old version; the next change or tick tries again.
        co_return;
    }
    if (!self || m_screen.m_closed || !carts.is_array())
        co_return;
    for (const Json &record : carts) {
        if (!record.is_object() || RetailCartCodec::readSlot(record) != slot)
            continue;
        if (RetailSaleTab *tab = m_screen.tabOfSlot(slot); tab && !tab->returnOfOrderId) {
            landServerCopy(*tab, record);
            showLanded(slot);
        }
        break;
    }
}

void RetailRealtimeBinding::showLanded(qint64 slot)
{
    // The cart, the display and the preview follow; the save, if one is due, is already scheduled.
    if (slot == m_screen.tab().slot)
        pushWithoutSave();
    else
        emit m_screen.tabsChanged();
    persistLocalCarts();
}

void RetailRealtimeBinding::landServerCopy(RetailSaleTab &tab, const Json &record)
{
    const qint64 slot = tab.slot;
    const RetailCartCodec::CartRecord read = RetailCartCodec::readRecord(record);
    RetailSaleTab server(slot);
    if (!read.cleared)
        RetailCartCodec::applyRecord(server, read);
    const Json serverCopy = cartSnapshot(server);
    const bool pending = m_unsavedSlots.contains(slot);
    const bool ownCopy =
        read.device == m_deviceId || (!read.device.isEmpty() && m_restoredDevice.value(slot) == read.device);
    if (ownCopy) {
        // This till's own earlier save (its reply was lost, or an earlier opening sent it): nobody
        // else's change is there, so the tab keeps its newer content and takes the version.
        if (read.version)
            tab.version = *read.version;
        m_serverBase.insert(slot, serverCopy);
        if (cartSnapshot(tab) == serverCopy)
            m_unsavedSlots.remove(slot);
        else if (pending)
            scheduleSave(slot);
        return;
    }
    if (!pending) {
        if (read.cleared) {
            RetailCartCodec::clearTab(tab);
            // The clearing's version: the next save of this slot is not refused as outdated.
            if (read.version)
                tab.version = *read.version;
            tab.activeDevices = read.activeDevices;
        } else {
            RetailCartCodec::applyRecord(tab, read);
        }
        m_serverBase.insert(slot, serverCopy);
        return;
    }
    // Changes of this till not on the server yet: laid onto the server's copy, then saved.
    const Json mine = cartSnapshot(tab);
    const Json merged = RetailCartCodec::mergeOnto(serverBase(slot), mine, serverCopy);
    RetailCartCodec::CartRecord landed = RetailCartCodec::readRecord(merged);
    landed.version = read.version;
    landed.activeDevices = read.activeDevices;
    landed.payRequested = read.payRequested;
    RetailCartCodec::applyRecord(tab, landed);
    m_serverBase.insert(slot, serverCopy);
    m_restoredDevice.remove(slot);
    if (cartSnapshot(tab) == serverCopy) {
        m_unsavedSlots.remove(slot);
        return;
    }
    scheduleSave(slot);
    if (mine != serverCopy)
        m_screen.toast(t(QStringLiteral("Giỏ %1 vừa được sửa ở máy khác: đã gộp với thay đổi của máy này.")).arg(slot));
}

// ---- Records and presence

void RetailRealtimeBinding::applyRemoteCart(const Json &record)
{
    if (!record.is_object())
        return;
    const RetailCartCodec::CartRecord read = RetailCartCodec::readRecord(record);
    if (read.device == m_deviceId || read.slot < 1)
        return;
    if (m_screen.m_checkoutSlot == read.slot) {
        // The tab being paid stays as the dialog shows it; the newest record lands if the payment
        // does not go through (another till paid it first, the cashier cancelled).
        m_heldRecords.insert(read.slot, record);
        return;
    }
    RetailSaleTab *target = m_screen.tabOfSlot(read.slot);
    // A return tab took this number on this till; it is no sale cart to fill or clear.
    if (target && target->returnOfOrderId)
        return;
    // Not newer than what this till holds: a late event, or a save made from a tab paid since.
    if (target && read.version && target->version > 0 && *read.version <= target->version)
        return;
    if (!target && read.cleared)
        return;
    const bool was = m_suppressSync;
    m_suppressSync = true;
    try {
        if (!target) {
            m_screen.m_tabs.append(RetailSaleTab(read.slot));
            target = &m_screen.m_tabs.last();
            m_screen.m_maxSlot = int(std::max<qint64>(m_screen.m_maxSlot, read.slot));
        }
        landServerCopy(*target, record);
        if (read.slot == m_screen.tab().slot)
            pushCustomerDisplay();
        else
            emit m_screen.tabsChanged();
    } catch (...) {
        m_suppressSync = was;
        persistLocalCarts();
        throw;
    }
    m_suppressSync = was;
    persistLocalCarts();
}

void RetailRealtimeBinding::applyLoadedCarts(const Json &records)
{
    if (records.is_array()) {
        for (const Json &record : records) {
            if (record.is_object()) {
                const Json copy = record;
                applyRemoteCart(copy);
            }
        }
    }
    pushWithoutSave();
    // Tabs with changes not on the server (a restored offline copy newer than the server's, a merge)
    // are saved now.
    const QSet<qint64> pending = m_unsavedSlots;
    for (const qint64 slot : pending) {
        if (const RetailSaleTab *t = m_screen.tabOfSlot(slot); t && !t->returnOfOrderId)
            scheduleSave(slot);
    }
}

void RetailRealtimeBinding::applyPresence(const Json &reply)
{
    if (m_screen.m_closed || !reply.is_object())
        return;
    const RetailCartCodec::Presence presence = RetailCartCodec::readPresence(reply);
    RetailSaleTab *target = m_screen.tabOfSlot(presence.slot);
    if (!target || target->activeDevices == presence.activeDevices)
        return;
    target->activeDevices = presence.activeDevices;
    emit m_screen.tabsChanged();
}

void RetailRealtimeBinding::heartbeatPresence()
{
    if (!m_screen.m_closed)
        touchPresence();
}

void RetailRealtimeBinding::touchPresence()
{
    // A return tab is no shared slot: nobody is announced on it.
    if (!m_screen.tab().returnOfOrderId)
        launch(touchPresenceNow(m_screen.tab().slot));
}

QCoro::Task<> RetailRealtimeBinding::touchPresenceNow(qint64 slot)
{
    const QPointer<RetailScreenState> self(&m_screen);
    try {
        auto touching = m_api.retail().touchRetailCartPresence(int(slot), m_deviceId);
        const Json reply = co_await touching;
        if (!self || m_screen.m_closed)
            co_return;
        applyPresence(reply);
    } catch (const std::exception &) {
        // The previous list stays; the next tick tries again.
    }
}

void RetailRealtimeBinding::leavePresence(qint64 slot) { launch(sharedLeaveSlot(QPointer<ApiService>(&m_api), slot, m_deviceId)); }

// ---- The offline copy

QString RetailRealtimeBinding::localCartKey() const { return RetailCartCodec::offlineKey(m_session.branchId()); }

void RetailRealtimeBinding::persistLocalCarts()
{
    if (m_screen.m_closed)
        return;
    RetailCartCodec::OfflineState pending;
    pending.unsaved = m_unsavedSlots;
    pending.bases = m_serverBase;
    const Json copy = RetailCartCodec::offlineCopy(m_screen.m_tabs, m_deviceId, pending);
    std::optional<QString> value;
    if (!copy.empty())
        value = qstr(copy.dump());
    launch(sharedWriteOffline(m_store, localCartKey(), value));
}

QCoro::Task<> RetailRealtimeBinding::restoreLocalCarts()
{
    if (m_localCartsRestored)
        co_return;
    m_localCartsRestored = true;
    const QPointer<RetailScreenState> self(&m_screen);
    std::optional<QString> stored;
    try {
        auto reading = m_store.getString(localCartKey());
        stored = co_await reading;
    } catch (const std::exception &) {
        co_return;
    }
    if (!self || m_screen.m_closed || !stored || stored->isEmpty())
        co_return;
    const Json entries = Json::parse(stored->toStdString(), nullptr, false);
    if (!entries.is_array())
        co_return;
    for (const Json &entry : entries) {
        if (!entry.is_object())
            continue;
        const RetailCartCodec::CartRecord read = RetailCartCodec::readRecord(entry);
        if (read.slot >= 1 && entry.value("unsaved", false) == true) {
            // Changes the earlier opening could not save: the tab comes back as it was here, with the
            // server's copy it was made from, and the server's records are merged onto it.
            RetailSaleTab *target = m_screen.tabOfSlot(read.slot);
            if (!target) {
                m_screen.m_tabs.append(RetailSaleTab(read.slot));
                target = &m_screen.m_tabs.last();
                m_screen.m_maxSlot = int(std::max<qint64>(m_screen.m_maxSlot, read.slot));
            }
            if (target->returnOfOrderId)
                continue;
            RetailCartCodec::applyRecord(*target, read);
            target->activeDevices.clear();
            m_unsavedSlots.insert(read.slot);
            m_serverBase.insert(read.slot, at(entry, "base").is_object() ? at(entry, "base")
                                                                          : cartSnapshot(RetailSaleTab(read.slot)));
            if (!read.device.isEmpty())
                m_restoredDevice.insert(read.slot, read.device);
            continue;
        }
        Json copy = entry;
        // Written by an earlier opening of this till: applied, never taken for this screen's own.
        copy["device"] = sstr(RetailCartCodec::kOfflineDevice);
        applyRemoteCart(copy);
    }
    pushWithoutSave();
}

// ---- Closing

namespace {

// A pending save sent as the screen goes: it must not touch the screen, and it waits a bounded time.
// Once it lands, the offline copy says so, so that the next opening does not send it again.
QCoro::Task<> sharedFlushSave(QPointer<ApiService> api, QPointer<LocalStore> store, QString key, qint64 slot,
                              Json snapshot, QString device, qint64 expected)
{
    if (!api)
        co_return;
    Json reply;
    try {
        auto saving = api->retail().saveRetailCart(int(slot), snapshot, device, expected, std::chrono::milliseconds(5000));
        reply = co_await saving;
    } catch (const std::exception &e) {
        qCDebug(lcUi) << "retail: the cart of slot" << slot << "was not saved on closing:" << e.what();
        co_return;
    }
    if (!store)
        co_return;
    try {
        auto reading = store->getString(key);
        const std::optional<QString> stored = co_await reading;
        if (!store || !stored)
            co_return;
        Json entries = Json::parse(stored->toStdString(), nullptr, false);
        if (!entries.is_array())
            co_return;
        for (Json &entry : entries) {
            if (!entry.is_object() || RetailCartCodec::readSlot(entry) != slot)
                continue;
            entry.erase("unsaved");
            entry.erase("base");
            if (const auto version = RetailCartCodec::readRecord(reply).version)
                entry["version"] = std::int64_t(*version);
        }
        auto writing = store->setString(key, qstr(entries.dump()));
        co_await writing;
    } catch (const std::exception &e) {
        qCDebug(lcUi) << "retail: the offline copy was not updated after closing:" << e.what();
    }
}

} // namespace

void RetailRealtimeBinding::flushPendingSaves()
{
    const QSet<qint64> pending = m_unsavedSlots;
    for (const qint64 slot : pending) {
        const RetailSaleTab *t = m_screen.tabOfSlot(slot);
        // The tab being paid holds its version for the checkout; a save in flight carries it already
        // (what came after it is in the offline copy and wins when the counter opens again).
        if (!t || t->returnOfOrderId || m_screen.m_checkoutSlot == slot || m_savingSlots.contains(slot))
            continue;
        launch(sharedFlushSave(QPointer<ApiService>(&m_api), QPointer<LocalStore>(&m_store), localCartKey(), slot,
                               cartSnapshot(*t), m_deviceId, t->version));
    }
}

// ---- The discount preview

void RetailRealtimeBinding::refreshPreview()
{
    const RetailSaleTab &current = m_screen.tab();
    const QString signature = RetailPricing::cartSignature(current);
    if (!current.lines.isEmpty()) {
        const qint64 slot = current.slot;
        m_previewDebouncer.call([this, slot, signature] {
            if (!m_screen.m_closed)
                launch(requestPreview(slot, signature));
        });
        return;
    }
    if (m_preview) {
        m_preview.reset();
        m_previewSignature = signature;
        emit m_screen.cartChanged();
        mirrorOnDisplay();
    }
}

QCoro::Task<> RetailRealtimeBinding::requestPreview(qint64 slot, QString signature)
{
    const QPointer<RetailScreenState> self(&m_screen);
    const RetailSaleTab *priced = m_screen.tabOfSlot(slot);
    if (m_screen.m_closed || !priced || priced->lines.isEmpty())
        co_return;
    const Json body = RetailCartCodec::previewBody(*priced);
    Json reply;
    try {
        auto asking = m_api.retail().retailDiscountPreview(body);
        reply = co_await asking;
    } catch (const std::exception &) {
        // The previous preview stays; the totals are computed here until one fits the cart.
        co_return;
    }
    // Late: the cart changed since it was asked for (a quantity, another tab).
    if (!self || m_screen.m_closed || RetailPricing::cartSignature(m_screen.tab()) != signature)
        co_return;
    // The server priced a line otherwise than the tab shows (the manager changed a price or the
    // counter's book): the tab takes the server's prices, so its lines add up to the total asked.
    QHash<QString, double> served;
    if (const Json &items = at(reply, "items"); items.is_array()) {
        for (const Json &item : items) {
            const Json &price = at(item, "price");
            if (price.is_number())
                served.insert(retailS(at(item, "sku_id")), price.get<double>());
        }
    }
    m_preview = reply;
    m_previewSignature = signature;
    QList<CartLine> probe = m_screen.tab().lines;
    if (!RetailRules::repriceLines(probe, served).isEmpty()) {
        m_screen.applyPrices(served, true);
        // Priced by the server at exactly these prices: the figures are this cart's.
        m_previewSignature = RetailPricing::cartSignature(m_screen.tab());
    }
    emit m_screen.cartChanged();
    // The guest's screen shows the server's figures too, not the estimate made before they came.
    mirrorOnDisplay();
}
