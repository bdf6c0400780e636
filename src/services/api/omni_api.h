#pragma once
// The multi-channel chat inbox.
#include "services/api/reply_take.h"
#include "utils/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

class ApiService;

class ApiServiceOmniApi
{
public:
    explicit ApiServiceOmniApi(ApiService &api) : m_api(api) {}

    QCoro::Task<Json> getOmniCapabilities();
    QCoro::Task<Json> getOmniConversations(QString searchText, bool unreadOnly);
    QCoro::Task<Json> getOmniConversation(QString conversationId);
    QCoro::Task<Json> getOmniMessages(QString conversationId);
    // The same lists handed to `take` (see reply_take.h).
    QCoro::Task<> readOmniConversations(QString searchText, bool unreadOnly, MapTake take);
    QCoro::Task<> readOmniMessages(QString conversationId, ListTake take);
    // The inbox sends one of "mark_read" (true), "note" or "status" per call, a note or status with the
    // "version" of the conversation it was read at. With a request key (the "Idempotency-Key" header) a
    // repeat after a lost reply is answered with the first answer.
    QCoro::Task<Json> updateOmniConversation(QString conversationId, Json changes, QString requestKey = {});

private:
    ApiService &m_api;
};
