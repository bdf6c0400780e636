// ctest-label: integration
// End to end over one sandbox: a manager moves tables on the floor plan here and saves; the selling
// floor of another till (its own session and real-time connection) hears the change, reloads, and
// lays the tables out at their new cells with the same geometry.
#include "floor_plan_editor_state.h"
#include "floor_section_list_model.h"
#include "support/pos_screen_support.h"

#include <QSignalSpy>
#include <QtTest/QTest>

class TestFloorPlanReachesPos : public QObject, protected PosScreenSession
{
    Q_OBJECT

    // The manager's own till: its own preferences, server client, session and shell.
    QTemporaryDir m_managerHome;
    std::unique_ptr<LocalStore> m_managerStore;
    std::unique_ptr<ApiService> m_managerApi;
    std::unique_ptr<RootScope> m_managerScope;
    std::unique_ptr<AppShell> m_managerShell;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        useSandboxHome();
    }
    void init()
    {
        sandbox::reset();
        openPosScreen();
        m_managerStore = std::make_unique<LocalStore>(m_managerHome.filePath(QStringLiteral("preferences.json")));
        m_managerApi = std::make_unique<ApiService>(sandbox::baseUrl(), std::nullopt, std::nullopt);
        m_managerScope = std::make_unique<RootScope>(m_managerApi.get(), m_managerStore.get());
        runTask(m_managerScope->auth()->loaded());
        runTask(m_managerScope->auth()->login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala")));
        QVERIFY(m_managerScope->auth()->hasToken());
        m_managerShell = std::make_unique<AppShell>();
    }
    void cleanup()
    {
        m_managerShell.reset();
        m_managerScope.reset();
        m_managerApi.reset();
        closePosScreen();
    }

    void aMovedTableStandsAtItsNewPlaceOnAnotherTill()
    {
        // The other till: its floor on show, the garden zone chosen, listening.
        m_screen->start();
        QTRY_VERIFY(!pos().tables().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(m_socket->connected(), 5000);
        FloorMapState &floor = *m_screen->floor();
        floor.setWidth(1200);
        floor.chooseZone(QStringLiteral("Sân vườn"));
        QTRY_COMPARE(floor.sections()->count(), 1);
        QVERIFY(floor.sections()->placed(0)->rowOf(QStringLiteral("t-s5")) < 0); // S5 has no place yet
        QTest::qWait(200);

        // Here: S5 from the tray to cell (5, 1), S1 off the plan; saved with the PIN.
        FloorPlanEditorState editor(*m_managerApi, *m_managerShell, QStringLiteral("Thay đổi khu vực."));
        editor.setCanvasArea(1228, 328);
        editor.selectZone(QStringLiteral("z-san"));
        editor.reload();
        QTRY_VERIFY(!editor.loading());
        editor.dropTrayTable(QStringLiteral("t-s5"), 5 * editor.cell() + 10, editor.cell() + 5);
        editor.unplace(QStringLiteral("t-s1"));
        QSignalSpy reloaded(m_screen.get(), &PosScreenState::reloaded);
        QVERIFY(runTask(editor.saveChanges(QStringLiteral("8642"))));

        QTRY_VERIFY_WITH_TIMEOUT(!reloaded.isEmpty(), 10000);
        QTRY_VERIFY(floor.sections()->placed(0)->rowOf(QStringLiteral("t-s5")) >= 0);
        FloorTableListModel *placed = floor.sections()->placed(0);
        const double cell = floor.sections()->layoutOf(0).geometry.cell;
        const QModelIndex s5 = placed->index(placed->rowOf(QStringLiteral("t-s5")));
        QCOMPARE(placed->data(s5, FloorTableListModel::XRole).toDouble(), 5 * cell);
        QCOMPARE(placed->data(s5, FloorTableListModel::YRole).toDouble(), 1 * cell);
        // Off the plan there: among the loose tiles, not on the plan.
        QCOMPARE(placed->rowOf(QStringLiteral("t-s1")), -1);
        QVERIFY(floor.sections()->loose(0)->rowOf(QStringLiteral("t-s1")) >= 0);
    }
};

QTEST_MAIN(TestFloorPlanReachesPos)
#include "tst_floor_plan_reaches_pos.moc"
