/*
 * Drives an inbox: a searchable conversation list, one opened thread, and the status or note
 * changes made to it. Showing the section resets its state, subscribes to the socket and starts
 * loading capabilities and list; hiding it cancels the loads and unsubscribes. Socket events and
 * typed searches pass through debouncers and end in the same coroutines the direct actions use. A
 * reply is applied while its slot ticket holds or while the visit counter, advanced by both
 * opening and closing, is unchanged, so answers to an earlier visit are dropped.
 */
#include "online_chat_section_state.h"

#include "api_client.h"
#include "l10n.h"
#include "online_chat_note_dialog_state.h"
#include "online_shared.h"
#include "providers/auth_provider.h"
#include "services/api/omni_api.h"
#include "services/launch.h"
#include "services/save_guard.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "ui/map_rows_model.h"
#include "utils/business_date_time.h"
#include "utils/debouncer.h"
#include "utils/fmt.h"
#include "utils/free_off_thread.h"
#include "widgets/confirm_dialog_state.h"

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <functional>

namespace {

constexpr QRgb kChatAmber = 0xFFC24D;
constexpr QRgb kChatGreen = 0x3FE08F;

// Pairs the provider key a conversation carries with the key of its connector in the capabilities
// reply.
struct ChatConnector
{
    const char *provider;
    const char *connector;
};

constexpr ChatConnector kChatConnectors[] = {
    {"facebook", "facebook_messenger"}, {"instagram", "instagram_messaging"}, {"zalooa", "zalo_oa"},
    {"shopee", "shopee_shop"},          {"tiktokshop", "tiktok_shop"},       {"haravan", "harasocial_chat"},
};

// "HH:mm" of a server time, "" when it does not read as one.
QString chatClock(const Json &value)
{
    const QString text = oStr(value);
    if (text.isEmpty())
        return {};
    const auto at = BusinessDateTime::parseApi(text);
    return at ? Fmt::hm(*at) : QString();
}

// Falls back to the external user id and can still be empty: setRows then puts a generic word in
// its place, while name() passes the empty text on.
QString chatName(const Json &conversation)
{
    const QString display = oStr(at(conversation, "display_name"));
    return display.isEmpty() ? oStr(at(conversation, "external_user_id")) : display;
}

// Clears a flag when the scope ends, whichever way it ends.
struct ChatFlagReset
{
    std::function<void()> reset;
    // In a coroutine this also runs when a suspended frame is destroyed, so the callback must
    // check for itself that its target still exists.
    ~ChatFlagReset() { reset(); }
};

} // namespace

OnlineChatSectionState::OnlineChatSectionState(ApiServiceOmniApi &api, AuthProvider &session, SocketService *socket,
                                               AppShell &shell, QObject *parent)
    : QObject(parent), m_api(api), m_session(session), m_socket(socket), m_shell(shell),
      m_eventDebouncer(std::make_unique<Debouncer>(std::chrono::milliseconds(1500), std::chrono::milliseconds(5000))),
      m_searchDebouncer(std::make_unique<Debouncer>()),
      m_rows(new MapRowsModel({"conversationId", "name", "bold", "lastMessage", "timeText", "unreadCount", "provider",
                               "providerColor", "providerIcon"},
                              this)),
      m_messages(new MapRowsModel({"outbound", "body", "timeText"}, this))
{
    // composerText is translated when it is read, so a language change has to announce it again.
    onLanguageChanged(this, [this] {
        emit composerChanged();
        // "Khách" is translated when the rows are built.
        setRows(m_rowsJson);
    });
}

OnlineChatSectionState::~OnlineChatSectionState()
{
    // A section destroyed while shown still has its listener registered. close() resets
    // m_listener, so one removed there is not removed a second time here.
    if (m_socket && m_listener)
        m_socket->removeListener(*m_listener);
}

QString OnlineChatSectionState::connectorKey(const QString &provider)
{
    for (const ChatConnector &c : kChatConnectors) {
        if (provider == QLatin1String(c.provider))
            return QLatin1String(c.connector);
    }
    return provider;
}

// Gives the source text, not a translation; applyMenu passes it through t() before showing it. An
// unknown status comes back as it was sent.
QString OnlineChatSectionState::statusLabelOf(const QString &status)
{
    if (status == u"open")
        return QStringLiteral("Đang mở");
    if (status == u"pending")
        return QStringLiteral("Chờ");
    if (status == u"resolved")
        return QStringLiteral("Đã xử lý");
    if (status == u"closed")
        return QStringLiteral("Đã đóng");
    return status;
}

QColor OnlineChatSectionState::statusColorOf(const QString &status)
{
    if (status == u"open" || status == u"pending")
        return QColor(kChatAmber);
    if (status == u"resolved")
        return QColor(kChatGreen);
    return QColor(OnlineColors::neutral);
}

// The order decides: loading hides an earlier error, and an error hides rows that are still held.
// A silent reload does not raise m_loading, so the rows stay visible while it runs.
QString OnlineChatSectionState::listState() const
{
    if (m_loading)
        return QStringLiteral("loading");
    if (!m_error.isEmpty())
        return QStringLiteral("error");
    if (m_rows->count() > 0)
        return QStringLiteral("hasData");
    // m_caps is empty until its reply arrives, so the flag tells "not known yet" from "known, and
    // without connectors".
    if (m_capsLoaded && oMap(at(m_caps, "connectors")).empty())
        return QStringLiteral("notConfigured");
    return QStringLiteral("empty");
}

QString OnlineChatSectionState::threadView() const
{
    if (m_selected.isEmpty())
        return QStringLiteral("none");
    return m_threadLoading ? QStringLiteral("loading") : QStringLiteral("shown");
}

QString OnlineChatSectionState::provider() const { return oStr(at(m_conversation, "provider")); }

QString OnlineChatSectionState::name() const { return chatName(m_conversation); }

QString OnlineChatSectionState::statusLabel() const { return statusLabelOf(oStr(at(m_conversation, "status"))); }

QColor OnlineChatSectionState::statusColor() const { return statusColorOf(oStr(at(m_conversation, "status"))); }

QString OnlineChatSectionState::composerText() const
{
    const QString key = provider();
    const QString label = providerMeta(key).name;
    // For a "shopee" conversation this reads connectors.shopee_shop. The temporary string behind
    // c_str() lives to the end of the full expression, long enough for the lookup.
    const Json connector = oMap(at(oMap(at(m_caps, "connectors")), sstr(connectorKey(key)).c_str()));
    const auto outbound = connector.find("outbound");
    // Just a JSON true counts; a missing field, a number or a text leads to the message about
    // permission below.
    if (outbound != connector.end() && outbound->is_boolean() && outbound->get<bool>()) {
        // The channel would take it, but this client has no way to send: say so rather than offer a
        // button that drops what was typed.
        return t(QStringLiteral("Máy này chưa gửi được tin ra kênh — hãy trả lời khách trên %1.")).arg(label);
    }
    return t(QStringLiteral("Gửi tin ra kênh này mở khi connector được cấp quyền (%1).")).arg(label);
}

// Repeating the present value does nothing, so a binding evaluated again does not reset the inbox.
void OnlineChatSectionState::setShown(bool shown)
{
    if (shown && !m_open)
        open();
    else if (!shown && m_open)
        close();
}

// Both arguments must be non-null: search, onSocket and close use them without a check.
void OnlineChatSectionState::setDebouncers(std::unique_ptr<Debouncer> events, std::unique_ptr<Debouncer> search)
{
    m_eventDebouncer->dispose();
    m_searchDebouncer->dispose();
    m_eventDebouncer = std::move(events);
    m_searchDebouncer = std::move(search);
}

void OnlineChatSectionState::open()
{
    m_open = true;
    // Work begun in an earlier visit compares its own copy of this number and then leaves the new
    // visit alone.
    ++m_visit;
    m_caps = Json::object();
    m_capsLoaded = false;
    m_unreadOnly = false;
    m_query.clear();
    m_error.clear();
    // Raised before the signals go out, so the view starts at "loading" and not at "empty";
    // load(false) then finds it set and does not announce it twice.
    m_loading = true;
    // A menu change left running by close() belongs to an older visit and will not clear this flag
    // itself, so it is cleared here.
    m_updating = false;
    setRows(Json::array());
    clearThread();
    emit unreadOnlyChanged();
    emit queryChanged();
    emit listChanged();
    emit composerChanged();
    emit updatingChanged();

    // Without a socket the inbox still works but is not refreshed by events. The listener is held
    // by the socket, hence the guarded pointer in place of a plain `this`.
    if (m_socket) {
        const auto token = m_session.token();
        m_socket->connect(m_session.serverUrl(), m_session.branchId(), token.value_or(QString()));
        QPointer<OnlineChatSectionState> self(this);
        m_listener = m_socket->addListener([self](const QString &event, const Json &) {
            if (self)
                self->onSocket(event);
        });
    }
    // The two loads use separate slots, so failing capabilities do not hold up the list.
    launch(loadCaps());
    launch(load(false));
}

void OnlineChatSectionState::close()
{
    m_open = false;
    // The slots cover the loads; marking as read and menu changes go by the visit number, so both
    // have to be ended here. Rows and thread stay in place until the next open() clears them.
    ++m_visit;
    m_listSlot.cancel();
    m_capsSlot.cancel();
    m_threadSlot.cancel();
    m_eventDebouncer->cancelAll();
    m_searchDebouncer->cancelAll();
    if (m_socket && m_listener)
        m_socket->removeListener(*m_listener);
    m_listener.reset();
}

void OnlineChatSectionState::search(const QString &text)
{
    if (!m_open)
        return;
    const QString trimmed = text.trimmed();
    QPointer<OnlineChatSectionState> self(this);
    // The comparison is made when the debounced call runs, not at each key press: with "an"
    // loaded, typing "an " asks for nothing, because the trimmed text is the same.
    m_searchDebouncer->call([self, trimmed] {
        if (!self || !self->m_open || trimmed == self->m_query)
            return;
        self->m_query = trimmed;
        emit self->queryChanged();
        launch(self->load(false));
    });
}

void OnlineChatSectionState::toggleUnread()
{
    if (!m_open)
        return;
    // Flipped before the load starts, because load reads the filter from the member.
    m_unreadOnly = !m_unreadOnly;
    emit unreadOnlyChanged();
    launch(load(false));
}

void OnlineChatSectionState::retry()
{
    if (m_open)
        launch(load(false));
}

void OnlineChatSectionState::openConversation(const QString &id)
{
    if (m_open && !id.isEmpty())
        launch(openThread(id, false));
}

void OnlineChatSectionState::back()
{
    if (m_selected.isEmpty())
        return;
    // A reply still on its way must not bring the conversation back.
    m_threadSlot.cancel();
    // A menu change under way is not stopped by this; it compares m_selected with its own id
    // before it touches the conversation.
    clearThread();
}

void OnlineChatSectionState::chooseMenu(const QString &choice)
{
    static const QStringList choices{QStringLiteral("open"), QStringLiteral("resolved"), QStringLiteral("closed"),
                                     QStringLiteral("note")};
    // applyMenu raises m_updating before its first co_await, so a second choice is refused while
    // the first runs, its note dialog included. "pending" has a label but cannot be chosen here.
    if (!m_open || m_updating || m_selected.isEmpty() || !choices.contains(choice))
        return;
    launch(applyMenu(choice));
}

void OnlineChatSectionState::onSocket(const QString &event)
{
    // The event is just a signal to read again; its payload is ignored.
    if (!m_open || !event.startsWith(QLatin1String("omni:")))
        return;
    const auto user = m_session.currentUser();
    // The key names server, branch and user, so events received under another session do not share
    // a key with these.
    const QString key = m_session.serverUrl() + QLatin1Char('|') + m_session.branchId() + QLatin1Char('|')
                      + (user ? user->id : QString()) + QStringLiteral("|omni-chat");
    QPointer<OnlineChatSectionState> self(this);
    m_eventDebouncer->call(
        [self] {
            if (!self || !self->m_open)
                return;
            // The selection is read when the call runs, not when the event came, so the thread
            // refreshed is the one open by then. Both reads are silent and leave the present
            // content on screen.
            launch(self->load(true));
            if (!self->m_selected.isEmpty())
                launch(self->openThread(self->m_selected, true));
        },
        key);
}

// Does not emit listChanged, though listState depends on the row count: open() and load() do so
// afterwards.
void OnlineChatSectionState::setRows(Json rows)
{
    // The parameter is taken by value because the language handler passes m_rowsJson itself; the
    // copy keeps the exchange from emptying what it is about to install.
    freeOffThread(std::exchange(m_rowsJson, std::move(rows)));
    QList<QVariantMap> out;
    if (m_rowsJson.is_array()) {
        for (const Json &row : std::as_const(m_rowsJson)) {
            const QString providerKey = oStr(at(row, "provider"));
            const ProviderMeta meta = providerMeta(providerKey);
            // The count shown is capped before it is narrowed to int: 12000 becomes 9999, and a
            // huge value cannot overflow.
            const qint64 unread = oInt(at(row, "unread_count"));
            QString shown = chatName(row);
            if (shown.isEmpty())
                shown = t(QStringLiteral("Khách"));
            out.append({{QStringLiteral("conversationId"), oStr(at(row, "id"))},
                        {QStringLiteral("name"), shown},
                        {QStringLiteral("bold"), unread > 0},
                        {QStringLiteral("lastMessage"), oStr(at(row, "last_message"))},
                        {QStringLiteral("timeText"), chatClock(at(row, "last_message_at"))},
                        {QStringLiteral("unreadCount"), int(std::min<qint64>(unread, 9999))},
                        {QStringLiteral("provider"), providerKey},
                        {QStringLiteral("providerColor"), QColor(meta.color)},
                        {QStringLiteral("providerIcon"), meta.icon}});
        }
    }
    m_rows->replaceAll(std::move(out));
}

// Replaces head and messages together. The composer is announced too, since its text depends on
// the conversation's provider. A direction other than "outbound" is shown as incoming.
void OnlineChatSectionState::setThread(const Json &conversation, const Json &messages)
{
    m_conversation = conversation;
    QList<QVariantMap> out;
    for (const Json &m : messages) {
        out.append({{QStringLiteral("outbound"), oStr(at(m, "direction")) == u"outbound"},
                    {QStringLiteral("body"), oStr(at(m, "body"))},
                    {QStringLiteral("timeText"), chatClock(at(m, "sent_at"))}});
    }
    m_messages->replaceAll(std::move(out));
    emit threadChanged();
    emit composerChanged();
}

// Leaves the thread slot alone, so a caller with a load still running must cancel it first, as
// back() does.
void OnlineChatSectionState::clearThread()
{
    m_selected.clear();
    m_threadLoading = false;
    m_conversation = Json::object();
    m_messages->replaceAll({});
    emit threadChanged();
    emit composerChanged();
}

void OnlineChatSectionState::toast(const QString &text, bool error) { m_shell.messenger().toast(text, error); }

QCoro::Task<> OnlineChatSectionState::loadCaps()
{
    const auto ticket = m_capsSlot.begin(this);
    try {
        auto reading = m_api.getOmniCapabilities();
        Json reply = co_await reading;
        if (!ticket)
            co_return;
        // The capabilities feed both listState and composerText, hence the two signals.
        m_caps = oMap(reply);
        m_capsLoaded = true;
        emit listChanged();
        emit composerChanged();
    } catch (const ApiException &) {
        // Without capabilities the list never says "not configured" and every composer stays locked.
    }
}

QCoro::Task<> OnlineChatSectionState::load(bool silent)
{
    // The newest load wins: a slower reply of an earlier query or filter is dropped.
    const auto ticket = m_listSlot.begin(this);
    // A silent load may overtake a visible one, which then returns without touching m_loading; the
    // silent one clears it on success or on an API failure, so the list does not stay at
    // "loading".
    if (!silent && !m_loading) {
        m_loading = true;
        emit listChanged();
    }
    const QString query = m_query;
    const bool unread = m_unreadOnly;
    // The rows are taken out of the reply where it was decoded.
    auto taken = std::make_shared<Json>(Json::array());
    // The destination is shared with the callback, so a reply decoded after this coroutine has
    // gone still has somewhere valid to write.
    MapTake take = [taken](Json &&reply) { *taken = oListUnder(reply, "rows"); };
    try {
        auto reading = m_api.readOmniConversations(query, unread, std::move(take));
        co_await reading;
        if (!ticket) {
            freeOffThread(std::move(*taken));
            co_return;
        }
        setRows(std::move(*taken));
        m_loading = false;
        m_error.clear();
        emit listChanged();
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        // The old rows stay in the model behind the error. A retry shows "loading" over it, and
        // the next successful load clears it.
        m_error = onlineFailureText(e.message);
        if (m_error.isEmpty())
            m_error = t(QStringLiteral("Không tải được hội thoại"));
        m_loading = false;
        emit listChanged();
    }
}

// Reads the conversation, then its messages, under one ticket, and shows nothing until both are
// there. The id is taken by value because onSocket passes m_selected itself, which can change
// while this is suspended.
QCoro::Task<> OnlineChatSectionState::openThread(QString id, bool silent)
{
    const auto ticket = m_threadSlot.begin(this);
    const int visit = m_visit;
    QPointer<OnlineChatSectionState> self(this);
    if (!silent) {
        m_threadLoading = true;
        // Selected before the replies arrive, so m_conversation may still be the previous one;
        // threadView says "loading" meanwhile.
        m_selected = id;
        emit threadChanged();
    }
    bool markRead = false;
    try {
        auto reading = m_api.getOmniConversation(id);
        Json conversation = co_await reading;
        if (!ticket)
            co_return;
        auto messages = std::make_shared<Json>(Json::array());
        ListTake take = [messages](Json &&list) { *messages = oList(std::move(list)); };
        auto listing = m_api.readOmniMessages(id, std::move(take));
        co_await listing;
        if (!ticket) {
            freeOffThread(std::move(*messages));
            co_return;
        }
        m_selected = id;
        m_threadLoading = false;
        const Json detail = oMap(conversation);
        setThread(detail, *messages);
        freeOffThread(std::move(*messages));
        // Skipped when nothing is unread, so a refresh of a conversation already read sends no
        // write.
        markRead = oInt(at(detail, "unread_count")) > 0;
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        // With A open and B failing to load, m_selected is B and m_conversation still A, so the
        // thread is cleared. When a silent refresh of A fails, both are A and the thread stays
        // under the message.
        m_threadLoading = false;
        // Never the conversation of another selection: what failed to open is not selected.
        if (oStr(at(m_conversation, "id")) != m_selected)
            clearThread();
        else
            emit threadChanged();
        toast(onlineFailureText(e.message), true);
        co_return;
    }
    if (!markRead)
        co_return;
    try {
        Json body = Json::object();
        body["mark_read"] = true;
        // Reading overwrites nothing: no version, and a key of its own so a repeat changes nothing.
        auto marking = m_api.updateOmniConversation(id, std::move(body), RequestKey::make(QStringLiteral("read_")));
        Json marked = co_await marking;
        // The version it moved to, so the next status or note change is not refused as stale.
        if (self && self->m_visit == visit && self->m_selected == id && oStr(at(marked, "id")) == id)
            self->m_conversation = oMap(marked);
    } catch (const ApiException &e) {
        if (self && self->m_visit == visit)
            self->toast(onlineFailureText(e.message), true);
        co_return;
    }
    // Reads the list again so that the row loses its unread count. The visit alone is checked,
    // because the list needs this even when another conversation has been opened since.
    if (self && self->m_visit == visit)
        launch(self->load(true));
}

namespace {

// A status or note change of a conversation, carrying the version it was read at, under the section's
// key: after a lost reply the next change first repeats that one, then goes on from the version it
// made (nothing is sent when it already holds this change).
QCoro::Task<WriteOutcome> chatSend(std::shared_ptr<RequestKey> key, ApiServiceOmniApi *api, QString id, Json body)
{
    // Works from the shared key and the service pointer, not from the section, so the write can
    // finish after the section is gone; the service itself must outlive it.
    KeyedWrite now;
    now.body = std::move(body);
    now.send = [api, id](Json sent, QString requestKey) { return api->updateOmniConversation(id, std::move(sent), requestKey); };
    now.to = id;
    // Copied before `now` is moved into the write below; the rebase builds on this copy.
    const KeyedWrite asPressed = now;
    const RequestKey::Rebase rebase = [asPressed, id](const Json &, const Json &earlierReply) -> std::optional<KeyedWrite> {
        if (oStr(at(earlierReply, "id")) != id)
            return asPressed;
        // A body carries one of the two fields, so the one present is the one to compare.
        const char *field = asPressed.body.contains("note") ? "note" : "status";
        if (oStr(at(earlierReply, field)) == oStr(at(asPressed.body, field)))
            return std::nullopt;
        KeyedWrite next = asPressed;
        // If the earlier change took the conversation from version 4 to 5, this one, prepared at
        // 4, would be refused as stale; it goes out with 5.
        next.body["version"] = at(earlierReply, "version");
        return next;
    };
    co_return co_await key->write(std::move(now), rebase);
}

} // namespace

QCoro::Task<> OnlineChatSectionState::applyMenu(QString choice)
{
    const int visit = m_visit;
    // Fixed at the start: the person may open another conversation during the awaits, and results
    // are applied to the view just while this id is still selected.
    const QString id = m_selected;
    QPointer<OnlineChatSectionState> self(this);
    m_updating = true;
    emit updatingChanged();
    ChatFlagReset done{[self, visit] {
        // The visit is compared because after a reopening the flag may belong to a newer change.
        if (self && self->m_visit == visit && self->m_updating) {
            self->m_updating = false;
            emit self->updatingChanged();
        }
    }};
    // To be asked after each co_await and before any member is used, since the section may have
    // been destroyed or hidden in between.
    const auto alive = [&] { return self && self->m_visit == visit; };

    const bool isNote = choice == u"note";
    // What the person had when choosing: another device's change of the same field is asked about.
    const QString started = oStr(at(m_conversation, isNote ? "note" : "status"));
    QString mine = choice;
    if (isNote) {
        auto asking = m_shell.dialogs().ask(OnlineChatNoteDialogState::request(started));
        const std::optional<QString> note = co_await asking;
        // No value means the dialog was closed and nothing is sent; an empty text is a value and
        // clears the note.
        if (!alive() || !note)
            co_return;
        mine = note->trimmed();
    }
    Json version = at(m_conversation, "version");
    // Notes and statuses share this key. The local copy keeps it alive across the awaits.
    const std::shared_ptr<RequestKey> key = m_triageKey;
    // A stale refusal whose other change left this field alone goes again on the new version; one that
    // changed it too is asked about (a note) or told (a status).
    for (int round = 0; round < 3; ++round) {
        // Built anew each round, because the previous body was moved into the request.
        Json body = Json::object();
        body[isNote ? "note" : "status"] = sstr(mine);
        body["version"] = version;
        // The failure is kept and handled after the try block, because co_await is not allowed
        // inside a catch handler and the confirmation further down needs it.
        std::optional<ApiException> failure;
        Json reply;
        try {
            auto sending = chatSend(key, &m_api, id, std::move(body));
            WriteOutcome sent = co_await sending;
            reply = std::move(sent.reply);
        } catch (const ApiException &e) {
            failure = e;
        }
        if (!alive())
            co_return;
        if (!failure) {
            // Taking over the reply at once gives the next choice the new version even before the
            // silent reload below has finished.
            if (m_selected == id && oStr(at(reply, "id")) == id)
                m_conversation = oMap(reply);
            if (m_selected == id)
                launch(openThread(id, true));
            toast(t(QStringLiteral("Đã cập nhật")), false);
            co_return;
        }
        if (outcomeUnknown(*failure)) {
            // The reply was lost: the conversation as the server has it; the next change repeats this one first.
            toast(t(QStringLiteral("Chưa rõ máy chủ đã ghi nhận chưa: đã tải lại hội thoại. Bấm lại: thay đổi đã gửi sẽ không lặp lại.")),
                  true);
            if (m_selected == id)
                launch(openThread(id, true));
            co_return;
        }
        if (!isStaleSave(*failure)) {
            toast(onlineFailureText(failure->message), true);
            co_return;
        }
        // A stale refusal brings the conversation as the server now has it; its version is the one
        // the next round sends.
        const Json current = oMap(failure->current);
        const QString theirs = oStr(at(current, isNote ? "note" : "status"));
        version = at(current, "version");
        // Started at "open" and choosing "resolved": a refusal showing "open" or "resolved" is
        // sent again on the new version, while one showing "closed" is a real conflict and goes on
        // below.
        if (theirs == started || theirs == mine)
            continue;
        if (!isNote) {
            toast(t(QStringLiteral("Hội thoại vừa được chuyển sang “%1” ở máy khác. Đã tải lại, hãy xem rồi chọn lại."))
                      .arg(t(statusLabelOf(theirs))),
                  true);
            if (m_selected == id)
                launch(openThread(id, true));
            co_return;
        }
        auto confirming = m_shell.dialogs().ask(ConfirmDialogState::request(
            t(QStringLiteral("Ghi chú vừa được sửa ở máy khác")),
            t(QStringLiteral("Ghi chú hiện là: “%1”. Lưu ghi chú của bạn thay cho ghi chú này?")).arg(theirs),
            t(QStringLiteral("Lưu ghi chú của tôi")), t(QStringLiteral("Giữ ghi chú hiện có"))));
        const std::optional<bool> replace = co_await confirming;
        if (!alive())
            co_return;
        // Closing the question counts as keeping the other note, and the reload brings that note
        // into view. On agreement the loop goes round again with the version taken above.
        if (!replace || !*replace) {
            if (m_selected == id)
                launch(openThread(id, true));
            co_return;
        }
    }
    // Reached when all three rounds were refused as stale; the limit keeps a conversation under
    // constant change from being retried without end.
    toast(t(QStringLiteral("Hội thoại đang được sửa liên tục ở máy khác, hãy thử lại.")), true);
}
