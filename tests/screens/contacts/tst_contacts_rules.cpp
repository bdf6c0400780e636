// The contacts register's rules without a server: the table's cell texts (figures the server did not
// send are not invented), the range bounds, the filter with its folded, ranked search, and the
// picture address and type helpers.
#include "contacts_rules.h"
#include "l10n.h"
#include "utils/json.h"

#include <QtTest/QTest>

namespace {

// The id doubles as the code, the name is empty and the partner is active unless extra says
// otherwise.
Json contactsPartner(const char *id, Json extra = Json::object())
{
    Json p = {{"id", id}, {"code", id}, {"name", ""}, {"active", true}};
    // Assigning by key lets extra replace a default as well as add a field: {"active", 0} turns
    // the partner inactive without leaving a second "active" behind.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        p[it.key()] = it.value();
    return p;
}

// Keeps the order of the list, so comparing with it checks the ranking as well as who is in. An id
// that is not a string makes get throw.
QStringList contactsIds(const QList<Json> &list)
{
    QStringList out;
    for (const Json &p : list)
        out << QString::fromStdString(p["id"].get<std::string>());
    return out;
}

} // namespace

// Each slot calls a free function with data built on the spot and shares nothing with the others
// but the locale set in initTestCase().
class TestContactsRules : public QObject
{
    Q_OBJECT

private slots:
    // The expected cell texts are Vietnamese. Setting the locale once is enough, since no test in
    // this class changes it.
    void initTestCase() { L10n::setLocale(QStringLiteral("vi")); }

    // Each row gives a partner only the field its column reads, or leaves that field out to pin
    // what the cell shows instead.
    void cells_data()
    {
        QTest::addColumn<QByteArray>("partner");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty code") << QByteArray(R"({"code":""})") << "code" << "TC...";
        QTest::newRow("empty name") << QByteArray(R"({"name":null})") << "name" << "Khách chưa đặt tên";
        QTest::newRow("customer is a person") << QByteArray(R"({"partner_type":"customer"})") << "type" << "Cá nhân";
        QTest::newRow("both") << QByteArray(R"({"partner_type":"both"})") << "type" << "Khách hàng + NCC";
        // A missing perk_type and the value "none" are not the same: missing reads as the
        // partner's own perk, and only "none" shows "Chưa có".
        QTest::newRow("perk missing is own perk") << QByteArray(R"({})") << "group" << "Ưu đãi riêng";
        QTest::newRow("perk none") << QByteArray(R"({"perk_type":"none"})") << "group" << "Chưa có";
        // A number sent as text is still read as one and rounded, 12.6 to 13. Text that is no
        // number gives 0, unlike the debt columns, which show a dash when nothing was sent.
        QTest::newRow("points as text round") << QByteArray(R"({"loyalty_points":"12.6"})") << "points" << "13";
        QTest::newRow("points not a number") << QByteArray(R"({"loyalty_points":"abc"})") << "points" << "0";
        QTest::newRow("spent") << QByteArray(R"({"total_spent":1200000})") << "totalSpent" << "1.200.000đ";
        // Debts and sales net of returns are the server's figures: a dash when it sends none.
        QTest::newRow("debt not sent") << QByteArray(R"({"total_spent":5})") << "currentDebt" << "—";
        QTest::newRow("debt sent") << QByteArray(R"({"current_debt":250000})") << "currentDebt" << "250.000đ";
        QTest::newRow("debt days not sent") << QByteArray(R"({})") << "debtDays" << "—";
        // The gross 900000 is there, but the cell must not fall back on it, because it would pass
        // for a figure net of returns.
        QTest::newRow("net of returns not sent") << QByteArray(R"({"total_spent":900000})") << "afterReturn" << "—";
        QTest::newRow("net of returns sent") << QByteArray(R"({"total_spent_net":800000})") << "afterReturn" << "800.000đ";
        // As text only the "1" of this row counts as active; "true" in the next row reads as
        // inactive.
        QTest::newRow("active as text 1") << QByteArray(R"({"active":"1"})") << "status" << "Đang hoạt động";
        QTest::newRow("active as text true") << QByteArray(R"({"active":"true"})") << "status" << "Ngưng hoạt động";
        QTest::newRow("no tier") << QByteArray(R"({"loyalty_tier":""})") << "tier" << "Chưa có";
        // A column key nobody knows gives an empty cell, not the dash, which is kept for figures
        // that were not sent.
        QTest::newRow("unknown column") << QByteArray(R"({"name":"A"})") << "nope" << "";
    }
    void cells()
    {
        QFETCH(QByteArray, partner);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(contactsCell(Json::parse(partner.toStdString()), key), expected);
    }

    // Only the digits of the typed text count, so "2k5" is 25 and not 2500. Text without a digit
    // sets no bound at all, which differs from a bound of 0.
    void rangeBounds_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("bound"); // -1: none
        QTest::newRow("dotted") << "1.000.000" << qint64(1000000);
        QTest::newRow("letters only") << "abc" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("mixed") << "2k5" << qint64(25);
    }
    void rangeBounds()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, bound);
        const auto got = contactsRangeBound(typed);
        // -1 can stand for "no bound" because a bound made of digits alone is never negative.
        QCOMPARE(got.value_or(-1), bound);
    }

    void filterKeepsStatusAndInclusiveRanges()
    {
        // b carries a fraction that rounds up to 1000000 and points sent as text; c is inactive
        // through the number 0 and has no points field.
        const QList<Json> partners = {
            contactsPartner("a", {{"total_spent", 1000000}, {"loyalty_points", 10}}),
            contactsPartner("b", {{"total_spent", 999999.6}, {"loyalty_points", "20"}}),
            contactsPartner("c", {{"total_spent", 2000000}, {"active", 0}}),
        };
        ContactsFilter f;
        f.status = QStringLiteral("all");
        f.spentFrom = 1000000;
        QCOMPARE(contactsIds(filterContacts(partners, f)), QStringList({"a", "b", "c"})); // 999999.6 rounds to the bound
        // Both ends are inclusive: a and b, at 1000000 once rounded, meet the lower and the upper
        // bound together, while c with 2000000 falls out.
        f.spentTo = 1000000;
        QCOMPARE(contactsIds(filterContacts(partners, f)), QStringList({"a", "b"}));
        // Starting from a fresh filter drops both spending bounds, so that the next check depends
        // on the status alone.
        f = {};
        f.status = QStringLiteral("inactive");
        QCOMPARE(contactsIds(filterContacts(partners, f)), QStringList({"c"}));
        f.status = QStringLiteral("active");
        // a has 10 points and falls short of 15; b passes only if its "20" is read as a number; c
        // is already out by its status.
        f.pointsFrom = 15;
        QCOMPARE(contactsIds(filterContacts(partners, f)), QStringList({"b"}));
    }

    void searchRanksOverFoldedText()
    {
        // With 210 filler characters in front, the word "an" starts beyond the 200 that are
        // scored.
        const QString longNote = QString(210, u'x');
        const QList<Json> partners = {
            contactsPartner("word-later", {{"name", "Hồ Thị Tuyết Lan"}}),
            // The word lies past the first 200 characters of the joined fields: it matches, scores -1.
            contactsPartner("far", {{"name", longNote.toStdString() + " an"}}),
            contactsPartner("prefix", {{"name", "An Phát"}}),
            contactsPartner("exact", {{"name", "AN"}}),
            contactsPartner("miss", {{"name", "Bình"}}),
            contactsPartner("word-early", {{"company", "An Khang"}, {"name", ""}}),
        };
        ContactsFilter f;
        // Blanks are trimmed and case and accents folded, so this query searches for "an".
        f.query = QStringLiteral("  ÂN ");
        const QStringList ranked = contactsIds(filterContacts(partners, f));
        QCOMPARE(ranked.first(), QStringLiteral("exact"));
        // A name equal to the query ranks above one that merely begins with it.
        QCOMPARE(ranked.at(1), QStringLiteral("prefix"));
        QVERIFY(!ranked.contains(QStringLiteral("miss")));
        QCOMPARE(ranked.last(), QStringLiteral("far"));
        // "an" opens the company "An Khang", but in "Hồ Thị Tuyết Lan" it is found only inside the
        // last word. Just the order of these two is pinned, not their exact places.
        QVERIFY(ranked.indexOf(QStringLiteral("word-early")) < ranked.indexOf(QStringLiteral("word-later")));
    }

    // The ids run against the alphabet, so an added sort by id or code would show up here. The
    // order must hold both without a query and when every partner matches equally well.
    void equalScoresKeepServerOrder()
    {
        QList<Json> partners;
        for (const char *id : {"z", "y", "x", "w"})
            partners.append(contactsPartner(id, {{"name", "Trà sữa"}}));
        ContactsFilter f;
        QCOMPARE(contactsIds(filterContacts(partners, f)), QStringList({"z", "y", "x", "w"}));
        f.query = QStringLiteral("tra sua");
        QCOMPARE(contactsIds(filterContacts(partners, f)), QStringList({"z", "y", "x", "w"}));
    }

    // The base address has no slash at its end: "uploads/a.png" gets one and "/uploads/a.png" does
    // not get a second. Blanks give an empty address instead of the bare base, and an absolute
    // address is trimmed and returned without the base.
    void assetUrls_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("relative") << "uploads/a.png" << "http://h:1/uploads/a.png";
        QTest::newRow("rooted") << "/uploads/a.png" << "http://h:1/uploads/a.png";
        QTest::newRow("blanks") << "   " << "";
        QTest::newRow("absolute") << " https://cdn.example/a.png " << "https://cdn.example/a.png";
    }
    void assetUrls()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(contactsAssetUrl(QStringLiteral("http://h:1"), path), expected);
    }

    // The type follows the extension whatever its case, and a name without an extension is taken
    // as JPEG.
    void mimeTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        QTest::newRow("PNG") << "A.PNG" << "image/png";
        QTest::newRow("TIFF") << "scan.TIFF" << "image/tiff";
        QTest::newRow("tif") << "scan.tif" << "image/tiff";
        QTest::newRow("heif") << "x.heif" << "image/heif";
        QTest::newRow("jpeg") << "x.jpeg" << "image/jpeg";
        QTest::newRow("no extension") << "photo" << "image/jpeg";
    }
    void mimeTypes()
    {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QCOMPARE(contactsMimeForFileName(name), mime);
    }
};

QTEST_GUILESS_MAIN(TestContactsRules)
#include "tst_contacts_rules.moc"
