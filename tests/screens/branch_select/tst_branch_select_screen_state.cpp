// ctest-label: integration
// Branch selection's state against the sandbox: the branches in the server's order with the session's
// marked, a failure's reason (the tiles kept), only the newest reply applied, a reply of the wrong
// shape shown as a failure and reported.
#include "branch_select_screen_state.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "services/api_service.h"
#include "services/local_store.h"
#include "support/sandbox.h"
#include "ui/launch.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

class TestBranchSelectScreenState : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    std::unique_ptr<LocalStore> m_store;
    std::unique_ptr<ApiService> m_api;
    std::unique_ptr<RootScope> m_scope;
    AuthProvider *m_session = nullptr;

    std::unique_ptr<BranchSelectScreenState> makeState()
    {
        return std::make_unique<BranchSelectScreenState>(m_api->auth(), *m_session);
    }
    static QStringList column(BranchListModel &model, int role)
    {
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row)
            out.append(model.data(model.index(row), role).toString());
        return out;
    }
    static void scriptBranches(int status, const Json &body, int delayMs = 0)
    {
        Json spec = {{"method", "GET"}, {"path", "/api/branches"}, {"status", status}, {"body", body}};
        if (delayMs > 0)
            spec["delay_ms"] = delayMs;
        sandbox::script(spec);
    }

private Q_SLOTS:
    void init()
    {
        sandbox::reset();
        qputenv("TILLORA_DEFAULT_SERVER", sandbox::baseUrl().toUtf8());
        m_store = std::make_unique<LocalStore>(m_home.filePath(QStringLiteral("preferences.json")));
        m_api = std::make_unique<ApiService>(sandbox::baseUrl(), std::nullopt, std::nullopt);
        m_scope = std::make_unique<RootScope>(m_api.get(), m_store.get());
        m_session = m_scope->auth();
        QTRY_VERIFY(!m_session->loading());
    }
    void cleanup()
    {
        Launch::onFailure = nullptr;
        m_session = nullptr;
        m_scope.reset();
        m_api.reset();
        m_store.reset();
    }

    void loadsTheBranchesWithTheSessionsMarked()
    {
        auto state = makeState();
        QCOMPARE(state->status(), LoadStatus::Loading);
        QTRY_COMPARE(state->status(), LoadStatus::Ready);
        BranchListModel &rows = *state->branches();
        QCOMPARE(column(rows, BranchListModel::IdRole), (QStringList{"sala", "q1"}));
        QCOMPARE(column(rows, BranchListModel::NameRole), (QStringList{"Tillora Sala Thủ Đức", "Tillora Quận 1"}));
        QVERIFY(column(rows, BranchListModel::DetailRole).at(1).startsWith(QStringLiteral("45 Lê Thánh Tôn")));
        QCOMPARE(column(rows, BranchListModel::SelectedRole), (QStringList{"true", "false"}));
        QCOMPARE(state->errorText(), QString());

        // The mark follows the session.
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        m_session->_setBranch(QStringLiteral("q1"), false);
        QCOMPARE(column(rows, BranchListModel::SelectedRole), (QStringList{"false", "true"}));
        QCOMPARE(changed.count(), 1);
    }

    void tileTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("shownDetail");
        QTest::newRow("all known") << "Quận 1" << "Q1" << "45 Lê Thánh Tôn" << "Quận 1" << "45 Lê Thánh Tôn";
        QTest::newRow("no address: the code") << "Quận 1" << "Q1" << "" << "Quận 1" << "Q1";
        QTest::newRow("nothing but the id, twice") << "" << "" << "" << "b9" << "b9";
    }
    void tileTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QString, address);
        QFETCH(QString, shownName);
        QFETCH(QString, shownDetail);
        scriptBranches(200, Json::array({{{"id", "b9"}, {"name", sstr(name)}, {"code", sstr(code)}, {"address", sstr(address)}}}));
        auto state = makeState();
        QTRY_COMPARE(state->status(), LoadStatus::Ready);
        QCOMPARE(column(*state->branches(), BranchListModel::NameRole), QStringList{shownName});
        QCOMPARE(column(*state->branches(), BranchListModel::DetailRole), QStringList{shownDetail});
    }

    void aFailureSaysWhyAndReloadRecovers()
    {
        auto state = makeState();
        QTRY_COMPARE(state->status(), LoadStatus::Ready);

        scriptBranches(503, {{"error", "Máy chủ đang bảo trì"}});
        state->reload();
        QTRY_COMPARE(state->status(), LoadStatus::Failed);
        QCOMPARE(state->errorText(), QStringLiteral("Máy chủ đang bảo trì"));
        QCOMPARE(state->branches()->count(), 2); // the branches known before are kept

        state->reload();
        QCOMPARE(state->errorText(), QString());
        QTRY_COMPARE(state->status(), LoadStatus::Ready);
    }

    void onlyTheNewestReplyIsApplied()
    {
        // The first request's reply is slow and different; the second request overtakes it.
        scriptBranches(200, Json::array({{{"id", "old"}, {"name", "Cũ"}, {"code", ""}, {"address", ""}}}), 400);
        auto state = makeState();
        state->reload();
        QTRY_COMPARE(state->status(), LoadStatus::Ready);
        QTest::qWait(600);
        QCOMPARE(column(*state->branches(), BranchListModel::IdRole), (QStringList{"sala", "q1"}));
        QCOMPARE(state->status(), LoadStatus::Ready);
    }

    void aReplyOfTheWrongShapeFailsAndIsReported()
    {
        int reported = 0;
        Launch::onFailure = [&](std::exception_ptr) { ++reported; };
        scriptBranches(200, Json::array({{{"id", 5}, {"name", "Sai kiểu"}}}));
        auto state = makeState();
        QTRY_COMPARE(state->status(), LoadStatus::Failed);
        QCOMPARE(state->errorText(), QStringLiteral("Không đọc được dữ liệu từ máy chủ."));
        QTRY_COMPARE(reported, 1);
    }

    void aStateGoneBeforeItsReplyIsLeftAlone()
    {
        scriptBranches(200, Json::array(), 300);
        auto state = makeState();
        state.reset();
        QTest::qWait(500); // the reply lands on nothing; reaching here is the test
    }
};

QTEST_GUILESS_MAIN(TestBranchSelectScreenState)
#include "tst_branch_select_screen_state.moc"
