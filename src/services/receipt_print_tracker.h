#pragma once
// Follows the receipt of one payment from the print queue to the printer's confirmation, so the
// cashier learns whether the bill really came out. One payment at a time: a newer start, a sign-in,
// sign-out or a change of branch or server ends the previous run without a word.
#include "services/session_services.h"
#include "utils/json.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ApiService;
class AppNotifier;

enum class ReceiptPrintPhase { queued, claimed, printed, failed, timeout };

struct ReceiptPrintState
{
    ReceiptPrintPhase phase = ReceiptPrintPhase::queued;
    QString error;
};

// A one-shot signal that ends a wait between two polls early. Its timer, when started, fires it too.
class PrintWakeUp : public QObject
{
    Q_OBJECT
public:
    bool hasFired() const { return m_fired; }
    void fire();
    // Fires by itself after `delay` unless something fired it first.
    void fireAfter(std::chrono::milliseconds delay);

signals:
    void fired();

private:
    bool m_fired = false;
    QTimer m_timer;
};

class ReceiptPrintTracker : public QObject, public ReceiptPrintTracking
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // Waits `interval`, or less when the wake-up fires first.
    using Wait = std::function<QCoro::Task<>(std::chrono::milliseconds interval, std::shared_ptr<PrintWakeUp> wake)>;
    using StatusReader = std::function<QCoro::Task<Json>()>;
    using StateCallback = std::function<void(const ReceiptPrintState &)>;

    static constexpr std::chrono::milliseconds kPollInterval{1000};
    static constexpr std::chrono::seconds kDeadline{45};

    // Empty `clock` / `wait`: the system clock and a timer on the event loop.
    explicit ReceiptPrintTracker(Clock clock = {}, Wait wait = {}, QObject *parent = nullptr);

    // Follows one payment until a final state (reported once) or until it is superseded; completes
    // when the run ends. Polls at once, then at most once a second, for at most 45 s.
    QCoro::Task<> start(QStringList jobIds, StateCallback onState, QString paymentId, StatusReader readStatus,
                        QString scopeKey);
    void cancel() override;
    // "print:done" / "print:failed" for the followed payment or one of its jobs: the next poll runs now.
    void reconcileRealtime(const QString &event, const Json &payload) override;

    bool active() const { return !m_paymentId.isEmpty(); }
    QString paymentId() const { return m_paymentId; }
    QString scopeKey() const { return m_scopeKey; }

    // The server's print status (any case); none for a status this client does not know.
    static std::optional<ReceiptPrintPhase> phaseOf(const QString &status);

private:
    bool current(quint64 generation, const QString &paymentId, const QString &scopeKey) const;
    void finishIfCurrent(quint64 generation);
    QDateTime now() const;

    Clock m_clock;
    Wait m_wait;
    quint64 m_generation = 0;
    QString m_scopeKey;
    QString m_paymentId;
    QSet<QString> m_jobIds;
    std::shared_ptr<PrintWakeUp> m_wake;
};

// Shows the print state that a checkout returned as a banner and, while the job is still open, follows
// it with the tracker; the final banner replaces the waiting one. Nothing without a payment id.
void trackReceiptPrintBanner(ApiService &api, AppNotifier &notifier, ReceiptPrintTracker &tracker,
                             const QString &billRef, const Json &result);

// True when the bytes start a PDF document ("%PDF-").
bool isPrintablePdf(const QByteArray &bytes);
// A receipt's text without the printer's control marks ("[[CUT]]", "[[FEED3]]", "[B1]" ...), with at most
// one empty line between paragraphs, trimmed.
QString stripReceiptControlTokens(const QString &text);
