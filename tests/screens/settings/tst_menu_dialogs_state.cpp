// ctest-label: integration
// The menu panel's dialogs against the sandbox, signed in as the manager. Stations: a blank name
// sends nothing, Enter twice while a create runs sends one, "active" 0/1/true/false/missing shows as
// it should and a switch sends the boolean opposite, a rename sends the trimmed name and nothing when
// cancelled or blank. Categories: a PIN for each change (cancelled: nothing sent), the icon kept
// after an add, an edit with an empty name sending nothing, the tablet switch sent and shown. Both:
// "Đóng" ends with whether anything changed, a dismissal with nothing.
#include "menu_categories_dialog_state.h"
#include "menu_prompt_dialog_states.h"
#include "menu_stations_dialog_state.h"
#include "services/api/management_api.h"
#include "services/api_service.h"
#include "support/finished_calls.h"
#include "support/recording_notices.h"
#include "support/sandbox_sign_in.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

// Request bodies are compared as their whole JSON text, so a missing field, an extra one or a
// different type fails: the boolean true dumps as "true" and the number 1 as "1".
QString menuDialogDump(const Json &json) { return qstr(json.dump()); }

// Finds a shown entry by its id. An unknown id gives an empty map, which the delete checks rely on
// through isEmpty(). Reading a field of that empty map gives "" or false, so a check expecting
// false would also pass for an entry that is gone.
QVariantMap menuDialogEntry(const QVariantList &list, const QString &id)
{
    for (const QVariant &v : list) {
        if (v.toMap()[QStringLiteral("id")].toString() == id)
            return v.toMap();
    }
    return {};
}

} // namespace

// The dialog states are built directly, without a window. Prompts they open are answered by the
// scripted m_dialogs, and results are read in three places: the dialog's own list, the sandbox's
// request log and the banners. Each row starts from a reset server and a new sign-in, so counts of
// requests, prompts and banners start over with it.
class TestMenuDialogsState : public QObject, protected SandboxSignIn
{
    Q_OBJECT
    std::unique_ptr<BannerLog> m_banners;

    ApiServiceManagementApi &management() { return m_api->management(); }
    // Read anew from the server at each call. The tests use it both as the list a dialog starts
    // from and to count what the server holds afterwards; a dialog's own list does not follow
    // later calls.
    QList<Json> serverStations()
    {
        QList<Json> out;
        for (const Json &s : runTask(management().getProductionStations()))
            out.append(s);
        return out;
    }
    QList<AdminCategory> serverCategories()
    {
        return MenuManageData::fromJson(runTask(management().getMenuManage())).categories;
    }
    // A later request marks the end of whatever was started before it.
    void settle() { runTask(m_api->getJson(QStringLiteral("/api/zones"), QStringLiteral("x"))); }

private Q_SLOTS:
    // Runs once before the tests. A failed QVERIFY here makes Qt Test skip them all, so none runs
    // without a valid m_dir.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        useSandboxHome();
    }
    void init()
    {
        // Reset comes before the sign-in, so the session is opened on the fresh data and not on
        // what the previous row left.
        sandbox::reset();
        signInAtSandbox(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        // Made after the sign-in, so the exact title lists and banner counts below hold only what
        // the test itself caused.
        m_banners = std::make_unique<BannerLog>(m_shell->messenger());
    }
    void cleanup()
    {
        // The log goes first because it was built on the messenger of m_shell, which belongs to
        // the sign-in released next.
        m_banners.reset();
        releaseSignIn();
    }

    void addingAStation()
    {
        MenuStationsDialogState dialog(management(), *m_shell, serverStations());
        QCOMPARE(dialog.stations().size(), 5);
        // The blank check happens inside add() itself: adding() is still false straight after the
        // call. The single logged request further down also proves that neither blank name was
        // sent.
        for (const QString &blank : {QString(), QStringLiteral("   ")}) {
            dialog.editNewName(blank);
            dialog.add();
            QVERIFY(!dialog.adding());
        }
        // The 300 ms delay holds the first create open, so the second add() surely meets a dialog
        // that is still adding.
        sandbox::delayRoute("POST", QStringLiteral("/api/menu/stations"), 300);
        dialog.editNewName(QStringLiteral("  Bếp bánh "));
        dialog.add();
        QVERIFY(dialog.adding());
        dialog.add(); // Enter again while the first is on its way
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.adding(), 5000);
        // Four calls of add() so far, two with a blank name and two with a real one, must leave
        // exactly one request.
        const QList<Json> sent = sandbox::logged("POST", QStringLiteral("/api/menu/stations"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(menuDialogDump(sandbox::bodyOf(sent[0])), menuDialogDump((Json{{"name", "Bếp bánh"}})));
        QCOMPARE(dialog.stations().size(), 6);
        // The body held only the name, so the code was not sent by the dialog. The new station
        // goes to the end of the list.
        QCOMPARE(dialog.stations().last().toMap()[QStringLiteral("code")].toString(), QStringLiteral("bep_banh"));
        QCOMPARE(dialog.newName(), QString());
        QVERIFY(dialog.changed());

        // Refused: the server's text, the typed name kept, nothing added.
        dialog.editNewName(QStringLiteral("bếp bánh"));
        // The name differs from the station just made only in its first letter's case, and the
        // server still refuses it as a duplicate.
        dialog.add();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.adding(), 5000);
        // The whole list is compared, so this also shows that the successful create before it
        // raised no banner.
        QCOMPARE(m_banners->titles(), QStringList{"Trạm \"bếp bánh\" đã có"});
        QCOMPARE(dialog.newName(), QStringLiteral("bếp bánh"));
        QCOMPARE(dialog.stations().size(), 6);
    }

    // How "active" shows, and what a switch sends.
    void switchingAStation_data()
    {
        // Raw JSON text, so that 0 and false stay different inputs; the empty text leaves the
        // field out altogether, and such a station counts as active.
        QTest::addColumn<QByteArray>("active");
        QTest::addColumn<bool>("shown");
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("missing") << QByteArray() << true;
    }
    void switchingAStation()
    {
        QFETCH(QByteArray, active);
        QFETCH(bool, shown);
        Json station{{"id", "st-bar"}, {"code", "bar"}, {"name", "Quầy bar"}};
        if (!active.isEmpty())
            station["active"] = Json::parse(active.toStdString());
        // The dialog gets this one handmade station instead of the server's list, so what it sends
        // must follow from the "active" it was given. Row "0": shown as off, so the switch sends
        // true and the entry then holds 1.
        MenuStationsDialogState dialog(management(), *m_shell, {station});
        QCOMPARE(dialog.stations()[0].toMap()[QStringLiteral("active")].toBool(), shown);
        dialog.toggle(QStringLiteral("st-bar"));
        // changed() turns true only once the switch has been answered, so after this wait the log
        // and the replaced entry can both be read.
        QTRY_VERIFY_WITH_TIMEOUT(dialog.changed(), 5000);
        const QList<Json> sent = sandbox::logged("POST", QStringLiteral("/api/menu/stations/st-bar/update"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(menuDialogDump(sandbox::bodyOf(sent[0])), menuDialogDump((Json{{"active", !shown}})));
        // The server's reply replaces the entry (it answers 0 or 1).
        QCOMPARE(dialog.stations()[0].toMap()[QStringLiteral("active")].toBool(), !shown);
        // stations() gives the value for display, while stationList() keeps the server's JSON. The
        // dump shows that the reply's number was stored and not the boolean that was sent.
        QCOMPARE(menuDialogDump(dialog.stationList()[0]["active"]), QString::number(shown ? 0 : 1));
    }

    void renamingAStation_data()
    {
        // An invalid QVariant stands for a cancelled prompt. An empty sentName means that no
        // request may go out, which holds for the blank and the cancelled row alike.
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QString>("sentName");
        QTest::newRow("saved") << QVariant(QStringLiteral("  Quầy pha chế ")) << "Quầy pha chế";
        QTest::newRow("blank") << QVariant(QStringLiteral("   ")) << "";
        QTest::newRow("cancelled") << QVariant() << "";
    }
    void renamingAStation()
    {
        QFETCH(QVariant, answer);
        QFETCH(QString, sentName);
        MenuStationsDialogState dialog(management(), *m_shell, serverStations());
        if (answer.isValid())
            m_dialogs->answer(MenuTextPromptDialogState::kKey, answer);
        else
            m_dialogs->dismiss(MenuTextPromptDialogState::kKey);
        dialog.rename(QStringLiteral("st-bar"));
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->asked.size(), 1, 5000);
        // The prompt opens with the station's present name filled in, ready to be changed.
        QCOMPARE(m_dialogs->asked[0].state[QStringLiteral("text")].toString(), QStringLiteral("Quầy bar"));
        QCOMPARE(m_dialogs->asked[0].state[QStringLiteral("title")].toString(), QStringLiteral("Đổi tên trạm"));
        if (!sentName.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(dialog.changed(), 5000);
        // In the blank and cancelled rows there is no change to wait for. Once this later request
        // is through, a count of 0 means that nothing was sent, not that it was looked at too
        // early.
        settle();
        const QList<Json> sent = sandbox::logged("POST", QStringLiteral("/api/menu/stations/st-bar/update"));
        QCOMPARE(sent.size(), sentName.isEmpty() ? 0 : 1);
        QCOMPARE(dialog.changed(), !sentName.isEmpty());
        QCOMPARE(menuDialogEntry(dialog.stations(), QStringLiteral("st-bar"))[QStringLiteral("name")].toString(),
                 sentName.isEmpty() ? QStringLiteral("Quầy bar") : sentName);
    }

    // Each change of a category asks for the PIN; a cancelled prompt sends nothing and changes nothing.
    void categoryPinCancelled_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("add") << "add";
        QTest::newRow("edit") << "edit";
        QTest::newRow("delete") << "delete";
    }
    void categoryPinCancelled()
    {
        QFETCH(QString, action);
        MenuCategoriesDialogState dialog(management(), *m_shell, serverCategories());
        // Only the PIN prompt is dismissed. The edit dialog, which comes before it, gets a real
        // answer below, so an edit does reach the PIN step.
        m_dialogs->dismiss(ManagerPinDialogState::kKey);
        QString message;
        if (action == u"add") {
            dialog.editNewName(QStringLiteral("Lẩu"));
            dialog.add();
            message = QStringLiteral("Tạo danh mục \"Lẩu\".");
        } else if (action == u"edit") {
            m_dialogs->answer(MenuCategoryEditDialogState::kKey,
                              QVariantMap{{"id", "cat-tra"}, {"name", "Trà"}, {"icon", "🍵"}, {"hidden", false}});
            dialog.edit(QStringLiteral("cat-tra"));
            // The PIN message names the category as it is in the list, "Trà & Trà sữa", and not
            // with the name "Trà" just typed in the edit dialog.
            message = QStringLiteral("Cập nhật danh mục \"Trà & Trà sữa\".");
        } else {
            dialog.remove(QStringLiteral("cat-tra"));
            message = QStringLiteral("Xóa danh mục \"Trà & Trà sữa\".");
        }
        // Looks at the last prompt and not at the count: add and delete ask once, but an edit asks
        // twice, first for the new values and then for the PIN.
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialogs->asked.isEmpty() && m_dialogs->asked.last().key == ManagerPinDialogState::kKey,
                                 5000);
        QCOMPARE(m_dialogs->asked.last().state[QStringLiteral("message")].toString(), message);
        settle();
        // The prefix covers the create path as well as the paths below it, such as
        // "/api/categories/cat-tra/update", so one loop serves all three actions.
        for (const QString &line : sandbox::requestLines())
            QVERIFY2(!line.startsWith(QLatin1String("POST /api/categories")), qPrintable(line));
        QVERIFY(!dialog.changed());
        QCOMPARE(dialog.categories().size(), 9);
        // A cancelled PIN is silent: it is not reported as an error.
        QCOMPARE(m_banners->titles(), QStringList{});
    }

    void categoryChanges()
    {
        MenuCategoriesDialogState dialog(management(), *m_shell, serverCategories());

        // A blank name: no prompt at all.
        dialog.editNewName(QStringLiteral("  "));
        dialog.add();
        settle();
        QVERIFY(m_dialogs->asked.isEmpty());

        // Added: the name field empties, the icon stays for the next one.
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        dialog.editNewIcon(QStringLiteral(" 🍲 "));
        dialog.editNewName(QStringLiteral(" Lẩu "));
        dialog.add();
        QTRY_COMPARE_WITH_TIMEOUT(dialog.categories().size(), 10, 5000);
        // Name and icon are both trimmed for the request, and the PIN from the prompt travels in
        // the same body. The icon field itself keeps its spaces, as checked two lines down.
        QCOMPARE(menuDialogDump(sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/categories"))[0])), menuDialogDump((Json{{"name", "Lẩu"}, {"icon", "🍲"}, {"security_pin", "8642"}})));
        QCOMPARE(dialog.newName(), QString());
        QCOMPARE(dialog.newIcon(), QStringLiteral(" 🍲 "));
        QVERIFY(dialog.changed());
        QCOMPARE(m_banners->titles(), QStringList{"Đã tạo nhóm Lẩu"});

        // Edited with an empty name: nothing sent, nothing shown, no PIN asked.
        const int asked = int(m_dialogs->asked.size());
        m_dialogs->answer(MenuCategoryEditDialogState::kKey,
                          QVariantMap{{"id", "cat-tra"}, {"name", ""}, {"icon", "🍵"}, {"hidden", false}});
        dialog.edit(QStringLiteral("cat-tra"));
        // This wait ends as soon as the edit dialog has been asked for. The same count is
        // therefore checked again after settle(), when a PIN prompt would have had time to follow.
        QTRY_COMPARE_WITH_TIMEOUT(int(m_dialogs->asked.size()), asked + 1, 5000);
        settle();
        QCOMPARE(int(m_dialogs->asked.size()), asked + 1);
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/categories/cat-tra/update")).size(), 0);

        // Taken off the tablet: "self_order_hidden" true is sent and the entry shows it.
        QCOMPARE(menuDialogEntry(dialog.categories(), QStringLiteral("cat-tra"))[QStringLiteral("hidden")].toBool(), false);
        m_dialogs->answer(MenuCategoryEditDialogState::kKey,
                          QVariantMap{{"id", "cat-tra"}, {"name", "Trà"}, {"icon", "🍵"}, {"hidden", true}});
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        dialog.edit(QStringLiteral("cat-tra"));
        QTRY_COMPARE_WITH_TIMEOUT(sandbox::logged("POST", QStringLiteral("/api/categories/cat-tra/update")).size(), 1, 5000);
        // changed() has been true since the add above and can't serve as the signal here, so the
        // wait is on the entry itself.
        QTRY_VERIFY(menuDialogEntry(dialog.categories(), QStringLiteral("cat-tra"))[QStringLiteral("hidden")].toBool());
        QCOMPARE(menuDialogDump(sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/categories/cat-tra/update"))[0])), menuDialogDump((Json{{"name", "Trà"}, {"icon", "🍵"}, {"self_order_hidden", true}, {"security_pin", "8642"}})));
        QCOMPARE(menuDialogEntry(dialog.categories(), QStringLiteral("cat-tra"))[QStringLiteral("name")].toString(),
                 QStringLiteral("Trà"));

        // The seeded category hidden as 1 shows hidden too.
        QVERIFY(menuDialogEntry(dialog.categories(), QStringLiteral("cat-bia"))[QStringLiteral("hidden")].toBool());

        // Deleted; a refused delete keeps the entry and says why.
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("0000"));
        dialog.remove(QStringLiteral("cat-banh"));
        // The third banner: the first was for the added category, the second for the edit, and
        // this one for the wrong PIN.
        QTRY_COMPARE_WITH_TIMEOUT(m_banners->banners.size(), 3, 5000);
        QVERIFY(m_banners->banners.last().isError);
        QCOMPARE(menuDialogEntry(dialog.categories(), QStringLiteral("cat-banh")).isEmpty(), false);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        dialog.remove(QStringLiteral("cat-banh"));
        // An empty map means that the entry is no longer in the list.
        QTRY_VERIFY_WITH_TIMEOUT(menuDialogEntry(dialog.categories(), QStringLiteral("cat-banh")).isEmpty(), 5000);
        QCOMPARE(m_banners->titles().last(), QStringLiteral("Đã xóa nhóm"));
    }

    // "Đóng" ends with the changed flag; a dismissal with nothing, even after a change.
    // A create whose reply is lost, added again: the same request under the same key (a category's PIN
    // is not asked twice), and the server holds one record.
    void aLostCreateAddedAgainIsOneRecord_data()
    {
        QTest::addColumn<bool>("category");
        QTest::newRow("category") << true;
        QTest::newRow("station") << false;
    }
    void aLostCreateAddedAgainIsOneRecord()
    {
        QFETCH(bool, category);
        const QString path = category ? QStringLiteral("/api/categories") : QStringLiteral("/api/menu/stations");
        // Asks the server at each call, so the count at the end shows the records really held and
        // not the dialog's view of them.
        const auto count = [&] { return category ? serverCategories().size() : serverStations().size(); };
        const qsizetype before = count();
        // Only the dialog of the current row is made; the other pointer stays null, so each use
        // below has to check category first.
        std::unique_ptr<MenuCategoriesDialogState> categories;
        std::unique_ptr<MenuStationsDialogState> stations;
        if (category)
            categories = std::make_unique<MenuCategoriesDialogState>(management(), *m_shell, serverCategories());
        else
            stations = std::make_unique<MenuStationsDialogState>(management(), *m_shell, serverStations());
        // Types the name again before each attempt, so both requests carry the same content
        // whatever the failed one did to the field.
        const auto add = [&] {
            if (category) {
                categories->editNewName(QStringLiteral("Món cuốn"));
                categories->add();
            } else {
                stations->editNewName(QStringLiteral("Quầy cuốn"));
                stations->add();
            }
        };
        // Set before the first add(): that create reaches the server's log, but its reply never
        // reaches the app.
        sandbox::script({{"method", "POST"}, {"path", path.toStdString()}, {"drop_reply", true}});
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        add();
        // Waits up to 20 seconds, not the usual 5, because the app must first give up on the
        // missing reply before it can report the error.
        QTRY_COMPARE_WITH_TIMEOUT(m_banners->banners.size(), 1, 20000);
        QVERIFY(m_banners->banners.last().isError);
        // A station's add() does nothing while a create is still running, so the second attempt
        // has to wait until the first one has ended.
        if (!category)
            QTRY_VERIFY(!stations->adding());
        add();
        QTRY_COMPARE_WITH_TIMEOUT(sandbox::logged("POST", path).size(), 2, 5000);
        QTRY_VERIFY(category ? categories->changed() : stations->changed());
        const QList<Json> sent = sandbox::logged("POST", path);
        // The equal key marks the second request as a repeat of the first, which lets the server
        // hold one record instead of two.
        QCOMPARE(sent[0]["headers"]["idempotency-key"], sent[1]["headers"]["idempotency-key"]);
        // The category's PIN was asked for at the first attempt and is used again for the second.
        // A station's create asks for no PIN, hence 0.
        QCOMPARE(int(m_dialogs->asked.size()), category ? 1 : 0);
        QCOMPARE(count(), before + 1);
    }

    // Two managers on one category: the other changes its icon after this dialog read the list; this
    // one takes it off the tablet. Only that is laid on the server's copy: the new icon stays.
    void anEditKeepsAnotherManagersChange()
    {
        MenuCategoriesDialogState dialog(management(), *m_shell, serverCategories());
        // Sent straight through the API, past the dialog, so the list the dialog holds is now out
        // of date.
        runTask(management().updateCategory(QStringLiteral("cat-tra"),
                                            Json{{"name", "Trà"}, {"icon", "🫖"}, {"security_pin", "8642"}}));
        // The answer carries the icon 🧋 although the server now has 🫖. Sending the answer as it
        // stands would undo the other manager's change.
        m_dialogs->answer(MenuCategoryEditDialogState::kKey,
                          QVariantMap{{"id", "cat-tra"}, {"name", "Trà"}, {"icon", "🧋"}, {"hidden", true}});
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        dialog.edit(QStringLiteral("cat-tra"));
        // Two updates in the log: the direct one above and a single one from the dialog.
        QTRY_COMPARE_WITH_TIMEOUT(sandbox::logged("POST", QStringLiteral("/api/categories/cat-tra/update")).size(), 2, 5000);
        QTRY_VERIFY(dialog.changed());
        for (const AdminCategory &c : serverCategories()) {
            if (c.id == u"cat-tra") {
                QCOMPARE(c.icon, QStringLiteral("🫖"));
                QVERIFY(c.selfOrderHidden);
            }
        }
        // The dialog's own entry must take over the other manager's icon too, or it would go on
        // showing a value the server no longer has.
        QCOMPARE(menuDialogEntry(dialog.categories(), QStringLiteral("cat-tra"))[QStringLiteral("icon")].toString(),
                 QStringLiteral("🫖"));
    }

    void closeOrDismiss_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<bool>("dismiss");
        // An invalid QVariant is the dismissed result. It is not equal to QVariant(false), so a
        // caller can tell "closed, nothing changed" from "dismissed".
        QTest::addColumn<QVariant>("result");
        QTest::newRow("closed unchanged") << false << false << QVariant(false);
        QTest::newRow("closed after a change") << true << false << QVariant(true);
        QTest::newRow("dismissed after a change") << true << true << QVariant();
    }
    void closeOrDismiss()
    {
        QFETCH(bool, change);
        QFETCH(bool, dismiss);
        QFETCH(QVariant, result);
        MenuStationsDialogState stations(management(), *m_shell, serverStations());
        MenuCategoriesDialogState categories(management(), *m_shell, serverCategories());
        // The spies are attached before anything can end the dialogs, so each finished signal is
        // counted.
        QSignalSpy stationsEnded(&stations, &DialogState::finished);
        QSignalSpy categoriesEnded(&categories, &DialogState::finished);
        if (change) {
            stations.toggle(QStringLiteral("st-salad"));
            // Needed for the category only: its delete asks for the PIN, while a station's switch
            // does not.
            m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
            categories.remove(QStringLiteral("cat-banh"));
            // Both replies must be in before the dialogs end, since the result is taken from the
            // flag at that moment.
            QTRY_VERIFY_WITH_TIMEOUT(stations.changed() && categories.changed(), 5000);
        }
        if (dismiss) {
            stations.cancel();
            categories.cancel();
        } else {
            stations.close();
            categories.close();
        }
        QCOMPARE(stationsEnded.size(), 1);
        QCOMPARE(categoriesEnded.size(), 1);
        // The first index picks the emission, the second its argument, which is the dialog's
        // result.
        QCOMPARE(stationsEnded[0][0].value<QVariant>(), result);
        QCOMPARE(categoriesEnded[0][0].value<QVariant>(), result);
    }

    // A reply that arrives after the dialog ended changes nothing.
    void aReplyAfterTheEndChangesNothing()
    {
        MenuStationsDialogState dialog(management(), *m_shell, serverStations());
        // Keeps the reply back for 300 ms, so close() surely comes before it.
        sandbox::delayRoute("POST", QStringLiteral("/api/menu/stations"), 300);
        // Made before add(), so that it is already counting when the create finishes.
        FinishedCalls calls;
        dialog.editNewName(QStringLiteral("Bếp bánh"));
        dialog.add();
        dialog.close();
        // Closing the dialog doesn't call the create back: the request still reaches the server,
        // and only its effect on the dialog is dropped.
        QTRY_COMPARE_WITH_TIMEOUT(sandbox::logged("POST", QStringLiteral("/api/menu/stations")).size(), 1, 5000);
        // The reply has come.
        QVERIFY(calls.waitFor(QStringLiteral("POST"), QStringLiteral("/api/menu/stations"), 1));
        QCOMPARE(dialog.stations().size(), 5);
        QVERIFY(!dialog.changed());
        // A create answered in time empties this field, as addingAStation() shows. The text still
        // being there proves that the late reply was not applied.
        QCOMPARE(dialog.newName(), QStringLiteral("Bếp bánh"));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it;
// without that include the program would not link.
QTEST_MAIN(TestMenuDialogsState)
#include "tst_menu_dialogs_state.moc"
