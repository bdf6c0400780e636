/*
 * Asks the server for the current shift and emits changed() only when the open or closed answer
 * flips.
 */
#include "pos_shift_source.h"

#include "api_client.h"
#include "services/api/pos_api.h"

ServerShiftSource::ServerShiftSource(ApiServicePosApi &api, QObject *parent) : PosShiftSource(parent), m_api(api) {}

QCoro::Task<> ServerShiftSource::loadShift()
{
    // The object may be destroyed during the await, so self is tested before m_seq is read.
    const QPointer<ServerShiftSource> self(this);
    const quint64 seq = ++m_seq;
    try {
        const std::optional<Json> shift = co_await m_api.getCurrentShift();
        // Only the newest read counts.
        if (!self || seq != m_seq)
            co_return;
        const bool open = shift.has_value();
        if (open != m_open) {
            m_open = open;
            emit changed();
        }
    } catch (const ApiException &) {
        // The button keeps what it showed.
    }
}
