#pragma once
// The handle of one retail order held by the server. Only the device holding the order's edit lease
// changes it, and only by commands that carry a new id, the revision this client last saw and the
// lease token; after every reply the server's copy is adopted. The server's conflict codes and the
// order events turn the session read-only with a reason. No timers, sockets or views here: the retail
// screen drives the heartbeat, forwards the events and shows the state; listeners hear `changed`.
//
// A command is never sent twice, and one command at a time: while one travels the next is refused
// (nothing sent), so that two commands made on the same revision cannot lose the second one.
#include "utils/json.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class ApiService;

class RetailOrderSession : public QObject
{
    Q_OBJECT
public:
    struct Fields
    {
        QString orderId;
        qint64 displaySequence = 0;
        qint64 revision = 0;
        QString leaseToken;
        QString status = QStringLiteral("open");
        Json snapshot = Json::object();
    };

    RetailOrderSession(ApiService &api, QString device, Fields fields, QObject *parent = nullptr);

    // Creates the order on the server; the new session has no parent. A failure reaches the caller.
    static QCoro::Task<RetailOrderSession *> create(ApiService &api, QString device, QString registerId,
                                                    QString sessionId);
    // The fields of a create reply (or any order reply that has them).
    static Fields fieldsOf(const Json &reply);

    const QString &device() const { return m_device; }
    const QString &orderId() const { return m_fields.orderId; }
    qint64 displaySequence() const { return m_fields.displaySequence; }
    qint64 revision() const { return m_fields.revision; }
    const QString &leaseToken() const { return m_fields.leaseToken; }
    const QString &status() const { return m_fields.status; }
    const Json &snapshot() const { return m_fields.snapshot; }
    bool readOnly() const { return m_readOnly; }
    const std::optional<QString> &lockReason() const { return m_lockReason; }
    qint64 commandSeq() const { return m_commandSeq; }
    // "paid" or "void": nothing more can be done to the order.
    bool finished() const;
    // A command is on its way.
    bool commandRunning() const { return m_commandRunning; }
    // "Hóa đơn 07", "Hóa đơn 123".
    QString label() const;

    // True when the server applied it. False when nothing was sent (read-only, another command still
    // travelling, or the order could not be read back after a lost reply) or a known conflict code was
    // handled (`lastRefusal` names it); any other failure is thrown. After a command whose reply never
    // came, the order is read again before the next one goes, so that it goes on the right revision.
    QCoro::Task<bool> applyCommand(QString command, Json payload);
    // The conflict code the last command was refused with ("" when it was not refused so).
    const QString &lastRefusal() const { return m_lastRefusal; }
    // The last command's outcome is unknown and the order was not read since.
    bool stale() const { return m_stale; }
    static const QString &versionConflictCode();
    // Renews the lease; a lost lease locks the session, other failures are ignored.
    QCoro::Task<> heartbeat();
    // Reads the order again and adopts it; always notifies.
    QCoro::Task<> reloadCanonical();
    // An order event from the real-time channel (events of other orders are ignored).
    QCoro::Task<> onServerEvent(QString event, Json payload);
    // True when this client holds the lease and may edit afterwards.
    QCoro::Task<bool> takeover();
    // Gives the lease back without waiting; never fails, and may outlive the session.
    void release();

    // Revision, status and snapshot from a reply; does not notify.
    void adopt(const Json &reply);
    // Handles the server code of a failed command; true when it was one of the four known codes.
    QCoro::Task<bool> handleCoded(QString code);
    // device + "_" + microseconds since the epoch + "_" + the command's number.
    QString newCommandId();

signals:
    void changed();

private:
    void lock(const QString &reason);

    ApiService &m_api;
    const QString m_device;
    Fields m_fields;
    bool m_readOnly = false;
    std::optional<QString> m_lockReason;
    qint64 m_commandSeq = 0;
    bool m_commandRunning = false;
    bool m_stale = false;
    QString m_lastRefusal;
};
