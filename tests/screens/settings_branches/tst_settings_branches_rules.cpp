// The rules of the branches, guest-device and customer-display sections: which sales modules a branch
// runs, the body a branch save sends, the new guest-device PIN's checks, reading whether a PIN is set,
// and the slideshow's reading, seconds choice, data URL checks, upload name and thumbnails.
#include "settings_branches_rules.h"
#include "support/json_test_util.h"

#include <QtTest/QTest>

namespace {
// Takes any JSON value, not only a map: rows also pass a bare string, null and a list, so the
// rules are tried on input of the wrong shape.
Json rulesJson(const QString &text) { return Json::parse(text.toStdString()); }
} // namespace

// Each *_data slot fills a table, and Qt Test runs the slot of the same name once per row; the two
// names must stay paired. QTEST compares a result with the row's value in the named column. The
// rules are called as plain functions with no shared fixture, so the slots can run in any order.
class TestSettingsBranchesRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only exactly false turns a module off; no map at all leaves every module on.
    void moduleSwitches_data()
    {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<bool>("fnb");
        QTest::addColumn<bool>("retail");
        QTest::addColumn<bool>("kds");
        QTest::newRow("no sales_modules") << R"({"id": 1})" << true << true << true;
        // A list that names "fnb" is not a map of switches, so it counts as no map and turns
        // nothing on or off.
        QTest::newRow("not a map") << R"({"sales_modules": ["fnb"]})" << true << true << true;
        QTest::newRow("null") << R"({"sales_modules": null})" << true << true << true;
        QTest::newRow("kds false") << R"({"sales_modules": {"kds": false}})" << true << true << false;
        QTest::newRow("text false and 0 count as on") << R"({"sales_modules": {"fnb": "false", "retail": 0, "kds": null}})"
                                                      << true << true << true;
        QTest::newRow("all false") << R"({"sales_modules": {"fnb": false, "retail": false, "kds": false}})" << false
                                   << false << false;
        // The branch itself is text here; moduleOn must answer true rather than fail on a value
        // that has no keys.
        QTest::newRow("not a branch") << R"("sala")" << true << true << true;
    }
    void moduleSwitches()
    {
        QFETCH(QString, branch);
        const Json b = rulesJson(branch);
        // A failed QTEST returns from the slot, so the modules after it are not compared for that
        // row.
        QTEST(BranchRules::moduleOn(b, "fnb"), "fnb");
        QTEST(BranchRules::moduleOn(b, "retail"), "retail");
        QTEST(BranchRules::moduleOn(b, "kds"), "kds");
    }

    // Every text trimmed, in the server's order, no manager PIN; "active" only when known.
    void branchBodyIsTrimmedAndCarriesNoPin()
    {
        // retail and the ward and province fields are left untouched, so the expected body also
        // fixes the draft's defaults: retail on, the others empty text.
        BranchRules::BranchDraft draft;
        draft.name = QStringLiteral("  Tillora Thảo Điền ");
        draft.code = QStringLiteral(" TD ");
        draft.address = QStringLiteral("9 Xuân Thủy, Phường An Khánh ");
        draft.addressDetail = QStringLiteral(" 9 Xuân Thủy");
        draft.active = false;
        draft.fnb = false;
        draft.kds = false;
        const Json body = BranchRules::branchBody(draft);
        // Compared as dumped text, which fixes the key order and shows that empty fields are sent
        // as "" instead of being left out.
        QCOMPARE(qstr(body.dump()),
                 QStringLiteral(R"({"name":"Tillora Thảo Điền","code":"TD","address":"9 Xuân Thủy, Phường An Khánh",)"
                                R"("address_detail":"9 Xuân Thủy","address_ward":"","address_province":"","ward_code":"",)"
                                R"("province_code":"","active":false,"sales_modules":{"fnb":false,"retail":true,"kds":false}})"));
        QVERIFY(!body.contains("security_pin"));
        // active has three states: true, false and unset. Unset must drop the key, because sending
        // false would switch the branch off.
        draft.active.reset();
        QVERIFY(!BranchRules::branchBody(draft).contains("active"));
    }

    void newDevicePin_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        // The enum is carried as int, which Qt's test tables and failure messages handle without
        // registering the type.
        const int ok = int(DevicePinRules::Check::Ok);
        const int notFour = int(DevicePinRules::Check::NotFourDigits);
        const int weak = int(DevicePinRules::Check::Weak);
        QTest::newRow("four digits") << "9876" << ok;
        // Only the blanks at the ends are removed: seven typed characters become the four of 9731.
        QTest::newRow("blanks around") << "  9731 " << ok;
        // Weakness is a lookup in a fixed list, not a search for patterns: 3210 and 5432 pass
        // while 4321, just as regular, is refused.
        QTest::newRow("another descending run") << "3210" << ok;
        QTest::newRow("5432") << "5432" << ok;
        QTest::newRow("empty") << "" << notFour;
        QTest::newRow("three") << "123" << notFour;
        QTest::newRow("five") << "98765" << notFour;
        QTest::newRow("letter") << "98a6" << notFour;
        // Four characters long, but the inner blank is neither removed nor taken as a digit.
        QTest::newRow("blank inside") << "98 6" << notFour;
        // Four Arabic-Indic digits. A Unicode-wide digit test such as QChar::isDigit would accept
        // them; the rule takes only 0 to 9.
        QTest::newRow("other digits") << QString::fromUtf8("٩٨٧٦") << notFour;
        QTest::newRow("4321") << "4321" << weak;
        QTest::newRow("weak with blanks") << " 1234 " << weak;
        // Rows come from the list itself, so a PIN added there is tested without a new line here.
        // The "weak " prefix keeps these names apart from the "4321" row above.
        for (const QString &pin : DevicePinRules::weakPins())
            QTest::newRow(qPrintable(QStringLiteral("weak ") + pin)) << pin << weak;
    }
    void newDevicePin()
    {
        QFETCH(QString, typed);
        QTEST(int(DevicePinRules::check(typed)), "result");
    }
    // The loop over weakPins() cannot notice an entry that was lost; this count does. Change it
    // together with the list.
    void twentyWeakPins() { QCOMPARE(DevicePinRules::weakPins().size(), 20); }

    void pinSetAndWarning_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("set");
        QTest::addColumn<bool>("warning");
        QTest::newRow("in clear, default") << R"({"ipad_staff_pin": "2580", "ipad_pin_is_default": true})" << true << true;
        QTest::newRow("missing") << R"({})" << false << false;
        QTest::newRow("null") << R"({"ipad_staff_pin": null})" << false << false;
        QTest::newRow("empty") << R"({"ipad_staff_pin": ""})" << false << false;
        // A number counts as a set PIN although it is not text; with no default flag there is no
        // warning.
        QTest::newRow("a number") << R"({"ipad_staff_pin": 1357})" << true << false;
        // The set flag is enough without the PIN itself. The warning needs a real true: the text
        // "true" here and the 1 in the next row do not raise it.
        QTest::newRow("flag only") << R"({"ipad_staff_pin_set": true, "ipad_pin_is_default": "true"})" << true << false;
        QTest::newRow("flag false") << R"({"ipad_staff_pin_set": false, "ipad_pin_is_default": 1})" << false << false;
    }
    void pinSetAndWarning()
    {
        QFETCH(QString, document);
        const Json doc = rulesJson(document);
        QTEST(DevicePinRules::pinSet(doc), "set");
        QTEST(DevicePinRules::defaultWarning(doc), "warning");
    }

    void slideShow_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("present");
        // Values are written as qint64(20) because a row's value must have exactly its column's
        // type; a plain 20 is an int and would abort the test.
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QStringList>("images");
        // When present is false, the seconds and images of the row only fill the table;
        // slideShow() does not compare them.
        QTest::newRow("not a map") << R"([1])" << false << qint64(20) << QStringList{};
        QTest::newRow("null") << R"(null)" << false << qint64(20) << QStringList{};
        QTest::newRow("empty map") << R"({})" << true << qint64(20) << QStringList{};
        QTest::newRow("7.9 reads 7") << R"({"secondsPerImage": 7.9})" << true << qint64(7) << QStringList{};
        // Reading keeps 60 as stored, even though secondsChoice below finds no choice for it.
        QTest::newRow("60 kept") << R"({"secondsPerImage": 60})" << true << qint64(60) << QStringList{};
        QTest::newRow("text seconds") << R"({"secondsPerImage": "25"})" << true << qint64(20) << QStringList{};
        // Empty text and null are dropped, the number 5 becomes "5", and the order of the rest
        // stays.
        QTest::newRow("images") << R"({"images": ["/a.png", "", null, 5, "data:image/png;base64,AA"]})" << true
                                << qint64(20) << QStringList{"/a.png", "5", "data:image/png;base64,AA"};
        QTest::newRow("images not a list") << R"({"images": "/a.png"})" << true << qint64(20) << QStringList{};
    }
    void slideShow()
    {
        QFETCH(QString, value);
        const auto show = CustomerDisplayRules::readSlideShow(rulesJson(value));
        QTEST(show.has_value(), "present");
        if (show) {
            QTEST(show->secondsPerImage, "seconds");
            QTEST(show->images, "images");
        }
    }

    void secondsChoice_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<int>("index");
        QTest::newRow("15") << qint64(15) << 0;
        QTest::newRow("30") << qint64(30) << 3;
        // -1 means that no choice is highlighted; the value is not moved to the nearest one.
        QTest::newRow("60 shows none") << qint64(60) << -1;
        QTest::newRow("3 clamps to 5, none") << qint64(3) << -1;
        QTest::newRow("7") << qint64(7) << -1;
    }
    void secondsChoice()
    {
        QFETCH(qint64, seconds);
        QTEST(CustomerDisplayRules::secondsChoiceIndex(seconds), "index");
    }

    void dataUrlChecks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("ignored");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("base64");
        QTest::newRow("png") << "data:image/png;base64,iVBOR=" << false << "" << "image/png" << "iVBOR=";
        QTest::newRow("no parameters") << "data:image/gif,R0lG" << false << "" << "image/gif" << "R0lG";
        // Only the first comma separates header from data. Splitting at each comma would lose
        // "CD".
        QTest::newRow("second comma kept") << "data:image/jpeg;base64,AB,CD" << false << "" << "image/jpeg" << "AB,CD";
        // A video gets a message, while the PDF and the path below are ignored without one:
        // ignored and error are separate outcomes, and both leave mime and base64 empty.
        QTest::newRow("video refused") << "data:video/mp4;base64,AAAA" << false
                                       << "Hiện chỉ hỗ trợ ảnh cho màn hình phụ" << "" << "";
        QTest::newRow("no comma") << "data:image/png;base64" << false << "Dữ liệu ảnh không hợp lệ" << "" << "";
        QTest::newRow("a pdf") << "data:application/pdf;base64,JVBE" << true << "" << "" << "";
        QTest::newRow("a path") << "/tmp/a.png" << true << "" << "" << "";
        // The "data:" prefix is matched by case, unlike the video extension in
        // uploadNameAndThumbnails.
        QTest::newRow("upper case") << "DATA:image/png;base64,AA" << true << "" << "" << "";
    }
    void dataUrlChecks()
    {
        QFETCH(QString, url);
        const CustomerDisplayRules::AdUpload checked = CustomerDisplayRules::checkDataUrl(url);
        QTEST(checked.ignored, "ignored");
        QTEST(checked.error, "error");
        QTEST(checked.mimeType, "mime");
        QTEST(checked.base64, "base64");
    }

    void uploadNameAndThumbnails()
    {
        QCOMPARE(CustomerDisplayRules::uploadName(QStringLiteral("image/png"), 1765790000123),
                 QStringLiteral("customer-display-1765790000123.png"));
        // The extension is whatever follows "image/", so svg+xml is kept whole and not shortened
        // to svg.
        QCOMPARE(CustomerDisplayRules::uploadName(QStringLiteral("image/svg+xml"), 5), QStringLiteral("customer-display-5.svg+xml"));
        using K = CustomerDisplayRules::ThumbKind;
        // The base ends in a slash and the upload paths begin with one; the joined address below
        // must hold just one between them.
        const QString server = QStringLiteral("http://127.0.0.1:3000/");
        QCOMPARE(CustomerDisplayRules::thumbKind(QStringLiteral("/uploads/AD.MP4")), K::Video);
        QCOMPARE(CustomerDisplayRules::thumbKind(QStringLiteral("data:video/webm;base64,AA")), K::Video);
        // A video has no thumbnail source, so the empty text keeps it from being loaded as an
        // image.
        QCOMPARE(CustomerDisplayRules::thumbSource(QStringLiteral("/uploads/ad.mov"), server), QString());
        QCOMPARE(CustomerDisplayRules::thumbSource(QStringLiteral("/uploads/a.png"), server),
                 QStringLiteral("http://127.0.0.1:3000/uploads/a.png"));
        QCOMPARE(CustomerDisplayRules::thumbSource(QStringLiteral("https://cdn.example/a.png"), server),
                 QStringLiteral("https://cdn.example/a.png"));
        QCOMPARE(CustomerDisplayRules::thumbKind(QStringLiteral("data:image/png;base64,AA")), K::DataImage);
        const Json body = CustomerDisplayRules::saveBody(60, {QStringLiteral("/a.png")});
        QCOMPARE(qstr(body.dump()), QStringLiteral(R"({"customer_display":{"enabled":true,"secondsPerImage":60,"images":["/a.png"]}})"));
        // An empty slideshow still sends "images":[] and enabled true, so removing the last image
        // reaches the server as an empty list.
        QCOMPARE(qstr(CustomerDisplayRules::saveBody(20, {}).dump()),
                 QStringLiteral(R"({"customer_display":{"enabled":true,"secondsPerImage":20,"images":[]}})"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsBranchesRules)
#include "tst_settings_branches_rules.moc"
