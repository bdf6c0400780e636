// ctest-label: integration
// A permission taken away in the staff section reaches the till: the cashier cancels a line the
// kitchen has not started without anyone's PIN; the manager removes "void" from her account in the
// account sheet on another till; a cancel the server then refuses for want of a manager's PIN asks
// for it, and once the till hears of the change it asks before sending.
#include "bill_pane_state.h"
#include "l10n.h"
#include "pos_screen_state.h"
#include "screens/pos/text_prompt_dialog_state.h"
#include "services/api/pos_api.h"
#include "services/api/settings_api.h"
#include "services/socket_service.h"
#include "support/json_test_util.h"
#include "support/pos_screen_support.h"
#include "user_form_dialog_state.h"
#include "users_panel_state.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <QSignalSpy>
#include <QtTest/QTest>

using testjson::text;

class TestStaffPermissionsJourney : public QObject, protected PosScreenSession
{
    Q_OBJECT

    // A coffee sent to the kitchen (not started) on the table, and the bill of that table open.
    CartItemPtr sentCoffee(const QString &tableId)
    {
        Json items = Json::array();
        items.push_back({{"menu_item_id", "m-cf-sua"}, {"qty", 1}, {"note", ""}, {"mods", Json::array()}});
        const Json body = {{"table_id", sstr(tableId)}, {"source", "cashier"}, {"items", items}};
        const Json order = runTask(m_api->pos().createOrUpdateOrder(body));
        runTask(m_api->pos().confirmOrderItems(text(order["id"])));
        runTask(pos().loadFloor());
        for (const TableModel &t : pos().tables()) {
            if (t.id == tableId)
                runTask(pos().selectTable(t));
        }
        sandbox::clearRequests();
        return pos().cartCount() == 1 ? pos().cartLine(0) : CartItemPtr();
    }
    QStringList journeyAsked() const
    {
        QStringList keys;
        for (const auto &a : m_dialogs->asked)
            keys << a.key;
        return keys;
    }

    // The manager, at another till (her own session), gives Lan's account "void" or takes it away
    // in the account sheet.
    void managerSetsVoid(bool on)
    {
        const sandbox::Reply login = sandbox::request(
            "POST", QStringLiteral("/api/login"), {{"username", "quanly.hoa"}, {"pin", "8642"}, {"branch_id", "sala"}});
        ApiService managerApi(sandbox::baseUrl(), QStringLiteral("sala"), text(login.json["token"]));
        AppShell managerShell;
        auto managerDialogs = std::make_unique<ScriptedDialogHost>();
        ScriptedDialogHost &scripted = *managerDialogs;
        managerShell.setDialogHost(std::move(managerDialogs));
        UsersPanelState panel(managerApi, managerShell, nullptr);
        panel.reload();
        QTRY_VERIFY(!panel.loading() && panel.hasUsers());
        UserFormInput input;
        input.catalog = panel.catalog();
        input.roles = panel.roles();
        input.rolePerms = panel.rolePerms();
        for (const Json &account : panel.users()->rows()) {
            if (text(account["username"]) == QLatin1String("thungan.lan"))
                input.account = account;
        }
        QVERIFY(input.account);
        UserFormDialogState sheet(managerApi, managerShell, nullptr, input);
        QCOMPARE(sheet.editor()->selected().contains(QStringLiteral("void")), !on);
        sheet.editor()->toggle(QStringLiteral("void"));
        scripted.answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        QSignalSpy saved(&sheet, &DialogState::finished);
        sheet.confirm();
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(saved[0][0], QVariant(true));
    }
    QList<Json> cancelsOf(const CartItemPtr &line) const
    {
        return sandbox::logged("POST", QStringLiteral("/api/orders/items/") + line->id + QStringLiteral("/cancel"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        useSandboxHome();
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
    }
    void cleanupTestCase() { closePosScreen(); }

    void removedPermissionAsksForManagerPin()
    {
        openPosScreen(); // the cashier, Lan
        CartItemPtr line = sentCoffee(QStringLiteral("t-a6"));
        QVERIFY(line);
        QCOMPARE(line->status, QStringLiteral("new"));
        runTask(m_screen->bill()->cancelItem(line));
        QVERIFY(journeyAsked().isEmpty());
        QList<Json> cancels = cancelsOf(line);
        QCOMPARE(cancels.size(), 1);
        QVERIFY(!cancels[0]["json"].contains("pin"));

        // Taken away while Lan's till does not hear of it yet: her press goes out without a PIN, the
        // server asks for one, and the till asks the manager's PIN and sends the cancel again.
        managerSetsVoid(false);
        QVERIFY(m_scope->auth()->hasPermission(QStringLiteral("void")));
        line = sentCoffee(QStringLiteral("t-a7"));
        QVERIFY(line);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        m_dialogs->answer(TextPromptDialogState::kKey, QStringLiteral("Khách đổi ý"));
        runTask(m_screen->bill()->cancelItem(line));
        QCOMPARE(journeyAsked(), (QStringList{ManagerPinDialogState::kKey, TextPromptDialogState::kKey}));
        cancels = cancelsOf(line);
        QCOMPARE(cancels.size(), 2);
        QVERIFY(!cancels[0]["json"].contains("pin"));
        QCOMPARE(text(cancels[1]["json"]["pin"]), QStringLiteral("8642"));
        QCOMPARE(pos().cartCount(), 0);

        // With the till listening, a change on the manager's till reaches it at once: given back, no
        // question; taken away again, the PIN is asked before anything is sent.
        SocketService &live = SocketService::instance();
        live.connect(sandbox::baseUrl(), QStringLiteral("sala"), m_scope->auth()->token().value_or(QString()));
        QTRY_VERIFY_WITH_TIMEOUT(live.connected(), 5000);
        managerSetsVoid(true);
        QTRY_VERIFY_WITH_TIMEOUT(m_scope->auth()->hasPermission(QStringLiteral("void")), 5000);
        managerSetsVoid(false);
        QTRY_VERIFY_WITH_TIMEOUT(!m_scope->auth()->hasPermission(QStringLiteral("void")), 5000);
        m_dialogs->asked.clear();
        line = sentCoffee(QStringLiteral("t-a8"));
        QVERIFY(line);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        m_dialogs->answer(TextPromptDialogState::kKey, QStringLiteral("Khách đổi ý"));
        runTask(m_screen->bill()->cancelItem(line));
        QCOMPARE(journeyAsked(), (QStringList{ManagerPinDialogState::kKey, TextPromptDialogState::kKey}));
        QCOMPARE(m_dialogs->asked[0].state.value(QStringLiteral("message")).toString(),
                 QStringLiteral("Hủy món \"Cà phê sữa đá\". Cần PIN người có quyền hủy món."));
        cancels = cancelsOf(line);
        QCOMPARE(cancels.size(), 1);
        QCOMPARE(text(cancels[0]["json"]["pin"]), QStringLiteral("8642"));
        live.logoutDisconnect();
    }
};

QTEST_MAIN(TestStaffPermissionsJourney)
#include "tst_staff_permissions_journey.moc"
