// ctest-label: unit
// The launcher's rules: which catalogue modules become tiles, the order of groups and of tiles for each
// role, labels, icons and group titles, and the screen each module key opens.
#include "app_flavor.h"
#include "l10n.h"
#include "services/module_launcher.h"

#include <QtTest/QTest>

using namespace ModuleLauncher;

namespace {

// By default the module is active and visible, so a test names only what should keep it out. The
// label is the key in capitals ("pos" gives "POS"), which sets it apart from a translated name.
AppModule module(const QString &key, const QString &group, const QString &status = QStringLiteral("active"),
                 bool visible = true)
{
    AppModule m;
    m.key = key;
    m.label = key.toUpper();
    m.group = group;
    m.status = status;
    m.visible = visible;
    return m;
}

// Without a label the group is named after its key, so a title such as "BÁN HÀNG" can only come
// from the launcher's own names.
AppModuleGroup group(const QString &key, qint64 sort, const QString &label = {})
{
    AppModuleGroup g;
    g.key = key;
    g.sort = sort;
    g.label = label.isEmpty() ? key : label;
    return g;
}

QStringList keysOf(const QList<AppModule> &modules)
{
    QStringList out;
    for (const AppModule &m : modules)
        out << m.key;
    return out;
}

// All the modules land in one group, active and visible, so a test built on them sees the effect
// of key, order and role alone.
QList<AppModule> modulesOf(const QStringList &keys, const QString &groupKey = QStringLiteral("sales"))
{
    QList<AppModule> out;
    for (const QString &k : keys)
        out << module(k, groupKey);
    return out;
}

} // namespace

// Each rule is called directly on a catalogue built in memory, without a server or a session. The
// filter is tested first, then the order of groups and tiles, then both together through groups(),
// and last the names and screens.
class TestLauncherRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Some tests switch to English, and a failed compare leaves its function early. Resetting the
    // locale here keeps the switch from reaching the next test in both cases.
    void cleanup() { L10n::setLocale(QStringLiteral("vi")); }

    // One module against the tile filter; the branch enables "pos" and "kds" unless its set is empty.
    void tileFilter_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("groupKey");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("emptyBranchSet");
        QTest::addColumn<bool>("offered");
        // The row that passes. The refusals on "pos" below each change one value of it, so each
        // shows a single reason for dropping a module.
        QTest::newRow("offered") << "pos" << "sales" << "active" << true << false << true;
        QTest::newRow("invisible") << "pos" << "sales" << "active" << false << false << false;
        QTest::newRow("planned") << "pos" << "sales" << "planned" << true << false << false;
        // The status is compared with its case: "Active" is not "active".
        QTest::newRow("Active in another case") << "pos" << "sales" << "Active" << true << false << false;
        QTest::newRow("not enabled for the branch") << "retail" << "sales" << "active" << true << false << false;
        // The same module as in the row above. Only the branch set differs, and with an empty one
        // it becomes a tile.
        QTest::newRow("empty branch set enables all") << "retail" << "sales" << "active" << true << true << true;
        QTest::newRow("ipad") << "ipad" << "sales" << "active" << true << true << false;
        QTest::newRow("hidden by the flavour") << "catalogue" << "sales" << "active" << true << true << false;
        // The catalogue built below has just the groups "sales" and "essentials"; a module that
        // points to any other group is dropped.
        QTest::newRow("unknown group") << "pos" << "kiosk" << "active" << true << false << false;
        QTest::newRow("no group") << "pos" << "" << "active" << true << false << false;
    }
    void tileFilter()
    {
        QFETCH(QString, key);
        QFETCH(QString, groupKey);
        QFETCH(QString, status);
        QFETCH(bool, visible);
        QFETCH(bool, emptyBranchSet);
        QFETCH(bool, offered);
        ModuleCatalog catalog;
        catalog.groups = {group(QStringLiteral("sales"), 1), group(QStringLiteral("essentials"), 2)};
        catalog.modules = {module(key, groupKey, status, visible)};
        // "ipad" and "catalogue" are in the set as well, so the branch is not what keeps those two
        // from becoming tiles, whichever set a row uses.
        const QSet<QString> enabled = emptyBranchSet ? QSet<QString>() : QSet<QString>{"pos", "kds", "ipad", "catalogue"};
        // The meaning of an empty set is decided here, in the callback: offeredModules() asks
        // about one key at a time and is not given the set.
        const auto moduleEnabled = [&enabled](const QString &k) { return enabled.isEmpty() || enabled.contains(k); };
        QCOMPARE(offeredModules(catalog, moduleEnabled, AppFlavor::desktop()).size(), offered ? 1 : 0);
    }

    // Catalogue group order (by sort) against launcher order; empty groups vanish with their title.
    void groupOrder_data()
    {
        QTest::addColumn<QStringList>("catalogueGroups");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("settings, sales, essentials") << QStringList{"settings", "sales", "essentials"}
                                                     << QStringList{"essentials", "sales", "settings"};
        // Essentials, sales and settings are pulled to the front in that fixed order although they
        // sort at 3, 4 and 1. Finance (0) and supply (2) follow by their sort value.
        QTest::newRow("others keep their order after") << QStringList{"finance", "settings", "supply", "essentials", "sales"}
                                                       << QStringList{"essentials", "sales", "settings", "finance", "supply"};
        QTest::newRow("empty group left out") << QStringList{"sales", "empty", "finance"} << QStringList{"sales", "finance"};
    }
    void groupOrder()
    {
        QFETCH(QStringList, catalogueGroups);
        QFETCH(QStringList, shown);
        ModuleCatalog catalog;
        // The place in the row's list becomes the sort value, and each group except "empty" gets
        // one module, so a group missing from the result was not lost for want of tiles.
        for (int i = 0; i < catalogueGroups.size(); ++i) {
            catalog.groups << group(catalogueGroups[i], i);
            if (catalogueGroups[i] != u"empty")
                catalog.modules << module(QStringLiteral("m_") + catalogueGroups[i], catalogueGroups[i]);
        }
        // An invisible module does not keep its group alive: in the last row "empty" has this one
        // and must still vanish. The other rows have no such group, so there it changes nothing.
        catalog.modules << module(QStringLiteral("hidden"), QStringLiteral("empty"), QStringLiteral("active"), false);
        QStringList got;
        // No branch callback is given and no module is held back for it, so what is shown depends
        // on the catalogue alone.
        for (const LauncherGroup &g : groups(catalog, {}, AppFlavor::desktop(), QString()))
            got << g.group.key;
        QCOMPARE(got, shown);
    }

    // Tiles of one group, catalogue order pos, retail, kds, online plus back-office and other keys.
    void laneOrder_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("modules");
        QTest::addColumn<QStringList>("ordered");
        const QStringList sales{"pos", "retail", "kds", "online"};
        // The role's own module moves to the front and the others keep their order behind it.
        QTest::newRow("kitchen") << "kitchen" << sales << QStringList{"kds", "pos", "retail", "online"};
        QTest::newRow("online manager") << "online_manager" << sales << QStringList{"online", "pos", "retail", "kds"};
        QTest::newRow("marketplace operator") << "marketplace_operator" << sales
                                              << QStringList{"online", "pos", "retail", "kds"};
        // Without a role "pos" comes first, though it is catalogued last; retail and kds stay in
        // their given order.
        QTest::newRow("no role") << "" << QStringList{"retail", "kds", "pos"} << QStringList{"pos", "retail", "kds"};
        QTest::newRow("cashier") << "cashier" << sales << sales;
        // Selling modules come first, then settings and admin, then the rest. Without "pos" the
        // cashier's first tile is retail, which passes kds although it stands after it in the
        // catalogue.
        QTest::newRow("lanes") << "cashier" << QStringList{"inventory", "settings", "kds", "admin", "retail"}
                               << QStringList{"retail", "kds", "settings", "admin", "inventory"};
        // When the role's own module is missing the choice falls back to "pos", which moves ahead
        // of retail.
        QTest::newRow("kitchen without kds") << "kitchen" << QStringList{"retail", "pos"} << QStringList{"pos", "retail"};
        // With nothing to sell the list comes back in the order it was given.
        QTest::newRow("no selling module") << "kitchen" << QStringList{"invoice", "admin"} << QStringList{"invoice", "admin"};
    }
    void laneOrder()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, modules);
        QFETCH(QStringList, ordered);
        QCOMPARE(keysOf(sellFirstModules(modulesOf(modules), role)), ordered);
    }

    // The preferred module is chosen among visible active ones only.
    void preferredSkipsInactive()
    {
        // The kitchen's first choice, kds, is only planned and the next, pos, is invisible, so
        // retail is what remains.
        QList<AppModule> modules{module(QStringLiteral("kds"), QStringLiteral("sales"), QStringLiteral("planned")),
                                 module(QStringLiteral("pos"), QStringLiteral("sales"), QStringLiteral("active"), false),
                                 module(QStringLiteral("retail"), QStringLiteral("sales"))};
        const auto chosen = preferredSellingModule(QStringLiteral("kitchen"), modules);
        QVERIFY(chosen);
        QCOMPARE(chosen->key, QStringLiteral("retail"));
        // A list without a selling module gives no choice at all, so callers must test the result
        // before they use it, as is done above.
        QVERIFY(!preferredSellingModule(QStringLiteral("kitchen"), modulesOf({"admin"})));
    }

    // The whole launcher for a kitchen user on the sandbox's kind of catalogue.
    void groupsForTheKitchen()
    {
        ModuleCatalog catalog;
        catalog.groups = {group(QStringLiteral("essentials"), 1), group(QStringLiteral("sales"), 2),
                          group(QStringLiteral("settings"), 5)};
        catalog.modules = {module(QStringLiteral("pos"), QStringLiteral("sales")), module(QStringLiteral("retail"), QStringLiteral("sales")),
                           module(QStringLiteral("kds"), QStringLiteral("sales")), module(QStringLiteral("ipad"), QStringLiteral("sales")),
                           module(QStringLiteral("admin"), QStringLiteral("essentials")),
                           module(QStringLiteral("settings"), QStringLiteral("settings"))};
        const QList<LauncherGroup> shown = groups(catalog, {}, AppFlavor::desktop(), QStringLiteral("kitchen"));
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[0].title, QStringLiteral("CỐT LÕI"));
        QCOMPARE(shown[1].title, QStringLiteral("BÁN HÀNG"));
        // The kitchen's order is applied after the filter: "ipad" is gone and kds has moved in
        // front of pos.
        QCOMPARE(keysOf(shown[1].tiles), (QStringList{"kds", "pos", "retail"}));
        L10n::setLocale(QStringLiteral("en"));
        // The titles are made when groups() is called, so the list built before the locale changed
        // would still have the Vietnamese ones. It has to be built again to see English.
        QCOMPARE(groups(catalog, {}, AppFlavor::desktop(), QString())[1].title, QStringLiteral("SALES"));
    }

    void labelsAndIcons_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("ownLabel");
        QTest::addColumn<QString>("ownIcon");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        // For a known key the built-in name and icon win over the catalogue's own: "Bán tại bàn"
        // becomes "POS FnB" and 🍜 becomes 💳.
        QTest::newRow("known") << "pos" << "Bán tại bàn" << "🍜" << "POS FnB" << "💳";
        // The expected icon is one picture made of two emoji and the joiner U+200D between them.
        // It is spelled in escapes because the joiner can't be seen in the source.
        QTest::newRow("kitchen") << "kds" << "Bếp" << "" << "Màn hình bếp" << QString::fromUtf16(u"\U0001F468\u200D\U0001F373");
        // This key has a built-in name but no built-in icon, so label and icon come from different
        // places. With an empty catalogue icon, as in the next row, the bullet steps in.
        QTest::newRow("accounting keeps its icon") << "accounting" << "Sổ sách" << "📒" << "Kế toán" << "📒";
        QTest::newRow("accounting without one") << "accounting" << "Sổ sách" << "" << "Kế toán" << "•";
        QTest::newRow("unknown") << "loyalty" << "Khách thân thiết" << "⭐" << "Khách thân thiết" << "⭐";
        QTest::newRow("unknown without icon") << "loyalty" << "Khách thân thiết" << "" << "Khách thân thiết" << "•";
    }
    void labelsAndIcons()
    {
        QFETCH(QString, key);
        QFETCH(QString, ownLabel);
        QFETCH(QString, ownIcon);
        QFETCH(QString, label);
        QFETCH(QString, icon);
        AppModule m = module(key, QStringLiteral("sales"));
        m.label = ownLabel;
        m.icon = ownIcon;
        QCOMPARE(moduleLabel(m), label);
        QCOMPARE(moduleIcon(m), icon);
    }

    void labelsTranslated()
    {
        L10n::setLocale(QStringLiteral("en"));
        QCOMPARE(moduleLabel(module(QStringLiteral("kds"), QStringLiteral("sales"))), QStringLiteral("Kitchen display"));
        // The management module and the manager role share their Vietnamese name, not their English one.
        QCOMPARE(moduleLabel(module(QStringLiteral("admin"), QStringLiteral("essentials"))), QStringLiteral("Management"));
        // The same Vietnamese words give "Management" for the module and "Manager" for the role,
        // so the module's name can't be found by passing its Vietnamese text through t().
        QCOMPARE(t(QStringLiteral("Quản lý")), QStringLiteral("Manager"));
        // So do the e-invoice module and a till's bill.
        QCOMPARE(moduleLabel(module(QStringLiteral("invoice"), QStringLiteral("finance"))), QStringLiteral("Invoices"));
        QCOMPARE(t(QStringLiteral("Hóa đơn")), QStringLiteral("Bill"));
        L10n::setLocale(QStringLiteral("vi"));
        QCOMPARE(moduleLabel(module(QStringLiteral("admin"), QStringLiteral("essentials"))), QStringLiteral("Quản lý"));
        L10n::setLocale(QStringLiteral("en"));
        QCOMPARE(moduleGroupLabel(group(QStringLiteral("supply"), 1)), QStringLiteral("Stock & supply"));
        // A group the launcher has no name for keeps the catalogue's label in every locale, here
        // Vietnamese text under English.
        QCOMPARE(moduleGroupLabel(group(QStringLiteral("custom"), 1, QStringLiteral("Nhóm riêng"))), QStringLiteral("Nhóm riêng"));
    }

    void screens_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("screen");
        // The enum is passed as an int, a type Qt Test can store in a column and print on a
        // mismatch without further declarations.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("section");
        QTest::newRow("pos") << "pos" << "pos" << int(ModuleScreenKind::Page) << "";
        // The screen's key need not be the module's key: "admin" opens "management", and
        // "catalogue" and "ipad" below differ too.
        QTest::newRow("admin") << "admin" << "management" << int(ModuleScreenKind::Page) << "";
        QTest::newRow("contacts") << "contacts" << "contacts" << int(ModuleScreenKind::Page) << "customer";
        QTest::newRow("online") << "online" << "online" << int(ModuleScreenKind::Page) << "overview";
        QTest::newRow("catalogue") << "catalogue" << "retail_catalogue" << int(ModuleScreenKind::FullScreenDialog) << "";
        QTest::newRow("ipad") << "ipad" << "self_order_table" << int(ModuleScreenKind::SelfOrderPage) << "";
        // A module without a screen of its own gives an empty screen key, so callers have to look
        // at the kind before they use the key.
        QTest::newRow("inventory") << "inventory" << "" << int(ModuleScreenKind::Placeholder) << "";
    }
    void screens()
    {
        QFETCH(QString, key);
        QFETCH(QString, screen);
        QFETCH(int, kind);
        QFETCH(QString, section);
        const ModuleScreen s = screenFor(key);
        QCOMPARE(s.screenKey, screen);
        QCOMPARE(int(s.kind), kind);
        QCOMPARE(s.section, section);
    }
};

// These rules need no window, so the test runs on a plain QCoreApplication.
QTEST_GUILESS_MAIN(TestLauncherRules)
#include "tst_launcher_rules.moc"
