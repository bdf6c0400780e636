// ctest-label: integration
// A dish switched off in the back office, as two devices on one server: the manager's menu panel
// turns it off, the cashier's till hears "menu:updated" through its own connection, reads its menu
// again and its menu picker shows the dish unavailable; switched on again, it sells again.
#include "menu_picker_state.h"
#include "menu_tab_state.h"
#include "menu_tile_list_model.h"
#include "l10n.h"
#include "support/pos_screen_support.h"

#include <QtTest/QTest>

class TestMenuRoundTrip : public QObject, protected PosScreenSession
{
    Q_OBJECT

    // The back office's device: its own preferences, server client, session and shell.
    std::unique_ptr<LocalStore> m_officeStore;
    std::unique_ptr<ApiService> m_officeApi;
    std::unique_ptr<RootScope> m_officeScope;
    std::unique_ptr<AppShell> m_officeShell;
    std::unique_ptr<MenuTabState> m_menu;

    void closeOffice()
    {
        m_menu.reset();
        m_officeShell.reset();
        m_officeScope.reset();
        m_officeApi.reset();
    }

    bool tillSells(const QString &id)
    {
        for (const MenuItem &item : pos().menuItems()) {
            if (item.id == id)
                return item.available;
        }
        return false;
    }

    // What the till's menu picker shows for the dish: "available", "unavailable" or "absent".
    QString pickerShows(const QString &id)
    {
        auto *picker = qobject_cast<MenuPickerState *>(m_screen->menuPicker());
        if (!picker)
            return QStringLiteral("no picker");
        MenuTileListModel &tiles = *picker->tiles();
        for (int i = 0; i < tiles.rowCount(); ++i) {
            const QModelIndex at = tiles.index(i);
            if (tiles.data(at, MenuTileListModel::ItemIdRole).toString() == id)
                return tiles.data(at, MenuTileListModel::AvailableRole).toBool() ? QStringLiteral("available")
                                                                                  : QStringLiteral("unavailable");
        }
        return QStringLiteral("absent");
    }

    // Opens the till's picker as its view does: it reads its first page.
    void openPicker()
    {
        m_screen->showMenuPicker(false, QStringLiteral("A2"));
        auto *picker = qobject_cast<MenuPickerState *>(m_screen->menuPicker());
        QVERIFY(picker);
        picker->refresh();
    }

    void switchOnOffice(const QString &id)
    {
        m_menu->toggleAvailability(id);
        QVERIFY(m_menu->isBusy(id));
        QTRY_VERIFY_WITH_TIMEOUT(!m_menu->isBusy(id), 5000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        useSandboxHome();
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
    }

    void cleanupTestCase()
    {
        closeOffice();
        closePosScreen();
    }

    void aDishSwitchedOffInTheBackOfficeStopsSellingAtTheTill()
    {
        // The till: the cashier at table A2, its menu loaded and its connection up.
        openPosScreen();
        m_screen->start();
        PosProvider &till = pos();
        runTask(till.loadFloor());
        for (const TableModel &t : till.tables()) {
            if (t.id == u"t-a2")
                runTask(till.selectTable(t));
        }
        QVERIFY(till.selectedTable());
        QTRY_VERIFY_WITH_TIMEOUT(!till.menuItems().isEmpty(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_socket->connected(), 5000);
        QVERIFY(tillSells(QStringLiteral("m-cf-den")));

        // The back office: the manager signs in on another device and opens the menu panel.
        m_officeStore = std::make_unique<LocalStore>(m_dir.filePath(QStringLiteral("office/preferences.json")));
        m_officeApi = std::make_unique<ApiService>(sandbox::baseUrl(), std::nullopt, std::nullopt);
        m_officeScope = std::make_unique<RootScope>(m_officeApi.get(), m_officeStore.get());
        runTask(m_officeScope->auth()->loaded());
        runTask(m_officeScope->auth()->login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala")));
        m_officeShell = std::make_unique<AppShell>();
        m_menu = std::make_unique<MenuTabState>(*m_officeApi, *m_officeShell);
        m_menu->reload();
        QTRY_VERIFY_WITH_TIMEOUT(m_menu->hasData(), 5000);

        // Switched off there while the cashier's picker is open on a search: the till hears it, and the
        // open picker shows the dish unavailable at once, its search kept; a tap on it adds nothing.
        openPicker();
        auto *picker = qobject_cast<MenuPickerState *>(m_screen->menuPicker());
        QTRY_VERIFY_WITH_TIMEOUT(picker->tiles()->rowCount() == 40 && !picker->loading(), 5000);
        picker->setQuery(QStringLiteral("cà phê"));
        QTRY_VERIFY_WITH_TIMEOUT(picker->tiles()->rowCount() < 40 && !picker->loading(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(pickerShows(QStringLiteral("m-cf-den")), QStringLiteral("available"), 5000);
        const int tilesBefore = picker->tiles()->rowCount();
        switchOnOffice(QStringLiteral("m-cf-den"));
        QTRY_VERIFY_WITH_TIMEOUT(!tillSells(QStringLiteral("m-cf-den")), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(pickerShows(QStringLiteral("m-cf-den")), QStringLiteral("unavailable"), 5000);
        QCOMPARE(qobject_cast<MenuPickerState *>(m_screen->menuPicker()), picker);
        QCOMPARE(picker->tiles()->rowCount(), tilesBefore);
        QCOMPARE(picker->query(), QStringLiteral("cà phê"));
        int row = -1;
        for (int i = 0; i < picker->tiles()->rowCount(); ++i) {
            if (picker->tiles()->data(picker->tiles()->index(i), MenuTileListModel::ItemIdRole).toString() == u"m-cf-den")
                row = i;
        }
        const int linesBefore = int(till.cart().size());
        picker->pick(row);
        QTest::qWait(50);
        QCOMPARE(int(till.cart().size()), linesBefore);

        // A picker opened afterwards shows it unavailable too.
        m_screen->closeMenuPicker();
        openPicker();
        QTRY_COMPARE_WITH_TIMEOUT(pickerShows(QStringLiteral("m-cf-den")), QStringLiteral("unavailable"), 5000);

        // On again: it sells again, in a picker opened afterwards.
        m_screen->closeMenuPicker();
        switchOnOffice(QStringLiteral("m-cf-den"));
        QTRY_VERIFY_WITH_TIMEOUT(tillSells(QStringLiteral("m-cf-den")), 5000);
        openPicker();
        QTRY_COMPARE_WITH_TIMEOUT(pickerShows(QStringLiteral("m-cf-den")), QStringLiteral("available"), 5000);
    }
};

QTEST_MAIN(TestMenuRoundTrip)
#include "tst_menu_round_trip.moc"
