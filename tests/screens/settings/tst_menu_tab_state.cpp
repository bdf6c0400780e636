// ctest-label: integration
// The menu panel against the sandbox, signed in as the manager: the three reads applied together,
// only the newest load's replies or failure, a failed read failing the whole load; the switches (one
// request for a double press, the toast, the reload, a failure that keeps the row), delete with a
// manager's PIN (cancelled: nothing sent; archived or deleted: the row leaves without a reload), and
// the dialogs' answers deciding whether the panel reloads.
#include "menu_categories_dialog_state.h"
#include "menu_stations_dialog_state.h"
#include "menu_tab_state.h"
#include "api_client.h"
#include "services/api/management_api.h"
#include "services/api_service.h"
#include "support/finished_calls.h"
#include "support/recording_notices.h"
#include "support/sandbox_sign_in.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

QString menuStateDump(const Json &json) { return qstr(json.dump()); }

int menuStateRowOf(MenuItemListModel &model, const QString &id)
{
    for (int i = 0; i < model.rowCount(); ++i) {
        if (model.rows()[i].item.id == id)
            return i;
    }
    return -1;
}

const AdminMenuItem *menuStateItem(const MenuTabState &tab, const QString &id)
{
    for (const AdminMenuItem &item : tab.data()->items) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

Json menuStateOneItem(const QString &name)
{
    return Json{{"categories", Json::array()},
                {"items", Json::array({Json{{"id", "only"}, {"name", sstr(name)}, {"price", 1000}}})}};
}

} // namespace

class TestMenuTabState : public QObject, protected SandboxSignIn
{
    Q_OBJECT
    std::unique_ptr<MenuTabState> m_tab;
    std::unique_ptr<BannerLog> m_banners;

    MenuTabState &tab() { return *m_tab; }
    int manageReads() { return int(sandbox::logged("GET", QStringLiteral("/api/menu/manage")).size()); }
    // Opens the panel as the navigator does and waits for its first load.
    void openPanel()
    {
        m_tab = std::make_unique<MenuTabState>(*m_api, *m_shell);
        m_banners = std::make_unique<BannerLog>(m_shell->messenger());
        m_tab->reload();
        QTRY_VERIFY_WITH_TIMEOUT(!m_tab->loading(), 5000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        useSandboxHome();
    }
    void init()
    {
        sandbox::reset();
        signInAtSandbox(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
    }
    void cleanup()
    {
        m_banners.reset();
        m_tab.reset();
        releaseSignIn();
    }

    void aLoadAppliesTheThreeReadsTogether()
    {
        openPanel();
        QVERIFY(tab().hasData());
        QVERIFY(!tab().failed());
        QCOMPARE(tab().data()->items.size(), 59);
        QCOMPARE(tab().ingredients().size(), 6);
        QCOMPARE(tab().stations().size(), 5);
        QCOMPARE(tab().items()->rowCount(), 59);
        // The filter's entries: "all" first, then the categories in the server's order.
        const QVariantList options = tab().categoryOptions();
        QCOMPARE(options.size(), 10);
        QCOMPARE(options[0].toMap()[QStringLiteral("value")].toString(), QString());
        QCOMPARE(options[1].toMap()[QStringLiteral("label")].toString(), QStringLiteral("☕ Cà phê"));
        // A row's names: its category and station by name.
        const int pho = menuStateRowOf(*tab().items(), QStringLiteral("m-pho-bo"));
        QCOMPARE(tab().items()->data(tab().items()->index(pho), MenuItemListModel::DetailRole).toString(),
                 QStringLiteral("Món nước · 65.000đ · Bếp nóng"));
        QVERIFY(tab().items()->data(tab().items()->index(pho), MenuItemListModel::ImageUrlRole)
                    .toString()
                    .endsWith(QStringLiteral("/assets/menu/m-pho-bo.png")));

        // Filter and search narrow the list; "" for the filter is every category.
        tab().setCategoryFilter(QStringLiteral("cat-mon-nuoc"));
        tab().setSearchText(QStringLiteral("BÒ"));
        QVERIFY(tab().items()->rowCount() > 0);
        for (const MenuItemRow &row : tab().items()->rows())
            QCOMPARE(row.item.categoryId, QStringLiteral("cat-mon-nuoc"));
        tab().setSearchText(QStringLiteral("không có món này"));
        QCOMPARE(tab().items()->rowCount(), 0);
        tab().setCategoryFilter(QString());
        tab().setSearchText(QString());
        QCOMPARE(tab().items()->rowCount(), 59);
    }

    // The first load's reply comes after the second's: only the second applies, and the first's
    // failure is not recorded.
    void onlyTheNewestLoadApplies_data()
    {
        QTest::addColumn<bool>("lateFailure");
        QTest::newRow("late success") << false;
        QTest::newRow("late failure") << true;
    }
    void onlyTheNewestLoadApplies()
    {
        QFETCH(bool, lateFailure);
        m_tab = std::make_unique<MenuTabState>(*m_api, *m_shell);
        FinishedCalls calls;
        if (lateFailure)
            sandbox::scriptReply("GET", QStringLiteral("/api/inventory"), Json{{"error", "Kho đang bảo trì"}}, 600, 503);
        else
            sandbox::scriptReply("GET", QStringLiteral("/api/menu/manage"), menuStateOneItem(QStringLiteral("Cũ")), 600);
        m_tab->reload();
        m_tab->reload();
        QTRY_VERIFY_WITH_TIMEOUT(tab().hasData(), 5000);
        QCOMPARE(tab().data()->items.size(), 59);
        // The first load's late reply has come.
        const QString late = lateFailure ? QStringLiteral("/api/inventory") : QStringLiteral("/api/menu/manage");
        QVERIFY(calls.waitFor(QStringLiteral("GET"), late, int(sandbox::logged("GET", late).size())));
        QCOMPARE(tab().data()->items.size(), 59);
        QVERIFY(!tab().failed());
        QVERIFY(!tab().loading());
    }

    // One failed read fails the whole load with its message; a reload that fails keeps the data.
    void aFailedReadFailsTheLoad()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/inventory"), Json::object(), 0, 500);
        openPanel();
        QVERIFY(!tab().hasData());
        QVERIFY(tab().failed());
        QCOMPARE(tab().errorText(), QStringLiteral("Không tải được nguyên liệu"));

        tab().reload();
        QTRY_VERIFY_WITH_TIMEOUT(tab().hasData(), 5000);
        QVERIFY(!tab().failed());
        sandbox::scriptReply("GET", QStringLiteral("/api/menu/stations"), Json{{"error", "Mất kết nối CSDL"}}, 0, 500);
        tab().reload();
        QTRY_VERIFY_WITH_TIMEOUT(tab().failed(), 5000);
        QCOMPARE(tab().errorText(), QStringLiteral("Mất kết nối CSDL"));
        QCOMPARE(tab().items()->rowCount(), 59);
        QCOMPARE(tab().stations().size(), 5);
    }

    // Each switch sends the opposite of the loaded state, shows its toast and reloads.
    void theSwitches_data()
    {
        QTest::addColumn<QString>("itemId");
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("sell off") << "m-cf-den" << "available" << "/api/menu/m-cf-den/availability"
                                  << QByteArray(R"({"available":false})") << QStringList{"Đã tắt món"};
        QTest::newRow("sell on") << "m-bun-cha" << "available" << "/api/menu/m-bun-cha/availability"
                                 << QByteArray(R"({"available":true})") << QStringList{"Đã bật món"};
        QTest::newRow("hide") << "m-cf-den" << "hidden" << "/api/menu/m-cf-den/hide"
                              << QByteArray(R"({"hidden":true})") << QStringList{"Đã ẩn món"};
        QTest::newRow("show") << "m-dau-phong" << "hidden" << "/api/menu/m-dau-phong/hide"
                              << QByteArray(R"({"hidden":false})") << QStringList{"Đã hiện món"};
        QTest::newRow("dine-in off") << "m-cf-den" << "dineIn" << "/api/menu/m-cf-den/channels"
                                     << QByteArray(R"({"available_dine_in":false})") << QStringList{};
        QTest::newRow("takeaway off") << "m-cf-den" << "takeaway" << "/api/menu/m-cf-den/channels"
                                      << QByteArray(R"({"available_takeaway":false})") << QStringList{};
    }
    void theSwitches()
    {
        QFETCH(QString, itemId);
        QFETCH(QString, which);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, toasts);
        openPanel();
        const int reads = manageReads();
        // Slow enough that the second press meets the busy row.
        sandbox::delayRoute("POST", path, 300);
        auto press = [&] {
            if (which == u"available")
                tab().toggleAvailability(itemId);
            else if (which == u"hidden")
                tab().toggleHidden(itemId);
            else if (which == u"dineIn")
                tab().toggleDineIn(itemId);
            else
                tab().toggleTakeaway(itemId);
        };
        press();
        QVERIFY(tab().isBusy(itemId));
        const int row = menuStateRowOf(*tab().items(), itemId);
        QVERIFY(tab().items()->data(tab().items()->index(row), MenuItemListModel::BusyRole).toBool());
        press();
        QTRY_VERIFY_WITH_TIMEOUT(!tab().isBusy(itemId), 5000);
        const QList<Json> sent = sandbox::logged("POST", path);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(menuStateDump(sandbox::bodyOf(sent[0])), menuStateDump(Json::parse(body.toStdString())));
        QCOMPARE(m_banners->titles(), toasts);
        QCOMPARE(manageReads(), reads + 1);
        // The reloaded row shows the server's new state.
        const AdminMenuItem *item = menuStateItem(tab(), itemId);
        const Json expected = Json::parse(body.toStdString());
        if (which == u"available")
            QCOMPARE(item->available, expected["available"].get<bool>());
        else if (which == u"hidden")
            QCOMPARE(item->hidden, expected["hidden"].get<bool>());
        else if (which == u"dineIn")
            QCOMPARE(item->availableDineIn, false);
        else
            QCOMPARE(item->availableTakeaway, false);
    }

    // A refused switch: the server's text as an error toast, the row as loaded, free again.
    void aRefusedSwitchKeepsTheRow()
    {
        openPanel();
        const int reads = manageReads();
        sandbox::scriptReply("POST", QStringLiteral("/api/menu/m-cf-den/availability"),
                             Json{{"error", "Món đang có trong đơn chờ bếp"}}, 0, 409);
        tab().toggleAvailability(QStringLiteral("m-cf-den"));
        QTRY_VERIFY_WITH_TIMEOUT(!tab().isBusy(QStringLiteral("m-cf-den")), 5000);
        QCOMPARE(m_banners->titles(), QStringList{"Món đang có trong đơn chờ bếp"});
        QVERIFY(m_banners->banners[0].isError);
        QCOMPARE(manageReads(), reads);
        QVERIFY(menuStateItem(tab(), QStringLiteral("m-cf-den"))->available);
    }

    // The switch landed but the reload after it failed: the failure is said, and the row shows what
    // the server took (off sale), not the state loaded before.
    void aFailedReloadAfterASwitchIsSaid()
    {
        openPanel();
        sandbox::scriptReply("GET", QStringLiteral("/api/menu/manage"), Json{{"error", "Máy chủ bận"}}, 0, 503);
        tab().toggleAvailability(QStringLiteral("m-cf-den"));
        QTRY_VERIFY_WITH_TIMEOUT(!tab().isBusy(QStringLiteral("m-cf-den")), 5000);
        QCOMPARE(m_banners->titles(), (QStringList{"Đã tắt món", "Máy chủ bận"}));
        QVERIFY(m_banners->banners[1].isError);
        QVERIFY(!menuStateItem(tab(), QStringLiteral("m-cf-den"))->available);
        const int row = menuStateRowOf(*tab().items(), QStringLiteral("m-cf-den"));
        QVERIFY(row >= 0);
    }

    // Filtering by a category that another manager then deleted: the next load shows every category
    // and says so, instead of an empty list under "Tất cả nhóm".
    void aFilteredCategoryDeletedFallsBackToAll()
    {
        openPanel();
        tab().setCategoryFilter(QStringLiteral("cat-banh"));
        const int filtered = tab().items()->rowCount();
        QVERIFY(filtered > 0);
        runTask(m_api->management().deleteCategory(QStringLiteral("cat-banh"), QStringLiteral("8642")));
        tab().reload();
        QTRY_VERIFY_WITH_TIMEOUT(!tab().loading(), 5000);
        QTRY_COMPARE(tab().categoryFilter(), QString());
        QVERIFY(tab().items()->rowCount() > filtered);
        QCOMPARE(m_banners->titles(), QStringList{"Nhóm đang lọc không còn nữa; đang hiện tất cả nhóm"});
    }

    // Delete: the PIN prompt names the item; cancelled sends nothing; the server's answer decides the
    // toast, and a confirmed delete takes the row away without a reload.
    void deleting_data()
    {
        QTest::addColumn<QString>("itemId");
        QTest::addColumn<QVariant>("pin");
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<bool>("gone");
        QTest::newRow("cancelled") << "m-latte" << QVariant() << QStringList{} << false;
        QTest::newRow("deleted") << "m-latte" << QVariant(QStringLiteral("8642")) << QStringList{"Đã xóa món"} << true;
        QTest::newRow("archived") << "m-pho-bo" << QVariant(QStringLiteral("8642"))
                                  << QStringList{"Đã lưu trữ món (đã có order)"} << true;
        QTest::newRow("wrong PIN") << "m-latte" << QVariant(QStringLiteral("1357"))
                                   << QStringList{"Mã PIN không đúng hoặc không có quyền sửa thực đơn"} << false;
    }
    void deleting()
    {
        QFETCH(QString, itemId);
        QFETCH(QVariant, pin);
        QFETCH(QStringList, toasts);
        QFETCH(bool, gone);
        openPanel();
        const int reads = manageReads();
        const QString name = menuStateItem(tab(), itemId)->name;
        if (pin.isValid())
            m_dialogs->answer(ManagerPinDialogState::kKey, pin);
        else
            m_dialogs->dismiss(ManagerPinDialogState::kKey);
        const QString path = QStringLiteral("/api/menu/") + itemId + QStringLiteral("/delete");
        tab().deleteItem(itemId);
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->asked.size(), 1, 5000);
        QCOMPARE(m_dialogs->asked[0].state[QStringLiteral("message")].toString(),
                 QStringLiteral("Xóa món ăn \"") + name + QStringLiteral("\". Cần PIN Manager hoặc Admin."));
        if (pin.isValid())
            QTRY_COMPARE_WITH_TIMEOUT(m_banners->titles(), toasts, 5000);
        // A later request marks the end: nothing else was sent on its behalf.
        runTask(m_api->getJson(QStringLiteral("/api/zones"), QStringLiteral("x")));
        QCOMPARE(m_banners->titles(), toasts);
        QCOMPARE(sandbox::logged("POST", path).size(), pin.isValid() ? 1 : 0);
        QCOMPARE(menuStateRowOf(*tab().items(), itemId) < 0, gone);
        QCOMPARE(menuStateItem(tab(), itemId) == nullptr, gone);
        QCOMPARE(manageReads(), reads);
    }

    // The dialogs end with true after a change (the panel reloads), false without one, or nothing
    // when dismissed (no reload, even after changes).
    void dialogsDecideTheReload_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<int>("reloads");
        for (const QString &key : {QString(MenuStationsDialogState::kKey), QString(MenuCategoriesDialogState::kKey)}) {
            QTest::addRow("%s changed", qPrintable(key)) << key << QVariant(true) << 1;
            QTest::addRow("%s unchanged", qPrintable(key)) << key << QVariant(false) << 0;
            QTest::addRow("%s dismissed", qPrintable(key)) << key << QVariant() << 0;
        }
    }
    void dialogsDecideTheReload()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, answer);
        QFETCH(int, reloads);
        openPanel();
        const int reads = manageReads();
        if (answer.isValid())
            m_dialogs->answer(key, answer);
        else
            m_dialogs->dismiss(key);
        if (key == MenuStationsDialogState::kKey)
            tab().openStations();
        else
            tab().openCategories();
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->asked.size(), 1, 5000);
        QCOMPARE(m_dialogs->asked[0].key, key);
        if (reloads)
            QTRY_COMPARE_WITH_TIMEOUT(manageReads(), reads + reloads, 5000);
        runTask(m_api->getJson(QStringLiteral("/api/zones"), QStringLiteral("x")));
        QTRY_VERIFY(!tab().loading());
        QCOMPARE(manageReads(), reads + reloads);
    }

    // An id is one path segment whatever it holds: it reaches no other route (the server answers that
    // it knows no such id) and nothing changes.
    void idsStayOnePathSegment_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("wirePath");
        const QString wire = QStringLiteral("m-cf-den%2Fhide%3Fx%3D1%20%23");
        QTest::newRow("availability") << "availability" << "/api/menu/" + wire + "/availability";
        QTest::newRow("hide") << "hide" << "/api/menu/" + wire + "/hide";
        QTest::newRow("channels") << "channels" << "/api/menu/" + wire + "/channels";
        QTest::newRow("delete") << "delete" << "/api/menu/" + wire + "/delete";
        QTest::newRow("station") << "station" << "/api/menu/stations/" + wire + "/update";
        QTest::newRow("category update") << "category" << "/api/categories/" + wire + "/update";
        QTest::newRow("category delete") << "category delete" << "/api/categories/" + wire + "/delete";
    }
    void idsStayOnePathSegment()
    {
        QFETCH(QString, call);
        QFETCH(QString, wirePath);
        const QString id = QStringLiteral("m-cf-den/hide?x=1 #");
        ApiServiceManagementApi &api = m_api->management();
        int status = 0;
        try {
            if (call == u"availability")
                runTask(api.setMenuAvailability(id, false));
            else if (call == u"hide")
                runTask(api.setMenuHidden(id, true));
            else if (call == u"channels")
                runTask(api.setMenuChannels(id, false, std::nullopt));
            else if (call == u"delete")
                runTask(api.deleteMenuItem(id, QStringLiteral("8642")));
            else if (call == u"station")
                runTask(api.updateProductionStation(id, Json{{"active", false}}));
            else if (call == u"category")
                runTask(api.updateCategory(id, Json{{"name", "X"}, {"security_pin", "8642"}}));
            else
                runTask(api.deleteCategory(id, QStringLiteral("8642")));
        } catch (const ApiException &e) {
            status = e.statusCode;
        }
        QCOMPARE(status, 404);
        QCOMPARE(sandbox::requestLines().last(), QStringLiteral("POST ") + wirePath);
        const Json menu = runTask(api.getMenuManage());
        for (const Json &item : menu["items"]) {
            if (item["id"] == "m-cf-den")
                QCOMPARE(menuStateDump(item["hidden"]) + menuStateDump(item["available"]), QStringLiteral("falsetrue"));
        }
    }

    // Closed while a switch is on its way: nothing applies, no toast.
    void closedWhileASwitchRuns()
    {
        openPanel();
        sandbox::delayRoute("POST", QStringLiteral("/api/menu/m-cf-den/availability"), 300);
        FinishedCalls calls;
        tab().toggleAvailability(QStringLiteral("m-cf-den"));
        const int reads = manageReads();
        tab().close();
        QTRY_COMPARE_WITH_TIMEOUT(sandbox::logged("POST", QStringLiteral("/api/menu/m-cf-den/availability")).size(), 1, 5000);
        // The switch's answer has come.
        QVERIFY(calls.waitFor(QStringLiteral("POST"), QStringLiteral("/api/menu/m-cf-den/availability"), 1));
        QCOMPARE(m_banners->titles(), QStringList{});
        QCOMPARE(manageReads(), reads);
    }
};

QTEST_MAIN(TestMenuTabState)
#include "tst_menu_tab_state.moc"
