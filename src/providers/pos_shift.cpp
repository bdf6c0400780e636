// The branch's cash shift held by the provider: the shift state reply and its views, opening and
// closing with a cash count, and the cash drawer's payouts and reimbursements.
#include "providers/pos_provider.h"

#include "services/api/pos_api.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "utils/json_read.h"

#include <cmath>
#include <limits>

namespace {

// Keeps the latest shift state reply in m_shiftState and serves the cash screens from it. The
// readers never contact the server: they return nothing, an empty object, zero or built-in
// defaults when the reply is absent or has the wrong shape. Opening, closing and drawer entries go
// to the server first, then call loadShift, which replaces both the raw reply and the parsed
// m_currentShift and signals the change. Coroutines here watch the provider through a QPointer
// wherever they touch it after a wait.
const Json &shiftsConfig(const std::optional<Json> &state)
{
    // Returned by reference, so it has to outlive the call; a plain local would leave the caller
    // with a dangling reference.
    static const Json none;
    if (!state)
        return none;
    return at(at(*state, "config"), "shifts");
}

// A denomination as configured: a number truncated toward zero, anything else read from its text as a
// whole number; 0 when neither works (or when it could not be a banknote at all).
qint64 denominationOf(const Json &value)
{
    if (value.is_number_integer() || value.is_number_unsigned()) {
        // Above the signed maximum the conversion below would no longer hold the value:
        // 9223372036854775808 would come out negative.
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
            return 0;
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        const double d = std::trunc(value.get<double>());
        // The range is checked before the cast because converting an out-of-range double to an
        // integer is undefined. 9.0e18 lies just under the qint64 limit of about 9.22e18.
        if (!std::isfinite(d) || std::fabs(d) >= 9.0e18)
            return 0;
        return qint64(d);
    }
    if (value.is_string())
        return parseWholeText(qstr(value.get<std::string>())).value_or(0);
    return 0;
}

} // namespace

std::optional<Json> PosProvider::rawShift() const
{
    if (!m_shiftState)
        return std::nullopt;
    const Json &shift = at(*m_shiftState, "shift");
    if (!shift.is_object())
        return std::nullopt;
    return shift;
}

Json PosProvider::shiftReport() const
{
    if (m_shiftState) {
        const Json &report = at(*m_shiftState, "report");
        if (report.is_object())
            return report;
    }
    return Json::object();
}

Json PosProvider::dayReport() const
{
    if (m_shiftState) {
        const Json &report = at(*m_shiftState, "day_report");
        if (report.is_object())
            return report;
    }
    return Json::object();
}

// Rounds fractions where denominationOf would truncate them: 1500.5 gives 1501 here, but 1500 as a
// denomination.
qint64 PosProvider::openingSuggestion() const
{
    if (!m_shiftState)
        return 0;
    const Json &value = at(*m_shiftState, "opening_suggestion");
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d) || std::fabs(d) >= 9.0e18)
            return 0;
        return std::llround(d); // halves away from zero
    }
    if (value.is_number())
        return denominationOf(value);
    return 0; // numeric text included
}

QList<qint64> PosProvider::shiftDenominations() const
{
    QList<qint64> out;
    const Json &configured = at(shiftsConfig(m_shiftState), "denominations");
    if (configured.is_array()) {
        for (const Json &value : configured) {
            // Zero doubles as the mark for an unreadable value, so one test drops those along with
            // negatives: [50000.9, 0, -5] leaves [50000]. Configured order and duplicates are
            // kept.
            const qint64 d = denominationOf(value);
            if (d > 0)
                out.append(d);
        }
    }
    // Also reached when a configured list held nothing usable, so callers always get at least one
    // denomination.
    if (out.isEmpty())
        out = {500000, 200000, 100000, 50000, 20000, 10000, 5000, 2000, 1000};
    return out;
}

Json PosProvider::shiftLabels() const
{
    Json out = Json::array();
    const Json &configured = at(shiftsConfig(m_shiftState), "labels");
    if (configured.is_array()) {
        for (const Json &label : configured) {
            if (!label.is_object())
                continue;
            const auto enabled = label.find("enabled");
            // Only an explicit boolean false hides a label; a missing flag, or one of another
            // type, leaves it shown.
            if (enabled != label.end() && enabled->is_boolean() && !enabled->get<bool>())
                continue;
            out.push_back(label);
        }
    }
    // Disabling every configured label ends here too and brings back these two.
    if (out.empty()) {
        out.push_back(Json{{"key", "morning"}, {"label", "Ca sáng"}});
        out.push_back(Json{{"key", "evening"}, {"label", "Ca tối"}});
    }
    return out;
}

QCoro::Task<> PosProvider::loadShift()
{
    const QPointer<PosProvider> self(this);
    try {
        // Thrown inside the try on purpose of the shared path: a missing client is swallowed like
        // a failed request, and listeners are still told below.
        if (!m_api)
            throw std::runtime_error("no server client");
        const Json reply = co_await m_api->pos().getShiftState();
        if (!self)
            co_return;
        m_shiftState = reply;
        const Json &shift = at(reply, "shift");
        if (shift.is_object()) {
            // The expected cash comes from the report, so it is added to a copy; m_shiftState, and
            // with it rawShift, keeps the shift as the server sent it.
            Json copy = shift;
            const Json &expected = at(at(reply, "report"), "expected_cash");
            if (!expected.is_null())
                copy["expected_cash"] = expected;
            m_currentShift = Shift::fromJson(copy);
        } else {
            // A reply without a shift object means none is current, so the earlier one must not
            // linger.
            m_currentShift.reset();
        }
    } catch (...) {
        // The shift state is best effort: the previous state stays.
        if (!self)
            co_return;
    }
    if (!m_disposed)
        emit shiftChanged();
    notify();
}

QCoro::Task<Json> PosProvider::getCashDrawer()
{
    if (!m_api)
        throw std::runtime_error("no server client");
    co_return co_await m_api->pos().getCashDrawer();
}

QCoro::Task<> PosProvider::openShiftCounts(Json counts, qint64 openingCash, QString shiftKey, bool cashManual)
{
    // The closure and key are built apart: g++ 12 destroys temporaries handed to a coroutine twice.
    const auto send = [=, this] { return sendShiftCounts(true, counts, openingCash, shiftKey, cashManual, std::nullopt); };
    const QString key = QStringLiteral("shift:open");
    co_await singleFlight(key, send);
}

QCoro::Task<> PosProvider::closeShiftCounts(Json counts, qint64 closingCash, QString shiftKey,
                                            std::optional<QString> managerOverridePin)
{
    // The false fills cashManual, which sendShiftCounts reads only when opening.
    const auto send = [=, this] { return sendShiftCounts(false, counts, closingCash, shiftKey, false, managerOverridePin); };
    const QString key = QStringLiteral("shift:close");
    co_await singleFlight(key, send);
}

QCoro::Task<> PosProvider::sendShiftCounts(bool open, Json counts, qint64 cash, QString shiftKey, bool cashManual,
                                           std::optional<QString> managerOverridePin)
{
    const QPointer<PosProvider> self(this);
    if (!m_api)
        throw std::runtime_error("no server client");
    // A reply that arrives after the server, branch or user changed must not load the new scope's shift.
    const int generation = m_api->requestScopeGeneration();
    if (open)
        co_await m_api->pos().openShiftCounts(cashManual, std::move(counts), cash, std::move(shiftKey));
    else
        co_await m_api->pos().closeShiftCounts(cash, std::move(counts), std::move(managerOverridePin),
                                               std::move(shiftKey));
    // self is tested first, since the members cannot be read once the provider is gone. The count
    // has already been accepted by now; only the reload is skipped.
    if (!self || m_disposed || !m_api || m_api->requestScopeGeneration() != generation)
        co_return;
    co_await loadShift();
}

QCoro::Task<Json> PosProvider::createCashExpense(Json body)
{
    co_return co_await recordDrawerEntry(true, std::move(body));
}

QCoro::Task<Json> PosProvider::createCashReimbursement(Json body)
{
    co_return co_await recordDrawerEntry(false, std::move(body));
}

QCoro::Task<Json> PosProvider::recordDrawerEntry(bool expense, Json body)
{
    const QPointer<PosProvider> self(this);
    if (!m_api)
        throw std::runtime_error("no server client");
    Json reply;
    if (expense)
        reply = co_await m_api->pos().createCashExpense(std::move(body));
    else
        reply = co_await m_api->pos().createCashReimbursement(std::move(body));
    // loadShift swallows its own failures, so an entry the server recorded still returns its reply
    // when the refresh fails. The reply lives in this coroutine, so it is returned even if the
    // provider is gone.
    if (self)
        co_await loadShift();
    co_return reply;
}
