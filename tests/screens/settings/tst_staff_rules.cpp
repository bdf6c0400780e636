// The staff section's rules and its permission checklist: the role a form opens on (an unknown stored
// role is kept and offered), the owner's every key, a stored "active" the form does not understand
// left alone, new PINs of exactly four digits, the saved body (no PIN when none was typed, keys
// sorted), the permission groups, "custom" only as the boolean true, and the avatar file rules.
#include "permission_editor_state.h"
#include "staff_rules.h"
#include "support/json_test_util.h"

#include <QtTest/QTest>

using testjson::js;

namespace {

// Keeps the list's order, so comparing the result checks which entries a group holds and also how
// they are sorted.
QStringList staffKeysOf(const QList<Json> &entries)
{
    QStringList out;
    for (const Json &e : entries)
        out << StaffRules::entryKey(e);
    return out;
}

// Builds a catalog from keys split at spaces, in the order written, each labelled with its key in
// upper case: "sell pay" gives sell/SELL and pay/PAY. Tests that care about catalog order depend
// on this order being kept.
QList<Json> staffCatalog(const char *keys)
{
    QList<Json> out;
    for (const QString &k : QString::fromUtf8(keys).split(u' ', Qt::SkipEmptyParts))
        out.append(Json{{"key", sstr(k)}, {"label", sstr(k.toUpper())}});
    return out;
}

} // namespace

// Qt Test pairs a slot ending in _data with the slot of the same name and runs that slot once per
// row, so a new case needs just a new row. The rules are called as plain functions on JSON and
// drafts; only the last test holds an object with state, the checklist.
class TestStaffRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // "stored" is the role saved on the account, empty for a new one; "role" is what the form
    // opens on, and "choices" is what it offers, in order. A stored role outside the list is
    // appended at the end.
    void initialRole_data()
    {
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("choices");
        const QStringList usual{"owner", "manager", "cashier"};
        QTest::newRow("new account: cashier") << usual << "" << "cashier" << usual;
        QTest::newRow("no cashier: the first role") << QStringList{"manager", "kitchen"} << "" << "manager"
                                                    << QStringList{"manager", "kitchen"};
        // The fallback role is not added to the choices: the form opens on cashier while offering
        // nothing. Only a stored role extends the list, as "bar" does two rows on.
        QTest::newRow("empty list: cashier, nothing offered") << QStringList{} << "" << "cashier" << QStringList{};
        QTest::newRow("stored role listed") << usual << "manager" << "manager" << usual;
        // Opening and saving must not move the account to another role.
        QTest::newRow("unknown stored role kept") << usual << "waiter" << "waiter"
                                                  << QStringList{"owner", "manager", "cashier", "waiter"};
        QTest::newRow("unknown role, empty list") << QStringList{} << "bar" << "bar" << QStringList{"bar"};
    }
    void initialRole()
    {
        QFETCH(QStringList, roles);
        QFETCH(QString, stored);
        QFETCH(QString, role);
        QFETCH(QStringList, choices);
        QList<Json> list;
        for (const QString &k : roles)
            list.append(Json{{"key", sstr(k)}, {"label", sstr(k)}});
        // Added for each row, so the "empty list" rows really pass one entry without a key. It
        // must neither be offered nor be taken as the first role.
        list.append(Json{{"label", "no key"}}); // skipped
        // The same stored role goes to both calls; that is what keeps an unlisted role both
        // selected and offered.
        QCOMPARE(StaffRules::initialRole(StaffRules::roleKeys(list), stored), role);
        QStringList offered;
        for (const auto &c : StaffRules::roleChoices(list, stored))
            offered << c.key;
        QCOMPARE(offered, choices);
    }

    // Checks the order of precedence: the owner gets the whole catalog, then comes the account's
    // own list if it is not empty or is marked customized, then the role's defaults, and a role
    // without defaults gives an empty set.
    void initialPerms()
    {
        const QList<Json> catalog = staffCatalog("sell pay void report.sales");
        const StaffRules::RolePermMap roles = StaffRules::rolePermMap(js(R"([
            {"key": "cashier", "perms": ["sell", "", 7]},
            {"key": "", "perms": ["x"]},
            {"key": "kitchen", "perms": "kds"},
            {"key": "cashier", "perms": ["sell", "pay"]}])"));
        // The count of 2 also shows that kitchen stays in the map with an empty set, rather than
        // being dropped for its malformed perms.
        QCOMPARE(roles.keys().size(), 2); // the empty key skipped
        QCOMPARE(roles.value(QStringLiteral("kitchen")), StaffRules::PermSet{}); // perms not a list
        QCOMPARE(roles.value(QStringLiteral("cashier")), (StaffRules::PermSet{"sell", "pay"})); // the later one
        // A single role object instead of a list gives no defaults at all; it is not read as a
        // list of one.
        QVERIFY(StaffRules::rolePermMap(js(R"({"key": "cashier"})")).isEmpty());

        const Json own = js(R"({"perms": ["void", ""]})");
        const Json none = js(R"({"perms": []})");
        // The account's own list, just "void", is passed over: an owner's rights come from the
        // catalog, whatever is stored.
        QCOMPARE(StaffRules::initialPerms(own, QStringLiteral("owner"), catalog, roles),
                 (StaffRules::PermSet{"sell", "pay", "void", "report.sales"}));
        // A list of its own replaces the role's defaults and is not joined with them: void alone,
        // without sell and pay. The empty string in the list is dropped.
        QCOMPARE(StaffRules::initialPerms(own, QStringLiteral("cashier"), catalog, roles), StaffRules::PermSet{"void"});
        // An empty list without the customized mark counts as "never set", so the role's defaults
        // apply. The mark is the sole difference from the next case, which has the same empty
        // list.
        QCOMPARE(StaffRules::initialPerms(none, QStringLiteral("cashier"), catalog, roles),
                 (StaffRules::PermSet{"sell", "pay"}));
        // Every right taken away: the account opens empty, not with its role's defaults.
        QCOMPARE(StaffRules::initialPerms(js(R"({"perms": [], "customized": true})"), QStringLiteral("cashier"), catalog,
                                          roles),
                 StaffRules::PermSet{});
        // With no account and a role missing from the map there is nothing to start from, so the
        // form opens with nothing ticked.
        QCOMPARE(StaffRules::initialPerms(std::nullopt, QStringLiteral("ghost"), catalog, roles), StaffRules::PermSet{});
    }

    // Another person's change kept: this person's additions and removals laid onto the fresh set.
    void mergePerms_data()
    {
        // "opened" is the set the form started with, "edited" what is ticked now, "fresh" what is
        // stored by then. The result is fresh, plus edited minus opened, minus opened minus
        // edited.
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("edited");
        QTest::addColumn<QStringList>("fresh");
        QTest::addColumn<QStringList>("merged");
        QTest::newRow("nothing changed here: the fresh set") << QStringList{"sell"} << QStringList{"sell"}
                                                             << QStringList{"sell", "void"} << QStringList{"sell", "void"};
        // Only pay was added here, so it joins the fresh {sell}. void is still ticked in the form,
        // but it was so at opening; that is no change made here, and its removal elsewhere stands.
        QTest::newRow("one added, one removed elsewhere") << QStringList{"sell", "void"} << QStringList{"sell", "void", "pay"}
                                                          << QStringList{"sell"} << QStringList{"pay", "sell"};
        // void was removed here and leaves the fresh {sell, void, refund}; refund, which the form
        // has not seen, survives. The expected lists are written sorted because the test compares
        // the sorted result.
        QTest::newRow("removed here, added elsewhere") << QStringList{"sell", "void"} << QStringList{"sell"}
                                                       << QStringList{"sell", "void", "refund"} << QStringList{"refund", "sell"};
        QTest::newRow("both removed the same") << QStringList{"void"} << QStringList{} << QStringList{} << QStringList{};
    }
    void mergePerms()
    {
        QFETCH(QStringList, opened);
        QFETCH(QStringList, edited);
        QFETCH(QStringList, fresh);
        QFETCH(QStringList, merged);
        const auto set = [](const QStringList &l) { return StaffRules::PermSet(l.cbegin(), l.cend()); };
        QCOMPARE(StaffRules::sorted(StaffRules::mergePerms(set(opened), set(edited), set(fresh))), merged);
    }

    // Each field is compared with its value at opening: a field changed in the form wins, an
    // untouched one takes the fresh value.
    void mergeDraft()
    {
        StaffRules::UserDraft opened;
        opened.name = QStringLiteral("Lan");
        opened.role = QStringLiteral("cashier");
        opened.lang = QStringLiteral("vi");
        opened.active = true;
        opened.perms = {"sell", "void"};
        // Starting from a copy makes every field count as untouched until it is assigned below.
        StaffRules::UserDraft edited = opened;
        edited.name = QStringLiteral("Nguyễn Lan");
        const Json fresh = js(R"({"name": "Lan", "role": "cashier", "lang": "en", "active": false, "avatar": "/a.png",
                                  "perms": ["sell"]})");
        StaffRules::UserDraft merged = StaffRules::mergeDraft(opened, edited, fresh);
        QCOMPARE(merged.name, QStringLiteral("Nguyễn Lan"));       // changed here
        QCOMPARE(merged.lang, QStringLiteral("en"));               // changed elsewhere
        QCOMPARE(merged.avatar, QStringLiteral("/a.png"));
        // Opened and edited both say true while the fresh account says false. Sending true would
        // undo the other person's switch; an unset value keeps the field out of the saved body, as
        // userBody below shows.
        QCOMPARE(merged.active, std::nullopt); // not switched here: left to the server
        // The ticks equal those at opening, so the removal of void made elsewhere is taken over.
        QCOMPARE(merged.perms, StaffRules::PermSet{"sell"});
        // A role changed here: its defaults replace the rights, whatever the fresh set holds.
        edited.role = QStringLiteral("waiter");
        edited.perms = {"sell", "pay"};
        merged = StaffRules::mergeDraft(opened, edited, fresh);
        QCOMPARE(merged.role, QStringLiteral("waiter"));
        QCOMPARE(merged.perms, (StaffRules::PermSet{"sell", "pay"}));
    }

    void activeRead_data()
    {
        // The values are JSON text: 1 is a number, while "1" with its quotes is a string.
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("read");
        using R = StaffRules::ActiveRead;
        QTest::newRow("true") << "true" << int(R::On);
        QTest::newRow("1") << "1" << int(R::On);
        // A number is judged by its value, so a 1 written as a decimal still reads as on.
        QTest::newRow("1.0") << "1.0" << int(R::On);
        QTest::newRow("text 1") << "\"1\"" << int(R::On);
        QTest::newRow("false") << "false" << int(R::Off);
        QTest::newRow("0") << "0" << int(R::Off);
        QTest::newRow("text 0") << "\"0\"" << int(R::Off);
        // What the row shows as locked but a save must not turn into false.
        QTest::newRow("text true") << "\"true\"" << int(R::Unknown);
        QTest::newRow("text yes") << "\"yes\"" << int(R::Unknown);
        QTest::newRow("2") << "2" << int(R::Unknown);
        QTest::newRow("absent") << "null" << int(R::Unknown);
    }
    void activeRead()
    {
        QFETCH(QString, value);
        QFETCH(int, read);
        QCOMPARE(int(StaffRules::readActive(Json::parse(value.toStdString()))), read);
    }

    void newPin_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("valid");
        QTest::newRow("123") << "123" << false;
        // The leading zero counts as a digit, so a PIN has to stay text: as a number, 0123 would
        // shrink to three digits.
        QTest::newRow("0123") << "0123" << true;
        QTest::newRow("trimmed") << " 0123 " << true;
        QTest::newRow("five") << "12345" << false;
        QTest::newRow("letter") << "12a4" << false;
        // These are digits to Unicode, and QChar::isDigit would accept them; the rule takes 0 to 9
        // alone.
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("١٢٣٤") << false;
        QTest::newRow("empty") << "" << false;
    }
    void newPin()
    {
        QFETCH(QString, pin);
        QFETCH(bool, valid);
        QCOMPARE(StaffRules::newPinValid(pin), valid);
    }

    void userBody()
    {
        const QList<Json> catalog = staffCatalog("sell audit.view void");
        StaffRules::UserDraft draft;
        draft.name = QStringLiteral("Lan");
        draft.username = QStringLiteral("lan");
        draft.role = QStringLiteral("cashier");
        draft.lang = QStringLiteral("vi");
        draft.perms = {QStringLiteral("sell"), QStringLiteral("audit.view"), QStringLiteral("Zed")};
        // The last argument is the PIN that confirms the save and goes out as security_pin. It is
        // separate from draft.pin, the account's own new PIN, which is sent as "pin" and is unset
        // here.
        Json body = StaffRules::userBody(draft, catalog, QStringLiteral("8642"));
        QCOMPARE(testjson::keysOf(body),
                 (QStringList{"name", "username", "avatar", "role", "lang", "perms", "security_pin"}));
        // Zed is not in the catalog and is still sent, so saving does not drop a right this
        // catalog does not know. Z (0x5A) sorts before a (0x61).
        QCOMPARE(body["perms"], js(R"(["Zed", "audit.view", "sell"])")); // code units: upper case first
        draft.pin = QStringLiteral("0123");
        // False is a value, not "unset": the key "active" now appears in the body, where the first
        // body had none.
        draft.active = false;
        body = StaffRules::userBody(draft, catalog, QStringLiteral("8642"));
        QCOMPARE(testjson::keysOf(body),
                 (QStringList{"name", "username", "avatar", "role", "lang", "active", "perms", "pin", "security_pin"}));
        QCOMPARE(body["active"], Json(false));
        draft.role = QStringLiteral("owner");
        // For an owner the draft's ticks are ignored and the whole catalog is sent, sorted; Zed
        // falls away because the catalog lacks it.
        QCOMPARE(StaffRules::userBody(draft, catalog, {})["perms"], js(R"(["audit.view", "sell", "void"])"));
    }

    void grouping()
    {
        // The keys are deliberately out of order, so that the three orderings checked below give
        // different results: sell stands before module.pos here but follows it in its group.
        const QList<Json> catalog = staffCatalog(
            "zeta.x export.data report.sales sell module.pos settings.warehouse reports warehouse.manage alpha.y");
        const QList<StaffRules::PermissionGroup> groups = StaffRules::groupCatalog(catalog);
        QStringList labels;
        QList<QStringList> keys;
        for (const auto &g : groups) {
            labels << g.label;
            keys << staffKeysOf(g.entries);
        }
        // Groups with nothing in the catalog are left out.
        QCOMPARE(labels, (QStringList{"Bán hàng", "Kho & thực đơn", "Báo cáo", "Cài đặt", "Khác"}));
        QCOMPARE(keys[0], (QStringList{"module.pos", "sell"}));                      // the table's order
        QCOMPARE(keys[1], (QStringList{"warehouse.manage", "settings.warehouse"}));
        QCOMPARE(keys[2], (QStringList{"report.sales", "reports"}));                // the catalog's order
        QCOMPARE(keys[3], (QStringList{"settings.warehouse"}));                      // in two groups
        // The last group collects the keys no other group takes. The catalog has zeta.x,
        // export.data, alpha.y, so this order can come only from sorting.
        QCOMPARE(keys[4], (QStringList{"alpha.y", "export.data", "zeta.x"}));       // sorted
        QVERIFY(StaffRules::groupCatalog({}).isEmpty());
    }

    void labels()
    {
        // The built-in label wins over the one from the server; without a built-in one the
        // server's label is used, and if that is empty too, the key itself.
        QCOMPARE(StaffRules::permissionLabel(js(R"({"key": "void", "label": "server"})")), QStringLiteral("Hủy bill / hủy món"));
        QCOMPARE(StaffRules::permissionLabel(js(R"({"key": "module.pos", "label": "POS"})")), QStringLiteral("POS"));
        QCOMPARE(StaffRules::permissionLabel(js(R"({"key": "settings.bookmenu", "label": ""})")), QStringLiteral("settings.bookmenu"));
        QCOMPARE(StaffRules::roleLabel(QStringLiteral("owner")), QStringLiteral("Admin"));
        QCOMPARE(StaffRules::roleLabel(QStringLiteral("kitchen")), QStringLiteral("Bếp"));
        // A role key without a built-in name is shown as it stands, so a role named in free text
        // stays readable.
        QCOMPARE(StaffRules::roleLabel(QStringLiteral("Thu ngân ca tối")), QStringLiteral("Thu ngân ca tối"));
        QCOMPARE(StaffRules::roleCardLabel(js(R"({"key": "bar", "label": ""})")), QStringLiteral("bar"));
    }

    void customRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("custom");
        QTest::newRow("true") << R"({"custom": true})" << true;
        // A value that merely looks true is not enough: text and the number 1 both leave the role
        // a standard one.
        QTest::newRow("text true") << R"({"custom": "true"})" << false;
        QTest::newRow("1") << R"({"custom": 1})" << false;
        QTest::newRow("absent") << R"({})" << false;
    }
    void customRole()
    {
        QFETCH(QString, role);
        QFETCH(bool, custom);
        QCOMPARE(StaffRules::isCustomRole(Json::parse(role.toStdString())), custom);
    }

    void avatarFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        QTest::newRow("upper case") << "/home/a/PHOTO.PNG" << "PHOTO.PNG" << "image/png";
        // Backslashes separate folders too, on whatever platform the test runs.
        QTest::newRow("windows path") << "C:\\Ảnh\\x.webp" << "x.webp" << "image/webp";
        QTest::newRow("tif") << "a.tif" << "a.tif" << "image/tiff";
        QTest::newRow("tiff") << "a.TIFF" << "a.TIFF" << "image/tiff";
        QTest::newRow("heif") << "a.heif" << "a.heif" << "image/heif";
        // The type is looked up from the file name alone. Taken from the whole path, the dot in
        // the folder's name would give a false ending; "photo" has none and falls back to JPEG.
        QTest::newRow("no ending") << "dir.png/photo" << "photo" << "image/jpeg";
        QTest::newRow("unknown ending") << "a.svg" << "a.svg" << "image/jpeg";
    }
    void avatarFiles()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QCOMPARE(StaffRules::fileNameOf(path), name);
        QCOMPARE(StaffRules::mimeForFileName(StaffRules::fileNameOf(path)), mime);
    }

    void avatarAddress()
    {
        const QString base = QStringLiteral("http://127.0.0.1:3000");
        // Spaces are trimmed and the missing slash is put in; a path that already starts with one
        // must not get a second. A full address is left alone, and a blank one gives an empty
        // string rather than the bare base.
        QCOMPARE(StaffRules::assetUrl(QStringLiteral(" uploads/a.png "), base), base + QStringLiteral("/uploads/a.png"));
        QCOMPARE(StaffRules::assetUrl(QStringLiteral("/uploads/a.png"), base), base + QStringLiteral("/uploads/a.png"));
        QCOMPARE(StaffRules::assetUrl(QStringLiteral("https://cdn.x/a.png"), base), QStringLiteral("https://cdn.x/a.png"));
        QCOMPARE(StaffRules::assetUrl(QStringLiteral("  "), base), QString());
        QCOMPARE(StaffRules::avatarLetter(QString()), QStringLiteral("?"));
        // The letter is upper-cased by Unicode rules, not just for a to z.
        QCOMPARE(StaffRules::avatarLetter(QStringLiteral("đặng")), QStringLiteral("Đ"));
    }

    // A key shown in two groups is one key: ticking it in one ticks it in both, and both counts hold it.
    void checklistCountsSharedKey()
    {
        const QList<Json> catalog = staffCatalog("sell settings.warehouse warehouse.manage settings.users");
        // The second argument is the starting selection; the third is a function that supplies the
        // defaults when resetToDefaults asks for them.
        PermissionEditorState editor(catalog, {QStringLiteral("sell")}, [] { return StaffRules::PermSet{"sell"}; });
        auto countText = [&editor](int group) { return editor.countText(group); };
        QCOMPARE(countText(1), QStringLiteral("Kho & thực đơn (0/2)"));
        QCOMPARE(countText(2), QStringLiteral("Cài đặt (0/2)"));
        editor.toggle(QStringLiteral("settings.warehouse"));
        QCOMPARE(countText(1), QStringLiteral("Kho & thực đơn (1/2)"));
        QCOMPARE(countText(2), QStringLiteral("Cài đặt (1/2)"));
        editor.selectAll();
        // Four distinct keys, although the groups show five boxes between them: settings.warehouse
        // stands in two groups and is held once.
        QCOMPARE(editor.selected().size(), 4);
        editor.resetToDefaults();
        QCOMPARE(editor.selected(), StaffRules::PermSet{"sell"});
        editor.selectNone();
        QVERIFY(editor.selected().isEmpty());
        // Read-only (the owner): nothing changes.
        editor.setReadOnly(true);
        // The selection was emptied just before, so either call would show up if it got through:
        // toggle would add sell, selectAll all four keys.
        editor.toggle(QStringLiteral("sell"));
        editor.selectAll();
        QVERIFY(editor.selected().isEmpty());
        // The title speaks of full rights while the selection is empty. Switching to read-only
        // does not fill it; an owner's full set is put in by initialPerms and userBody.
        QCOMPARE(editor.title(), QStringLiteral("Phân quyền: Admin toàn quyền"));

        // An empty catalog must give no groups and nothing to select. No defaults are supplied
        // here, and the steps below do not reset to them.
        PermissionEditorState empty({}, {}, {});
        empty.selectAll();
        QVERIFY(empty.selected().isEmpty());
        QVERIFY(empty.groups().isEmpty());
    }
};

// Runs on a QCoreApplication, so the test needs no display; a check that needs a window or fonts
// would not fit here.
QTEST_GUILESS_MAIN(TestStaffRules)
#include "tst_staff_rules.moc"
