// ctest-label: integration
// The item form against the sandbox: what it opens with, the whole body read back from the server's
// request log, stored option groups keeping their mode, types and prices, the keyed rows, refusals of
// unreadable numbers before any PIN, one save for a double press, a lost reply read back, closing
// during a save, the translations dialog and the picture upload with its 20 MiB limit.
#include "api_client.h"
#include "l10n.h"
#include "menu_item_form_state.h"
#include "menu_tab_state.h"
#include "menu_translations_dialog_state.h"
#include "platform/file_actions.h"
#include "platform/machine_interfaces.h"
#include "screens/settings/staff_test_session.h"
#include "services/api/management_api.h"
#include "support/finished_calls.h"
#include "widgets/dialogs/search_pick_field_state.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>

#include <functional>
#include <QtTest/QTest>

using testjson::js;

namespace {

// Answers the file picker with a path set by the test instead of opening a window. An empty
// optional plays the part of a person who chooses nothing.
struct MenuFormPickedFile : FileDialogs {
    std::optional<QString> path;
    // The path is read when the picker is asked, so a test can change it between two picks on the
    // same object.
    QCoro::Task<std::optional<QString>> pickOne(QString, QList<FileFilter>) override { co_return path; }
};

// The cast is unchecked: the caller must know that the model holds this row type and that the
// index exists. The row belongs to the model, so the pointer is good only while the row stays in
// it.
MenuOptionGroupRow *menuFormGroup(MenuItemFormState &form, int i)
{
    return static_cast<MenuOptionGroupRow *>(form.groups()->rows().at(i));
}

MenuOptionChoiceRow *menuFormChoice(MenuOptionGroupRow *group, int i)
{
    return static_cast<MenuOptionChoiceRow *>(group->choices()->rows().at(i));
}

// Encodes a small picture in memory. The tests use it whole, cut short as a broken file, and as
// the front part of a very large one.
QByteArray menuFormPicture(const char *format)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return buffer.data();
}

// Reads the key through the property system, so the same helper serves the list of groups and the
// choices within a group.
QStringList menuFormKeys(MenuFormRowListModel *model)
{
    QStringList out;
    for (QObject *row : model->rows())
        out << row->property("key").toString();
    return out;
}

} // namespace

// Tests build the form's arguments with argsFor(), make the form with formFor(), act on it as its
// view would, and wait for finished() or a message. Dialogs are answered through m_dialogs,
// messages are collected in m_staffToasts, and the outcome is read from the sandbox's request log
// or from its menu.
class TestMenuItemFormState : public QObject, protected StaffTestSession
{
    Q_OBJECT

    MenuManageData m_menu;
    // argsFor() refills these lists on each call, so they describe the menu as it was when the
    // latest arguments were built.
    QList<Json> m_stations;
    QList<IngredientRef> m_ingredients;

    // What the menu panel hands the form, from the sandbox's menu.
    MenuItemFormArgs argsFor(const QString &itemId = {})
    {
        m_menu = MenuManageData::fromJson(runTask(m_api->management().getMenuManage()));
        // The test object outlives a single test, so without clearing, the rows of an earlier call
        // would still be in the list.
        m_stations.clear();
        for (const Json &s : runTask(m_api->management().getProductionStations()))
            m_stations.append(s);
        m_ingredients.clear();
        for (const Json &i : runTask(m_api->management().getIngredients()))
            m_ingredients.append(IngredientRef::fromJson(i));
        MenuItemFormArgs args;
        args.categories = m_menu.categories;
        args.items = m_menu.items;
        args.ingredients = m_ingredients;
        args.stations = m_stations;
        args.serverUrl = sandbox::baseUrl();
        // The form gets the dish's raw JSON as well as the parsed items, because the raw row also
        // holds fields that it does not edit but must send back.
        args.stored = storedJson(itemId);
        // Clearing the log comes last, after the fetches above and after whatever the test saved
        // before. Tests can then take entry 0 of the log as the form's own request.
        sandbox::clearRequests();
        return args;
    }
    // Returns a copy of the row exactly as the server sends it, or a null JSON value if no dish
    // has this id.
    Json storedJson(const QString &id)
    {
        const Json menu = runTask(m_api->management().getMenuManage());
        for (const Json &row : menu["items"]) {
            // The lookup with a default gives an empty text for a row without an id, where plain
            // access would not cope with the absent key.
            if (row.value("id", std::string()) == id.toStdString())
                return row;
        }
        return nullptr;
    }
    // Another owner's save of the dish, straight to the server.
    void saveOnServer(const QString &id, const std::function<void(Json &)> &change)
    {
        // The whole row is read again right before the change, so the save carries the server's
        // current version of the dish and leaves the other fields as they are.
        Json body = storedJson(id);
        change(body);
        body["security_pin"] = "8642";
        runTask(m_api->management().updateMenuItem(id, body));
    }
    // The arguments are taken by value, so a test can pass the same set to two forms, or alter its
    // own copy and build another form from it.
    std::unique_ptr<MenuItemFormState> formFor(MenuItemFormArgs args)
    {
        return std::make_unique<MenuItemFormState>(*m_api, *m_shell, std::move(args));
    }
    // Gives the bodies sent to one path. The default path is that of a new dish; a changed dish is
    // saved under its own path, which the caller has to name.
    QList<Json> sentItems(const QString &path = QStringLiteral("/api/menu"))
    {
        QList<Json> out;
        for (const Json &entry : sandbox::logged("POST", path))
            out.append(sandbox::bodyOf(entry));
        return out;
    }
    // Reads the dish as the server has it now, which tells a save that took effect from one that
    // was merely sent. An unknown id gives a default item, so the comparison in the test fails.
    AdminMenuItem storedItem(const QString &id)
    {
        const Json menu = runTask(m_api->management().getMenuManage());
        for (const Json &row : menu["items"]) {
            if (row.value("id", std::string()) == id.toStdString())
                return AdminMenuItem::fromJson(row);
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failed check in this function makes Qt Test skip the whole class, so no test runs
        // without its temporary folder.
        QVERIFY(m_dir.isValid());
        useSandboxHome();
    }
    void init()
    {
        // The sandbox is reset before the session is opened, so the session starts against the
        // server's fresh state and not the previous test's.
        sandbox::reset();
        openStaffSession();
        L10n::setLocale(QStringLiteral("vi"));
        // The key counter is shared by all forms in the process; tests that expect exact keys,
        // such as g1 and o2, need it at its start.
        MenuItemFormRules::RowKeys::resetCounter();
    }
    void cleanup()
    {
        // The picker is set for the whole process. Qt Test runs cleanup() after a failed test too,
        // so a picker from one test does not reach the next.
        Machine::setFileDialogs(nullptr);
        releaseSignIn();
    }

    // A new item: VAT 8, SLA 10, the first category, the first active station.
    void opensNew()
    {
        MenuItemFormArgs args = argsFor();
        // The first station is inactive, so it must be neither preselected nor offered: one choice
        // remains, and it is "bar".
        args.stations = {Json{{"code", "grill"}, {"name", "Nướng"}, {"active", 0}},
                         Json{{"code", "bar"}, {"name", "Bar"}, {"active", 1}}};
        auto form = formFor(args);
        QCOMPARE(form->title(), QStringLiteral("Thêm món mới"));
        QCOMPARE(form->vatRate(), QStringLiteral("8"));
        QCOMPARE(form->sla(), QStringLiteral("10"));
        QVERIFY(form->priceIncludesVat());
        // argsFor() kept the menu it handed over, which lets the form's default be compared with
        // the first category of the same list.
        QCOMPARE(form->categoryId(), m_menu.categories.first().id);
        QCOMPARE(form->station(), QStringLiteral("bar"));
        QCOMPARE(form->stationChoices().size(), 1);
        QCOMPARE(form->schedMode(), QStringLiteral("always"));
        QCOMPARE(form->start(), QStringLiteral("00:00"));
        QCOMPARE(form->end(), QStringLiteral("23:59"));
        QCOMPARE(form->translations().size(), 5);
        // With no price typed, the preview shows 0đ and not an empty text.
        QCOMPARE(form->pvPrice(), QStringLiteral("0đ"));

        // Without categories nothing can be preselected. The form still opens, and the gap is
        // reported when the person saves.
        args.categories.clear();
        form = formFor(args);
        QCOMPARE(form->categoryId(), QString());
        form->setName(QStringLiteral("Phở"));
        form->confirm();
        QTRY_VERIFY(!m_staffToasts.isEmpty());
        QCOMPARE(m_staffToasts.last(), std::make_pair(QStringLiteral("Cần nhập tên món và chọn nhóm"), true));
        // No dialog was asked for, so the check of the name and category runs before the PIN is
        // requested.
        QVERIFY(m_dialogs->asked.isEmpty());
    }

    // A category not among the given ones stays with the item, unchosen on screen.
    void keepsCategoryNotListed()
    {
        MenuItemFormArgs args = argsFor(QStringLiteral("m-tra-dao"));
        // The dish still belongs to this category on the server; only the list given to the form
        // lacks it.
        args.categories.removeIf([](const AdminCategory &c) { return c.id == QLatin1String("cat-tra"); });
        auto form = formFor(args);
        QCOMPARE(form->categoryId(), QStringLiteral("cat-tra"));
        // The index -1 means that no entry is marked, while the id itself is kept. Falling back to
        // the first entry would move the dish without anyone having chosen that.
        QCOMPARE(form->categoryIndex(), -1);
        QSignalSpy finished(form.get(), &DialogState::finished);
        // The answer is laid ready before confirm(), because the PIN dialog is asked for as part
        // of the save.
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        form->confirm();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0], QVariant(true));
        QCOMPARE(sentItems(QStringLiteral("/api/menu/m-tra-dao/update"))[0]["category_id"], Json("cat-tra"));
    }

    // Everything typed, read back from the server's log: trims, Vietnamese numbers, SLA fallback,
    // the schedule as chosen, five translations, and one request for three presses.
    void createsWholeBody()
    {
        auto form = formFor(argsFor());
        QSignalSpy finished(form.get(), &DialogState::finished);
        form->setCode(QStringLiteral(" BB01 "));
        form->setName(QStringLiteral("  Bún bò Huế "));
        form->setPrice(QStringLiteral("65.000"));
        form->setVatRate(QStringLiteral("8,5"));
        form->setPriceIncludesVat(false);
        form->setEmoji(QStringLiteral(" 🍜"));
        // A word in place of a number does not stop the save: the waiting time falls back to 10 in
        // the body below.
        form->setSla(QStringLiteral("mười"));
        form->setDescription(QStringLiteral(" Nước dùng sả "));
        form->setIngredients(QStringLiteral("bún, ,thịt bò ,"));
        form->setAllergens(QStringLiteral("cua"));
        form->chooseCategory(QStringLiteral("cat-mon-nuoc"));
        form->chooseStation(QStringLiteral("kitchen"));
        form->chooseScheduleMode(QStringLiteral("weekly"));
        form->setStart(QStringLiteral("06:00 "));
        form->setEnd(QStringLiteral("14:00"));
        // A second toggle takes a day away again: after 5, 1, 3 and 5, the days left are 1 and 3.
        form->toggleDay(QStringLiteral("5"));
        form->toggleDay(QStringLiteral("1"));
        form->toggleDay(QStringLiteral("3"));
        form->toggleDay(QStringLiteral("5"));
        form->chooseScheduleMode(QStringLiteral("always")); // times and days still go
        form->setAvailableTakeaway(false);
        form->setShownOnTablet(false);
        form->addRecipeLine();
        auto *line = static_cast<MenuRecipeRow *>(form->recipe()->rows().at(0));
        line->pick()->setValue(QStringLiteral("ing-banh-pho"));
        // The row takes its ingredient from the picked signal, which the field's view would
        // normally cause. Other tests emit it without setting the value first.
        emit line->pick()->picked(QStringLiteral("ing-banh-pho"));
        line->setQty(QStringLiteral("0,5"));
        form->addRecipeLine(); // no ingredient: dropped
        form->addGroup();
        MenuOptionGroupRow *group = menuFormGroup(*form, 0);
        group->setName(QStringLiteral(" Đồ uống "));
        group->setPosition(QStringLiteral("bottom"));
        group->setMax(QStringLiteral("1"));
        // A new group already contains one empty choice, so there is a row at index 0. Picking a
        // dish also gives the choice that dish's name, which appears in the body below.
        emit menuFormChoice(group, 0)->pick()->picked(QStringLiteral("m-tra-dao"));
        // The tax is added because the price was marked as not including it: 65000 × 1.085 =
        // 70525.
        QCOMPARE(form->pvPrice(), QStringLiteral("70.525đ"));

        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        // The delayed reply keeps the save running long enough for the third press to fall into
        // it.
        sandbox::delayRoute("POST", QStringLiteral("/api/menu"), 200);
        form->confirm();
        // The second press comes straight after the first, and the third once saving() is true.
        // Neither may ask for another PIN or send another request.
        form->confirm();
        QTRY_VERIFY(form->saving());
        form->confirm();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0], QVariant(true));
        // One PIN dialog for three presses; its text names the dish with the blanks already
        // trimmed.
        QCOMPARE(askedDialogs(), QStringList{ManagerPinDialogState::kKey});
        QCOMPARE(askedMessage(0), QStringLiteral("Tạo món mới \"Bún bò Huế\"."));
        const QList<Json> sent = sentItems();
        QCOMPARE(sent.size(), 1);
        // "self_order_hidden" is the reverse of the form's switch, so hiding the dish on the
        // tablet sends true. The group took key number 1 and its first choice number 2, hence g1
        // and o2.
        QCOMPARE(sent[0], js(R"({"code": "BB01", "name": "Bún bò Huế", "price": 65000, "vat_rate": 8.5,
            "price_includes_vat": false, "emoji": "🍜", "sla_minutes": 10, "image": "", "description": "Nước dùng sả",
            "translations": {"vi": {"name": "", "description": ""}, "en": {"name": "", "description": ""},
              "zh": {"name": "", "description": ""}, "ja": {"name": "", "description": ""}, "ko": {"name": "", "description": ""}},
            "category_id": "cat-mon-nuoc", "station": "kitchen", "ingredients": ["bún", "thịt bò"], "allergens": ["cua"],
            "hidden": false, "available_dine_in": true, "available_takeaway": false,
            "schedule": {"mode": "always", "start": "06:00", "end": "14:00", "days": ["1", "3"], "date": ""},
            "recipe": [{"inventory_item_id": "ing-banh-pho", "qty": 0.5}], "self_order_hidden": true,
            "option_groups": [{"key": "g1", "name": "Đồ uống", "position": "bottom", "mode": "combo", "min": 0, "max": 1,
              "options": [{"key": "o2", "name": "Trà đào cam sả", "ref_item_id": "m-tra-dao"}]}],
            "security_pin": "8642"})"));
    }

    // The round trip: a dish whose option groups and recipe lines hold shapes the form does not edit,
    // saved with only its price changed, keeps every group, option and line exactly as stored.
    void roundTripKeepsStoredShapes_data()
    {
        // An empty groups column skips the preparing save altogether, whereas "[]" does run it and
        // empties the list. The last row uses that to test recipe lines alone.
        QTest::addColumn<QString>("groups"); // "" keeps the fixture's
        QTest::addColumn<QString>("recipe");
        QTest::newRow("the fixture's note and priced groups") << "" << "";
        QTest::newRow("an option sold out") << R"([{"key": "duong", "name": "Đường", "position": "bottom", "mode": "note",
            "min": 0, "max": 1, "options": [{"key": "100", "name": "100% đường", "price": 0},
            {"key": "0", "name": "Không đường", "price": 0, "available": false}]}])" << "[]";
        QTest::newRow("an option priced by sale_price") << R"([{"key": "top", "name": "Topping", "mode": "price", "min": 0,
            "max": 2, "options": [{"key": "tc", "name": "Trân châu", "sale_price": 8000}]}])" << "[]";
        QTest::newRow("keys the form does not know") << R"([{"key": "x", "name": "Kèm", "position": "middle", "mode": "combo",
            "min": 0, "max": 0, "extra": {"a": 1}, "options": [{"key": "o1", "name": "Món cũ", "ref_item_id": "m-gone", "type": "free"}]}])"
            << "[]";
        // The same ingredient appears on two lines with different quantities, so lines must be
        // kept one by one and not merged by ingredient.
        QTest::newRow("recipe quantities as stored") << "[]" << R"([{"inventory_item_id": "ing-banh-pho", "qty": 0.3333333},
            {"inventory_item_id": "ing-banh-pho", "qty": 1e-7, "unit": "kg"}])";
    }
    void roundTripKeepsStoredShapes()
    {
        QFETCH(QString, groups);
        QFETCH(QString, recipe);
        if (!groups.isEmpty()) {
            saveOnServer(QStringLiteral("m-cf-den"), [&](Json &body) {
                body["option_groups"] = Json::parse(groups.toStdString());
                body["recipe"] = Json::parse(recipe.toStdString());
            });
        }
        // Read after the preparing save, so the comparison starts from what the server really
        // stored and not from the text in the table.
        const Json before = storedJson(QStringLiteral("m-cf-den"));
        auto form = formFor(argsFor(QStringLiteral("m-cf-den")));
        form->setPrice(QStringLiteral("27.000"));
        QSignalSpy finished(form.get(), &DialogState::finished);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        form->confirm();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0], QVariant(true));
        // The preparing save went to this same path, but argsFor() has cleared the log since, so
        // entry 0 is the form's request.
        const Json sent = sentItems(QStringLiteral("/api/menu/m-cf-den/update"))[0];
        // The form returns the version mark it was opened with. That is how the server can refuse
        // a save based on an older state, as twoOwnersOnOneDish() shows.
        QCOMPARE(sent["updated_at"], before["updated_at"]);
        const Json after = storedJson(QStringLiteral("m-cf-den"));
        // The new price proves that the save took effect; without this check, unchanged groups and
        // lines could also mean that nothing was stored.
        QCOMPARE(after["price"], Json(27000));
        QCOMPARE(after["option_groups"], before["option_groups"]);
        QCOMPARE(after["recipe"], before["recipe"]);
    }

    // A stored priced option that links no item shows its own price, from "sale_price" when it has no "price".
    void storedOptionsShowTheirPrice()
    {
        saveOnServer(QStringLiteral("m-cf-den"), [](Json &body) {
            body["option_groups"] = js(R"([{"key": "top", "name": "Topping", "mode": "price", "min": 0, "max": 2,
                "options": [{"key": "tc", "name": "Trân châu", "sale_price": 8000}, {"key": "l", "name": "Size L", "price": 5000}]}])");
        });
        auto form = formFor(argsFor(QStringLiteral("m-cf-den")));
        MenuOptionGroupRow *group = menuFormGroup(*form, 0);
        // The choice links to no dish, so it is recognised by its stored name and kept, where a
        // new choice without a link would be dropped.
        QVERIFY(menuFormChoice(group, 0)->keptByName());
        // The price stands without grouping dots here, unlike the preview's "70.525đ".
        QCOMPARE(menuFormChoice(group, 0)->priceText(), QStringLiteral("8000đ"));
        QCOMPARE(menuFormChoice(group, 1)->priceText(), QStringLiteral("5000đ"));
    }

    // Keys: new rows start past the stored ones; removing a middle row keeps the others' texts;
    // removing the last choice leaves one empty choice with a new key.
    void keyedRows()
    {
        MenuItemFormArgs args = argsFor(QStringLiteral("m-pho-bo"));
        // The groups are replaced in the arguments alone. The form reads them from there, so the
        // server's copy of the dish need not match.
        args.stored["option_groups"] = js(R"([{"key": "g4", "name": "Kèm", "mode": "combo",
            "options": [{"key": "o6", "name": "Trà đào cam sả", "ref_item_id": "m-tra-dao"}]}])");
        auto form = formFor(args);
        form->addGroup();
        form->addGroup();
        form->addGroup();
        // Each new group takes two numbers, one for itself and one for its empty choice. The
        // stored keys reach 6, so the groups get 7, 9 and 11, and the choices 8, 10 and 12.
        QCOMPARE(menuFormKeys(form->groups()), (QStringList{"g4", "g7", "g9", "g11"}));
        menuFormGroup(*form, 1)->setName(QStringLiteral("A"));
        menuFormGroup(*form, 2)->setName(QStringLiteral("B"));
        menuFormGroup(*form, 3)->setName(QStringLiteral("C"));
        // Rows are removed by key and not by position. The group named "C" moves up from index 3
        // to 2 and must bring its own text along.
        form->removeGroup(QStringLiteral("g9"));
        QCOMPARE(menuFormKeys(form->groups()), (QStringList{"g4", "g7", "g11"}));
        QCOMPARE(menuFormGroup(*form, 2)->name(), QStringLiteral("C"));

        MenuOptionGroupRow *stored = menuFormGroup(*form, 0);
        // The stored choice has no price of its own; the amount shown comes from the dish it links
        // to.
        QCOMPARE(menuFormChoice(stored, 0)->priceText(), QStringLiteral("39000đ"));
        form->removeChoice(QStringLiteral("g4"), QStringLiteral("o6"));
        // A group keeps at least one choice row. The replacement is a fresh row with the next
        // number, 13, and not the old one emptied, so its former link and key are gone.
        QCOMPARE(menuFormKeys(stored->choices()), QStringList{"o13"});
        QCOMPARE(menuFormChoice(stored, 0)->draft().refItemId, QString());
        QVERIFY(!menuFormChoice(stored, 0)->linked());

        // The item itself is never offered as a choice of its own groups.
        for (const SearchPickOption &option : menuFormChoice(stored, 0)->pick()->options())
            QVERIFY(option.value != QLatin1String("m-pho-bo"));
    }

    // Numbers that cannot be read are refused with a word, before any PIN; nothing is sent.
    void refusesUnreadable_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("message");
        // Each row has one unreadable number and one good one, so the message shows which check
        // refused the form.
        QTest::newRow("decimal price") << "100.5" << "1" << "Giá phải là số tiền, ví dụ 45000 hoặc 45.000";
        QTest::newRow("unreadable quantity") << "100.000" << "một" << "Số lượng nguyên liệu phải là số, ví dụ 0,5";
    }
    void refusesUnreadable()
    {
        QFETCH(QString, price);
        QFETCH(QString, qty);
        QFETCH(QString, message);
        auto form = formFor(argsFor());
        form->setName(QStringLiteral("Phở"));
        form->setPrice(price);
        form->addRecipeLine();
        auto *line = static_cast<MenuRecipeRow *>(form->recipe()->rows().at(0));
        emit line->pick()->picked(QStringLiteral("ing-banh-pho"));
        line->setQty(qty);
        form->confirm();
        QTRY_VERIFY(!m_staffToasts.isEmpty());
        QCOMPARE(m_staffToasts.last(), std::make_pair(message, true));
        // Both lists must be empty: the numbers are checked before the PIN is asked for, and a
        // refused form sends no request.
        QVERIFY(m_dialogs->asked.isEmpty());
        QVERIFY(sentItems().isEmpty());
    }

    // A refused save keeps the form open with its values; a cancelled PIN sends nothing.
    void failedSaveKeepsForm()
    {
        auto form = formFor(argsFor(QStringLiteral("m-pho-bo")));
        QSignalSpy finished(form.get(), &DialogState::finished);
        m_dialogs->dismiss(ManagerPinDialogState::kKey);
        form->confirm();
        QTRY_COMPARE(m_dialogs->asked.size(), 1);
        // The absence of a request cannot be polled for, so the test waits a little to give a
        // wrongly sent one time to reach the log.
        QTest::qWait(50);
        QVERIFY(sentItems(QStringLiteral("/api/menu/m-pho-bo/update")).isEmpty());
        // This PIN gets past the dialog but is refused by the server, so the failure arrives as a
        // reply to a request that was really sent.
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("1357")); // not a menu editor
        form->confirm();
        QTRY_VERIFY(!m_staffToasts.isEmpty());
        QCOMPARE(m_staffToasts.last(), std::make_pair(QStringLiteral("Mã PIN không đúng hoặc không có quyền sửa thực đơn"), true));
        // finished() closes the form, so it must not have been emitted. The saving mark must be
        // off again as well, or the person could not try once more.
        QCOMPARE(finished.size(), 0);
        QVERIFY(!form->saving());
        QCOMPARE(form->name(), QStringLiteral("Phở bò tái"));
    }

    // A create whose reply was lost: the form reads the menu back, finds the item and ends saved,
    // without sending it again.
    void lostReplyReadBack()
    {
        auto form = formFor(argsFor());
        QSignalSpy finished(form.get(), &DialogState::finished);
        form->setName(QStringLiteral("Phở cuốn"));
        form->setPrice(QStringLiteral("55000"));
        // The server carries out the request and only its answer is lost, so the dish exists
        // although the form has seen an error.
        sandbox::script({{"method", "POST"}, {"path", "/api/menu"}, {"drop_reply", true}});
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        form->confirm();
        // The time limit is long because the client first has to notice the lost answer and then
        // read the menu.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished[0][0], QVariant(true));
        // One request in the log shows that the form found the dish by reading and did not create
        // it a second time.
        QCOMPARE(sentItems().size(), 1);
    }

    // A create whose reply was lost while the read-back could not tell either: the next "Tạo món"
    // sends the same request under the same key (no second PIN), and the server makes one dish.
    void lostReplyRetriedIsOneDish()
    {
        auto form = formFor(argsFor());
        QSignalSpy finished(form.get(), &DialogState::finished);
        form->setName(QStringLiteral("Phở cuốn"));
        form->setPrice(QStringLiteral("55000"));
        sandbox::script({{"method", "POST"}, {"path", "/api/menu"}, {"drop_reply", true}});
        // The read-back fails too, so the form cannot know whether the dish was made. It has to
        // report the failure and stay open.
        sandbox::scriptReply("GET", QStringLiteral("/api/menu/manage"), js(R"({"error": "Bận"})"), 0, 503);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        form->confirm();
        QTRY_VERIFY_WITH_TIMEOUT(!m_staffToasts.isEmpty(), 20000);
        // A press during a running save is ignored, so the second one has to wait until this mark
        // is off.
        QTRY_VERIFY(!form->saving());
        QCOMPARE(finished.size(), 0);
        form->confirm();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished[0][0], QVariant(true));
        // One PIN dialog for two requests: the repeat reuses what was confirmed the first time.
        QCOMPARE(askedDialogs(), QStringList{ManagerPinDialogState::kKey});
        const QList<Json> sent = sandbox::logged("POST", QStringLiteral("/api/menu"));
        QCOMPARE(sent.size(), 2);
        // The equal key lets the server recognise the second request as a repeat of the first.
        // With a new key the same body would be a second dish.
        QCOMPARE(sent[0]["headers"]["idempotency-key"], sent[1]["headers"]["idempotency-key"]);
        int made = 0;
        // Counting the dishes on the server is the real test, since the log shows two requests in
        // any case.
        const Json menu = runTask(m_api->management().getMenuManage());
        for (const Json &row : menu["items"])
            made += row.value("name", std::string()) == "Phở cuốn";
        QCOMPARE(made, 1);
    }

    // Two managers on one dish, as two forms against one server: the second save is refused, its form
    // then shows the other's version with its own edits on it and says what changed; saved again, both
    // edits stand. When both changed the price, the second's price is kept and named.
    void twoOwnersOnOneDish_data()
    {
        QTest::addColumn<QString>("secondPrice"); // "" leaves the price alone
        QTest::addColumn<int>("finalPrice");
        QTest::addColumn<QString>("noticeHas");
        // The first form changes the price and the second the name. Nothing clashes, so the second
        // form takes over 70000 and the notice names the price as the field that changed.
        QTest::newRow("different fields") << "" << 70000 << "Món vừa được người khác lưu (Giá)";
        // Both forms change the price. The second person's 68000 stays in the field, and the
        // notice says that the two edits met.
        QTest::newRow("both the price") << "68000" << 68000 << "Cả hai cùng sửa: Giá";
    }
    void twoOwnersOnOneDish()
    {
        QFETCH(QString, secondPrice);
        QFETCH(int, finalPrice);
        QFETCH(QString, noticeHas);
        // Both forms are built from one set of arguments and so hold the same version of the dish.
        // The first save makes that version old, and this is what the second save runs into.
        const MenuItemFormArgs args = argsFor(QStringLiteral("m-pho-bo"));
        auto first = formFor(args);
        auto second = formFor(args);
        QSignalSpy firstDone(first.get(), &DialogState::finished);
        QSignalSpy secondDone(second.get(), &DialogState::finished);
        first->setPrice(QStringLiteral("70000"));
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        first->confirm();
        QTRY_COMPARE(firstDone.size(), 1);

        second->setName(QStringLiteral("Phở bò tái lăn"));
        if (!secondPrice.isEmpty())
            second->setPrice(secondPrice);
        // The PIN answer is set again before each save that asks for one.
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        second->confirm();
        QTRY_VERIFY(!second->notice().isEmpty());
        // The notice can appear while the save is still winding up, so the end of the save is
        // awaited before the form is examined and used again.
        QTRY_VERIFY(!second->saving());
        QCOMPARE(secondDone.size(), 0);
        QVERIFY2(second->notice().contains(noticeHas), qPrintable(second->notice()));
        // Bringing in the other person's version must not undo what was typed here.
        QCOMPARE(second->name(), QStringLiteral("Phở bò tái lăn"));
        QCOMPARE(second->price(), QString::number(finalPrice));
        QCOMPARE(storedItem(QStringLiteral("m-pho-bo")).price.toInt(), 70000); // the refused save changed nothing

        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        // The same press that was refused now succeeds, because the form has meanwhile taken over
        // the newer version of the dish.
        second->confirm();
        QTRY_COMPARE(secondDone.size(), 1);
        const AdminMenuItem stored = storedItem(QStringLiteral("m-pho-bo"));
        QCOMPARE(stored.name, QStringLiteral("Phở bò tái lăn"));
        QCOMPARE(stored.price.toInt(), finalPrice);
        // The dish's option group has to come through both saves and the merge between them.
        QCOMPARE(stored.optionGroups.size(), 1);
    }

    // Closed while the save runs: the request goes on, its outcome is neither shown nor answered.
    void closedDuringSave()
    {
        auto form = formFor(argsFor(QStringLiteral("m-pho-bo")));
        QSignalSpy finished(form.get(), &DialogState::finished);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        // The reply is an error that comes after 300 ms, which leaves time to close the form while
        // the request is still under way.
        sandbox::scriptReply("POST", QStringLiteral("/api/menu/m-pho-bo/update"), js(R"({"error": "Lỗi máy chủ"})"), 300, 500);
        // Created before the save starts, so that it cannot miss the end of the call it is meant
        // to observe.
        FinishedCalls calls;
        form->confirm();
        QTRY_VERIFY(form->saving());
        form->cancel();
        QTRY_COMPARE(sandbox::logged("POST", QStringLiteral("/api/menu/m-pho-bo/update")).size(), 1);
        // Its refusal has come.
        QVERIFY(calls.waitFor(QStringLiteral("POST"), QStringLiteral("/api/menu/m-pho-bo/update"), 1));
        QCOMPARE(finished.size(), 1);
        // An invalid value means closed without a result, whereas a save answers true. finished()
        // came once, from the closing, and the late reply added no second one.
        QVERIFY(!finished[0][0].isValid());
        QVERIFY(m_staffToasts.isEmpty());
    }

    // The menu panel opens the form through the registered opener with its lists, and reloads only
    // after a save: a form closed without one (also while its save ran) changes nothing.
    void menuPanelHandOff()
    {
        MenuTabState tab(*m_api, *m_shell);
        QVERIFY(tab.formAvailable());
        tab.reload();
        QTRY_VERIFY_WITH_TIMEOUT(tab.hasData(), 10000);
        QTRY_VERIFY(!tab.loading());
        // The list's own first load is removed from the log, so any later read of the menu is a
        // reload caused by the form.
        sandbox::clearRequests();
        m_dialogs->dismiss(MenuItemFormState::kKey);
        tab.openForm(QStringLiteral("m-pho-bo"));
        QTRY_COMPARE(m_dialogs->asked.size(), 1);
        // The panel hands over the chosen dish, so the form opens with its name and in edit mode.
        // Without an id, as further down, it opens for a new dish.
        QCOMPARE(m_dialogs->asked[0].state.value(QStringLiteral("name")).toString(), QStringLiteral("Phở bò tái"));
        QCOMPARE(m_dialogs->asked[0].state.value(QStringLiteral("isEdit")).toBool(), true);
        // A reload that should not happen can only be waited for, so the test gives it 100 ms to
        // show up in the log.
        QTest::qWait(100);
        QVERIFY(sandbox::logged("GET", QStringLiteral("/api/menu/manage")).isEmpty());
        // The dialog answers true as a finished save would. No dish is really saved, so the reload
        // that follows is caused by the answer alone.
        m_dialogs->answer(MenuItemFormState::kKey, true);
        tab.openForm();
        QTRY_COMPARE(m_dialogs->asked.size(), 2);
        QCOMPARE(m_dialogs->asked[1].state.value(QStringLiteral("isEdit")).toBool(), false);
        QTRY_COMPARE(sandbox::logged("GET", QStringLiteral("/api/menu/manage")).size(), 1);
    }

    // A form closed while its save runs: when the save lands, the list reloads all the same, so the
    // dish opened again shows the saved price (and its version).
    void closedDuringSaveReloadsTheList()
    {
        MenuTabState tab(*m_api, *m_shell);
        tab.reload();
        QTRY_VERIFY_WITH_TIMEOUT(tab.hasData(), 10000);
        QTRY_VERIFY(!tab.loading());
        sandbox::clearRequests();
        // The panel's own hand-off, kept: the form is made here so it can be closed mid-save.
        std::optional<MenuItemFormArgs> handed;
        // The opener is shared by the whole process, so the registered one is kept in order to put
        // it back afterwards.
        const MenuItemForms::Opener registered = MenuItemForms::opener();
        // This opener opens nothing: it stores the arguments the panel hands over and answers
        // false, like a form closed without a save. The answer itself therefore causes no reload.
        MenuItemForms::setOpener([&handed](ApiService &, AppShell &, MenuItemFormArgs args) -> QCoro::Task<bool> {
            handed = std::move(args);
            co_return false;
        });
        tab.openForm(QStringLiteral("m-pho-bo"));
        // The registered opener returns before the arguments have been awaited, which relies on
        // openForm() having taken the replacement by the time it returns.
        MenuItemForms::setOpener(registered);
        QTRY_VERIFY(handed.has_value());
        // The form is made from the panel's own arguments and not from argsFor(), since the way
        // back to the panel's list has to come with them.
        auto form = formFor(*handed);
        form->setPrice(QStringLiteral("70000"));
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        sandbox::delayRoute("POST", QStringLiteral("/api/menu/m-pho-bo/update"), 400);
        form->confirm();
        // The form is closed once the request has reached the server and while the 400 ms delay
        // still holds back the reply.
        QTRY_COMPARE(sandbox::logged("POST", QStringLiteral("/api/menu/m-pho-bo/update")).size(), 1);
        form->cancel();
        // The form has already been closed, so this one read of the menu is caused by the save
        // landing afterwards.
        QTRY_COMPARE_WITH_TIMEOUT(sandbox::logged("GET", QStringLiteral("/api/menu/manage")).size(), 1, 5000);
        QTRY_VERIFY(!tab.loading());
        // The 0 stays if the dish is not in the list, so a lost dish fails the check just as an
        // old price does.
        int price = 0;
        for (const AdminMenuItem &item : tab.data()->items) {
            if (item.id == QLatin1String("m-pho-bo"))
                price = item.price.toInt();
        }
        QCOMPARE(price, 70000);
    }

    // The translations hand-off: the dialog's answer replaces them, a cancel keeps them.
    void translationsHandOff()
    {
        auto form = formFor(argsFor(QStringLiteral("m-cf-den")));
        // Languages stand in the fixed order vi, en, zh, ja, ko, so index 1 is English and index 3
        // Japanese.
        QCOMPARE(form->translations()[1].second.name, QStringLiteral("Iced black coffee"));
        m_dialogs->dismiss(MenuTranslationsDialogState::kKey);
        form->openTranslations();
        QTRY_COMPARE(m_dialogs->asked.size(), 1);
        // A cancelled dialog leaves no sign to poll for, so a short wait gives a wrong change time
        // to show.
        QTest::qWait(20);
        QCOMPARE(form->translations()[1].second.name, QStringLiteral("Iced black coffee"));
        // The script acts on the real dialog state in place of a person. The cast is right because
        // the key above belongs to this kind of dialog.
        m_dialogs->script(MenuTranslationsDialogState::kKey, [](DialogState &state) {
            auto &dialog = static_cast<MenuTranslationsDialogState &>(state);
            dialog.setName(QStringLiteral("ja"), QStringLiteral(" アイスコーヒー "));
            dialog.confirm();
        });
        form->openTranslations();
        // The name was typed with blanks around it and comes back trimmed. The other languages
        // must be unchanged, although the dialog's answer replaces the whole list.
        QTRY_COMPARE(form->translations()[3].second.name, QStringLiteral("アイスコーヒー"));
        QCOMPARE(form->translations()[0].second.name, QStringLiteral("Cà phê đen đá"));
        QCOMPARE(form->translations()[1].second.name, QStringLiteral("Iced black coffee"));
    }

    // The dialog: "vi" from the item where empty, a partial reply changes only its languages, a
    // reply entry without a description empties it, a failure keeps the fields.
    void translationsDialog()
    {
        // Three different cases: Vietnamese has a name but no description, French is not one of
        // the form's languages, and Korean is complete.
        MenuItemFormRules::Translations given{{QStringLiteral("vi"), {QStringLiteral("Cà phê"), QString()}},
                                              {QStringLiteral("fr"), {QStringLiteral("Café"), QString()}},
                                              {QStringLiteral("ko"), {QStringLiteral("커피"), QStringLiteral("진한")}}};
        MenuTranslationsDialogState dialog(m_api->management(), *m_shell, QStringLiteral("Cà phê đen"),
                                           QStringLiteral("Pha phin"), given);
        // The given name wins over the item's own "Cà phê đen"; only the empty description is
        // filled from the item.
        QCOMPARE(dialog.value()[0].second.name, QStringLiteral("Cà phê"));
        QCOMPARE(dialog.value()[0].second.description, QStringLiteral("Pha phin"));
        // French is dropped and the languages not given are added, which brings the list to its
        // five fixed entries.
        QCOMPARE(dialog.value().size(), 5);
        dialog.setName(QStringLiteral("en"), QStringLiteral(" Black coffee "));
        dialog.setDescription(QStringLiteral("en"), QStringLiteral("Strong"));
        sandbox::scriptReply("POST", QStringLiteral("/api/menu/translate"),
                             js(R"({"en": {"name": "Black coffee"}, "zh": {"name": "黑咖啡", "description": "滴滤"}, "ko": "x"})"));
        dialog.autoTranslate();
        // The mark is already on when the call returns, before the event loop has run.
        QVERIFY(dialog.translating());
        QTRY_VERIFY(!dialog.translating());
        const Json asked = sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/menu/translate"))[0]);
        // The request sends the item's own name, not the differing Vietnamese entry in the dialog,
        // together with the current translations in trimmed form.
        QCOMPARE(asked["name"], Json("Cà phê đen"));
        QCOMPARE(asked["translations"]["en"]["name"], Json("Black coffee"));
        const MenuItemFormRules::Translations after = dialog.value();
        // "Strong" is gone, because a language in the reply is replaced as a whole. Keeping the
        // old description would leave it beside a name that it was not written for.
        QCOMPARE(after[1].second.description, QString());
        QCOMPARE(after[2].second.name, QStringLiteral("黑咖啡"));
        // The malformed Korean entry is passed over, so both earlier Korean texts stay.
        QCOMPARE(after[4].second.name, QStringLiteral("커피"));
        QCOMPARE(after[4].second.description, QStringLiteral("진한"));

        sandbox::scriptReply("POST", QStringLiteral("/api/menu/translate"), js(R"({"error": "Hết hạn mức dịch"})"), 0, 503);
        dialog.autoTranslate();
        QTRY_VERIFY(!m_staffToasts.isEmpty());
        QCOMPARE(m_staffToasts.last(), std::make_pair(QStringLiteral("Hết hạn mức dịch"), true));
        const MenuItemFormRules::Translations kept = dialog.value();
        // Each of the five languages is compared in name and description, so a failed call that
        // changed even one field would be noticed.
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(kept[i].second.name, after[i].second.name);
            QCOMPARE(kept[i].second.description, after[i].second.description);
        }
    }

    // 20 MiB exactly is uploaded, one byte more refused before reading; the MIME by name; a failed
    // upload keeps the address.
    void pictureUpload_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("uploaded");
        QTest::newRow("small HEIF") << "IMG_7.HEIF" << qint64(2048) << true;
        // The limit is inclusive: a file of exactly this size is still sent, and the next row
        // exceeds it by a single byte.
        QTest::newRow("exactly 20 MiB") << "big.jpg" << MenuItemFormRules::kImageMaxBytes << true;
        QTest::newRow("one byte more") << "big.jpg" << MenuItemFormRules::kImageMaxBytes + 1 << false;
    }
    void pictureUpload()
    {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(bool, uploaded);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A real picture of its kind at the front, the rest of the size sparse.
        file.write(name.endsWith(QLatin1String("HEIF")) ? QByteArray("\0\0\0\x18" "ftypheic" "\0\0\0\0mif1heic", 24)
                                                        : menuFormPicture("JPEG"));
        // Growing the file sets its size without writing the bytes one by one, so the large cases
        // stay quick to prepare. The picture at the front remains readable.
        QVERIFY(file.resize(size));
        file.close();
        auto picker = std::make_shared<MenuFormPickedFile>();
        picker->path = path;
        Machine::setFileDialogs(picker);
        auto form = formFor(argsFor(QStringLiteral("m-pho-bo")));
        const QString before = form->image();
        if (size > 1024 * 1024) // the server's side of a big picture is the sandbox's own test
            sandbox::scriptReply("POST", QStringLiteral("/api/menu/image-upload"), js(R"({"url": "/api/menu/images/big.jpg"})"));
        form->pickImage();
        // A file over the limit must leave no trace: a message, no request and the old address.
        // The test ends here because there is no upload to follow.
        if (!uploaded) {
            QTRY_VERIFY(!m_staffToasts.isEmpty());
            QCOMPARE(m_staffToasts.last(), std::make_pair(QStringLiteral("Ảnh tối đa 20MB"), true));
            QVERIFY(!form->uploading());
            QVERIFY(sandbox::logged("POST", QStringLiteral("/api/menu/image-upload")).isEmpty());
            QCOMPARE(form->image(), before);
            return;
        }
        // The start of the upload has to be seen before its end is awaited; otherwise the second
        // check could pass before anything had begun.
        QTRY_VERIFY(form->uploading());
        QTRY_VERIFY_WITH_TIMEOUT(!form->uploading(), 120000);
        // value(0) gives an empty entry when the list is empty, so building the failure text is
        // harmless in the good case.
        QVERIFY2(m_staffToasts.isEmpty(), qPrintable(m_staffToasts.value(0).first));
        const Json sent = sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/menu/image-upload"))[0]);
        QCOMPARE(sent["original_name"], Json(name.toStdString()));
        // The type follows the file's name, so the capital "HEIF" is sent as "image/heic".
        QCOMPARE(sent["mime_type"], Json(name.endsWith(QLatin1String("HEIF")) ? "image/heic" : "image/jpeg"));
        QVERIFY(form->image().startsWith(QStringLiteral("/api/menu/images/")));
        // The form keeps the address as the server gave it, relative to the server, and adds the
        // server's address just for showing the picture.
        QCOMPARE(form->imageUrl(), sandbox::baseUrl() + form->image());
    }

    // A file that does not open as a picture is refused with the reason, checked off the UI thread
    // before anything is uploaded; the address stays.
    void pictureThatIsNoPictureIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // Both files are called pho.png, so the name cannot tell them apart and the content
        // decides. One is no picture at all; the other begins like a PNG and breaks off, which
        // earns a different message.
        QTest::newRow("text named .png") << QByteArray("not a picture\n") << "Tệp này không phải ảnh, nên chưa tải lên";
        QTest::newRow("a broken png") << menuFormPicture("PNG").left(30) << "Ảnh bị hỏng, không mở được, nên chưa tải lên";
    }
    void pictureThatIsNoPictureIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("pho.png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        auto picker = std::make_shared<MenuFormPickedFile>();
        picker->path = file.fileName();
        Machine::setFileDialogs(picker);
        auto form = formFor(argsFor(QStringLiteral("m-pho-bo")));
        form->pickImage();
        QTRY_VERIFY(!m_staffToasts.isEmpty());
        QCOMPARE(m_staffToasts.last(), std::make_pair(message, true));
        QVERIFY(!form->uploading());
        // The file is refused on this machine: no upload request is in the log, and the dish keeps
        // the address it had.
        QVERIFY(sandbox::logged("POST", QStringLiteral("/api/menu/image-upload")).isEmpty());
        QCOMPARE(form->image(), QStringLiteral("/assets/menu/m-pho-bo.png"));
    }

    void pictureUploadFailureKeepsAddress()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("pho.png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(menuFormPicture("PNG"));
        file.close();
        auto picker = std::make_shared<MenuFormPickedFile>();
        picker->path = file.fileName();
        Machine::setFileDialogs(picker);
        auto form = formFor(argsFor(QStringLiteral("m-pho-bo")));
        QCOMPARE(form->image(), QStringLiteral("/assets/menu/m-pho-bo.png"));
        // The picture itself is good and the server refuses it, so this covers the failure after
        // sending, where the server's own text is shown.
        sandbox::scriptReply("POST", QStringLiteral("/api/menu/image-upload"), js(R"({"error": "Ổ đĩa máy chủ đầy"})"), 0, 507);
        form->pickImage();
        QTRY_VERIFY(!m_staffToasts.isEmpty());
        QCOMPARE(m_staffToasts.last(), std::make_pair(QStringLiteral("Ổ đĩa máy chủ đầy"), true));
        // The uploading mark must go off after a failure as well, and the old address must stay,
        // so that saving the form would not lose the dish's picture.
        QVERIFY(!form->uploading());
        QCOMPARE(form->image(), QStringLiteral("/assets/menu/m-pho-bo.png"));
        // No file chosen: nothing happens.
        picker->path.reset();
        // The message of the failed upload is removed, so that an empty list afterwards shows that
        // this second pick said nothing.
        m_staffToasts.clear();
        form->pickImage();
        QTest::qWait(50);
        QVERIFY(m_staffToasts.isEmpty());
        QVERIFY(!form->uploading());
    }
};

QTEST_MAIN(TestMenuItemFormState)
#include "tst_menu_item_form_state.moc"
