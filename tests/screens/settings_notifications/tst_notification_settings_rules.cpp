// ctest-label: unit
// The readers and writers of the notification settings: the sound catalogue and its built-in list,
// the sound configuration as stored by anyone (odd volumes and switches, sounds the catalogue lacks),
// the routing matrix with its defaults and overrides, and the folded staff search.
#include "notification_settings_rules.h"
#include "support/json_metatype.h"
#include "support/json_test_util.h"

#include <QTemporaryDir>
#include <QtTest/QTest>

using testjson::js;
namespace R = NotificationRules;

namespace {

// Feeds stored bytes and JSON, both well-formed and odd, through the notification rules and
// compares what comes out with values written by hand. Most tests come as a table of rows plus a
// slot that runs once per row, and the results are flattened to string lists or JSON so that one
// comparison covers a whole object. Each test builds its own values, so no state passes between
// them. The editing tests start from a read of stored or empty JSON, change the result in memory
// and then check what would be written back.
QStringList notifyRulesIds(const QList<R::CatalogueSound> &catalogue)
{
    QStringList ids;
    for (const R::CatalogueSound &s : catalogue)
        ids << s.id;
    return ids;
}

// Order matters here: whole lists are compared against it, and its first entry must match the
// first sound of the built-in catalogue.
const QStringList kBuiltInIds = {"Doorbell", "Information_Bell", "Alarmed", "Glass", "Beeper"};

// The id doubles as the name, because the configuration tests look at ids alone. The order given
// is kept, since the first sound is the last resort when nothing else fits.
QList<R::CatalogueSound> notifyRulesCatalogue(const QStringList &ids)
{
    QList<R::CatalogueSound> out;
    for (const QString &id : ids)
        out.append({id, id});
    return out;
}

} // namespace

// Qt Test runs the private slots in the order declared and pairs a slot with the table of the same
// name plus "_data". Renaming one of a pair without the other breaks the link, and its QFETCH
// calls then find no data.
class TestNotificationSettingsRules : public QObject
{
    Q_OBJECT
private slots:
    void catalogue_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("names");
        // Of five entries three survive: 7 and the bare "Doorbell" are not objects and are
        // skipped, the numeric id 12 becomes the text "12", and an entry without an id stays with
        // an empty one.
        QTest::newRow("valid, other members ignored")
            << QByteArray(R"({"sounds": [{"id": "Glass", "name": "Ly", "category": "x"}, 7, "Doorbell", {"id": 12, "name": "Số"}, {"name": "Không id"}]})")
            << QStringList{"Glass", "12", ""} << QStringList{"Ly", "Số", "Không id"};
        QTest::newRow("empty list") << QByteArray(R"({"sounds": []})") << kBuiltInIds << kBuiltInIds;
        // Every entry is skipped, which leaves nothing, so the result is the same as for an empty
        // list.
        QTest::newRow("only non-objects") << QByteArray(R"({"sounds": [1, "Glass", null]})") << kBuiltInIds << kBuiltInIds;
        QTest::newRow("sounds not a list") << QByteArray(R"({"sounds": {"id": "Glass"}})") << kBuiltInIds << kBuiltInIds;
        QTest::newRow("a list at the top") << QByteArray(R"([{"id": "Glass"}])") << kBuiltInIds << kBuiltInIds;
        // Cut off in the middle of the list: the reader has to fall back to the built-in sounds,
        // not let a parse error out.
        QTest::newRow("not JSON") << QByteArray("{\"sounds\": [") << kBuiltInIds << kBuiltInIds;
        QTest::newRow("empty file") << QByteArray() << kBuiltInIds << kBuiltInIds;
    }
    void catalogue()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, names);
        const QList<R::CatalogueSound> catalogue = R::catalogueFrom(bytes);
        QCOMPARE(notifyRulesIds(catalogue), ids);
        QStringList got;
        for (const R::CatalogueSound &s : catalogue)
            got << s.name;
        QCOMPARE(got, names);
    }

    void catalogueFiles()
    {
        // The shipped one offers the five default sounds.
        const QList<R::CatalogueSound> shipped = R::readCatalogueFile(R::kCataloguePath);
        // Checks presence only, so the shipped catalogue may hold further sounds or another order.
        for (const QString &id : kBuiltInIds)
            QVERIFY2(R::catalogueHas(shipped, id), qPrintable(id));
        QCOMPARE(R::soundName(shipped, QStringLiteral("Doorbell")), QStringLiteral("Chuông cửa"));
        // A sound the catalogue lacks is shown by its id.
        QCOMPARE(R::soundName(shipped, QStringLiteral("Siren")), QStringLiteral("Siren"));
        // A missing file is the built-in list.
        QTemporaryDir dir;
        // The temporary directory is new and empty, so this path cannot exist.
        QCOMPARE(notifyRulesIds(R::readCatalogueFile(dir.filePath("none.json"))), kBuiltInIds);
        // Built-in sounds carry their id as name, unlike the shipped file, where the same sound
        // has a Vietnamese one.
        QCOMPARE(R::builtInCatalogue().first().name, QStringLiteral("Doorbell"));
    }

    void soundConfigReading_data()
    {
        QTest::addColumn<Json>("config");
        QTest::addColumn<QStringList>("catalogue");
        QTest::addColumn<bool>("master");
        QTest::addColumn<double>("volume");
        // "<event>=<on|off>:<sound>" for the five events in display order.
        QTest::addColumn<QStringList>("events");
        // Rows that vary only the volume or the master switch reuse this list, which shows that
        // one odd value leaves the events untouched.
        const QStringList defaults = {"online_order=on:Doorbell", "table_order=on:Information_Bell",
                                      "staff_call=on:Alarmed", "payment=on:Glass", "kds_new_order=on:Beeper"};
        QTest::newRow("nothing stored") << Json::object() << kBuiltInIds << true << 1.0 << defaults;
        QTest::newRow("volume above 1") << js(R"({"volume": 1.7})") << kBuiltInIds << true << 1.0 << defaults;
        // Text is not parsed as a number: the result is the default 1.0, not 0.5.
        QTest::newRow("volume as text") << js(R"({"volume": "0.5"})") << kBuiltInIds << true << 1.0 << defaults;
        QTest::newRow("volume below 0") << js(R"({"volume": -0.2})") << kBuiltInIds << true << 0.0 << defaults;
        QTest::newRow("volume kept") << js(R"({"volume": 0.35})") << kBuiltInIds << true << 0.35 << defaults;
        // The four master rows fix how a switch is read: "0" is off, null counts as not stored and
        // so is on, the number 1 is on, but the text "true" is off.
        QTest::newRow("master \"0\"") << js(R"({"enabled": "0"})") << kBuiltInIds << false << 1.0 << defaults;
        QTest::newRow("master null") << js(R"({"enabled": null})") << kBuiltInIds << true << 1.0 << defaults;
        QTest::newRow("master \"true\"") << js(R"({"enabled": "true"})") << kBuiltInIds << false << 1.0 << defaults;
        QTest::newRow("master 1") << js(R"({"enabled": 1})") << kBuiltInIds << true << 1.0 << defaults;
        // Switch and sound are judged apart. For staff_call the 0 is kept as off while the unknown
        // "Siren" gives way to the default "Alarmed". An empty or numeric sound also yields the
        // default, and "payment", not being an object, is read as if nothing were stored.
        QTest::newRow("event switches and sounds")
            << js(R"({"events": {"online_order": {"enabled": "0", "sound": "Glass"},
                                 "table_order": {"enabled": null, "sound": ""},
                                 "staff_call": {"enabled": 0, "sound": "Siren"},
                                 "payment": "off",
                                 "kds_new_order": {"enabled": "1", "sound": 5},
                                 "siren": {"enabled": true}}})")
            << kBuiltInIds << true << 1.0
            << QStringList{"online_order=off:Glass", "table_order=on:Information_Bell", "staff_call=off:Alarmed",
                           "payment=on:Glass", "kds_new_order=on:Beeper"};
        // The catalogue lacks both the stored sound and the default: its first sound.
        QTest::newRow("neither sound offered")
            << js(R"({"events": {"staff_call": {"sound": "Siren"}}})") << QStringList{"Glass", "Chime"} << true << 1.0
            << QStringList{"online_order=on:Glass", "table_order=on:Glass", "staff_call=on:Glass",
                           "payment=on:Glass", "kds_new_order=on:Glass"};
        // A stored sound is checked against the catalogue passed in, not against the built-in
        // list, so "Chime" is kept here.
        QTest::newRow("a sound only the catalogue offers")
            << js(R"({"events": {"payment": {"sound": "Chime"}}})") << (kBuiltInIds + QStringList{"Chime"}) << true
            << 1.0
            << QStringList{"online_order=on:Doorbell", "table_order=on:Information_Bell", "staff_call=on:Alarmed",
                           "payment=on:Chime", "kds_new_order=on:Beeper"};
    }
    void soundConfigReading()
    {
        QFETCH(Json, config);
        QFETCH(QStringList, catalogue);
        QFETCH(bool, master);
        QFETCH(double, volume);
        QFETCH(QStringList, events);
        const R::SoundConfig read = R::SoundConfig::read(config, notifyRulesCatalogue(catalogue));
        QCOMPARE(read.enabled, master);
        // QCOMPARE is fuzzy for doubles, but the tolerance shrinks with the values: against 0.0
        // only a true zero passes.
        QCOMPARE(read.volume, volume);
        QStringList got;
        // Walks the event list and not the stored map, so the strings come out in display order
        // whatever order the JSON had.
        for (const R::SoundEvent &e : R::soundEvents()) {
            const R::EventSetting s = read.eventOf(e.key);
            got << e.key + (s.enabled ? "=on:" : "=off:") + s.sound;
        }
        QCOMPARE(got, events);
        QCOMPARE(read.events.size(), 5); // the unknown "siren" is dropped
    }

    void soundConfigWriting()
    {
        // Reading an empty object gives a complete configuration with all defaults, a starting
        // point for edits.
        R::SoundConfig config = R::SoundConfig::read(Json::object(), R::builtInCatalogue());
        config.volume = 0.666;
        config.enabled = false;
        config.events[QStringLiteral("payment")] = {false, QStringLiteral("Beeper")};
        // All five, also those never touched, in display order; two decimals.
        QCOMPARE(config.toJson(), js(R"({"enabled": false, "volume": 0.67, "events": {
            "online_order": {"enabled": true, "sound": "Doorbell"},
            "table_order": {"enabled": true, "sound": "Information_Bell"},
            "staff_call": {"enabled": true, "sound": "Alarmed"},
            "payment": {"enabled": false, "sound": "Beeper"},
            "kds_new_order": {"enabled": true, "sound": "Beeper"}}})"));
        QCOMPARE(R::savedVolume(0.004), 0.0);
        // 0.125 is exact in binary, so this is a true tie at 12.5 hundredths; it must round up to
        // 13, where rounding to even would give 0.12.
        QCOMPARE(R::savedVolume(0.125), 0.13);
        QCOMPARE(R::savedVolume(1.0), 1.0);
    }

    void routingReading_data()
    {
        QTest::addColumn<Json>("config");
        QTest::addColumn<Json>("saved");
        // The role lists stand in alphabetical order because that is how they are written back;
        // the comparison of arrays depends on it.
        const Json defaults = js(R"({"fnb_order": ["cashier", "kitchen", "manager", "owner"],
            "online_order": ["cashier", "manager", "owner"], "inventory": ["manager", "owner", "warehouse"],
            "invoice": ["cashier", "manager", "owner"]})");
        QTest::newRow("nothing stored: defaults, sorted")
            << Json::object() << Json{{"roles", defaults}, {"overrides", Json::object()}};
        QTest::newRow("roles and overrides of the wrong kind")
            << js(R"({"roles": ["cashier"], "overrides": [1]})") << Json{{"roles", defaults}, {"overrides", Json::object()}};
        // The invoice list shows the clean-up: the blank is dropped, 7 becomes "7", the second
        // "waiter" goes, and the rest is sorted to 7, owner, waiter. The unknown category "alarms"
        // is not carried over.
        QTest::newRow("an empty list stays empty, a missing or odd one is the default")
            << js(R"({"roles": {"fnb_order": [], "online_order": null, "inventory": "owner",
                                "invoice": ["waiter", "owner", "", 7, "waiter"], "alarms": ["owner"]}})")
            << Json{{"roles", {{"fnb_order", Json::array()}, {"online_order", defaults["online_order"]},
                               {"inventory", defaults["inventory"]}, {"invoice", {"7", "owner", "waiter"}}}},
                    {"overrides", Json::object()}};
        // "1", true and 1.0 mean on, 0 and "0" mean off. "yes" is neither and leaves no override,
        // so u2, who has nothing else, disappears, as does u3, whose entry is not an object. The
        // unknown category "other" is dropped too.
        QTest::newRow("override values")
            << js(R"({"roles": {}, "overrides": {
                   "u1": {"fnb_order": "1", "online_order": 0, "inventory": "yes", "invoice": true, "other": true},
                   "u2": {"fnb_order": "yes"},
                   "u3": "on",
                   "u4": {"invoice": "0", "inventory": 1.0}}})")
            << Json{{"roles", defaults},
                    {"overrides", js(R"({"u1": {"fnb_order": true, "online_order": false, "invoice": true},
                                         "u4": {"inventory": true, "invoice": false}})")}};
    }
    void routingReading()
    {
        QFETCH(Json, config);
        QFETCH(Json, saved);
        QCOMPARE(R::Routing::read(config).toJson(), saved);
    }

    void routingEdits()
    {
        // No roles are stored, so the default matrix applies. It does not give inventory to
        // cashiers, which means the stored "1" alone makes that category effective for u-lan
        // below.
        R::Routing r = R::Routing::read(js(R"({"overrides": {"u-lan": {"inventory": "1"}}})"));
        QCOMPARE(r.usersWithOverrides(), 1);
        QCOMPARE(r.overrideState("u-lan", "inventory"), R::OverrideState::On);
        QCOMPARE(r.overrideState("u-lan", "invoice"), R::OverrideState::Inherit);
        // The matrix decides unless an override does; a change of the matrix shows at once.
        QVERIFY(r.effective("u-lan", "cashier", "inventory"));
        QVERIFY(r.effective("u-lan", "cashier", "invoice"));
        r.toggleRole("invoice", "cashier", false);
        QVERIFY(!r.effective("u-lan", "cashier", "invoice"));
        // The cashier role has just lost invoice, so a true result now can come only from the
        // override.
        r.setOverride("u-lan", "invoice", R::OverrideState::On);
        QVERIFY(r.effective("u-lan", "cashier", "invoice"));
        QCOMPARE(r.overrideCount("u-lan"), 2);
        // Without a role only the overrides count.
        QVERIFY(!r.effective("u-new", "", "fnb_order"));
        // Off is an override in its own right: the category was already ineffective for this user,
        // yet the entry is recorded.
        r.setOverride("u-new", "fnb_order", R::overrideStateOf("off"));
        QCOMPARE(r.overrideUsers, (QStringList{"u-lan", "u-new"}));
        // Back to "inherit" everywhere: the user goes.
        r.setOverride("u-lan", "inventory", R::OverrideState::Inherit);
        // An unknown state text counts as inherit, so this removes the last override of u-lan.
        r.setOverride("u-lan", "invoice", R::overrideStateOf("whatever"));
        QCOMPARE(r.usersWithOverrides(), 1);
        // The false is written out, since leaving it away would mean inherit.
        QCOMPARE(r.toJson()["overrides"], js(R"({"u-new": {"fnb_order": false}})"));
        // Unticking every role of a category saves an empty list.
        for (const QString role : {"cashier", "kitchen", "manager", "owner"})
            r.toggleRole("fnb_order", role, false);
        // The empty list must be saved and not omitted: on the next read a missing category would
        // get its default roles back.
        QCOMPARE(r.toJson()["roles"]["fnb_order"], Json::array());
        // Roles outside the default matrix can be ticked as well.
        r.toggleRole("fnb_order", "waiter", true);
        QCOMPARE(r.toJson()["roles"]["fnb_order"], js(R"(["waiter"])"));
    }

    void roleLabels_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("label");
        QTest::newRow("listed") << "cashier" << "Thu ngân";
        QTest::newRow("shown as it stands") << "owner" << "Admin";
        QTest::newRow("a role of the server") << "waiter" << "Phục vụ";
        // A role without a known label is shown by its own text; only an empty one becomes a dash.
        QTest::newRow("the store's own") << "bar" << "bar";
        QTest::newRow("none") << "" << "—";
    }
    void roleLabels()
    {
        QFETCH(QString, role);
        QFETCH(QString, label);
        QCOMPARE(R::roleLabelOf(role), label);
    }

    void staff()
    {
        // The key is the id, turned into text if it is a number, or else the user name. The last
        // entry is not an object and is skipped, which leaves three members.
        const QList<R::StaffMember> members = R::staffFrom(js(R"([
            {"id": "u-lan", "username": "thungan.lan", "name": "Nguyễn Thị Lan", "role": "cashier"},
            {"username": "bep.tuan", "name": "", "role": null},
            {"id": 7, "username": "x", "name": "Ánh"},
            "not a user"])"));
        QCOMPARE(members.size(), 3);
        QCOMPARE(members[0].key, QStringLiteral("u-lan"));
        QCOMPARE(members[1].key, QStringLiteral("bep.tuan"));
        QCOMPARE(members[1].displayName(), QStringLiteral("bep.tuan"));
        // A null role is read as empty, the case in which only overrides decide what the user
        // receives.
        QCOMPARE(members[1].role, QString());
        QCOMPARE(members[2].key, QStringLiteral("7"));
        QCOMPARE(R::initialOf(members[0].displayName()), QStringLiteral("N"));
        // The initial is put in upper case beyond plain ASCII too.
        QCOMPARE(R::initialOf(QStringLiteral("đạt")), QStringLiteral("Đ"));
        QCOMPARE(R::initialOf(QString()), QStringLiteral("?"));
    }

    void staffSearch_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("found");
        QTest::newRow("empty") << "" << true;
        // Blanks are trimmed first, so this is the same as no search and matches everyone.
        QTest::newRow("blanks only") << "   " << true;
        QTest::newRow("without accents") << "nguyen thi lan" << true;
        // Accents and case are folded on both sides, and the match may start inside the name: "thi
        // lan" is found in "nguyen thi lan".
        QTest::newRow("any case") << "THỊ LAN" << true;
        // The folded name does not contain "thungan", so this row passes only if the user name is
        // searched too.
        QTest::newRow("user name") << "THUNGAN" << true;
        QTest::newRow("absent") << "hoa" << false;
    }
    void staffSearch()
    {
        QFETCH(QString, search);
        QFETCH(bool, found);
        // Filled by position as key, name, user name and role. All four are strings, so a swapped
        // pair would still compile.
        const R::StaffMember lan{QStringLiteral("u-lan"), QStringLiteral("Nguyễn Thị Lan"),
                                 QStringLiteral("thungan.lan"), QStringLiteral("cashier")};
        QCOMPARE(R::staffMatches(lan, search), found);
    }
};

// Starts a QCoreApplication without a GUI, so tests that need windows or fonts do not belong in
// this class.
QTEST_GUILESS_MAIN(TestNotificationSettingsRules)
#include "tst_notification_settings_rules.moc"
