/*
 * Keeps a local copy of one server order and moves it forward by commands, reloads and events.
 * applyCommand sends a change on the revision held and passes the reply to adopt; a known conflict
 * code goes to handleCoded, which reloads, locks or does both. Heartbeats, events and takeover end
 * in the same reload or lock. The session can be destroyed during any network wait, so code that
 * resumes checks a QPointer to itself before touching members.
 */
#include "retail_order_session.h"
#include "services/save_guard.h"

#include "api_client.h"
#include "l10n.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "services/retail_canonical.h"
#include "utils/json_read.h"

#include <QPointer>

#include <chrono>

namespace {

const QString kOrderVersionConflict = QStringLiteral("ORDER_VERSION_CONFLICT");
const QString kEditLeaseLost = QStringLiteral("EDIT_LEASE_LOST");
const QString kOrderFinalized = QStringLiteral("ORDER_FINALIZED");
const QString kAlreadyCheckingOut = QStringLiteral("ORDER_ALREADY_CHECKING_OUT");
const QString kOrderNotFound = QStringLiteral("ORDER_NOT_FOUND");

// Not awaited and independent of the session, which may be gone before the reply.
QCoro::Task<> sessionReleaseLease(QPointer<ApiService> api, QString orderId, QString device, QString token)
{
    // The parameters are copies owned by the coroutine, and the QPointer turns a service that is
    // already destroyed into a quiet return.
    if (!api)
        co_return;
    // A failed release is dropped, because no caller waits to hear of it.
    try {
        auto releasing = api->retail().releaseOrderLease(orderId, device, token);
        co_await releasing;
    } catch (const std::exception &) {
    }
}

} // namespace

RetailOrderSession::RetailOrderSession(ApiService &api, QString device, Fields fields, QObject *parent)
    : QObject(parent), m_api(api), m_device(std::move(device)), m_fields(std::move(fields))
{
}

// Starts from defaults, unlike adopt, which keeps the old values: a missing status becomes "open"
// and a snapshot that is not an object becomes an empty one.
RetailOrderSession::Fields RetailOrderSession::fieldsOf(const Json &reply)
{
    Fields f;
    f.orderId = RetailCanonical::str(at(reply, "order_id"));
    f.displaySequence = RetailCanonical::whole(at(reply, "display_sequence"));
    f.revision = RetailCanonical::whole(at(reply, "revision"));
    f.leaseToken = RetailCanonical::str(at(reply, "lease_token"));
    const QString status = RetailCanonical::str(at(reply, "status"));
    f.status = status.isEmpty() ? QStringLiteral("open") : status;
    const Json &snapshot = at(reply, "snapshot");
    f.snapshot = snapshot.is_object() ? snapshot : Json::object();
    return f;
}

// The session is allocated only after the reply arrived, so a failed request leaves nothing to
// delete. The caller owns the returned pointer.
QCoro::Task<RetailOrderSession *> RetailOrderSession::create(ApiService &api, QString device, QString registerId,
                                                             QString sessionId)
{
    auto creating = api.retail().createRetailOrder(device, registerId, sessionId);
    const Json reply = co_await creating;
    RetailOrderSession *session = new RetailOrderSession(api, device, fieldsOf(reply));
    co_return session;
}

bool RetailOrderSession::finished() const
{
    return m_fields.status == u"paid" || m_fields.status == u"void";
}

QString RetailOrderSession::label() const
{
    return t(QStringLiteral("Hóa đơn")) + QLatin1Char(' ')
           + QStringLiteral("%1").arg(m_fields.displaySequence, 2, 10, QLatin1Char('0'));
}

// The counter separates two ids made in the same microsecond; the time separates sessions, whose
// counters each start at 0.
QString RetailOrderSession::newCommandId()
{
    const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    return m_device + u'_' + QString::number(micros) + u'_' + QString::number(m_commandSeq++);
}

// Fields missing from the reply keep their present values. Read-only is only ever set here, never
// cleared, so a reply with status "open" does not undo a lock; takeover does that.
void RetailOrderSession::adopt(const Json &reply)
{
    m_fields.revision = RetailCanonical::whole(at(reply, "revision"), m_fields.revision);
    if (const Json *status = findPresent(reply, "status"))
        m_fields.status = RetailCanonical::str(*status);
    const Json &snapshot = at(reply, "snapshot");
    if (snapshot.is_object())
        m_fields.snapshot = snapshot;
    if (finished())
        m_readOnly = true;
}

// Does not notify, so the caller must emit changed or reload afterwards.
void RetailOrderSession::lock(const QString &reason)
{
    m_readOnly = true;
    m_lockReason = reason;
}

const QString &RetailOrderSession::versionConflictCode() { return kOrderVersionConflict; }

QCoro::Task<bool> RetailOrderSession::applyCommand(QString command, Json payload)
{
    if (m_readOnly || m_commandRunning)
        co_return false;
    const QPointer<RetailOrderSession> self(this);
    m_lastRefusal.clear();
    if (m_stale) {
        // The last command's reply never came: what became of it is read first.
        m_commandRunning = true;
        // The running flag is already set, so a second command arriving during this read is
        // refused.
        auto reloading = reloadCanonical();
        co_await reloading;
        if (!self)
            co_return false;
        m_commandRunning = false;
        // Still stale means the read failed. The command is then not sent, since its revision
        // could be outdated, and the next command tries the read again.
        if (m_stale || m_readOnly) {
            emit changed();
            co_return false;
        }
    }
    const QString commandId = newCommandId();
    // Set before changed is emitted, so a listener that answers the signal with another command is
    // refused.
    m_commandRunning = true;
    emit changed();
    // Carries the code out of the handler, because co_await is not allowed inside a catch block.
    QString code;
    try {
        auto sending = m_api.retail().retailOrderCommand(m_fields.orderId, command, commandId, m_device,
                                                         m_fields.revision, m_fields.leaseToken, payload);
        const Json reply = co_await sending;
        if (!self)
            co_return false;
        m_commandRunning = false;
        adopt(reply);
        emit changed();
        co_return true;
    } catch (const ApiException &e) {
        // The session is gone, so the error goes on to the caller without touching a member.
        if (!self)
            throw;
        m_commandRunning = false;
        code = e.code;
        // The server may or may not have applied the command; the mark makes the next command read
        // the order first.
        if (outcomeUnknown(e))
            m_stale = true;
        // Codes outside these four are errors for the caller to show, so they are rethrown once
        // the running flag is cleared.
        if (code != kOrderVersionConflict && code != kEditLeaseLost && code != kOrderFinalized
            && code != kAlreadyCheckingOut) {
            emit changed();
            throw;
        }
    } catch (...) {
        if (self) {
            m_commandRunning = false;
            emit changed();
        }
        throw;
    }
    m_lastRefusal = code;
    // No member is used after this wait, as the session may be gone by then. The handler also
    // takes care of emitting changed.
    auto handling = handleCoded(code);
    co_await handling;
    co_return false;
}

QCoro::Task<bool> RetailOrderSession::handleCoded(QString code)
{
    // The only conflict that leaves the session editable. If a command went out on revision 7
    // while the server was at 9, the reload adopts 9 and the next command goes on that; the
    // refused one is not repeated.
    if (code == kOrderVersionConflict) {
        auto reloading = reloadCanonical();
        co_await reloading;
        co_return true;
    }
    if (code == kEditLeaseLost) {
        // Locked before the reload, so no command can start while it runs; adopting the reply
        // keeps the lock.
        lock(t(QStringLiteral("Quyền sửa đã bị thiết bị khác tiếp quản")));
        auto reloading = reloadCanonical();
        co_await reloading;
        co_return true;
    }
    if (code == kOrderFinalized) {
        lock(t(QStringLiteral("Hóa đơn đã thanh toán")));
        // Set locally, without reading the order, so that finished() holds at once.
        m_fields.status = QStringLiteral("paid");
        emit changed();
        co_return true;
    }
    if (code == kAlreadyCheckingOut) {
        lock(t(QStringLiteral("Đơn đang thanh toán ở thiết bị khác")));
        emit changed();
        co_return true;
    }
    co_return false;
}

QCoro::Task<> RetailOrderSession::heartbeat()
{
    if (m_readOnly)
        co_return;
    const QPointer<RetailOrderSession> self(this);
    bool lost = false;
    try {
        auto beating = m_api.retail().heartbeatOrderLease(m_fields.orderId, m_device, m_fields.leaseToken);
        co_await beating;
    } catch (const ApiException &e) {
        // Only noted here; the reload needs co_await and has to wait until the handler is left.
        lost = e.code == kEditLeaseLost;
    } catch (const std::exception &) {
    }
    // The next heartbeat follows on the next tick.
    if (!self || !lost)
        co_return;
    lock(t(QStringLiteral("Mất quyền sửa")));
    auto reloading = reloadCanonical();
    co_await reloading;
}

// Request failures are not passed on. A reply is adopted and ends the stale state, a missing order
// locks the session, and any other failure leaves the old copy and the stale mark in place.
QCoro::Task<> RetailOrderSession::reloadCanonical()
{
    const QPointer<RetailOrderSession> self(this);
    std::optional<Json> reply;
    bool gone = false;
    try {
        auto reading = m_api.retail().getRetailOrder(m_fields.orderId);
        reply = co_await reading;
    } catch (const ApiException &e) {
        gone = e.code == kOrderNotFound || e.statusCode == 404;
    } catch (const std::exception &) {
    }
    if (!self)
        co_return;
    if (reply) {
        adopt(*reply);
        m_stale = false;
    } else if (gone)
        lock(t(QStringLiteral("Đơn không còn trên hệ thống")));
    emit changed();
}

QCoro::Task<> RetailOrderSession::onServerEvent(QString event, Json payload)
{
    QString orderId = RetailCanonical::str(at(payload, "order_id"));
    // Some payloads may name the order under "resource"; it is read only when "order_id" is not
    // present.
    if (!present(payload, "order_id"))
        orderId = RetailCanonical::str(at(payload, "resource"));
    if (orderId != m_fields.orderId)
        co_return;
    if (event == u"order.paid") {
        lock(t(QStringLiteral("Hóa đơn đã được thanh toán trên thiết bị khác")));
        m_fields.status = QStringLiteral("paid");
        emit changed();
    } else if (event == u"order.lease.revoked") {
        // A revocation aimed at another device does not concern this session's lease.
        if (RetailCanonical::str(at(payload, "revoked_device")) != m_device)
            co_return;
        lock(t(QStringLiteral("Quyền sửa đã bị tiếp quản")));
        auto reloading = reloadCanonical();
        co_await reloading;
    } else if (event == u"order.changed") {
        // Skips news already held: at revision 8, an event for 8 is ignored and one for 9 reloads.
        // An event without a readable revision counts as -1 and is ignored too.
        if (RetailCanonical::whole(at(payload, "revision"), -1) <= m_fields.revision)
            co_return;
        auto reloading = reloadCanonical();
        co_await reloading;
    }
}

QCoro::Task<bool> RetailOrderSession::takeover()
{
    const QPointer<RetailOrderSession> self(this);
    Json reply;
    try {
        auto taking = m_api.retail().takeoverOrderLease(m_fields.orderId, m_device);
        reply = co_await taking;
    } catch (const ApiException &e) {
        if (!self)
            co_return false;
        // The server's message replaces the lock reason, while the read-only flag stays as it was.
        m_lockReason = e.message;
        emit changed();
        co_return false;
    }
    if (!self)
        co_return false;
    if (const Json *token = findPresent(reply, "lease_token"))
        m_fields.leaseToken = RetailCanonical::str(*token);
    // Cleared before the reload, because adopt can only set it. The reload may lock the session
    // again, for instance when the order is paid, void or gone, so the result is taken from the
    // flag afterwards.
    m_readOnly = false;
    m_lockReason.reset();
    auto reloading = reloadCanonical();
    co_await reloading;
    if (!self)
        co_return false;
    co_return !m_readOnly;
}

void RetailOrderSession::release()
{
    // The id, device and token are copied into the coroutine, so the session may be deleted right
    // after this call. Its own fields stay unchanged.
    launch(sessionReleaseLease(QPointer<ApiService>(&m_api), m_fields.orderId, m_device, m_fields.leaseToken));
}
