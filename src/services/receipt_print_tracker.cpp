/*
 * Follows the printing of a receipt after a checkout and shows the outcome as a notice. The
 * checkout result is judged first; only a receipt still waiting starts the tracker, which reads
 * the status in a loop until it is final or a deadline passes. Realtime events do not carry the
 * outcome into the tracker, they only cut the current pause short so that the status is read
 * sooner. One run is followed at a time: starting or cancelling raises a generation number, and an
 * older run stops when it sees the change.
 */
#include "services/receipt_print_tracker.h"

#include "l10n.h"
#include "services/api/printing_api.h"
#include "services/api_service.h"
#include "services/app_notifier.h"
#include "utils/json_read.h"

#include <QRegularExpression>
#include <qcoro/qcorosignal.h>

using namespace std::chrono_literals;

void PrintWakeUp::fire()
{
    if (m_fired)
        return;
    // Set before the signal, so a handler that calls fire() again returns at once. An early fire
    // also stops the timer, which would have nothing left to do.
    m_fired = true;
    m_timer.stop();
    emit fired();
}

void PrintWakeUp::fireAfter(std::chrono::milliseconds delay)
{
    if (m_fired)
        return;
    m_timer.setSingleShot(true);
    // Unique, so a second call restarts the timer without connecting the timeout twice.
    QObject::connect(&m_timer, &QTimer::timeout, this, &PrintWakeUp::fire, Qt::UniqueConnection);
    m_timer.start(delay);
}

namespace {

QCoro::Task<> printWakeWait(std::chrono::milliseconds interval, std::shared_ptr<PrintWakeUp> wake)
{
    // A signal emitted before anyone waits for it is lost, and fireAfter does nothing once fired,
    // so without this test the wait would not end. The shared pointer is held by value, which
    // keeps the object alive even when the tracker lets go of it.
    if (wake->hasFired())
        co_return;
    wake->fireAfter(interval);
    co_await qCoro(wake.get(), &PrintWakeUp::fired);
}

QString textOf(const Json &value)
{
    if (value.is_string())
        return qstr(value.get<std::string>());
    if (value.is_null())
        return {};
    // A number is written out, so an id sent as 57 compares equal to one sent as the text "57".
    return qstr(value.dump());
}

QString keyText(const Json &object, const char *key)
{
    if (!object.is_object() || !object.contains(key))
        return {};
    return textOf(object.at(key));
}

} // namespace

ReceiptPrintTracker::ReceiptPrintTracker(Clock clock, Wait wait, QObject *parent)
    : QObject(parent), m_clock(std::move(clock)), m_wait(wait ? std::move(wait) : Wait(printWakeWait))
{
}

QDateTime ReceiptPrintTracker::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

std::optional<ReceiptPrintPhase> ReceiptPrintTracker::phaseOf(const QString &status)
{
    const QString s = status.toLower();
    if (s == u"pending" || s == u"queued")
        return ReceiptPrintPhase::queued;
    if (s == u"claimed" || s == u"printing")
        return ReceiptPrintPhase::claimed;
    if (s == u"printed")
        return ReceiptPrintPhase::printed;
    if (s == u"failed" || s == u"cancelled" || s == u"expired")
        return ReceiptPrintPhase::failed;
    // An unknown or empty status is no phase: start() then reports nothing for that reply and goes
    // on polling.
    return std::nullopt;
}

bool ReceiptPrintTracker::current(quint64 generation, const QString &paymentId, const QString &scopeKey) const
{
    // Two runs for the same payment have equal ids and scopes; only the generation tells them
    // apart.
    return m_generation == generation && m_paymentId == paymentId && m_scopeKey == scopeKey;
}

void ReceiptPrintTracker::finishIfCurrent(quint64 generation)
{
    if (m_generation != generation)
        return;
    m_paymentId.clear();
    m_jobIds.clear();
    // Dropped without firing, because the run that finishes here is not waiting on it.
    m_wake.reset();
}

void ReceiptPrintTracker::cancel()
{
    // The generation and the ids change before the wake-up fires, because firing can resume the
    // waiting run, which must already find itself outdated. Its own pointer is taken out first, so
    // nothing is left to fire twice.
    ++m_generation;
    m_scopeKey.clear();
    m_paymentId.clear();
    m_jobIds.clear();
    if (const std::shared_ptr<PrintWakeUp> wake = std::exchange(m_wake, nullptr))
        wake->fire();
}

QCoro::Task<> ReceiptPrintTracker::start(QStringList jobIds, StateCallback onState, QString paymentId,
                                          StatusReader readStatus, QString scopeKey)
{
    // Ends an earlier run first; the number read next is the one this run has to match.
    cancel();
    const quint64 generation = m_generation;
    m_scopeKey = scopeKey;
    m_paymentId = paymentId;
    for (const QString &id : jobIds) {
        // Blank ids are dropped, since they could not identify a job in reconcileRealtime.
        if (!id.trimmed().isEmpty())
            m_jobIds.insert(id);
    }
    // The tracker may be destroyed during any wait below, so members are touched only after this
    // pointer has been tested.
    QPointer<ReceiptPrintTracker> self(this);
    // Fixed once for the whole run, so neither slow reads nor early wake-ups extend it.
    const QDateTime deadline = now().addMSecs(std::chrono::milliseconds(kDeadline).count());
    ReceiptPrintPhase lastSeen = ReceiptPrintPhase::queued;

    // An exception from the callback is swallowed here, so that it is neither taken for a failed
    // read nor ends the polling.
    auto report = [&](const ReceiptPrintState &state) {
        try {
            if (onState)
                onState(state);
        } catch (...) {
        }
    };

    while (true) {
        if (!self || !current(generation, paymentId, scopeKey))
            co_return;
        // The wake-up exists before the read, so an event that lands while the read is out is not
        // lost: the wait after it then ends at once.
        auto wake = std::make_shared<PrintWakeUp>();
        m_wake = wake;
        bool finished = false;
        try {
            const Json reply = co_await readStatus();
            if (!self || !current(generation, paymentId, scopeKey))
                co_return;
            const std::optional<ReceiptPrintPhase> phase = phaseOf(keyText(reply, "status"));
            if (phase) {
                ReceiptPrintState state;
                state.phase = *phase;
                state.error = keyText(reply, "error").trimmed();
                report(state);
                // The callback may have destroyed the tracker, so this is tested before its
                // members are used again.
                if (!self)
                    co_return;
                if (*phase == ReceiptPrintPhase::printed || *phase == ReceiptPrintPhase::failed) {
                    finishIfCurrent(generation);
                    finished = true;
                } else {
                    // Remembered for the deadline, where a job the printer had already taken gets
                    // a different message from one still in the queue.
                    lastSeen = *phase;
                }
            }
        } catch (...) {
            // A read that fails or times out is tried again until the deadline.
            if (!self)
                co_return;
        }
        if (finished)
            co_return;
        // Tested after the read, so the status is read at least once and a final answer that comes
        // late still counts.
        if (now() >= deadline) {
            if (current(generation, paymentId, scopeKey)) {
                const QString message = lastSeen == ReceiptPrintPhase::claimed
                                            ? t(QStringLiteral("Máy in đã nhận lệnh nhưng chưa ACK trong thời gian chờ."))
                                            : t(QStringLiteral("Hóa đơn vẫn đang chờ máy in xác nhận."));
                ReceiptPrintState state;
                state.phase = ReceiptPrintPhase::timeout;
                state.error = message;
                report(state);
                if (self)
                    finishIfCurrent(generation);
            }
            co_return;
        }
        // The callback may have cancelled this run or started another. Waiting then would be
        // pointless, as nobody would fire this run's wake-up.
        if (!current(generation, paymentId, scopeKey))
            co_return;
        co_await m_wait(kPollInterval, wake);
        if (!self)
            co_return;
        // A newer run may have stored its own wake-up during the pause, and that one must stay.
        if (m_wake == wake)
            m_wake.reset();
    }
}

void ReceiptPrintTracker::reconcileRealtime(const QString &event, const Json &payload)
{
    if (event != u"print:done" && event != u"print:failed")
        return;
    if (!active() || !payload.is_object())
        return;
    // The event may wrap its data in an inner "payload" object or carry it directly. The payment
    // id is looked up inside first and then outside, the job id only outside.
    const Json &inner = payload.contains("payload") && payload.at("payload").is_object() ? payload.at("payload") : payload;
    QString paymentId = keyText(inner, "payment_id");
    if (paymentId.isEmpty())
        paymentId = keyText(payload, "payment_id");
    const QString jobId = keyText(payload, "id");
    // Either id is enough, and empty ones are excluded so that two missing values do not match.
    const bool ours = (!paymentId.isEmpty() && paymentId == m_paymentId) || (!jobId.isEmpty() && m_jobIds.contains(jobId));
    // Without a wake-up there is no pause to cut short. If a read is out, the fired flag makes the
    // pause after it end at once.
    if (ours && m_wake)
        m_wake->fire();
}

// ---- the banner of a checkout ---------------------------------------------------------------------

namespace {

void showPrinted(AppNotifier &notifier, const QString &billRef)
{
    NoticeOptions options;
    options.body = t(QStringLiteral("Hóa đơn %1 đã được máy in xác nhận.")).arg(billRef);
    options.osNotify = false;
    notifier.show(t(QStringLiteral("Hóa đơn đã in")), options);
}

void showPrintError(AppNotifier &notifier, const QString &title, const QString &text)
{
    NoticeOptions options;
    options.body = text;
    options.isError = true;
    options.osNotify = false;
    notifier.show(title, options);
}

} // namespace

void trackReceiptPrintBanner(ApiService &api, AppNotifier &notifier, ReceiptPrintTracker &tracker,
                             const QString &billRef, const Json &result)
{
    const QString paymentId = keyText(result, "payment_id").trimmed();
    // Without a payment id there is no status to ask for, so no notice is shown either.
    if (paymentId.isEmpty())
        return;
    const QString status = keyText(result, "print_status").trimmed().toLower();
    const QString printError = keyText(result, "print_error").trimmed();

    if (status == u"printed") {
        showPrinted(notifier, billRef);
        return;
    }
    // An error text counts as a failure whatever the status says, so "queued" with an error ends
    // here and is not tracked.
    if (status == u"failed" || !printError.isEmpty()) {
        showPrintError(notifier, t(QStringLiteral("Đã thanh toán · in hóa đơn thất bại")), printError);
        return;
    }
    static const QStringList waiting{QStringLiteral("pending"), QStringLiteral("queued"), QStringLiteral("claimed"),
                                     QStringLiteral("printing")};
    // These are the statuses that phaseOf maps to queued or claimed. Any other, an empty one
    // included, shows nothing.
    if (!waiting.contains(status))
        return;

    NoticeOptions options;
    options.body = t(QStringLiteral("Hóa đơn %1 chưa được xác nhận là đã in.")).arg(billRef);
    options.osNotify = false;
    options.duration = 600s;
    notifier.show(t(QStringLiteral("Đã thanh toán · đang chờ máy in xác nhận")), options);

    QStringList jobIds;
    if (result.contains("print_job_ids") && result.at("print_job_ids").is_array()) {
        for (const Json &id : result.at("print_job_ids"))
            jobIds << textOf(id);
    }
    // Ties the run to server, branch and request scope, for example "<base url>|b1|g3" for branch
    // b1 and generation 3.
    const QString scopeKey = api.baseUrl() + QStringLiteral("|") + api.branchId().value_or(QString())
                             + QStringLiteral("|g") + QString::number(api.requestScopeGeneration());
    // The callbacks outlive this function by many polls, so the notifier and the service are held
    // weakly and tested at each use.
    QPointer<AppNotifier> target(&notifier);
    auto onState = [target, billRef](const ReceiptPrintState &state) {
        if (!target)
            return;
        switch (state.phase) {
        case ReceiptPrintPhase::printed:
            showPrinted(*target, billRef);
            break;
        case ReceiptPrintPhase::failed:
            showPrintError(*target, t(QStringLiteral("Đã thanh toán · in hóa đơn thất bại")), state.error);
            break;
        case ReceiptPrintPhase::timeout:
            showPrintError(*target, t(QStringLiteral("Đã thanh toán · chưa có xác nhận in")), state.error);
            break;
        case ReceiptPrintPhase::queued:
        case ReceiptPrintPhase::claimed:
            break;
        }
    };
    QPointer<ApiService> service(&api);
    auto readStatus = [service, paymentId]() -> QCoro::Task<Json> {
        // The tracker treats this like any failed read: it tries again until the deadline and then
        // reports the timeout.
        if (!service)
            throw std::runtime_error("the API service is gone");
        Json reply = co_await service->printing().receiptPrintStatus(paymentId);
        co_return reply;
    };
    // Nobody waits for the run, so the empty handlers consume its end and any exception.
    tracker.start(jobIds, onState, paymentId, readStatus, scopeKey).then([] {}, [](const std::exception &) {});
}

// ---- printed documents ----------------------------------------------------------------------------

bool isPrintablePdf(const QByteArray &bytes)
{
    // Only the signature at the start is compared; the rest of the document is not examined.
    return bytes.size() >= 5 && bytes.startsWith("%PDF-");
}

QString stripReceiptControlTokens(const QString &text)
{
    static const QRegularExpression token(QStringLiteral("\\[\\[[A-Za-z]+[0-9]*\\]\\]"));
    static const QRegularExpression style(QStringLiteral("\\[[BUI][01]\\]"));
    static const QRegularExpression blankRuns(QStringLiteral("\n{3,}"));
    QString out = text;
    // Tokens go first, because a line that held only tokens becomes blank and can then join a run
    // of blank lines. "[B1]Total[B0]" becomes "Total", while "[[12]]" stays because a token needs
    // a letter. Three or more line breaks shrink to two, which leaves one blank line.
    out.remove(token);
    out.remove(style);
    out.replace(blankRuns, QStringLiteral("\n\n"));
    return out.trimmed();
}
