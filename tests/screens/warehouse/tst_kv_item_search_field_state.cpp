// ctest-label: integration
// The item search field over a warehouse's real items (Kho Sala, read from the sandbox as the forms
// read them): what typing lists, what Enter and a tap pick, what a scanned code picks and says, and
// the unit a code selects.
#include "kv_item_search_field_state.h"
#include "l10n.h"
#include "models/kv_doc_line.h"
#include "services/api/warehouse_api.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_messenger.h"

#include <QtTest/QTest>

#include <thread>

namespace {

QString kvSearchText(const Json &v) { return v.is_string() ? qstr(v.get<std::string>()) : QString(); }

} // namespace

class TestKvItemSearchFieldState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    Json m_items;
    std::unique_ptr<KvItemSearchFieldState> m_field;
    QList<Json> m_picked;

    QStringList shownCodes() const
    {
        QStringList codes;
        for (const auto &row : m_field->results()->rows())
            codes << row.code;
        return codes;
    }
    QString pickedId(int i = -1) const { return kvSearchText(m_picked.value(i < 0 ? m_picked.size() - 1 : i)["id"]); }

private Q_SLOTS:
    void initTestCase()
    {
        useSandboxHome();
        L10n::setLocale(QStringLiteral("vi"));
        signInAtSandbox(QStringLiteral("kho.nam"), QStringLiteral("7531"));
        m_items = runTask(m_api->warehouse().getWarehouseSkus(QStringLiteral("wh-sala")));
        QCOMPARE(m_items.size(), size_t(16));
    }
    void init()
    {
        m_picked.clear();
        m_field = std::make_unique<KvItemSearchFieldState>(m_shell->messenger());
        m_field->setItems(m_items);
        m_field->setOnPick([this](const Json &item) { m_picked << item; });
    }
    void cleanup() { m_field.reset(); }
    void cleanupTestCase() { releaseSignIn(); }

    void listing_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("blanks only") << "   " << QStringList();
        // Every barcode starts with 8936: the first eight of the warehouse's list, in its order.
        QTest::newRow("first 8 in list order") << "8936"
            << QStringList{"CF-RB250", "CF-AR500", "CF-PHIN10", "TR-SEN100", "TR-OL200", "BK-PIA4", "BK-KD400", "BK-BT"};
        QTest::newRow("name without accents") << "ca phe"
            << QStringList{"CF-RB250", "CF-AR500", "CF-PHIN10", "QT-PHIN"};
        QTest::newRow("category") << "dong chai" << QStringList{"DU-LAVIE500", "DU-COCA330", "DU-BIASG", "DU-TX455"};
        QTest::newRow("code") << "du-coca" << QStringList{"DU-COCA330"};
        // A carton barcode is not searched as text: nothing listed, though Enter finds it.
        QTest::newRow("unit barcode") << "18936012300113" << QStringList();
    }
    void listing()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, codes);
        m_field->setQuery(query);
        QCOMPARE(shownCodes(), codes);
    }

    void resultRowsSayStock()
    {
        m_field->setQuery(QStringLiteral("nước suối"));
        QCOMPARE(m_field->results()->rowCount(), 1);
        const QModelIndex row = m_field->results()->index(0);
        QCOMPARE(row.data(KvItemResultListModel::NameRole).toString(), QStringLiteral("Nước suối Lavie 500ml"));
        QCOMPARE(row.data(KvItemResultListModel::StockRole).toString(), QStringLiteral("120"));
        QCOMPARE(row.data(KvItemResultListModel::UnitRole).toString(), QStringLiteral("chai"));
    }

    // Enter: the item whose code or barcode was typed (any case), with the unit that code selects;
    // else the first listed item as it is; else nothing, and the text stays.
    void enter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("id");      // "" when nothing is picked
        QTest::addColumn<QString>("unit");    // "-" for a pick without _picked_unit
        QTest::newRow("exact code in capitals") << "DU-COCA330" << "sku-coca" << "lon";
        QTest::newRow("exact code in lower case, blanks around") << "  cf-ar500 " << "sku-cf-hat-500" << "gói";
        QTest::newRow("item barcode: base unit") << "8936012300116" << "sku-coca" << "lon";
        QTest::newRow("six-pack barcode") << "8936012301169" << "sku-coca" << "lốc";
        QTest::newRow("carton barcode, not among the listed") << "18936012300113" << "sku-coca" << "thùng";
        QTest::newRow("no code: the first listed, unchanged") << "bia" << "sku-bia-sg" << "-";
        QTest::newRow("no code and nothing listed") << "không có hàng này" << "" << "";
        QTest::newRow("blank box") << "   " << "" << "";
    }
    void enter()
    {
        QFETCH(QString, query);
        QFETCH(QString, id);
        QFETCH(QString, unit);
        m_field->setQuery(query);
        m_field->submit();
        if (id.isEmpty()) {
            QVERIFY(m_picked.isEmpty());
            QCOMPARE(m_field->query(), query);
            return;
        }
        QCOMPARE(m_picked.size(), 1);
        QCOMPARE(pickedId(), id);
        if (unit == u"-")
            QVERIFY(!m_picked.first().contains("_picked_unit"));
        else
            QCOMPARE(kvSearchText(m_picked.first()["_picked_unit"]), unit);
        // Picking clears the box, which closes the list.
        QCOMPARE(m_field->query(), QString());
        QCOMPARE(m_field->results()->rowCount(), 0);
    }

    // The pick carries its unit into the line: a carton scanned is counted and costed as a carton
    // and moves 24 cans.
    void cartonScanMakesACartonLine()
    {
        m_field->scan(QStringLiteral("18936012300113"));
        QCOMPARE(m_picked.size(), 1);
        KvDocLine line(m_picked.first(), QStringLiteral("sku"), JsonNumber(1));
        QCOMPARE(line.selectedUnit(), QStringLiteral("thùng"));
        QCOMPARE(line.cost()->text(), QStringLiteral("156000"));
        QCOMPARE(line.baseQty()->toInt(), 24);
        QCOMPARE(line.baseUnitCost()->toInt(), 6500);
        // The warehouse's own item is not changed by the pick.
        QVERIFY(!m_field->items()[10].contains("_picked_unit"));
    }

    void tapPicksTheRowAsItIs()
    {
        m_field->setQuery(QStringLiteral("trà"));
        // Folded, "Sóc Trăng" and "Bánh tráng" hold "tra" too.
        QCOMPARE(shownCodes(), (QStringList{"TR-SEN100", "TR-OL200", "BK-PIA4", "BK-BT", "DU-TX455"}));
        m_field->pickResult(1);
        QCOMPARE(pickedId(), QStringLiteral("sku-tra-olong"));
        QVERIFY(!m_picked.first().contains("_picked_unit"));
        m_field->pickResult(5); // beyond the list
        QCOMPARE(m_picked.size(), 1);
    }

    // Two items with one barcode (a product listed again): the first in the list wins, by Enter and
    // by the scanner.
    void sharedBarcodeFirstWins()
    {
        Json items = m_items;
        Json again = items[0];
        again["id"] = "sku-cf-hat-250-moi";
        again["code"] = "CF-RB250-MOI";
        items.push_back(again);
        m_field->setItems(items);
        m_field->setQuery(QStringLiteral("8936012300017"));
        m_field->submit();
        m_field->scan(QStringLiteral("8936012300017"));
        QCOMPARE(m_picked.size(), 2);
        QCOMPARE(pickedId(0), QStringLiteral("sku-cf-hat-250"));
        QCOMPARE(pickedId(1), QStringLiteral("sku-cf-hat-250"));
        // A unit barcode that is also the item's own barcode selects the unit.
        Json box = parseJson(R"([{"id":"b","barcode":"555","unit":"cái","units":[{"name":"hộp","barcode":"555"}]}])");
        m_field->setItems(box);
        m_field->scan(QStringLiteral("555"));
        QCOMPARE(kvSearchText(m_picked.last()["_picked_unit"]), QStringLiteral("hộp"));
    }

    void scans()
    {
        AppMessenger &messenger = m_shell->messenger();
        m_field->setQuery(QStringLiteral("bánh"));
        m_field->scan(QStringLiteral(" 8936012300123\n"));
        QCOMPARE(pickedId(), QStringLiteral("sku-bia-sg"));
        QCOMPARE(m_field->query(), QString());
        QCOMPARE(messenger.title(), QStringLiteral("Đã thêm: Bia Sài Gòn Special lon"));
        QVERIFY(!messenger.isError());
        QCOMPARE(messenger.durationMs(), 1000);

        // Not found: the code stays in the box and the list shows what resembles it.
        m_field->scan(QStringLiteral(" Coca "));
        QCOMPARE(m_picked.size(), 1);
        QCOMPARE(m_field->query(), QStringLiteral("Coca"));
        QCOMPARE(shownCodes(), QStringList{"DU-COCA330"});
        QCOMPARE(messenger.title(), QStringLiteral("Không thấy mã \" Coca \" trong kho này"));
        QVERIFY(messenger.isError());

        // Blank: nothing at all.
        const int shown = messenger.serial();
        m_field->scan(QStringLiteral("  "));
        QCOMPARE(messenger.serial(), shown);
        QCOMPARE(m_field->query(), QStringLiteral("Coca"));
    }

    void scanMessagesInEnglish()
    {
        L10n::setLocale(QStringLiteral("en"));
        m_field->scan(QStringLiteral("0000"));
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Code \"0000\" is not in this warehouse"));
        m_field->scan(QStringLiteral("DU-BIASG"));
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Added: Bia Sài Gòn Special lon"));
        L10n::setLocale(QStringLiteral("vi"));
    }

    // Codes scanned while the warehouse's items are still read wait for them, in their order: none is
    // called unknown for coming early, and a code no item holds is still said to be unknown.
    void scansWaitForTheItems()
    {
        AppMessenger &messenger = m_shell->messenger();
        KvItemSearchFieldState field(messenger);
        QList<Json> picked;
        field.setOnPick([&picked](const Json &item) { picked << item; });
        const int shown = messenger.serial();
        field.scan(QStringLiteral("8936012300123"));
        field.scan(QStringLiteral("18936012300113"));
        field.scan(QStringLiteral("0000"));
        QVERIFY(picked.isEmpty());
        QCOMPARE(messenger.serial(), shown);

        field.setItems(m_items);
        QCOMPARE(picked.size(), 2);
        QCOMPARE(kvSearchText(picked[0]["id"]), QStringLiteral("sku-bia-sg"));
        QCOMPARE(kvSearchText(picked[1]["_picked_unit"]), QStringLiteral("thùng"));
        QCOMPARE(messenger.title(), QStringLiteral("Không thấy mã \"0000\" trong kho này"));
        QVERIFY(messenger.isError());

        // Another source chosen: nothing of the old items is offered, and a scan waits for the new.
        field.expectItems();
        field.setQuery(QStringLiteral("bia"));
        QVERIFY(field.results()->rows().isEmpty());
        field.setQuery(QString());
        field.scan(QStringLiteral("8936012300123"));
        QCOMPARE(picked.size(), 2);
        field.setItems(m_items);
        QCOMPARE(picked.size(), 3);
        QCOMPARE(messenger.title(), QStringLiteral("Đã thêm: Bia Sài Gòn Special lon"));
    }

    // A large warehouse's items are made ready on the worker that decoded them: only the objects are
    // kept, each found by its own text and code wherever other values stood among them.
    void itemsMadeElsewhere_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("entered"); // the id Enter takes, "" for none
        QTest::addColumn<int>("kept");
        QTest::newRow("a number before the items")
            << QByteArray(R"([7, {"id":"a","code":"A1","name":"Bánh quy"}, {"id":"b","code":"B1","name":"Cà phê sữa"}])")
            << "ca phe" << QStringList{"B1"} << "b" << 2;
        QTest::newRow("a list and a null among them")
            << QByteArray(R"([{"id":"a","code":"A1","name":"Trà sen"}, ["x"], null, {"id":"b","code":"B1","name":"Trà đào"}])")
            << "tra dao" << QStringList{"B1"} << "b" << 2;
        QTest::newRow("a code among other values") << QByteArray(R"(["A1", {"id":"a","code":"A1","name":"Trà sen"}])")
                                                   << "a1" << QStringList{"A1"} << "a" << 1;
        QTest::newRow("no list") << QByteArray(R"({"rows":[{"id":"a","code":"A1","name":"Trà sen"}]})") << "tra"
                                 << QStringList() << "" << 0;
    }
    void itemsMadeElsewhere()
    {
        QFETCH(QByteArray, list);
        QFETCH(QString, query);
        QFETCH(QStringList, codes);
        QFETCH(QString, entered);
        QFETCH(int, kept);
        KvItems made;
        std::thread worker([&made, list] { made = KvItemCatalogue::of(Json::parse(list.toStdString())); });
        worker.join();
        m_field->setCatalogue(made);
        QCOMPARE(m_field->items().size(), size_t(kept));
        m_field->setQuery(query);
        QCOMPARE(shownCodes(), codes);
        m_field->submit();
        QCOMPARE(m_picked.isEmpty() ? QString() : pickedId(), entered);
    }

    // The list follows new items: a reload of the warehouse while text is in the box.
    void itemsReplacedWhileTyping()
    {
        m_field->setQuery(QStringLiteral("coca"));
        QCOMPARE(shownCodes(), QStringList{"DU-COCA330"});
        m_field->setItems(parseJson(R"([{"id":"x","code":"COCA-1","name":"Coca chai"}, 7])"));
        QCOMPARE(shownCodes(), QStringList{"COCA-1"});
        m_field->submit();
        QCOMPARE(pickedId(), QStringLiteral("x"));
    }
};

QTEST_MAIN(TestKvItemSearchFieldState)
#include "tst_kv_item_search_field_state.moc"
