// ctest-label: integration
// The activity log tab against the sandbox: the two sources merged and paged with their own cursors
// of time and id (60 rows of one instant reached once each, a live refresh landing during "Xem thêm");
// the categories' requests; an unreachable server that is never read as an empty log (first load, live
// refresh, one source down and named, its rows kept under the same filters); pages loaded with "Xem
// thêm" kept by the live refresh; a line cancelled at a till with a manager's PIN appearing by event; the
// decryption behind a PIN when the dialog was closed meanwhile; a resolve whose dialog is dismissed.
#include "audit_detail_dialog_state.h"
#include "audit_log_tab_state.h"
#include "l10n.h"
#include "services/local_store.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "services/api/database_api.h"
#include "services/api/pos_api.h"
#include "services/socket_service.h"
#include "support/sandbox_sign_in.h"
#include "system_log_detail_dialog_state.h"
#include "utils/json_read.h"
#include "utils/settings_value_utils.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <QSet>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <limits>

namespace R = ActivityLogRules;

class TestAuditLogTabState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<SocketService> m_socket;
    std::unique_ptr<AuditLogTabState> m_tab;

    AuditLogTabState &openTab(SocketService *socket = nullptr)
    {
        m_tab.reset();
        m_tab = std::make_unique<AuditLogTabState>(m_api->database(), *m_shell, socket);
        // Live ticks only when a test asks for them.
        m_tab->setIntervals(3600 * 1000, 400, 220);
        settle([&] { m_tab->start(); });
        return *m_tab;
    }
    void settle(const std::function<void()> &step)
    {
        QSignalSpy done(m_tab.get(), &AuditLogTabState::loadFinished);
        step();
        QTRY_VERIFY_WITH_TIMEOUT(done.count() >= 1, 15000);
    }
    static int countOf(const AuditLogTabState &tab, bool system)
    {
        int n = 0;
        for (const R::Entry &e : tab.shown())
            n += e.isSystem == system;
        return n;
    }
    static int indexOf(const AuditLogTabState &tab, const std::function<bool(const R::Entry &)> &match)
    {
        for (int i = 0; i < tab.shown().size(); ++i)
            if (match(tab.shown()[i]))
                return i;
        return -1;
    }
    static void checkOrderAndUnique(const AuditLogTabState &tab)
    {
        QSet<QString> keys;
        qint64 previous = std::numeric_limits<qint64>::max();
        for (const R::Entry &e : tab.shown()) {
            QVERIFY2(!keys.contains(e.key()), qPrintable(e.key()));
            keys.insert(e.key());
            QVERIFY(e.timeMs.value_or(0) <= previous);
            previous = e.timeMs.value_or(0);
        }
    }
    static QStringList queries(const char *path)
    {
        QStringList out;
        for (const Json &r : sandbox::logged("GET", QString::fromLatin1(path)))
            out << asText(at(r, "query"));
        return out;
    }
    static void down(const char *path, int times = 1)
    {
        sandbox::script(Json{{"method", "GET"}, {"path", path}, {"status", 503},
                             {"body", Json{{"error", "Máy chủ đang bảo trì"}}}, {"times", times}});
    }

private slots:
    void initTestCase() { useSandboxHome(); }
    void init()
    {
        L10n::setLocale(QStringLiteral("vi"));
        sandbox::reset();
        signInAtSandbox(QStringLiteral("admin"), QStringLiteral("1234"));
    }
    void cleanup()
    {
        m_tab.reset();
        m_socket.reset();
        releaseSignIn();
    }

    void mergesBothSourcesAndPagesEachByItsCursor()
    {
        sandbox::clearRequests();
        AuditLogTabState &tab = openTab();
        QCOMPARE(tab.view(), QStringLiteral("list"));
        QCOMPARE(queries("/api/audit"), QStringList{"limit=50"});
        QCOMPARE(queries("/api/system-logs"), QStringList{"limit=50"});
        QCOMPARE(countOf(tab, false), 50);
        QCOMPARE(countOf(tab, true), 50);
        QVERIFY(tab.hasMore());
        checkOrderAndUnique(tab);
        QCOMPARE(tab.entries()->count(), 100);

        // The cursors are each page's last row, its time and id.
        const auto lastOf = [&](bool system) {
            QString last;
            for (const R::Entry &e : tab.shown())
                if (e.isSystem == system)
                    last = R::textOf(at(*e.row, system ? "timestamp" : "created_at")).replace(':', "%3A")
                           + QStringLiteral("&before_id=") + e.id();
            return last;
        };
        const QString auditCursor = lastOf(false);
        const QString systemCursor = lastOf(true);
        settle([&] { tab.loadMore(); });
        QCOMPARE(queries("/api/audit").last(), QStringLiteral("limit=50&before=") + auditCursor);
        QCOMPARE(queries("/api/system-logs").last(), QStringLiteral("limit=50&before=") + systemCursor);
        QCOMPARE(countOf(tab, false), 69); // every seeded audit row once
        QCOMPARE(countOf(tab, true), 59);
        checkOrderAndUnique(tab);
        QVERIFY(!tab.hasMore());
        sandbox::clearRequests();
        tab.loadMore(); // nothing more: no request
        QTest::qWait(100);
        QVERIFY(sandbox::requestLines().filter(QStringLiteral("/api/audit")).isEmpty());
    }

    // Rows arriving in a log at one instant, as many as the sandbox makes at once; their ids.
    static QStringList arrive(const char *kind, int count, const QDateTime &when = {})
    {
        Json body{{"kind", kind}, {"count", count}};
        if (when.isValid())
            body["at"] = when.toUTC().toString(Qt::ISODateWithMs).toStdString();
        const sandbox::Reply r = sandbox::request("POST", QStringLiteral("/__sandbox/activity"), body);
        [&] { QCOMPARE(r.status, 200); }();
        QStringList ids;
        for (const Json &id : at(r.json, "ids"))
            ids << asText(id);
        return ids;
    }
    static QSet<QString> shownIds(const AuditLogTabState &tab, bool system)
    {
        QSet<QString> out;
        for (const R::Entry &e : tab.shown())
            if (e.isSystem == system)
                out.insert(e.id());
        return out;
    }

    void sixtyRowsOfOneInstantAreEachReachedOnce()
    {
        const QStringList audit = arrive("audit", 60, QDateTime::currentDateTimeUtc().addSecs(-60));
        const QStringList system = arrive("system", 60, QDateTime::currentDateTimeUtc().addSecs(-60));
        AuditLogTabState &tab = openTab();
        QCOMPARE(countOf(tab, false), 50);
        while (tab.hasMore())
            settle([&] { tab.loadMore(); });
        checkOrderAndUnique(tab);
        for (const QString &id : audit)
            QVERIFY2(shownIds(tab, false).contains(id), qPrintable(id));
        for (const QString &id : system)
            QVERIFY2(shownIds(tab, true).contains(id), qPrintable(id));
        QCOMPARE(countOf(tab, false), 69 + 60);
        QCOMPARE(countOf(tab, true), 59 + 60);
    }

    void aLiveRefreshLandingDuringMoreLeavesNoRowUnreachable()
    {
        AuditLogTabState &tab = openTab();
        settle([&] { tab.chooseCategory(QStringLiteral("user")); });
        QCOMPARE(countOf(tab, false), 50);
        // 60 rows arrive; a live refresh reads them while "Xem thêm" still waits for the older page.
        const QStringList fresh = arrive("audit", 60);
        sandbox::script(Json{{"method", "GET"}, {"path", "/api/audit"}, {"hold", true}});
        sandbox::script(Json{{"method", "GET"}, {"path", "/api/audit"}, {"delay_ms", 800}});
        const qsizetype before = sandbox::logged("GET", QStringLiteral("/api/audit")).size();
        QSignalSpy done(&tab, &AuditLogTabState::loadFinished);
        tab.liveTick();
        QTRY_COMPARE(sandbox::logged("GET", QStringLiteral("/api/audit")).size(), before + 1);
        tab.loadMore();
        QTRY_COMPARE(sandbox::logged("GET", QStringLiteral("/api/audit")).size(), before + 2);
        QCOMPARE(sandbox::release("GET", QStringLiteral("/api/audit")), 1);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 10000);
        QVERIFY(!tab.loadingMore());
        while (tab.hasMore())
            settle([&] { tab.loadMore(); });
        checkOrderAndUnique(tab);
        QCOMPARE(countOf(tab, false), 69 + 60);
        for (const QString &id : fresh)
            QVERIFY2(shownIds(tab, false).contains(id), qPrintable(id));
    }

    void aFailedSourceIsNamedAndKeepsItsRowsUnderTheSameFilters()
    {
        AuditLogTabState &tab = openTab();
        QVERIFY(tab.sourceErrorText().isEmpty());
        // "Lọc" with the system log down: its rows stay, the audit rows are fresh, the tab says which.
        arrive("audit", 3);
        down("/api/system-logs");
        settle([&] { tab.reload(); });
        QCOMPARE(tab.view(), QStringLiteral("list"));
        QVERIFY(tab.errorText().isEmpty());
        QCOMPARE(countOf(tab, true), 50);
        QCOMPARE(countOf(tab, false), 50);
        QCOMPARE(tab.sourceErrorText(), QStringLiteral("Không tải được nhật ký hệ thống (Máy chủ đang bảo trì)"));
        QVERIFY(tab.hasMore());
        checkOrderAndUnique(tab);

        // Other filters with it down: the old rows would be wrong there, so none of that source.
        down("/api/system-logs");
        settle([&] { tab.choosePeriod(1); });
        QCOMPARE(countOf(tab, true), 0);
        QVERIFY(countOf(tab, false) > 0);
        QCOMPARE(tab.sourceErrorText(), QStringLiteral("Không tải được nhật ký hệ thống (Máy chủ đang bảo trì)"));
        settle([&] { tab.retry(); });
        QVERIFY(countOf(tab, true) > 0);
        QVERIFY(tab.sourceErrorText().isEmpty());

        // A next page with the audit trail down: the system rows come, the audit ones are tried again.
        settle([&] { tab.choosePeriod(0); });
        down("/api/audit");
        settle([&] { tab.loadMore(); });
        QCOMPARE(countOf(tab, false), 50);
        QCOMPARE(countOf(tab, true), 59);
        QCOMPARE(tab.sourceErrorText(), QStringLiteral("Không tải được nhật ký người dùng (Máy chủ đang bảo trì)"));
        settle([&] { tab.retry(); });
        QCOMPARE(countOf(tab, false), 72);
        QVERIFY(tab.sourceErrorText().isEmpty());
        QVERIFY(!tab.hasMore());
    }

    void categoriesAskTheirSources()
    {
        AuditLogTabState &tab = openTab();
        sandbox::clearRequests();
        settle([&] { tab.chooseCategory(QStringLiteral("user")); });
        QCOMPARE(queries("/api/audit").size(), 1);
        QVERIFY(queries("/api/system-logs").isEmpty());
        QCOMPARE(countOf(tab, true), 0);
        QVERIFY(countOf(tab, false) > 0);

        sandbox::clearRequests();
        settle([&] { tab.chooseCategory(QStringLiteral("error")); });
        QVERIFY(queries("/api/audit").isEmpty());
        QCOMPARE(queries("/api/system-logs"), QStringList{"limit=50&levels=error%2Cfatal"});
        QCOMPARE(countOf(tab, false), 0);
        QVERIFY(countOf(tab, true) >= 2);

        // The chip already chosen loads nothing; a blank search is sent as none but stops live refresh.
        sandbox::clearRequests();
        tab.chooseCategory(QStringLiteral("error"));
        tab.editSearch(QStringLiteral("  "));
        QVERIFY(!tab.canLiveRefresh());
        settle([&] { tab.submitSearch(); });
        QCOMPARE(queries("/api/system-logs"), QStringList{"limit=50&levels=error%2Cfatal"});
    }

    void anUnreachableServerIsNeverAnEmptyLog()
    {
        // The first load: both sources down is a failure with its text, not "no entries".
        down("/api/audit");
        down("/api/system-logs");
        AuditLogTabState &tab = openTab();
        QCOMPARE(tab.view(), QStringLiteral("error"));
        QCOMPARE(tab.errorMessage(), QStringLiteral("Không tải được nhật ký hoạt động (Máy chủ đang bảo trì)"));
        settle([&] { tab.reload(); });
        QCOMPARE(tab.view(), QStringLiteral("list"));
        QCOMPARE(tab.entries()->count(), 100);
        QVERIFY(tab.errorText().isEmpty());

        // A live refresh during an outage changes nothing.
        down("/api/audit");
        down("/api/system-logs");
        QVERIFY(tab.canLiveRefresh());
        settle([&] { tab.liveTick(); });
        QCOMPARE(tab.entries()->count(), 100);
        QVERIFY(tab.errorText().isEmpty());

        // One source down in a live refresh: its rows stay, the other's are fresh.
        down("/api/audit");
        settle([&] { tab.liveTick(); });
        QCOMPARE(countOf(tab, false), 50);
        QCOMPARE(countOf(tab, true), 50);

        // A load-more that fails entirely says so above the entries and keeps them.
        down("/api/audit");
        down("/api/system-logs");
        settle([&] { tab.loadMore(); });
        QCOMPARE(tab.entries()->count(), 100);
        QCOMPARE(tab.errorMessage(), QStringLiteral("Không tải thêm được nhật ký (Máy chủ đang bảo trì)"));
        QVERIFY(tab.hasMore());
        settle([&] { tab.loadMore(); });
        QCOMPARE(tab.entries()->count(), 128);
        QVERIFY(tab.errorText().isEmpty());

        // "Lọc" during an outage: the rows stay, the error says the log could not be read, and its
        // retry runs the reload again, not the next page.
        down("/api/audit");
        down("/api/system-logs");
        settle([&] { tab.reload(); });
        QCOMPARE(tab.view(), QStringLiteral("list"));
        QCOMPARE(tab.entries()->count(), 128);
        QCOMPARE(tab.errorMessage(), QStringLiteral("Không tải được nhật ký hoạt động (Máy chủ đang bảo trì)"));
        sandbox::clearRequests();
        settle([&] { tab.retry(); });
        QCOMPARE(queries("/api/audit"), QStringList{"limit=50"});
        QCOMPARE(tab.entries()->count(), 100);
        QVERIFY(tab.errorText().isEmpty());
        // A failed next page is retried as the next page.
        down("/api/audit");
        down("/api/system-logs");
        settle([&] { tab.loadMore(); });
        QCOMPARE(tab.errorMessage(), QStringLiteral("Không tải thêm được nhật ký (Máy chủ đang bảo trì)"));
        settle([&] { tab.retry(); });
        QCOMPARE(tab.entries()->count(), 128);
        QVERIFY(tab.errorText().isEmpty());
    }

    void aTillsCancelledLineArrivesByEventAndLoadedPagesStay()
    {
        m_socket = std::make_unique<SocketService>();
        m_socket->connect(sandbox::baseUrl(), QStringLiteral("sala"), m_scope->auth()->token().value_or(QString()));
        QTRY_VERIFY_WITH_TIMEOUT(m_socket->connected(), 10000);
        AuditLogTabState &tab = openTab(m_socket.get());
        settle([&] { tab.loadMore(); });
        QCOMPARE(tab.entries()->count(), 128);

        // A waiter at a till cancels a sent line with the manager's PIN.
        QTemporaryDir home;
        LocalStore store(home.filePath(QStringLiteral("preferences.json")));
        ApiService till(sandbox::baseUrl(), std::nullopt, std::nullopt);
        RootScope scope(&till, &store);
        runTask(scope.auth()->loaded());
        runTask(scope.auth()->login(QStringLiteral("phucvu.minh"), QStringLiteral("2468"), QStringLiteral("sala")));
        Json order = Json::object();
        order["table_id"] = "t-a2";
        order["items"] = Json::array({Json{{"menu_item_id", "m-pho-bo"}, {"qty", 1}}, Json{{"menu_item_id", "m-cf-sua"}, {"qty", 1}}});
        const Json saved = runTask(till.pos().createOrUpdateOrder(order));
        const QString orderId = asText(at(saved, "id"));
        runTask(till.pos().confirmOrderItems(orderId, {}));
        const QString lineId = asText(at(at(saved, "items")[0], "id"));
        runTask(till.pos().cancelItem(lineId, QStringLiteral("Khách đổi món"), QStringLiteral("8642")));

        // No timer tick (an hour away): the event brings it, on top, and the older pages stay.
        QTRY_COMPARE_WITH_TIMEOUT(tab.entries()->count(), 129, 5000);
        const R::Entry &top = tab.shown().first();
        QCOMPARE(R::textOf(at(*top.row, "action")), QStringLiteral("order.item_cancel"));
        const Json detail = R::detailMap(R::textOf(at(*top.row, "detail")));
        QCOMPARE(asText(at(detail, "approved_by")), QStringLiteral("Trần Thị Hoa"));
        QCOMPARE(tab.entries()->rows().first().value("title").toString(), QStringLiteral("order.item_cancel"));
        checkOrderAndUnique(tab);
        QVERIFY(!tab.hasMore());

        // While a period is shown the event does not reload.
        settle([&] { tab.choosePeriod(1); });
        sandbox::clearRequests();
        sandbox::emitEvent(Json{{"event", "activity:new"}, {"payload", Json{{"kind", "audit"}}}, {"branch", "sala"}});
        QTest::qWait(900);
        QVERIFY(queries("/api/audit").isEmpty());
    }

    void decryptionAsksThePinAndClosingTheDialogMeanwhileIsHarmless()
    {
        AuditLogTabState &tab = openTab();
        const int at_ = indexOf(tab, [](const R::Entry &e) {
            return !e.isSystem && R::textOf(at(*e.row, "detail")).startsWith(QLatin1String("__ENC_GCM__:"));
        });
        QVERIFY(at_ >= 0);
        const QString key = tab.shown()[at_].key();
        QCOMPARE(tab.entries()->rows()[at_].value("encryptedBadge").toString(), QStringLiteral("Mã hóa"));

        // A wrong PIN: refused, still encrypted, the error shown.
        m_dialogs->script(AuditDetailDialogState::kKey, [](DialogState &s) {
            auto &d = static_cast<AuditDetailDialogState &>(s);
            QVERIFY(d.encrypted());
            QVERIFY(d.lines().isEmpty());
            d.decrypt();
            d.decrypt(); // a second press while the first runs does nothing
        });
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("0000"));
        tab.openEntry(at_);
        QTRY_COMPARE(sandbox::logged("POST", QStringLiteral("/api/database/decrypt-audit")).size(), 1);
        QTRY_VERIFY(!tab.rowState(key)->decrypting);
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Mã PIN quản lý không đúng"));
        QVERIFY(!tab.rowState(key)->decrypted);
        // This time the person closes the dialog before the answer comes.
        m_dialogs->script(AuditDetailDialogState::kKey, [](DialogState &s) {
            static_cast<AuditDetailDialogState &>(s).decrypt();
            s.cancel();
        });
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        const int depth = m_shell->navigator().depth();
        tab.openEntry(at_);
        QTRY_VERIFY(tab.rowState(key)->decrypted.has_value());
        QCOMPARE(m_shell->navigator().depth(), depth);
        const Json sent = sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/database/decrypt-audit")).last());
        QCOMPARE(asText(at(sent, "security_pin")), QStringLiteral("8642"));
        // The row reads from the plain detail now, and keeps it across a refresh.
        settle([&] { tab.liveTick(); });
        const int again = indexOf(tab, [&](const R::Entry &e) { return e.key() == key; });
        const QVariantMap row = tab.entries()->rows()[again];
        QVERIFY(row.value("encryptedBadge").toString().isEmpty());
        QCOMPARE(row.value("subtitle").toString(), QStringLiteral("BL000231"));
        AuditDetailDialogState reopened(&tab, tab.shown()[again]);
        QVERIFY(!reopened.encrypted());
        QVERIFY(reopened.lines().size() >= 3);
    }

    // A server that keeps secrets in its rows: each kind is masked in the list's row, in the detail
    // dialog and in its copied JSON, and what is around it still shows.
    void secretsAreMaskedInRowDetailAndCopy_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("kept");
        QTest::newRow("password") << "đăng nhập lỗi password=hunter22 cho thu" << "hunter22" << "đăng nhập lỗi";
        QTest::newRow("bearer") << "Authorization: Bearer eyJhbGciOiJIUzI1.eyJzdWIi.c2ln" << "eyJhbGciOiJIUzI1" << "Bearer ***";
        QTest::newRow("token") << "resume token=tk_live_9f8e7d6c5b4a" << "tk_live_9f8e7d6c5b4a" << "resume token=";
        QTest::newRow("PIN") << R"(body {"security_pin":"8765","amount":245000})" << "8765" << "245000";
        QTest::newRow("card number") << "quẹt thẻ 4111 1111 1111 1111 tại VCB-01" << "4111 1111 1111" << "***1111 tại VCB-01";
        QTest::newRow("account number") << "số tài khoản: 0071000123456 (VCB)" << "0071000123456" << "***3456 (VCB)";
    }
    void secretsAreMaskedInRowDetailAndCopy()
    {
        QFETCH(QString, message);
        QFETCH(QString, secret);
        QFETCH(QString, kept);
        Json row = Json::object();
        row["id"] = "sl-secret";
        row["timestamp"] = sstr(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
        row["level"] = "error";
        row["source"] = "payment";
        row["event_type"] = "payment_failed";
        row["title"] = sstr(message);
        row["message"] = sstr(message);
        row["stack_trace"] = sstr(QStringLiteral("Error: ") + message + QStringLiteral("\n    at pay (pay.js:1)"));
        Json extra = Json::object();
        extra["note"] = sstr(message);
        extra["password"] = "p@ss-Word";
        extra["card_number"] = "5500005555555559";
        row["extra_json"] = extra.dump();
        row["password"] = "p@ss-Word";
        sandbox::scriptReply("GET", QStringLiteral("/api/system-logs"), Json{{"logs", Json::array({row})}});
        AuditLogTabState &tab = openTab();
        const int at_ = indexOf(tab, [](const R::Entry &e) { return e.isSystem && e.id() == u"sl-secret"; });
        QVERIFY(at_ >= 0);
        const QVariantMap shown = tab.entries()->rows()[at_];
        SystemLogDetailDialogState detail(m_api->database(), *m_shell, tab.shown()[at_].row, false);
        QStringList lines;
        for (const QVariant &line : detail.lines())
            lines << line.toMap().value("value").toString();
        const QList<std::pair<const char *, QString>> places = {
            {"row title", shown.value("title").toString()},     {"row subtitle", shown.value("subtitle").toString()},
            {"detail title", detail.title()},                   {"detail message", detail.message()},
            {"detail extra", detail.extraJson()},               {"detail stack", detail.stack()},
            {"detail lines", lines.join('\n')},                 {"copied JSON", detail.rowJson()},
        };
        for (const auto &[place, text] : places) {
            QVERIFY2(!text.contains(secret), qPrintable(QStringLiteral("%1: %2").arg(place, text)));
            QVERIFY2(!text.contains(QStringLiteral("p@ss-Word")), place);
            QVERIFY2(!text.contains(QStringLiteral("5500005555555559")), place);
        }
        QVERIFY2(detail.message().contains(kept), qPrintable(detail.message()));
        QVERIFY(detail.extraJson().contains(QStringLiteral("***5559")));
    }

    void aResolvedRowKeepsItsMarkWhenTheDialogIsDismissed()
    {
        AuditLogTabState &tab = openTab();
        const int at_ = indexOf(tab, [](const R::Entry &e) {
            return e.isSystem && R::textOf(at(*e.row, "event_type")) == u"payment_failed";
        });
        QVERIFY(at_ >= 0);
        const QString key = tab.shown()[at_].key();
        QVERIFY(tab.entries()->rows()[at_].value("highlighted").toBool());
        std::shared_ptr<Json> row = tab.shown()[at_].row;
        // The dialog is dismissed right after the press, before the server answers.
        m_dialogs->script(SystemLogDetailDialogState::kKey, [](DialogState &s) {
            auto &d = static_cast<SystemLogDetailDialogState &>(s);
            d.markResolved();
            d.markResolved(); // pressed twice: one request
            d.cancel();
        });
        tab.openEntry(at_);
        QTRY_VERIFY(tab.rowState(key)->resolved);
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/system-logs/%1/resolve").arg(tab.shown()[at_].id())).size(), 1);
        const QVariantMap shown = tab.entries()->rows()[at_];
        QCOMPARE(shown.value("resolved").toString(), QStringLiteral("ĐÃ XỬ LÝ"));
        QVERIFY(!shown.value("highlighted").toBool());
        // The list's own row carries what the dialog wrote (Copy JSON shows it).
        QCOMPARE(asInt(at(*row, "is_resolved")), 1);
        QCOMPARE(asInt(at(*row, "resolved_count")), 1);
        QVERIFY(!asText(at(*row, "resolved_at")).isEmpty());
        SystemLogDetailDialogState copy(m_api->database(), *m_shell, row, true);
        QVERIFY(copy.rowJson().contains(QStringLiteral("\"resolved_count\": 1")));
    }
};

QTEST_MAIN(TestAuditLogTabState)
#include "tst_audit_log_tab_state.moc"
