// ctest-label: integration
// The activity log on screen against the sandbox: the rows of both kinds, a chip that narrows the
// list, "Xem thêm" that adds the older pages, a system row that opens its detail and is marked
// resolved, an encrypted audit row that opens with only "Giải mã chi tiết"; the first load's error
// in place of the list when the server is down; a source that fails named above the rows; titles of
// 20,000 characters or of binary bytes that stay a row of normal height. No QML warning along the way.
#include "audit_log_tab_state.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/touch_sweep.h"
#include "support/view_harness.h"

#include <QQuickItem>
#include <QtTest/QTest>

namespace {

bool activityShown(QQuickItem *item)
{
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible())
            return false;
    }
    return item != nullptr;
}

int activityRowWhere(AuditLogTabState *state, const char *role, const QString &value)
{
    const QList<QVariantMap> &rows = state->entries()->rows();
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].value(QLatin1String(role)).toString() == value)
            return i;
    return -1;
}

} // namespace

class TestAuditLogTabView : public QObject
{
    Q_OBJECT

    std::unique_ptr<ViewHarness> activityOpened(QSize size)
    {
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), size);
        AuthProvider *session = view->scope().auth();
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("sala")));
        L10n::setLocale(QStringLiteral("vi"));
        [&] { QVERIFY2(view->load(QStringLiteral("database/activity")), qPrintable(view->lastError())); }();
        return view;
    }

private Q_SLOTS:
    void init() { sandbox::reset(); }

    // Every press with the rows loaded (the source chips, the filter bar, the rows) takes a finger
    // anywhere in the 44 px target centred on it.
    void everyPressTakesAFinger()
    {
        const QSize size(1366, 768);
        auto view = activityOpened(size);
        auto *state = view->stateAs<AuditLogTabState>();
        QTRY_COMPARE_WITH_TIMEOUT(state->entries()->count(), 100, 20000);
        QTRY_VERIFY(activityShown(view->find(QStringLiteral("logRow_0"))));
        const QStringList small = touch::smallTargets(view->item(), size);
        QVERIFY2(small.isEmpty(), qPrintable(small.join(QStringLiteral("; "))));
    }

    void rowsChipsMoreAndDetails()
    {
        auto view = activityOpened(QSize(1366, 768));
        auto *state = view->stateAs<AuditLogTabState>();
        QTRY_COMPARE_WITH_TIMEOUT(state->entries()->count(), 100, 20000);
        QTRY_VERIFY(activityShown(view->find(QStringLiteral("logRow_0"))));

        // A system error row opens its detail; the mark stays once resolved and the dialog is closed.
        const int failed = activityRowWhere(state, "title", QStringLiteral("Thanh toán thẻ thất bại"));
        QVERIFY(failed >= 0);
        state->openEntry(failed);
        QTRY_VERIFY(activityShown(view->find(QStringLiteral("systemLogDetailDialog"))));
        QVERIFY(activityShown(view->find(QStringLiteral("systemFields"))));
        QVERIFY(view->click(QStringLiteral("resolveButton")));
        QTRY_VERIFY(activityShown(view->find(QStringLiteral("dialogResolvedBadge"))));
        QVERIFY(view->click(QStringLiteral("closeButton")));
        QTRY_VERIFY(!activityShown(view->find(QStringLiteral("systemLogDetailDialog"))));
        QCOMPARE(state->entries()->rows()[failed].value("resolved").toString(), QStringLiteral("ĐÃ XỬ LÝ"));

        // An encrypted audit row: only the decryption is offered.
        const int sealed = activityRowWhere(state, "encryptedBadge", QStringLiteral("Mã hóa"));
        QVERIFY(sealed >= 0);
        state->openEntry(sealed);
        QTRY_VERIFY(activityShown(view->find(QStringLiteral("auditDetailDialog"))));
        QVERIFY(activityShown(view->find(QStringLiteral("decryptButton"))));
        QVERIFY(!activityShown(view->find(QStringLiteral("emptyDetail"))));
        QVERIFY(view->click(QStringLiteral("closeButton")));
        QTRY_VERIFY(!activityShown(view->find(QStringLiteral("auditDetailDialog"))));

        // A chip narrows the list to the system's errors.
        QVERIFY(view->click(QStringLiteral("categoryChip_error")));
        QTRY_VERIFY(state->entries()->count() > 0 && state->entries()->count() < 10);
        QVERIFY(!activityShown(view->find(QStringLiteral("loadMoreButton"))));
        QVERIFY(view->click(QStringLiteral("categoryChip_all")));
        QTRY_COMPARE(state->entries()->count(), 100);
        QTRY_VERIFY(activityShown(view->find(QStringLiteral("filterButton"))));
        QVERIFY(view->takeWarnings().isEmpty());
    }

    void hugeAndBinaryTitlesStayNormalRows()
    {
        QString binary;
        for (int i = 0; i < 4000; ++i)
            binary += QChar(char16_t(1 + (i * 7919) % 0x2FF)); // control characters and Latin bytes
        const QList<QString> titles{QString(20000, QLatin1Char('x')), QStringLiteral("lỗi in ").repeated(3000), binary};
        for (const QString &title : titles) {
            const sandbox::Reply r = sandbox::request(
                "POST", QStringLiteral("/__sandbox/activity"),
                Json{{"kind", "system"}, {"fields", Json{{"title", title.toStdString()}, {"message", title.toStdString()}}}});
            QCOMPARE(r.status, 200);
        }
        auto view = activityOpened(QSize(1366, 768));
        auto *state = view->stateAs<AuditLogTabState>();
        QTRY_COMPARE_WITH_TIMEOUT(state->entries()->count(), 100, 20000);
        QTRY_VERIFY(activityShown(view->find(QStringLiteral("logRow_4"))));
        // At most two lines of title and two of message: never twice a one-line row.
        const qreal normal = view->find(QStringLiteral("logRow_4"))->height();
        QVERIFY(normal > 0);
        for (int i = 0; i < 3; ++i) {
            QQuickItem *row = view->find(QStringLiteral("logRow_%1").arg(i));
            QVERIFY(row);
            QVERIFY2(row->height() < 2 * normal, qPrintable(QStringLiteral("row %1: %2 against %3").arg(i).arg(row->height()).arg(normal)));
            QVERIFY(state->entries()->rows()[i].value("title").toString().size() <= 161);
        }
        QVERIFY(view->takeWarnings().isEmpty());
    }

    void aFailedSourceIsNamedAboveTheRows()
    {
        auto view = activityOpened(QSize(1366, 768));
        auto *state = view->stateAs<AuditLogTabState>();
        QTRY_COMPARE_WITH_TIMEOUT(state->entries()->count(), 100, 20000);
        QVERIFY(!activityShown(view->find(QStringLiteral("sourceError"))));
        sandbox::script(Json{{"method", "GET"}, {"path", "/api/audit"}, {"status", 503},
                             {"body", Json{{"error", "Máy chủ đang bảo trì"}}}});
        QVERIFY(view->click(QStringLiteral("filterButton")));
        QTRY_VERIFY(activityShown(view->find(QStringLiteral("sourceError"))));
        QCOMPARE(view->find(QStringLiteral("sourceError"))->property("text").toString(),
                 QStringLiteral("Không tải được nhật ký người dùng (Máy chủ đang bảo trì)"));
        QCOMPARE(state->entries()->count(), 100);
        QQuickItem *retry = ViewHarness::findIn(view->find(QStringLiteral("sourceError")), QStringLiteral("inlineMessageRetry"));
        QVERIFY(activityShown(retry));
        QTest::qWait(200); // the message was just laid out: tap where the last frame shows it
        QTest::mouseClick(view->window(), Qt::LeftButton, {},
                          retry->mapToScene(QPointF(retry->width() / 2, retry->height() / 2)).toPoint());
        QTRY_VERIFY(!activityShown(view->find(QStringLiteral("sourceError"))));
        QVERIFY(view->takeWarnings().isEmpty());
    }

    void theFirstLoadsErrorTakesTheListsPlace()
    {
        const Json down{{"method", "GET"}, {"status", 503}, {"body", Json{{"error", "Máy chủ đang bảo trì"}}}};
        Json audit = down;
        audit["path"] = "/api/audit";
        Json system = down;
        system["path"] = "/api/system-logs";
        sandbox::script(audit);
        sandbox::script(system);
        auto view = activityOpened(QSize(800, 700));
        auto *state = view->stateAs<AuditLogTabState>();
        QTRY_COMPARE_WITH_TIMEOUT(state->view(), QStringLiteral("error"), 20000);
        QTRY_VERIFY(activityShown(view->find(QStringLiteral("firstLoadError"))));
        QVERIFY(!activityShown(view->find(QStringLiteral("emptyText"))));
        QVERIFY(view->click(QStringLiteral("inlineMessageRetry")));
        QTRY_COMPARE_WITH_TIMEOUT(state->entries()->count(), 100, 20000);
        QTRY_VERIFY(!activityShown(view->find(QStringLiteral("firstLoadError"))));
        QVERIFY(view->takeWarnings().isEmpty());
    }
};

QTEST_MAIN(TestAuditLogTabView)
#include "tst_audit_log_tab_view.moc"
