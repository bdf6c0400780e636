// ctest-label: unit
// The address book and the address fields: folding, the split of free-text addresses (with and
// without commas, abbreviations it does not know, bare-number wards), the file's shape, and the two-way
// sync of the line and its parts with its applying guard, against a small book file of the test's own.
#include "address_fields_state.h"
#include "vn_address_book.h"

#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

// Built in memory with one province and one ward, so the split rows depend on no file or load. A
// place such as Thủ Đức is missing from it on purpose: rows can then show what happens to a unit
// the book does not hold.
VnAddressBook benThanhBook()
{
    return VnAddressBook({VnProvince{QStringLiteral("79"), QStringLiteral("Thành phố Hồ Chí Minh"),
                                     {VnWard{QStringLiteral("26743"), QStringLiteral("Phường Bến Thành")}}}});
}

// Order matters here, as units are chosen by index: province 0 is Hồ Chí Minh with Tân Định as its
// ward 1, and province 1 is Hà Nội with Bát Tràng as its ward 1. Bát Tràng has an empty code, so
// it can only be told apart by position or name. Changing the order or the count breaks
// choosingAndTypingUnits.
const char *kFixture = R"({"provinces": [
  {"code": "79", "name": "Thành phố Hồ Chí Minh", "wards": [
    {"code": "26743", "name": "Phường Bến Thành"}, {"code": "26734", "name": "Phường Tân Định"},
    {"code": "26740", "name": "Phường Sài Gòn"}]},
  {"code": "01", "name": "Thành phố Hà Nội", "wards": [
    {"code": "00070", "name": "Phường Hoàn Kiếm"}, {"code": "", "name": "Xã Bát Tràng"}]},
  {"code": "24", "name": "Tỉnh Bắc Ninh", "wards": []}
]})";

// Holds the six texts that a state reads and writes through pointers. The form must outlive the
// state made from it, so tests declare the form first: locals are destroyed in reverse order.
struct AddressForm
{
    TextHolder address, detail, ward, province, wardCode, provinceCode;
    // Making a state also starts the shared book load if none has run yet, so the source path and
    // any expected warning must be set before this call.
    std::unique_ptr<AddressFieldsState> make()
    {
        return std::make_unique<AddressFieldsState>(&address, &detail, &ward, &province, &wardCode, &provinceCode);
    }
    // The composed line is left out, so that tests compare it separately: a split may fill the
    // parts while the line must stay as it was.
    QStringList parts() const
    {
        return {detail.text(), ward.text(), wardCode.text(), province.text(), provinceCode.text()};
    }
};

// Keeps order and count, giving an empty string for an entry without a name, so the size of the
// result is also the number of suggestions.
QStringList namesOf(const QVariantList &suggestions)
{
    QStringList out;
    for (const QVariant &s : suggestions)
        out << s.toMap().value(QStringLiteral("name")).toString();
    return out;
}

} // namespace

class TestAddressBook : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Each call overwrites the same book.json, so a test that writes its own content replaces the
    // fixture written by init. The file is closed when the local QFile goes out of scope, which
    // flushes the content before the caller can read the path.
    QString writeBook(const QByteArray &content)
    {
        const QString path = m_dir.filePath(QStringLiteral("book.json"));
        QFile file(path);
        // QVERIFY returns without a value when it fails, which does not fit a function returning
        // QString, so a failed open aborts the run instead.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the fixture");
        file.write(content);
        return path;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row. The load is shared by the
    // whole process and keeps its result, even a failure, so without the reset one test's book
    // would decide the next test's outcome.
    void init()
    {
        VnAddressBookLoad::resetForTests();
        VnAddressBookLoad::setSourcePathForTests(writeBook(kFixture));
    }

    void folding()
    {
        // Covers case, accents, tabs, runs of spaces and the outer blanks at once. Đ is the
        // special case: Unicode does not decompose it into D plus a mark, so removing accents
        // alone would not turn it into d.
        QCOMPARE(VnAddressBook::fold(QStringLiteral("  ĐƯỜNG  Nguyễn\tThị   Minh Khai ")),
                 QStringLiteral("duong nguyen thi minh khai"));
        // The full folded name comes first, then the name without its unit word, so that an
        // address saying only "Hồ Chí Minh" can still match.
        QCOMPARE(VnAddressBook::unitNeedles(QStringLiteral("Thành phố Hồ Chí Minh")),
                 (QStringList{QStringLiteral("thanh pho ho chi minh"), QStringLiteral("ho chi minh")}));
        // A name that is nothing but a unit word keeps its single needle. Stripping the word would
        // leave an empty needle, which matches everywhere.
        QCOMPARE(VnAddressBook::unitNeedles(QStringLiteral("Phường")), QStringList{QStringLiteral("phuong")});
        // The unit under any of its unit words goes before the bare name, or "TP." would stay behind.
        const QStringList variants = VnAddressBook::unitDisplayVariants(QStringLiteral("TP. Thủ Đức"));
        QCOMPARE(variants.first(), QStringLiteral("TP. Thủ Đức"));
        QVERIFY(variants.indexOf(QStringLiteral("Thành phố Thủ Đức")) < variants.indexOf(QStringLiteral("Thủ Đức")));
        QVERIFY(variants.contains(QStringLiteral("tp. thu duc")));
        // The blank ward leaves no empty segment or doubled comma, and the detail is trimmed. With
        // all three parts blank the result is an empty string.
        QCOMPARE(composeVietnamAddress(QStringLiteral(" 12 Lý Tự Trọng "), QString(), QStringLiteral("Thành phố Hà Nội")),
                 QStringLiteral("12 Lý Tự Trọng, Thành phố Hà Nội"));
        QCOMPARE(composeVietnamAddress(QStringLiteral(" "), QString(), QString()), QString());
    }

    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("ward");
        QTest::addColumn<QString>("province");

        const QString benThanh = QStringLiteral("Phường Bến Thành");
        const QString hcm = QStringLiteral("Thành phố Hồ Chí Minh");
        QTest::newRow("comma form") << QStringLiteral("123 Lê Lợi, Phường Bến Thành, Thành phố Hồ Chí Minh")
                                    << QStringLiteral("123 Lê Lợi") << benThanh << hcm;
        // With no commas to cut at, the units are removed from the running text. The province is
        // written without "Thành phố", yet the result carries the book's full name.
        QTest::newRow("no commas: known units removed") << QStringLiteral("123 Lê Lợi Phường Bến Thành Hồ Chí Minh")
                                                        << QStringLiteral("123 Lê Lợi") << benThanh << hcm;
        // Units come back in the book's spelling, but the detail keeps the typed, unaccented text.
        // The doubled and trailing commas add nothing to it.
        QTest::newRow("unaccented, commas, blank segments")
            << QStringLiteral("123 Le Loi,, ben thanh , ho chi minh,") << QStringLiteral("123 Le Loi") << benThanh << hcm;
        // "TP HCM" gives no province. The text does contain "Bến Thành", yet with no province
        // recognised the row expects no ward either, and the whole line stays in the detail.
        QTest::newRow("abbreviations are not known") << QStringLiteral("12 Lê Lợi, P. Bến Thành, TP HCM")
                                                     << QStringLiteral("12 Lê Lợi, P. Bến Thành, TP HCM") << QString()
                                                     << QString();
        // A unit written with another unit word goes whole: no "TP." left behind as debris.
        QTest::newRow("TP. for Thành phố") << QStringLiteral("45 Lê Thánh Tôn, Phường Bến Thành, TP. Hồ Chí Minh")
                                           << QStringLiteral("45 Lê Thánh Tôn") << benThanh << hcm;
        QTest::newRow("TP. without commas") << QStringLiteral("45 Lê Thánh Tôn Bến Thành TP. Hồ Chí Minh")
                                            << QStringLiteral("45 Lê Thánh Tôn") << benThanh << hcm;
        // Only the last unit is taken out. Removing every "TP." would damage the Thủ Đức segment,
        // which has to survive because no other field holds it.
        QTest::newRow("an old unit the book lacks stays in the detail")
            << QStringLiteral("12 Đường số 10, Khu đô thị Sala, TP. Thủ Đức, TP. Hồ Chí Minh")
            << QStringLiteral("12 Đường số 10, Khu đô thị Sala, TP. Thủ Đức") << QString() << hcm;
        QTest::newRow("empty") << QStringLiteral("   ") << QString() << QString() << QString();
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(QString, detail);
        QFETCH(QString, ward);
        QFETCH(QString, province);
        const VnAddressParts parts = benThanhBook().parse(text);
        QCOMPARE(parts.detail, detail);
        QCOMPARE(parts.ward ? parts.ward->name : QString(), ward);
        QCOMPARE(parts.province ? parts.province->name : QString(), province);
    }

    // Unit names are found as whole words of the address, not inside other words or numbers.
    void unitsMatchWholeWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ward");
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("detail");
        // "Thụy Khuê" folds to "thuy khue", which contains "hue", the bare name of the other
        // province in this book. A plain substring search would find Huế inside the street name.
        QTest::newRow("a street that holds a province's name")
            << QStringLiteral("25 Thụy Khuê, Phường 2, Thành phố Hà Nội") << QStringLiteral("Phường 2")
            << QStringLiteral("Thành phố Hà Nội") << QStringLiteral("25 Thụy Khuê");
        // The wards reduce to the bare needles "1" and "2", and both digits occur in "21". As a
        // whole word 21 is neither, so no ward is found and the house number stays intact.
        QTest::newRow("a house number that holds a ward's number")
            << QStringLiteral("Số 21 Hàng Bông, Thành phố Hà Nội") << QString() << QStringLiteral("Thành phố Hà Nội")
            << QStringLiteral("Số 21 Hàng Bông");
        QTest::newRow("the province's own name, no ward") << QStringLiteral("3 Lê Lợi, Huế") << QString()
                                                          << QStringLiteral("Thành phố Huế") << QStringLiteral("3 Lê Lợi");
    }
    void unitsMatchWholeWords()
    {
        QFETCH(QString, text);
        QFETCH(QString, ward);
        QFETCH(QString, province);
        QFETCH(QString, detail);
        // Numbered wards and a province with a three-letter folded name are the units most easily
        // found by accident inside other words, which is why the book holds these.
        const VnAddressBook book({VnProvince{QStringLiteral("01"), QStringLiteral("Thành phố Hà Nội"),
                                             {VnWard{QStringLiteral("a"), QStringLiteral("Phường 1")},
                                              VnWard{QStringLiteral("b"), QStringLiteral("Phường 2")}}},
                                  VnProvince{QStringLiteral("46"), QStringLiteral("Thành phố Huế"), {}}});
        const VnAddressParts parts = book.parse(text);
        QCOMPARE(parts.ward ? parts.ward->name : QString(), ward);
        QCOMPARE(parts.province ? parts.province->name : QString(), province);
        QCOMPARE(parts.detail, detail);
    }

    // A missing or null list counts as empty, while a list of the wrong type rejects the whole
    // file, even when only one province's wards are wrong.
    void fileShapes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QStringList>("units"); // province code:name/ward code:name...

        QTest::newRow("not an object") << QByteArray("[]") << false << QStringList();
        QTest::newRow("provinces missing") << QByteArray("{}") << true << QStringList();
        QTest::newRow("provinces null") << QByteArray(R"({"provinces": null})") << true << QStringList();
        QTest::newRow("provinces not a list") << QByteArray(R"({"provinces": {}})") << false << QStringList();
        QTest::newRow("wards not a list")
            << QByteArray(R"({"provinces": [{"code": "1", "name": "A", "wards": "x"}]})") << false << QStringList();
        // Traced: the entry 7 and the null ward are skipped, the number 79 becomes the text "79",
        // a missing code becomes the text "null", and the extra key x is ignored. The second
        // province has null wards, so its entry has no slash.
        QTest::newRow("odd entries skipped, numbers and missing values as text")
            << QByteArray(R"({"provinces": [7, {"code": 79, "name": "HCM", "wards": [null, {"name": "P1"}, {"code": 26743, "name": "BT", "x": 1}]}, {"name": "B", "wards": null}]})")
            << true << QStringList{QStringLiteral("79:HCM/null:P1/26743:BT"), QStringLiteral("null:B")};
    }
    void fileShapes()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, loads);
        QFETCH(QStringList, units);
        const QString path = writeBook(json);
        if (!loads) {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, VnAddressBook::fromFile(path));
            return;
        }
        QStringList got;
        const VnAddressBook book = VnAddressBook::fromFile(path);
        // Flattens the book into one string per province, so that a single comparison checks
        // codes, names, order and nesting. An empty book gives an empty list.
        for (const VnProvince &p : book.provinces()) {
            QStringList one{p.code + QLatin1Char(':') + p.name};
            for (const VnWard &w : p.wards)
                one << w.code + QLatin1Char(':') + w.name;
            got << one.join(QLatin1Char('/'));
        }
        QCOMPARE(got, units);
    }

    // The file that ships: every province and city after the 2025 reform, each code once.
    void shippedBookLoads()
    {
        const VnAddressBook book = VnAddressBook::fromFile(QString::fromLatin1(VnAddressBook::kAssetPath));
        QCOMPARE(book.provinces().size(), 34);
        QSet<QString> codes;
        for (const VnProvince &p : book.provinces()) {
            // Codes are text of exactly two digits. A code read as a number would lose its leading
            // zero, turning "01" into "1", and fail here.
            QVERIFY2(QRegularExpression(QStringLiteral("^\\d{2}$")).match(p.code).hasMatch(), qPrintable(p.code));
            codes.insert(p.code);
        }
        // A set drops duplicates, so 34 entries from 34 provinces means no code is repeated.
        QCOMPARE(codes.size(), 34);
        const VnAddressParts parts = book.parse(QStringLiteral("25 Thụy Khuê, Phường Tây Hồ, Thành phố Hà Nội"));
        QCOMPARE(parts.province->code, QStringLiteral("01"));
        QCOMPARE(parts.ward->name, QStringLiteral("Phường Tây Hồ"));
    }

    void oneSharedLoad()
    {
        AddressForm a, b;
        auto first = a.make();
        // Checked before the event loop runs again: the first state has started the load, but its
        // result has not been delivered yet. The second state therefore joins a load already in
        // progress.
        QCOMPARE(VnAddressBookLoad::shared().status(), VnAddressBookLoad::Status::Loading);
        auto second = b.make();
        // Attached before QTRY_VERIFY spins the event loop, so the signal cannot slip past
        // uncounted.
        QSignalSpy finished(&VnAddressBookLoad::shared(), &VnAddressBookLoad::finished);
        QTRY_VERIFY(first->bookLoaded());
        // A plain check without waiting: both states must have the book from the same completion.
        QVERIFY(second->bookLoaded());
        QCOMPARE(finished.count(), 1);
        // A form made afterwards has the book at once.
        AddressForm c;
        QVERIFY(c.make()->bookLoaded());
    }

    void typingComposesTheLine()
    {
        AddressForm form;
        auto fields = form.make();
        QTRY_VERIFY(fields->bookLoaded());
        form.ward.setText(QStringLiteral("Phường Tân Định"));
        form.province.setText(QStringLiteral("Thành phố Hồ Chí Minh"));
        form.detail.setText(QStringLiteral("9"));
        // The trailing space is dropped from the composed line but must stay in the field, or a
        // user could not type a space between two words.
        form.detail.setText(QStringLiteral("9 Trần Quang Khải "));
        QCOMPARE(form.address.text(), QStringLiteral("9 Trần Quang Khải, Phường Tân Định, Thành phố Hồ Chí Minh"));
        // The composed line is not split again: the parts stay as typed.
        QCoreApplication::processEvents();
        QCOMPARE(form.detail.text(), QStringLiteral("9 Trần Quang Khải "));
        // The typed ward is in the book with code 26734, so a code appearing here would show that
        // the composed line had been split again.
        QCOMPARE(form.wardCode.text(), QString());
    }

    void lineFromElsewhereFillsTheParts()
    {
        AddressForm form;
        auto fields = form.make();
        QTRY_VERIFY(fields->bookLoaded());
        const QString line = QStringLiteral("120 Nguyễn Thị Minh Khai, Phường Bến Thành, Thành phố Hồ Chí Minh");
        form.address.setText(line); // as a tax lookup writes it
        // The split follows the change through the event loop, so the parts are waited for. The
        // codes were not in the text and can only come from the book.
        QTRY_COMPARE(form.parts(), (QStringList{QStringLiteral("120 Nguyễn Thị Minh Khai"), QStringLiteral("Phường Bến Thành"),
                                                QStringLiteral("26743"), QStringLiteral("Thành phố Hồ Chí Minh"),
                                                QStringLiteral("79")}));
        QCOMPARE(form.address.text(), line); // not rewritten
    }

    void savedLineWithoutPartsIsSplitOnceLoaded()
    {
        AddressForm form;
        // Set before the state exists, so the state sees no change of the line. It has to notice
        // by itself, once the book is there, that a line without parts is waiting.
        form.address.setText(QStringLiteral("5 Tràng Tiền, Phường Hoàn Kiếm, Thành phố Hà Nội"));
        auto fields = form.make();
        QTRY_COMPARE(form.wardCode.text(), QStringLiteral("00070"));
        QCOMPARE(form.detail.text(), QStringLiteral("5 Tràng Tiền"));
        QCOMPARE(form.address.text(), QStringLiteral("5 Tràng Tiền, Phường Hoàn Kiếm, Thành phố Hà Nội"));
    }

    void choosingAndTypingUnits()
    {
        AddressForm form;
        auto fields = form.make();
        QTRY_VERIFY(fields->bookLoaded());
        // The query is folded like the names, so case, missing accents and leading blanks do not
        // matter. An empty query lists all the provinces.
        QCOMPARE(namesOf(fields->provinceSuggestions(QStringLiteral("  HO CHI"))),
                 QStringList{QStringLiteral("Thành phố Hồ Chí Minh")});
        QCOMPARE(namesOf(fields->provinceSuggestions(QString())).size(), 3);
        QVERIFY(!fields->hasWardProvince());
        // Without a province there are no wards to offer, even for an empty query.
        QCOMPARE(fields->wardSuggestions(QString()), QVariantList());

        form.detail.setText(QStringLiteral("1 Đinh Tiên Hoàng"));
        fields->chooseProvince(0);
        QVERIFY(fields->hasWardProvince());
        QCOMPARE(namesOf(fields->wardSuggestions(QStringLiteral("tan"))), QStringList{QStringLiteral("Phường Tân Định")});
        // The index counts in the province's full ward list, not in the filtered suggestions:
        // "tan" has just returned a single name, yet Tân Định is chosen as 1.
        fields->chooseWard(1);
        QCOMPARE(form.address.text(), QStringLiteral("1 Đinh Tiên Hoàng, Phường Tân Định, Thành phố Hồ Chí Minh"));
        QCOMPARE(form.wardCode.text(), QStringLiteral("26734"));

        // Another province drops the ward and its code.
        fields->chooseProvince(1);
        QCOMPARE(form.parts(), (QStringList{QStringLiteral("1 Đinh Tiên Hoàng"), QString(), QString(),
                                            QStringLiteral("Thành phố Hà Nội"), QStringLiteral("01")}));
        QCOMPARE(form.address.text(), QStringLiteral("1 Đinh Tiên Hoàng, Thành phố Hà Nội"));
        // A ward without a code is chosen by its place in the book.
        fields->chooseWard(1);
        QCOMPARE(form.ward.text(), QStringLiteral("Xã Bát Tràng"));

        // A province typed by hand keeps the code; the wards follow the code until the name is known.
        fields->typeProvince(QStringLiteral("Hà Nội"));
        QCOMPARE(form.provinceCode.text(), QStringLiteral("01"));
        QVERIFY(fields->hasWardProvince());
        // Unlike choosing a province, typing one leaves the ward in place, and the line takes the
        // name as typed.
        QCOMPARE(form.address.text(), QStringLiteral("1 Đinh Tiên Hoàng, Xã Bát Tràng, Hà Nội"));
    }

    void splitButtonAndEnter()
    {
        AddressForm form;
        auto fields = form.make();
        QTRY_VERIFY(fields->bookLoaded());
        // With an empty line the detail is split, and the line composed from the parts.
        form.detail.setText(QStringLiteral("7 Công xã Paris Phường Sài Gòn Hồ Chí Minh"));
        // Setting the detail has already composed a line from it, so the line is cleared
        // afterwards. Otherwise splitNow would not fall back to the detail.
        form.address.setText(QString());
        fields->splitNow();
        QCOMPARE(form.parts(), (QStringList{QStringLiteral("7 Công xã Paris"), QStringLiteral("Phường Sài Gòn"),
                                            QStringLiteral("26740"), QStringLiteral("Thành phố Hồ Chí Minh"),
                                            QStringLiteral("79")}));
        QCOMPARE(form.address.text(), QStringLiteral("7 Công xã Paris, Phường Sài Gòn, Thành phố Hồ Chí Minh"));

        // An empty split changes no part.
        const QStringList before = form.parts();
        fields->apply(VnAddressParts{}, false);
        QCOMPARE(form.parts(), before);

        // Locked: the button does nothing.
        form.detail.setText(QStringLiteral("3 Hàng Khay, Phường Hoàn Kiếm, Thành phố Hà Nội"));
        form.address.setText(QString());
        fields->setLocked(true);
        fields->splitNow();
        // Still the ward of the first split, although the detail now names Hoàn Kiếm: the lock
        // stopped splitNow before it changed a part.
        QCOMPARE(form.ward.text(), QStringLiteral("Phường Sài Gòn"));
        // Enter in the detail field splits it all the same.
        fields->detailAccepted();
        QCOMPARE(form.ward.text(), QStringLiteral("Phường Hoàn Kiếm"));
        QCOMPARE(form.address.text(), QStringLiteral("3 Hàng Khay, Phường Hoàn Kiếm, Thành phố Hà Nội"));
    }

    void failedLoadLeavesPlainFields()
    {
        // The path must be set before the first state is made, because that is when the load
        // starts.
        VnAddressBookLoad::setSourcePathForTests(m_dir.filePath(QStringLiteral("missing.json")));
        AddressForm form;
        // Has to be registered before the warning is logged. It also makes the test fail if the
        // warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("address book not loaded")));
        auto fields = form.make();
        QTRY_COMPARE(VnAddressBookLoad::shared().status(), VnAddressBookLoad::Status::Failed);
        QVERIFY(!fields->bookLoaded());
        QCOMPARE(fields->provinceSuggestions(QString()), QVariantList());
        // Not tried again during the run.
        VnAddressBookLoad::setSourcePathForTests(writeBook(kFixture));
        AddressForm other;
        // A readable book is now in place, yet the failed status holds until resetForTests, which
        // init calls before the next test.
        QVERIFY(!other.make()->bookLoaded());
        QCOMPARE(VnAddressBookLoad::shared().status(), VnAddressBookLoad::Status::Failed);
        // Typing still composes; a line from elsewhere stays whole.
        form.detail.setText(QStringLiteral("1 Lê Duẩn"));
        form.province.setText(QStringLiteral("Thành phố Hồ Chí Minh"));
        QCOMPARE(form.address.text(), QStringLiteral("1 Lê Duẩn, Thành phố Hồ Chí Minh"));
        form.address.setText(QStringLiteral("2 Lê Duẩn, Phường Sài Gòn, Thành phố Hồ Chí Minh"));
        fields->splitNow();
        // Gives a split queued by the new line the chance to run, so the unchanged detail below
        // shows that none happened rather than that it was still pending.
        QCoreApplication::processEvents();
        QCOMPARE(form.detail.text(), QStringLiteral("1 Lê Duẩn"));
    }
};

// Runs on a QCoreApplication: the event loop that the waiting checks need is there, but no window
// system is required.
QTEST_GUILESS_MAIN(TestAddressBook)
#include "tst_address_book.moc"
