// ctest-label: integration
// The online module's conversation inbox against the sandbox: the list's states (not configured only
// when the channels are known to be none), the unread filter and the debounced search, a stale reply
// of another filter dropped, opening a conversation (marked read once, when unread), the composer's
// reason per connector, status and note changes (one PATCH per press carrying the version read, nothing
// when the note dialog is closed), a note whose reply was lost then corrected (one note, never
// "another person"), another device's change (a message coming in gone over, a note or status changed
// there asked about or told), a customer's message arriving by event (one silent refresh for a burst,
// the conversation on top as unread), openings that overlap or fail, and a section left that drops what
// was pending.
#include "l10n.h"
#include "online_chat_note_dialog_state.h"
#include "online_chat_section_state.h"
#include "services/api/omni_api.h"
#include "services/socket_service.h"
#include "support/fake_debouncer_time.h"
#include "support/finished_calls.h"
#include "support/sandbox_sign_in.h"
#include "ui/map_rows_model.h"
#include "widgets/confirm_dialog_state.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

const QString kChatConversations = QStringLiteral("/api/omni/conversations");

int chatReads(const QString &path = kChatConversations)
{
    return int(sandbox::logged("GET", path).size());
}

QList<Json> chatPatches(const QString &id)
{
    return sandbox::logged("PATCH", kChatConversations + QLatin1Char('/') + id);
}

QStringList chatColumn(const MapRowsModel &rows, const QString &key)
{
    QStringList out;
    for (const QVariantMap &row : rows.rows())
        out << row.value(key).toString();
    return out;
}

QVariantMap chatRowOf(const MapRowsModel &rows, const QString &name)
{
    for (const QVariantMap &row : rows.rows()) {
        if (row.value(QStringLiteral("name")).toString() == name)
            return row;
    }
    return {};
}

// The query of the last list request, as sent.
QString chatLastQuery()
{
    const QList<Json> reads = sandbox::logged("GET", kChatConversations);
    if (reads.isEmpty())
        return QStringLiteral("<none>");
    return qstr(reads.last().value("url", std::string())).section(QLatin1Char('?'), 1);
}

} // namespace

class TestOnlineChatSectionState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    FakeDebouncerTime m_time;
    std::unique_ptr<SocketService> m_socket;
    std::unique_ptr<OnlineChatSectionState> m_chat;

    OnlineChatSectionState &openChat(bool live = false)
    {
        if (live) {
            m_socket = std::make_unique<SocketService>();
        }
        m_chat = std::make_unique<OnlineChatSectionState>(m_api->omni(), *m_scope->auth(), m_socket.get(), *m_shell);
        m_chat->setDebouncers(std::make_unique<Debouncer>(std::chrono::milliseconds(1500), std::chrono::milliseconds(5000),
                                                          m_time.clock(), m_time.timers()),
                              std::make_unique<Debouncer>(std::chrono::milliseconds(350), std::chrono::milliseconds(2000),
                                                          m_time.clock(), m_time.timers()));
        m_chat->setShown(true);
        return *m_chat;
    }
    void waitList() { QTRY_VERIFY_WITH_TIMEOUT(m_chat->listState() != u"loading", 10000); }
    void waitThread() { QTRY_VERIFY_WITH_TIMEOUT(m_chat->threadView() != u"loading", 10000); }
    QString idOf(const QString &name) { return chatRowOf(*m_chat->conversations(), name).value("conversationId").toString(); }
    void openNamed(const QString &name)
    {
        m_chat->openConversation(idOf(name));
        waitThread();
    }
    void typeSearch(const QString &text)
    {
        m_chat->search(text);
        m_time.advanceTo(m_time.now + 400);
    }

private slots:
    void initTestCase() { useSandboxHome(); }
    void init()
    {
        L10n::setLocale(QStringLiteral("vi"));
        sandbox::reset();
        signInAtSandbox(QStringLiteral("admin"), QStringLiteral("1234"));
        sandbox::clearRequests();
    }
    void cleanup()
    {
        m_chat.reset();
        m_socket.reset();
    }

    // The list's state from what the server answers: "not configured" only when the capabilities came
    // back with no connector and there is no conversation; conversations are listed all the same.
    void listStates_data()
    {
        QTest::addColumn<int>("capsStatus");
        QTest::addColumn<QString>("caps");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("state");
        QTest::newRow("no connector, no conversation") << 200 << R"({"connectors":{}})" << "[]" << "notConfigured";
        QTest::newRow("no connector, a conversation")
            << 200 << R"({"connectors":{}})" << R"([{"id":"c1","provider":"zalooa"}])" << "hasData";
        QTest::newRow("connectors not an object") << 200 << R"({"connectors":[]})" << "[]" << "notConfigured";
        QTest::newRow("a connector, no conversation")
            << 200 << R"({"connectors":{"zalo_oa":{"outbound":false}}})" << "[]" << "empty";
        QTest::newRow("capabilities failed") << 503 << R"({"error":"bận"})" << "[]" << "empty";
    }
    void listStates()
    {
        QFETCH(int, capsStatus);
        QFETCH(QString, caps);
        QFETCH(QString, rows);
        QFETCH(QString, state);
        sandbox::scriptReply("GET", QStringLiteral("/api/omni/capabilities"), parseJson(caps.toUtf8()), 0, capsStatus);
        Json reply = Json::object();
        reply["rows"] = parseJson(rows.toUtf8());
        sandbox::scriptReply("GET", kChatConversations, reply, 150);
        FinishedCalls calls;
        OnlineChatSectionState &chat = openChat();
        QCOMPARE(chat.listState(), QStringLiteral("loading"));
        QTRY_COMPARE_WITH_TIMEOUT(chat.listState(), state, 10000);
        // The capabilities and the list do not wait for one another; either may land last.
        QVERIFY(calls.waitFor(QStringLiteral("GET"), QStringLiteral("/api/omni/capabilities"), 1));
        QVERIFY(calls.waitFor(QStringLiteral("GET"), kChatConversations, 1));
        QCOMPARE(chat.listState(), state);
    }

    // The real list in the server's order; a nameless row reads "Khách"; a failure shows its message
    // with the rows kept for the retry, which shows them again.
    void listRowsAndFailure()
    {
        OnlineChatSectionState &chat = openChat();
        waitList();
        QCOMPARE(chat.listState(), QStringLiteral("hasData"));
        const MapRowsModel &rows = *chat.conversations();
        QCOMPARE(rows.count(), 6);
        QCOMPARE(chatColumn(rows, "name").first(), QStringLiteral("Nguyễn Thảo Vy"));
        QCOMPARE(chatLastQuery(), QStringLiteral("limit=60&offset=0"));
        const QVariantMap vy = chatRowOf(rows, QStringLiteral("Nguyễn Thảo Vy"));
        QCOMPARE(vy.value("bold").toBool(), true);
        QCOMPARE(vy.value("unreadCount").toInt(), 1);
        QCOMPARE(vy.value("lastMessage").toString(), QStringLiteral("Cho mình 2 gói, giao về Hạnh Thông được không?"));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d$")).match(vy.value("timeText").toString()).hasMatch());
        QCOMPARE(chatRowOf(rows, QStringLiteral("lethu_hn")).value("bold").toBool(), false);
        // No display name: the channel's user id.
        QVERIFY(!chatRowOf(rows, QStringLiteral("tt-7702214")).isEmpty());

        sandbox::scriptReply("GET", kChatConversations, Json::parse(R"({"error":"Exception: Máy chủ bận"})"), 0, 503);
        chat.toggleUnread();
        QTRY_COMPARE_WITH_TIMEOUT(chat.listState(), QStringLiteral("error"), 10000);
        QCOMPARE(chat.errorText(), QStringLiteral("Máy chủ bận"));
        sandbox::scriptReply("GET", kChatConversations,
                             Json::parse(R"({"rows":[{"id":"x","display_name":"","external_user_id":null,"unread_count":"2",)"
                                         R"("last_message_at":"not a time"},"skip me"]})"));
        chat.retry();
        waitList();
        QCOMPARE(chat.listState(), QStringLiteral("hasData"));
        QCOMPARE(chatColumn(*chat.conversations(), "name"), QStringList{QStringLiteral("Khách")});
        QCOMPARE(chat.conversations()->rows().first().value("unreadCount").toInt(), 2);
        QCOMPARE(chat.conversations()->rows().first().value("timeText").toString(), QString());
    }

    // The filter flips and loads; typing is debounced and trimmed, and a text equal to the query in
    // force after trimming sends nothing.
    void unreadFilterAndSearch()
    {
        OnlineChatSectionState &chat = openChat();
        waitList();
        chat.toggleUnread();
        waitList();
        QVERIFY(chat.unreadOnly());
        QCOMPARE(chatLastQuery(), QStringLiteral("unread=true&limit=60&offset=0"));
        QCOMPARE(chatColumn(*chat.conversations(), "name"),
                 (QStringList{"Nguyễn Thảo Vy", "Trần Quốc Bảo", "tt-7702214"}));

        const int before = chatReads();
        chat.search(QStringLiteral("v"));
        m_time.advanceTo(m_time.now + 100);
        chat.search(QStringLiteral("  vy  "));
        m_time.advanceTo(m_time.now + 349);
        QCOMPARE(chatReads(), before);
        m_time.advanceTo(m_time.now + 1);
        waitList();
        QCOMPARE(chatReads(), before + 1);
        QCOMPARE(chat.query(), QStringLiteral("vy"));
        QCOMPARE(chatLastQuery(), QStringLiteral("unread=true&q=vy&limit=60&offset=0"));
        typeSearch(QStringLiteral(" vy"));
        QTest::qWait(100);
        QCOMPARE(chatReads(), before + 1);
        typeSearch(QString());
        waitList();
        QCOMPARE(chatLastQuery(), QStringLiteral("unread=true&limit=60&offset=0"));
    }

    // A slow reply of the unread filter arrives after the filter was turned off again: the list keeps
    // the reply of the filter in force.
    void staleListReplyDropped()
    {
        FinishedCalls calls;
        OnlineChatSectionState &chat = openChat();
        waitList();
        sandbox::delayRoute("GET", kChatConversations, 700);
        chat.toggleUnread();
        QTRY_COMPARE_WITH_TIMEOUT(chatReads(), 2, 5000);
        chat.toggleUnread();
        waitList();
        QCOMPARE(chat.conversations()->count(), 6);
        // The slow reply has come.
        QVERIFY(calls.waitFor(QStringLiteral("GET"), kChatConversations, 3));
        QCOMPARE(chatReads(), 3);
        QVERIFY(!chat.unreadOnly());
        QCOMPARE(chat.conversations()->count(), 6);
        QCOMPARE(chat.listState(), QStringLiteral("hasData"));
    }

    // Opening an unread conversation marks it read once and reloads the list without a spinner; a read
    // one sends nothing. The thread shows the detail and the messages in order.
    void openingMarksRead()
    {
        OnlineChatSectionState &chat = openChat();
        waitList();
        const QString vy = idOf(QStringLiteral("Nguyễn Thảo Vy"));
        const int reads = chatReads();
        QStringList seen;
        connect(&chat, &OnlineChatSectionState::listChanged, this, [&] { seen << chat.listState(); });
        openNamed(QStringLiteral("Nguyễn Thảo Vy"));
        QCOMPARE(chat.threadView(), QStringLiteral("shown"));
        QCOMPARE(chat.selectedId(), vy);
        QCOMPARE(chat.name(), QStringLiteral("Nguyễn Thảo Vy"));
        QCOMPARE(chat.provider(), QStringLiteral("facebook"));
        QCOMPARE(chat.statusLabel(), QStringLiteral("Đang mở"));
        QCOMPARE(chatColumn(*chat.messages(), "outbound"), (QStringList{"false", "true", "false"}));
        QCOMPARE(sandbox::logged("GET", kChatConversations + "/" + vy + "/messages").size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(chatReads(), reads + 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(chatRowOf(*chat.conversations(), QStringLiteral("Nguyễn Thảo Vy")).value("bold").toBool(),
                                  false, 5000);
        const QList<Json> patches = chatPatches(vy);
        QCOMPARE(patches.size(), 1);
        QCOMPARE(sandbox::bodyOf(patches.first()).dump(), std::string(R"({"mark_read":true})"));
        QVERIFY2(!seen.contains(QStringLiteral("loading")), qPrintable(seen.join(',')));

        // Read already (the shop's own and Vy again): nothing sent.
        openNamed(QStringLiteral("lethu_hn"));
        openNamed(QStringLiteral("Nguyễn Thảo Vy"));
        QTest::qWait(200);
        QCOMPARE(chatPatches(idOf(QStringLiteral("lethu_hn"))).size(), 0);
        QCOMPARE(chatPatches(vy).size(), 1);

        chat.back();
        QCOMPARE(chat.threadView(), QStringLiteral("none"));
        QCOMPARE(chat.selectedId(), QString());
    }

    // The composer never offers a send that does nothing: the connector's state decides the reason.
    void composerReason_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("outbound allowed") << "Nguyễn Thảo Vy"
                                          << "Máy này chưa gửi được tin ra kênh — hãy trả lời khách trên Facebook.";
        QTest::newRow("outbound false") << "Trần Quốc Bảo"
                                        << "Gửi tin ra kênh này mở khi connector được cấp quyền (Zalo OA).";
        QTest::newRow("shopee outbound false") << "lethu_hn"
                                               << "Gửi tin ra kênh này mở khi connector được cấp quyền (Shopee).";
    }
    void composerReason()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        OnlineChatSectionState &chat = openChat();
        waitList();
        openNamed(name);
        // The capabilities may land after the conversation.
        QTRY_COMPARE_WITH_TIMEOUT(chat.composerText(), text, 5000);
    }

    void composerWithoutConnector()
    {
        // A channel missing from the connectors: locked with the sentence; the same in English.
        sandbox::request("POST", QStringLiteral("/__sandbox/online/chat/connectors"),
                         Json::parse(R"({"connectors":{"zalo_oa":{"outbound":true}}})"));
        FinishedCalls calls;
        OnlineChatSectionState &chat = openChat();
        waitList();
        QVERIFY(calls.waitFor(QStringLiteral("GET"), QStringLiteral("/api/omni/capabilities"), 1));
        openNamed(QStringLiteral("Nguyễn Thảo Vy"));
        QCOMPARE(chat.composerText(), QStringLiteral("Gửi tin ra kênh này mở khi connector được cấp quyền (Facebook)."));
        QCOMPARE(OnlineChatSectionState::connectorKey(QStringLiteral("haravan")), QStringLiteral("harasocial_chat"));
        QCOMPARE(OnlineChatSectionState::connectorKey(QStringLiteral("website")), QStringLiteral("website"));
        L10n::setLocale(QStringLiteral("en"));
        QCOMPARE(chat.composerText(), QStringLiteral("Sending to this channel opens once the connector is granted permission (Facebook)."));
        L10n::setLocale(QStringLiteral("vi"));
    }

    // A status from the menu: one PATCH however often it is pressed while it runs, the conversation
    // read again, "Đã cập nhật". A refusal shows the server's words and reads nothing again.
    void statusChange()
    {
        OnlineChatSectionState &chat = openChat();
        waitList();
        openNamed(QStringLiteral("lethu_hn"));
        const QString id = chat.selectedId();
        const int detailReads = chatReads(kChatConversations + "/" + id);
        sandbox::delayRoute("PATCH", kChatConversations + "/" + id, 300);
        chat.chooseMenu(QStringLiteral("resolved"));
        QVERIFY(chat.updating());
        chat.chooseMenu(QStringLiteral("resolved"));
        chat.chooseMenu(QStringLiteral("closed"));
        QTRY_VERIFY_WITH_TIMEOUT(!chat.updating(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(chat.statusLabel(), QStringLiteral("Đã xử lý"), 5000);
        const QList<Json> patches = chatPatches(id);
        QCOMPARE(patches.size(), 1);
        QCOMPARE(sandbox::bodyOf(patches.first()).dump(), std::string(R"({"status":"resolved","version":1})"));
        QCOMPARE(chatReads(kChatConversations + "/" + id), detailReads + 1);
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã cập nhật"));
        QVERIFY(!m_shell->messenger().isError());

        sandbox::scriptReply("PATCH", kChatConversations + "/" + id, Json::parse(R"({"error":"Không có quyền"})"), 0, 403);
        chat.chooseMenu(QStringLiteral("closed"));
        QTRY_VERIFY_WITH_TIMEOUT(m_shell->messenger().isError(), 5000);
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Không có quyền"));
        QTest::qWait(200);
        QCOMPARE(chatReads(kChatConversations + "/" + id), detailReads + 1);
        QCOMPARE(chat.statusLabel(), QStringLiteral("Đã xử lý"));
    }

    // Opens a conversation with unread messages and waits until its marking read has come back (the
    // version it moved to is the one the next change carries).
    void openMarked(const QString &name)
    {
        const int listReads = chatReads();
        openNamed(name);
        QTRY_COMPARE_WITH_TIMEOUT(chatPatches(m_chat->selectedId()).size(), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(chatReads() > listReads, 5000);
    }
    // The conversation as the server holds it.
    Json serverConversation(const QString &id) { return runTask(m_api->omni().getOmniConversation(id)); }

    // The note dialog opens with the note kept; "Lưu" sends the text trimmed with the version read (the
    // one marking read moved it to); closing it sends and reloads nothing and says nothing.
    void noteDialog()
    {
        OnlineChatSectionState &chat = openChat();
        waitList();
        openMarked(QStringLiteral("Trần Quốc Bảo"));
        const QString id = chat.selectedId();
        const int reads = chatReads(kChatConversations + "/" + id);
        const int serial = m_shell->messenger().serial();

        m_dialogs->dismiss(OnlineChatNoteDialogState::kKey);
        chat.chooseMenu(QStringLiteral("note"));
        QTRY_VERIFY(!chat.updating());
        QCOMPARE(m_dialogs->asked.size(), 1);
        QCOMPARE(m_dialogs->asked.first().state.value("note").toString(), QStringLiteral("Khách quen, hay đặt buổi sáng"));
        QTest::qWait(200);
        QCOMPARE(chatPatches(id).size(), 1);
        QCOMPARE(chatReads(kChatConversations + "/" + id), reads);
        QCOMPARE(m_shell->messenger().serial(), serial);

        m_dialogs->script(OnlineChatNoteDialogState::kKey, [](DialogState &state) {
            auto &note = static_cast<OnlineChatNoteDialogState &>(state);
            note.editNote(QStringLiteral("  Giao trước 7h, gọi trước  "));
            note.confirm();
        });
        chat.chooseMenu(QStringLiteral("note"));
        QTRY_COMPARE_WITH_TIMEOUT(m_shell->messenger().title(), QStringLiteral("Đã cập nhật"), 5000);
        QCOMPARE(chatPatches(id).size(), 2);
        QCOMPARE(sandbox::bodyOf(chatPatches(id).last()).dump(), std::string(R"({"note":"Giao trước 7h, gọi trước","version":2})"));
        // Read once more after the save.
        QTRY_COMPARE_WITH_TIMEOUT(chatReads(kChatConversations + "/" + id), reads + 1, 5000);
    }

    // Another device saved a note since this one read the conversation: this save is refused as stale
    // and the person is asked before theirs is replaced; kept, nothing more is sent and theirs shows;
    // replaced, the save goes on the version that holds theirs.
    void noteSavedElsewhere_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("theirs kept") << false;
        QTest::newRow("mine replaces theirs") << true;
    }
    void noteSavedElsewhere()
    {
        QFETCH(bool, replace);
        OnlineChatSectionState &chat = openChat();
        waitList();
        openMarked(QStringLiteral("Trần Quốc Bảo"));
        const QString id = chat.selectedId();
        Json theirs = Json::object();
        theirs["note"] = "Máy khác: giao 6h30";
        theirs["version"] = serverConversation(id)["version"];
        runTask(m_api->omni().updateOmniConversation(id, theirs, QStringLiteral("other-note-1")));
        const int sent = int(chatPatches(id).size());
        const int reads = chatReads(kChatConversations + "/" + id);

        m_dialogs->answer(OnlineChatNoteDialogState::kKey, QStringLiteral("Của tôi"));
        m_dialogs->answer(ConfirmDialogState::kKey, replace);
        chat.chooseMenu(QStringLiteral("note"));
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->asked.size(), 2, 5000);
        QCOMPARE(m_dialogs->asked.last().key, QString(ConfirmDialogState::kKey));
        QCOMPARE(m_dialogs->asked.last().state.value("message").toString(),
                 QStringLiteral("Ghi chú hiện là: “Máy khác: giao 6h30”. Lưu ghi chú của bạn thay cho ghi chú này?"));
        QTRY_VERIFY_WITH_TIMEOUT(!chat.updating(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(chatReads(kChatConversations + "/" + id) > reads, 5000);
        QCOMPARE(chatPatches(id).size(), sent + (replace ? 2 : 1));
        QCOMPARE(serverConversation(id)["note"], Json(replace ? "Của tôi" : "Máy khác: giao 6h30"));
        if (replace) {
            QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã cập nhật"));
            return;
        }
        // Theirs shows; the next note starts from it and goes through.
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->asked.size(), 2, 5000);
        m_dialogs->answer(OnlineChatNoteDialogState::kKey, QStringLiteral("Của tôi"));
        chat.chooseMenu(QStringLiteral("note"));
        QTRY_COMPARE_WITH_TIMEOUT(chatPatches(id).size(), sent + 2, 5000);
        QCOMPARE(m_dialogs->asked.size(), 3);
        QCOMPARE(m_dialogs->asked.last().state.value("note").toString(), QStringLiteral("Máy khác: giao 6h30"));
        QTRY_COMPARE_WITH_TIMEOUT(serverConversation(id)["note"], Json("Của tôi"), 5000);
    }

    // A change that meets another device's change of something else (a customer's message, which
    // moves the conversation on) goes on the new version by itself; a status another device changed
    // too is told in words and nothing is sent over it.
    void statusAfterAnotherChange_data()
    {
        QTest::addColumn<bool>("theirStatus");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("status");
        QTest::newRow("a message came in") << false << "Đã cập nhật" << "resolved";
        QTest::newRow("closed elsewhere")
            << true << "Hội thoại vừa được chuyển sang “Đã đóng” ở máy khác. Đã tải lại, hãy xem rồi chọn lại." << "closed";
    }
    void statusAfterAnotherChange()
    {
        QFETCH(bool, theirStatus);
        QFETCH(QString, toast);
        QFETCH(QString, status);
        OnlineChatSectionState &chat = openChat();
        waitList();
        openNamed(QStringLiteral("lethu_hn"));
        const QString id = chat.selectedId();
        if (theirStatus) {
            Json theirs = Json::object();
            theirs["status"] = "closed";
            theirs["version"] = serverConversation(id)["version"];
            runTask(m_api->omni().updateOmniConversation(id, theirs, QStringLiteral("other-status-1")));
        } else {
            sandbox::request("POST", QStringLiteral("/__sandbox/online/chat/incoming"),
                             Json{{"conversation_id", sstr(id)}, {"body", "Shop ơi, còn hàng không?"}});
        }
        const int sent = int(chatPatches(id).size());
        chat.chooseMenu(QStringLiteral("resolved"));
        QTRY_COMPARE_WITH_TIMEOUT(m_shell->messenger().title(), toast, 5000);
        QCOMPARE(m_shell->messenger().isError(), theirStatus);
        QCOMPARE(chatPatches(id).size(), sent + (theirStatus ? 1 : 2));
        QCOMPARE(serverConversation(id)["status"], Json(sstr(status)));
    }

    // A note whose reply was lost, the conversation not readable either: the person is told; the
    // corrected note sends the lost one again first under its key (the server answers it was saved),
    // then goes on the version that made: one step per note, no question about another device.
    void noteLostThenCorrected()
    {
        QStringList toasts; // errors start with "!"
        m_shell->messenger().setToastRoute([&toasts](const QString &text, bool isError) {
            toasts << (isError ? QStringLiteral("!") : QString()) + text;
        });
        OnlineChatSectionState &chat = openChat();
        waitList();
        openNamed(QStringLiteral("lethu_hn"));
        const QString id = chat.selectedId();
        const QString path = kChatConversations + "/" + id;
        const int version = serverConversation(id)["version"].get<int>();
        sandbox::script(Json{{"method", "PATCH"}, {"path", sstr(path)}, {"drop_reply", true}});
        sandbox::scriptReply("GET", path, Json{{"error", "Mất mạng"}}, 0, 503);
        m_dialogs->answer(OnlineChatNoteDialogState::kKey, QStringLiteral("Hỏi lại mã đơn"));
        chat.chooseMenu(QStringLiteral("note"));
        QTRY_COMPARE_WITH_TIMEOUT(toasts.size(), 2, 10000);
        QCOMPARE(toasts, (QStringList{"!Chưa rõ máy chủ đã ghi nhận chưa: đã tải lại hội thoại. Bấm lại: thay đổi đã gửi sẽ không lặp lại.",
                                      "!Mất mạng"}));
        QTRY_VERIFY_WITH_TIMEOUT(!chat.updating(), 5000);

        m_dialogs->answer(OnlineChatNoteDialogState::kKey, QStringLiteral("Hỏi lại mã đơn SPX"));
        chat.chooseMenu(QStringLiteral("note"));
        QTRY_COMPARE_WITH_TIMEOUT(toasts.size(), 3, 10000);
        QCOMPARE(toasts.last(), QStringLiteral("Đã cập nhật"));
        const QList<Json> patches = chatPatches(id);
        QCOMPARE(patches.size(), 3);
        QCOMPARE(patches[1]["headers"]["idempotency-key"], patches[0]["headers"]["idempotency-key"]);
        QCOMPARE(sandbox::bodyOf(patches[1]), sandbox::bodyOf(patches[0]));
        QCOMPARE(sandbox::bodyOf(patches[0]), (Json{{"note", "Hỏi lại mã đơn"}, {"version", version}}));
        QCOMPARE(sandbox::bodyOf(patches[2]), (Json{{"note", "Hỏi lại mã đơn SPX"}, {"version", version + 1}}));
        QCOMPARE(m_dialogs->asked.size(), 2);
        const Json after = serverConversation(id);
        QCOMPARE(after["note"], Json("Hỏi lại mã đơn SPX"));
        QCOMPARE(after["version"].get<int>(), version + 2);
    }

    // A customer writes while the inbox is open: the burst of events (ten, plus one that is not the
    // inbox's) gives one silent list load and one reopening of the open conversation, and the
    // conversation comes first, unread.
    void customerMessageByEvent()
    {
        OnlineChatSectionState &chat = openChat(true);
        QTRY_VERIFY_WITH_TIMEOUT(m_socket->connected(), 10000);
        waitList();
        QCOMPARE(m_socket->listenerCount(), 1);
        openNamed(QStringLiteral("lethu_hn"));
        const QString open = chat.selectedId();
        const QString han = idOf(QStringLiteral("Võ Ngọc Hân"));
        QVERIFY(chat.conversations()->rows().first().value("conversationId").toString() != han);
        const int listReads = chatReads();
        const int openReads = chatReads(kChatConversations + "/" + open);

        Json notOurs = Json::object();
        notOurs["event"] = "online:order";
        notOurs["payload"] = Json::object();
        sandbox::emitEvent(notOurs);
        QTest::qWait(300);
        QCOMPARE(m_time.pending(), 0);

        const auto incoming = sandbox::request("POST", QStringLiteral("/__sandbox/online/chat/incoming"),
                                               Json{{"conversation_id", sstr(han)}, {"body", "Shop ơi còn hàng không?"}});
        QCOMPARE(incoming.status, 200);
        QTRY_COMPARE_WITH_TIMEOUT(m_time.pending(), 1, 5000);
        Json burst = Json::object();
        burst["event"] = "omni:conversation.updated";
        burst["payload"] = Json{{"conversation_id", sstr(han)}};
        burst["branch"] = "sala";
        burst["count"] = 9;
        sandbox::emitEvent(burst);
        QTest::qWait(300);
        m_time.advanceTo(m_time.now + 1499);
        QCOMPARE(chatReads(), listReads);
        m_time.advanceTo(m_time.now + 10000);
        QTRY_COMPARE_WITH_TIMEOUT(chatReads(), listReads + 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(chatReads(kChatConversations + "/" + open), openReads + 1, 5000);
        QTest::qWait(200);
        QCOMPARE(chatReads(), listReads + 1);
        const QVariantMap top = chat.conversations()->rows().first();
        QCOMPARE(top.value("conversationId").toString(), han);
        QCOMPARE(top.value("bold").toBool(), true);
        QCOMPARE(top.value("unreadCount").toInt(), 1);
        QCOMPARE(top.value("lastMessage").toString(), QStringLiteral("Shop ơi còn hàng không?"));
        QCOMPARE(chat.selectedId(), open);
        QCOMPARE(chat.threadView(), QStringLiteral("shown"));

        // Left: the listener goes, a refresh still pending is dropped.
        sandbox::emitEvent(Json{{"event", "omni:conversation.updated"}, {"payload", Json::object()}});
        QTRY_COMPARE_WITH_TIMEOUT(m_time.pending(), 1, 5000);
        chat.setShown(false);
        QCOMPARE(m_socket->listenerCount(), 0);
        m_time.advanceTo(m_time.now + 10000);
        QTest::qWait(200);
        QCOMPARE(chatReads(), listReads + 1);
    }

    // Two openings overlap: the conversation tapped last is shown, whichever reply lands last. An
    // opening that fails leaves nothing selected rather than the previous conversation under it.
    void overlappingAndFailedOpenings()
    {
        FinishedCalls calls;
        OnlineChatSectionState &chat = openChat();
        waitList();
        const QString slow = idOf(QStringLiteral("Trần Quốc Bảo"));
        sandbox::delayRoute("GET", kChatConversations + "/" + slow, 600);
        chat.openConversation(slow);
        chat.openConversation(idOf(QStringLiteral("lethu_hn")));
        waitThread();
        // The slow reply has come.
        QVERIFY(calls.waitFor(QStringLiteral("GET"), kChatConversations + "/" + slow, 1));
        QCOMPARE(chat.name(), QStringLiteral("lethu_hn"));
        QCOMPARE(chat.selectedId(), idOf(QStringLiteral("lethu_hn")));
        QCOMPARE(chatPatches(slow).size(), 0);

        const QString failing = idOf(QStringLiteral("Phạm Gia Huy"));
        sandbox::scriptReply("GET", kChatConversations + "/" + failing + "/messages",
                             Json::parse(R"({"error":"Exception: Không tải được tin nhắn"})"), 0, 500);
        chat.openConversation(failing);
        QTRY_COMPARE_WITH_TIMEOUT(chat.threadView(), QStringLiteral("none"), 5000);
        QCOMPARE(chat.selectedId(), QString());
        QCOMPARE(chat.name(), QString());
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Không tải được tin nhắn"));
        QVERIFY(m_shell->messenger().isError());
    }

    // Left while loading: the replies change nothing; shown again it starts afresh.
    void leftWhileLoading()
    {
        sandbox::delayRoute("GET", kChatConversations, 500);
        FinishedCalls calls;
        OnlineChatSectionState &chat = openChat();
        chat.setShown(false);
        QVERIFY(calls.waitFor(QStringLiteral("GET"), kChatConversations, 1));
        QCOMPARE(chat.listState(), QStringLiteral("loading"));
        QCOMPARE(chat.conversations()->count(), 0);
        chat.toggleUnread();
        QVERIFY(!chat.unreadOnly());
        chat.setShown(true);
        waitList();
        QCOMPARE(chat.conversations()->count(), 6);
    }
};

QTEST_GUILESS_MAIN(TestOnlineChatSectionState)
#include "tst_online_chat_section_state.moc"
