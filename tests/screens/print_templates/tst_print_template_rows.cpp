// ctest-label: unit
// The designer's row editor and paper settings, on a manual save clock that never fires (what a save
// would carry is read from the designer): the rows each kind adds, token insertion at the caret,
// over a selection or at the end, a new text row when there is none, reordering, per-row sizes,
// paper numbers applied as typed ("," as ".", unreadable ones restoring the value shown, copies
// rounded, non-positive values refused), margins shared by the label kinds, pictures, the token
// list of each kind and the store settings.
#include "print_template_designer_state.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "support/fake_debouncer_time.h"
#include "support/json_metatype.h"
#include "support/json_test_util.h"
#include "support/quick_retries.h"

#include <QSignalSpy>
#include <QtTest/QTest>

using testjson::js;

namespace {

// Reads the row order from the template JSON, the form the designer edits. Every row needs a
// string id, since get<std::string>() throws on another type.
QStringList rowsTestIds(const Json &templ)
{
    QStringList out;
    for (const Json &row : templ["rows"])
        out << QString::fromStdString(row["id"].get<std::string>());
    return out;
}

// Reads the same order from the list model that feeds the cards. Checking it beside rowsTestIds()
// shows whether the model followed the template after a delete or a move.
QStringList rowsTestModelIds(PrintRowListModel &model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << model.data(model.index(i), PrintRowListModel::RowIdRole).toString();
    return out;
}

// Returns a copy of the first row with this id, so a test has to call it again after each edit. An
// unknown id gives a null Json, which then fails the comparison with an expected text.
Json rowsTestRow(const Json &templ, const QString &id)
{
    for (const Json &row : templ["rows"])
        if (QString::fromStdString(row["id"].get<std::string>()) == id)
            return row;
    return Json();
}

// A configuration whose template of `kind` holds these rows.
Json rowsTestConfig(const QString &kind, const Json &rows)
{
    Json config = Json::object();
    // Indexing a missing key creates it, so the nested objects for "templates" and the kind come
    // into being here. The other kinds get no entry.
    config["templates"][kind.toStdString()]["rows"] = rows;
    config["templates"][kind.toStdString()]["standard"] = "tillora_kitchen_template";
    return config;
}

// The three pickers never await anything, so each has its answer as soon as it is called. That
// lets pictures() check the designer right after the pick, without running the event loop.
QCoro::Task<std::optional<QString>> rowsTestPickPicture() { co_return QStringLiteral("data:image/png;base64,iVBORw0K"); }
QCoro::Task<std::optional<QString>> rowsTestPickPdf() { co_return QStringLiteral("data:application/pdf;base64,JVBE"); }
QCoro::Task<std::optional<QString>> rowsTestPickNothing() { co_return std::nullopt; }

} // namespace

// init() builds the service and the fake time, open() builds the saver and designer on top of
// them, and cleanup() takes them down from the top. A test reaches its designer through open(),
// then compares the edited template, the media and the save status.
class TestPrintTemplateRows : public QObject
{
    Q_OBJECT
    // Nothing listens at the client's address.
    QuickRetries m_quickRetries;
    // The saver is made for this service, so cleanup() releases the designer and the saver before
    // it.
    std::unique_ptr<ApiService> m_api;
    // Supplies both the clock and the timers of the designer. Nothing in these tests moves it on,
    // so a scheduled save stays pending and its status can still be read at the end of a test.
    std::unique_ptr<FakeDebouncerTime> m_time;
    std::shared_ptr<PrintTemplateSaver> m_saver;
    std::unique_ptr<PrintTemplateDesignerState> m_designer;

    // Starts a fresh designer on the given configuration and brings it to the wanted kind. The
    // reference it returns points into m_designer, so it holds only until the next open() or
    // cleanup(). An empty object as configuration leaves the designer with its standard templates.
    PrintTemplateDesignerState &open(const Json &config, const QString &kind = QStringLiteral("bill"))
    {
        m_saver = PrintTemplateSaver::forApi(*m_api);
        m_designer = std::make_unique<PrintTemplateDesignerState>(m_saver, config, nullptr, nullptr, m_time->clock(),
                                                                  m_time->timers());
        m_designer->switchKind(kind);
        return *m_designer;
    }
    // Any non-empty status counts as a save on its way. The tests that expect no save also rely on
    // the status being empty after open(), so neither construction nor switchKind() may schedule
    // one.
    bool saveScheduled() const { return !m_designer->saveStatus().isEmpty(); }

private Q_SLOTS:
    void init()
    {
        m_api = std::make_unique<ApiService>(QStringLiteral("http://127.0.0.1:9"), std::nullopt, std::nullopt);
        m_time = std::make_unique<FakeDebouncerTime>();
    }
    void cleanup()
    {
        // The designer goes first so that it can start no further work while the saver is being
        // waited for.
        m_designer.reset();
        // A test can stop before open() has made a saver, as tokenLists() does when its titles
        // differ, hence the null check. The wait runs the event loop, which a request still under
        // way needs in order to end.
        if (m_saver)
            QTRY_VERIFY_WITH_TIMEOUT(!m_saver->busy(), 10000);
        m_saver.reset();
        m_api.reset();
    }

    // Each case names the kind, the row type asked for, the start of the generated id and the
    // whole row expected. The defaults belong to both type and kind, so the same type appears
    // under different kinds.
    void addRow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("idPrefix");
        QTest::addColumn<Json>("expected"); // the new row without its id
        QTest::newRow("text") << "cup_label" << "text" << "text_"
                              << js(R"({"type":"text","text":"Nội dung mới","align":"left","bold":false,"fontSize":3.2})");
        // A bill has no row of type "items": the request becomes a text row holding the {items}
        // token. The id still starts with the type asked for, "items_", so the prefix does not
        // tell a row's real type.
        QTest::newRow("items on a bill: a text row") << "bill" << "items" << "items_"
                              << js(R"({"type":"text","text":"{items}","align":"left","bold":false,"fontSize":3.2})");
        QTest::newRow("items on a kitchen ticket") << "kitchen_ticket" << "items" << "items_"
                              << js(R"({"type":"items","showQty":true,"showMods":true,"showNote":true})");
        // The default content of a QR row depends on the kind: the lookup address token on a bill,
        // the order number on a product label.
        QTest::newRow("qr on a bill") << "bill" << "qr" << "qr_"
                              << js(R"({"type":"qr","qrText":"{invoiceLookupUrl}","qrCaption":"","qrShowCaption":false})");
        QTest::newRow("qr on a label") << "product_label" << "qr" << "qr_"
                              << js(R"({"type":"qr","qrText":"{orderNo}","qrCaption":"","qrShowCaption":false})");
        QTest::newRow("line") << "kitchen_ticket" << "line" << "line_" << js(R"({"type":"line"})");
        QTest::newRow("image") << "bill" << "image" << "image_" << js(R"({"type":"image","label":"Logo","src":""})");
    }
    void addRow()
    {
        QFETCH(QString, kind);
        QFETCH(QString, type);
        QFETCH(QString, idPrefix);
        QFETCH(Json, expected);
        PrintTemplateDesignerState &d = open(Json::object(), kind);
        const QString activeBefore = d.activeRowId();
        const int before = d.rowModel()->rowCount();
        d.addRow(type);
        QCOMPARE(d.rowModel()->rowCount(), before + 1);
        // A new row goes to the end of the template, so back() is the added one. This is a copy,
        // and erasing its id below leaves the designer's own row alone.
        Json added = d.editedTemplate()["rows"].back();
        const QString id = QString::fromStdString(added["id"].get<std::string>());
        QVERIFY2(id.startsWith(idPrefix), qPrintable(id));
        // Only the first `before` rows are searched, because the new row at the end would match
        // its own id.
        QVERIFY(!rowsTestIds(d.editedTemplate()).mid(0, before).contains(id));
        added.erase("id");
        QCOMPARE(added, expected);
        // A new text row takes the tokens; other rows leave the active one.
        QCOMPARE(d.activeRowId(), expected["type"] == "text" ? id : activeBefore);
        QVERIFY(saveScheduled());
    }

    void whatEachKindOffers_data()
    {
        // A bill offers the items row but no size per row, and has two paper fields fewer than the
        // others. Roll margins are the fields a bill does not take, as
        // aRefusalClearsOnTheNextGoodEntry() shows.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("items");
        QTest::addColumn<bool>("sizes");
        QTest::addColumn<int>("paperFields");
        QTest::newRow("bill") << "bill" << true << false << 4;
        QTest::newRow("kitchen ticket") << "kitchen_ticket" << true << true << 6;
        QTest::newRow("cup label") << "cup_label" << false << true << 6;
        QTest::newRow("product label") << "product_label" << false << true << 6;
    }
    void whatEachKindOffers()
    {
        QFETCH(QString, kind);
        QFETCH(bool, items);
        QFETCH(bool, sizes);
        QFETCH(int, paperFields);
        PrintTemplateDesignerState &d = open(Json::object(), kind);
        QCOMPARE(d.offersItems(), items);
        QCOMPARE(d.rowFontSizes(), sizes);
        QCOMPARE(d.paperFields().size(), paperFields);
    }

    // The row starts as "abcdef" and the token {billNo} is 8 characters long, so the expected
    // caret is the insertion point plus 8. At caret 3 that gives 11; appended after the 6 letters
    // it gives 14.
    void insertToken_data()
    {
        QTest::addColumn<int>("start"); // -1: no caret placed
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        // Positions 0 to 5 cover "abcde", which the token replaces, leaving only "f". The
        // backwards case below has the same ends swapped and must give the same result, so the
        // order of start and end must not matter.
        QTest::newRow("over a selection") << 0 << 5 << "{billNo}f" << 8;
        QTest::newRow("a selection made backwards") << 5 << 0 << "{billNo}f" << 8;
        QTest::newRow("at the caret") << 3 << 3 << "abc{billNo}def" << 11;
        QTest::newRow("no caret placed: appended") << -1 << -1 << "abcdef{billNo}" << 14;
        // A caret of 40 in a text of 6 characters is brought back to the end instead of being
        // refused, so the outcome equals the appended case.
        QTest::newRow("a caret past the end") << 40 << 40 << "abcdef{billNo}" << 14;
    }
    void insertToken()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, text);
        QFETCH(int, caret);
        PrintTemplateDesignerState &d = open(rowsTestConfig(
            QStringLiteral("bill"), js(R"([{"id":"t1","type":"text","text":"abcdef"},{"id":"l1","type":"line"}])")));
        // No row has been focused yet; the text row is active from the start and the line row,
        // which cannot take a token, is not.
        QCOMPARE(d.activeRowId(), QStringLiteral("t1"));
        // With -1 the caret is never reported at all, which is how a field the user has not
        // touched looks to the designer.
        if (start >= 0)
            d.setRowCaret(QStringLiteral("t1"), start, end);
        // Made after the caret is placed, so the one signal expected below can only come from the
        // insertion.
        QSignalSpy caretAsked(&d, &PrintTemplateDesignerState::rowCaretRequested);
        d.insertToken(QStringLiteral("{billNo}"));
        QCOMPARE(rowsTestRow(d.editedTemplate(), QStringLiteral("t1"))["text"], Json(text.toStdString()));
        QCOMPARE(caretAsked.size(), 1);
        QCOMPARE(caretAsked[0][0].toString(), QStringLiteral("t1"));
        QCOMPARE(caretAsked[0][1].toInt(), caret);
        QVERIFY(saveScheduled());
        // The next token goes where the last one ended.
        d.insertToken(QStringLiteral("{time}"));
        // The expected text is built by inserting {time} at the caret expected before, in a copy
        // because insert() changes the string itself. With the caret at 3 first, the row becomes
        // "abc{billNo}{time}def". The designer therefore has to move its own caret on, as no field
        // reports back here.
        QCOMPARE(rowsTestRow(d.editedTemplate(), QStringLiteral("t1"))["text"],
                 Json(QString(text).insert(caret, QStringLiteral("{time}")).toStdString()));
    }

    void insertTokenWithoutATextRow()
    {
        PrintTemplateDesignerState &d = open(rowsTestConfig(QStringLiteral("kitchen_ticket"),
                                                            js(R"([{"id":"i1","type":"items"}])")),
                                             QStringLiteral("kitchen_ticket"));
        // An items row cannot be active, so with no text row the active id is empty and
        // insertToken() has to make a row.
        QCOMPARE(d.activeRowId(), QString());
        QSignalSpy caretAsked(&d, &PrintTemplateDesignerState::rowCaretRequested);
        d.insertToken(QStringLiteral("{table}"));
        const Json added = d.editedTemplate()["rows"].back();
        QCOMPARE(added["type"], Json("text"));
        // The made row holds the token alone, without the "Nội dung mới" that addRow() puts in a
        // new text row.
        QCOMPARE(added["text"], Json("{table}"));
        const QString id = QString::fromStdString(added["id"].get<std::string>());
        QVERIFY(id.startsWith(u"text_"));
        QCOMPARE(d.activeRowId(), id);
        QCOMPARE(caretAsked.size(), 1);
        QCOMPARE(caretAsked[0][0].toString(), id);
    }

    // Deleting the active row leaves its id in place, and the stale id is passed over only when
    // the next token is inserted. Code that reads activeRowId() must therefore allow for a row
    // that no longer exists.
    void aDeletedActiveRowIsPassedOver()
    {
        PrintTemplateDesignerState &d = open(rowsTestConfig(
            QStringLiteral("bill"), js(R"([{"id":"a","type":"text","text":"A"},{"id":"b","type":"text","text":"B"},
                                           {"id":"c","type":"text","text":"C"}])")));
        d.focusRow(QStringLiteral("b"));
        d.deleteRow(QStringLiteral("b"));
        QCOMPARE(d.activeRowId(), QStringLiteral("b"));
        QCOMPARE(rowsTestModelIds(*d.rowModel()), (QStringList{"a", "c"}));
        // The text row whose field was made last takes it.
        d.insertToken(QStringLiteral("{footer}"));
        // "c" takes the token although "a" comes first in the list. No caret was placed in it, so
        // the token is appended to its "C".
        QCOMPARE(rowsTestRow(d.editedTemplate(), QStringLiteral("c"))["text"], Json("C{footer}"));
        QCOMPARE(rowsTestRow(d.editedTemplate(), QStringLiteral("a"))["text"], Json("A"));

        // A row added since is made last.
        d.addRow(QStringLiteral("text"));
        // The added row is now the latest one made. Once "a" is focused and deleted, the token
        // must go to this row and not to "c", which took it before.
        const QString added = d.activeRowId();
        d.focusRow(QStringLiteral("a"));
        d.deleteRow(QStringLiteral("a"));
        d.insertToken(QStringLiteral("{billNo}"));
        QCOMPARE(rowsTestRow(d.editedTemplate(), added)["text"], Json("Nội dung mới{billNo}"));
    }

    void reorder_data()
    {
        // `to` is the place the row has after the move, not a gap between rows: moving 0 to 2 in
        // a, b, c gives b, c, a. The valid places are 0 to 2, so 3 is ignored and not brought back
        // to the last place.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("order"); // empty: nothing changes, nothing is saved
        QTest::newRow("onto its own place") << 0 << 0 << QStringList();
        QTest::newRow("first below the last") << 0 << 2 << QStringList{"b", "c", "a"};
        QTest::newRow("last to the top") << 2 << 0 << QStringList{"c", "a", "b"};
        QTest::newRow("one down") << 1 << 2 << QStringList{"a", "c", "b"};
        QTest::newRow("outside the list") << 0 << 3 << QStringList();
    }
    void reorder()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, order);
        PrintTemplateDesignerState &d = open(rowsTestConfig(
            QStringLiteral("bill"), js(R"([{"id":"a","type":"text","text":"A"},{"id":"b","type":"line"},
                                           {"id":"c","type":"text","text":"C"}])")));
        // The two spies tell a real move from a rebuilt list. Both would show the right order, but
        // a reset would make the view create every card anew, which matters while one is being
        // dragged.
        QSignalSpy reset(d.rowModel(), &QAbstractItemModel::modelReset);
        QSignalSpy moved(d.rowModel(), &QAbstractItemModel::rowsMoved);
        d.reorderRows(from, to);
        if (order.isEmpty()) {
            QCOMPARE(rowsTestIds(d.editedTemplate()), (QStringList{"a", "b", "c"}));
            QVERIFY(!saveScheduled());
            QCOMPARE(moved.size(), 0);
        } else {
            QCOMPARE(rowsTestIds(d.editedTemplate()), order);
            QVERIFY(saveScheduled());
            // The cards move; none is made again.
            QCOMPARE(rowsTestModelIds(*d.rowModel()), order);
            QCOMPARE(moved.size(), 1);
        }
        // Stands outside both branches: a refused move must not reset the list either.
        QCOMPARE(reset.size(), 0);
    }

    // A step is 0.5, and the result is kept between 2 and 8. So 7.8 up would be 8.3 and becomes 8,
    // while 2.3 down would be 1.8 and becomes 2. A row without a size steps from 3.2, giving 2.7.
    void fontSize_data()
    {
        QTest::addColumn<Json>("size");
        QTest::addColumn<bool>("up");
        QTest::addColumn<double>("expected");
        QTest::newRow("7.8 up: 8") << Json(7.8) << true << 8.0;
        QTest::newRow("8 up: stays 8") << Json(8) << true << 8.0;
        QTest::newRow("2.3 down: 2") << Json(2.3) << false << 2.0;
        QTest::newRow("3.2 up") << Json(3.2) << true << 3.7;
        QTest::newRow("text with a comma") << Json("4,5") << false << 4.0;
        QTest::newRow("missing: from 3.2") << Json() << false << 2.7;
    }
    void fontSize()
    {
        QFETCH(Json, size);
        QFETCH(bool, up);
        QFETCH(double, expected);
        Json row = js(R"({"id":"t","type":"text","text":"x"})");
        // A null case leaves the key out altogether, so it tests a missing size and not a stored
        // null.
        if (!size.is_null())
            row["fontSize"] = size;
        Json rows = Json::array();
        rows.push_back(row);
        // A cup label is used because a bill has no sizes per row.
        PrintTemplateDesignerState &d = open(rowsTestConfig(QStringLiteral("cup_label"), rows), QStringLiteral("cup_label"));
        d.stepFontSize(QStringLiteral("t"), up);
        // QCOMPARE compares doubles with a small tolerance, so the binary rounding of 3.2 + 0.5
        // does not matter. The card's text is checked apart, with one decimal, as in "8.0".
        QCOMPARE(rowsTestRow(d.editedTemplate(), QStringLiteral("t"))["fontSize"].get<double>(), expected);
        QCOMPARE(PrintRowListModel::display(rowsTestRow(d.editedTemplate(), QStringLiteral("t")))
                     .value(QStringLiteral("fontSizeText")).toString(),
                 QString::number(expected, 'f', 1));
    }

    void numberFields_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        // Widths, heights, scale and margins are stored as numbers, copies as a string such as
        // "3". A null here means the entry is refused, which is different from an unreadable one.
        QTest::addColumn<Json>("stored"); // null: refused
        QTest::addColumn<QString>("shown");
        QTest::newRow("decimal comma") << "bill" << "widthMm" << "58,5" << Json(58.5) << "58.5";
        // Unreadable text is not a refusal: the height on show, 320, is stored as a number and a
        // save is scheduled, with no error.
        QTest::newRow("unreadable: the height shown") << "bill" << "heightMm" << "abc" << Json(320.0) << "320";
        QTest::newRow("copies rounded") << "bill" << "copies" << "2.6" << Json("3") << "3";
        QTest::newRow("copies, a half goes up") << "cup_label" << "copies" << "2,5" << Json("3") << "3";
        QTest::newRow("scale") << "kitchen_ticket" << "printScale" << " 95.5 " << Json(95.5) << "95.5";
        QTest::newRow("margin") << "kitchen_ticket" << "rollMarginLeftMm" << "3" << Json(3.0) << "3";
        // A margin may be 0, unlike a width, height or scale, which must be above it. Only a
        // negative margin is refused.
        QTest::newRow("no margin") << "cup_label" << "rollMarginRightMm" << "0" << Json(0.0) << "0";
        QTest::newRow("zero width refused") << "bill" << "widthMm" << "0" << Json() << "72";
        QTest::newRow("negative height refused") << "product_label" << "heightMm" << "-30" << Json() << "30";
        QTest::newRow("zero scale refused") << "bill" << "printScale" << "0,0" << Json() << "100";
        // Copies are rounded before the range is checked: 0.4 becomes 0 and is refused, while 2.6
        // becomes 3 and is taken. The accepted range ends at 99.
        QTest::newRow("copies rounding to none refused") << "bill" << "copies" << "0.4" << Json() << "1";
        QTest::newRow("99 copies") << "bill" << "copies" << "99" << Json("99") << "99";
        QTest::newRow("100 copies refused") << "bill" << "copies" << "100" << Json() << "1";
        // A number far beyond the range of an int has to be refused like 100, and not wrap round
        // to some small count.
        QTest::newRow("1e20 copies refused") << "cup_label" << "copies" << "1e20" << Json() << "1";
        QTest::newRow("negative copies refused") << "bill" << "copies" << "-3" << Json() << "1";
        QTest::newRow("negative margin refused") << "cup_label" << "rollMarginLeftMm" << "-1" << Json() << "0";
    }
    void numberFields()
    {
        QFETCH(QString, kind);
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(Json, stored);
        QFETCH(QString, shown);
        PrintTemplateDesignerState &d = open(Json::object(), kind);
        // Both copies are taken before the entry, so a refusal can be shown to leave the template
        // and the media exactly as they were.
        const Json templateBefore = d.editedTemplate();
        const Json mediaBefore = d.media();
        d.submitNumber(key, typed);
        const std::string name = key.toStdString();
        if (stored.is_null()) {
            QVERIFY(!d.paperError().isEmpty());
            QVERIFY(!saveScheduled());
            QCOMPARE(d.editedTemplate(), templateBefore);
            QCOMPARE(d.media(), mediaBefore);
        } else {
            QCOMPARE(d.paperError(), QString());
            QVERIFY(saveScheduled());
            // An accepted number is written twice, to the template and to the media of its kind,
            // and the two have to agree.
            QCOMPARE(d.editedTemplate()[name], stored);
            QCOMPARE(d.media()[name], stored);
        }
        // Checked in both cases: after a refusal the field shows the earlier value again, such as
        // 72 for the width of a bill, and after a good entry the stored one in plain form.
        QCOMPARE(d.paperValues().value(key).toString(), shown);
    }

    void aRefusalClearsOnTheNextGoodEntry()
    {
        PrintTemplateDesignerState &d = open(Json::object());
        d.submitNumber(QStringLiteral("widthMm"), QStringLiteral("-5"));
        // The message starts with the label of the field, so the user can tell which of the
        // numbers was refused.
        QCOMPARE(d.paperError(), QStringLiteral("Rộng mm: phải lớn hơn 0"));
        d.submitNumber(QStringLiteral("widthMm"), QStringLiteral("80"));
        QCOMPARE(d.paperError(), QString());
        QCOMPARE(d.bill()["widthMm"], Json(80.0));
        // No margins on a bill.
        d.submitNumber(QStringLiteral("rollMarginLeftMm"), QStringLiteral("4"));
        QVERIFY(!d.editedTemplate().contains("rollMarginLeftMm"));
    }

    void labelKindsShareTheirMedia()
    {
        PrintTemplateDesignerState &d = open(Json::object(), QStringLiteral("kitchen_ticket"));
        d.submitNumber(QStringLiteral("rollMarginLeftMm"), QStringLiteral("3"));
        // The margin typed on the kitchen ticket lands in labels(), which the cup label reads as
        // well.
        QCOMPARE(d.labels()["rollMarginLeftMm"], Json(3.0));
        d.switchKind(QStringLiteral("cup_label"));
        QCOMPARE(d.paperValues().value(QStringLiteral("rollMarginLeftMm")).toString(), QStringLiteral("3"));
        // The cup label shows the 3 although its own template does not hold it: paperValues()
        // falls back on the shared media, and switching kinds copies nothing into the template.
        QVERIFY(!d.editedTemplate().contains("rollMarginLeftMm"));
    }

    void pictures_data()
    {
        QTest::addColumn<int>("picker"); // 0 picture, 1 PDF, 2 nothing
        QTest::addColumn<bool>("taken");
        QTest::newRow("a picture") << 0 << true;
        QTest::newRow("a PDF changes nothing") << 1 << false;
        QTest::newRow("cancelled") << 2 << false;
    }
    void pictures()
    {
        QFETCH(int, picker);
        QFETCH(bool, taken);
        // The order has to match the numbers in the picker column: 0 picture, 1 PDF, 2 nothing.
        const PrintTemplateDesignerState::ImagePicker pickers[] = {rowsTestPickPicture, rowsTestPickPdf, rowsTestPickNothing};
        PrintTemplateDesignerState &d = open(rowsTestConfig(QStringLiteral("cup_label"),
                                                            js(R"([{"id":"img","type":"image","src":""}])")),
                                             QStringLiteral("cup_label"));
        d.setImagePicker(pickers[picker]);
        d.pickRowImage(QStringLiteral("img"));
        d.pickBackground();
        const QString picture = QStringLiteral("data:image/png;base64,iVBORw0K");
        // The PDF picker does return data, so it is the type at the start of the data URL that
        // keeps it out. In that case and on cancelling, the row keeps its empty src.
        QCOMPARE(rowsTestRow(d.editedTemplate(), QStringLiteral("img"))["src"], Json(taken ? picture.toStdString() : ""));
        QCOMPARE(d.labels().contains("backgroundSrc"), taken);
        QCOMPARE(d.hasBackground(), taken);
        QCOMPARE(saveScheduled(), taken);
        if (taken) {
            // Like the paper numbers, a background is kept both in the shared label media and in
            // the template being edited.
            QCOMPARE(d.editedTemplate()["backgroundSrc"], Json(picture.toStdString()));
            // "Bỏ ảnh"
            d.updateRow(QStringLiteral("img"), QStringLiteral("src"), QString());
            QVERIFY(!PrintRowListModel::display(rowsTestRow(d.editedTemplate(), QStringLiteral("img")))
                         .value(QStringLiteral("hasPicture")).toBool());
        }
    }

    // A text field shows a stored text with plain line breaks and blanks and hands that back: the
    // stored text is not rewritten and nothing is saved; a real edit is written.
    void rowTextIsWrittenOnlyOnARealEdit_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("CR LF") << QStringLiteral("Dòng 1\r\nDòng 2") << QStringLiteral("Dòng 1\nDòng 2");
        QTest::newRow("line separator") << QStringLiteral("A\u2028B") << QStringLiteral("A\nB");
        QTest::newRow("no-break space") << QStringLiteral("ĐT:\u00a0{phone}") << QStringLiteral("ĐT: {phone}");
        QTest::newRow("unchanged") << QStringLiteral("{storeName}") << QStringLiteral("{storeName}");
    }
    void rowTextIsWrittenOnlyOnARealEdit()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        Json rows = Json::array();
        rows.push_back(Json{{"id", "t"}, {"type", "text"}, {"text", sstr(stored)}});
        PrintTemplateDesignerState &d = open(rowsTestConfig(QStringLiteral("bill"), rows));
        // Hands back the shown form, as a field does when it is filled. The designer has to
        // compare it with the stored text in its shown form; a plain comparison would see "\n"
        // against "\r\n" and schedule a save.
        d.updateRow(QStringLiteral("t"), QStringLiteral("text"), shown);
        QVERIFY(!saveScheduled());
        QCOMPARE(rowsTestRow(d.editedTemplate(), QStringLiteral("t"))["text"], Json(sstr(stored)));
        d.updateRow(QStringLiteral("t"), QStringLiteral("text"), shown + QStringLiteral("!"));
        QVERIFY(saveScheduled());
        // After a real edit the shown form is what gets stored, so "Dòng 1\r\nDòng 2" becomes
        // "Dòng 1\nDòng 2!" and the original line ending is gone.
        QCOMPARE(rowsTestRow(d.editedTemplate(), QStringLiteral("t"))["text"], Json(sstr(shown + QStringLiteral("!"))));
    }

    void onlyRowKeysAreEdited()
    {
        PrintTemplateDesignerState &d = open(rowsTestConfig(QStringLiteral("bill"),
                                                            js(R"([{"id":"t","type":"text","text":"x"}])")));
        // The type and the id of a row cannot be changed through updateRow(). Both calls are
        // ignored without an error, and no save is scheduled.
        d.updateRow(QStringLiteral("t"), QStringLiteral("type"), QStringLiteral("qr"));
        d.updateRow(QStringLiteral("t"), QStringLiteral("id"), QStringLiteral("u"));
        QVERIFY(!saveScheduled());
        d.updateRow(QStringLiteral("t"), QStringLiteral("bold"), true);
        // The first accepted edit also fills in the defaults the row lacked, here align "left" and
        // fontSize 3.2, so the stored row grows by more than the edited key.
        QCOMPARE(rowsTestRow(d.editedTemplate(), QStringLiteral("t")), js(R"({"id":"t","type":"text","text":"x","align":"left","bold":true,"fontSize":3.2})"));
    }

    void tokenLists_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<QStringList>("paletteTitles");
        QTest::newRow("bill") << "bill" << QStringList{"Cửa hàng", "Đơn hàng", "Món & tiền", "Khác"}
                              << "{storeName} {storeSubtitle} {address} {phone} {email} {taxCode}"
                              << QStringList{"Cửa hàng", "Đơn hàng", "Món & tiền", "Khác"};
        // The kitchen ticket lists its own data, not a label's.
        QTest::newRow("kitchen ticket") << "kitchen_ticket" << QStringList{"Phiếu bếp"}
                                        << "{zone} {table} {station} {seq} {staff} {time} {date} {orderNo}"
                                        << QStringList{"Phiếu bếp"};
        QTest::newRow("cup label") << "cup_label" << QStringList{"Tem nhãn"}
                                   << "{itemName} {options} {note} {orderNo} {copy} {time} {table} {qty}"
                                   << QStringList{"Tem nhãn"};
    }
    void tokenLists()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, titles);
        QFETCH(QString, firstLine);
        QFETCH(QStringList, paletteTitles);
        // The full list is static and needs only the kind, while the palette further down is read
        // from an open designer.
        const QVariantList groups = PrintTemplateDesignerState::tokenListFor(kind);
        QStringList shown;
        for (const QVariant &group : groups)
            shown << group.toMap().value(QStringLiteral("title")).toString();
        QCOMPARE(shown, titles);
        QCOMPARE(groups[0].toMap().value(QStringLiteral("line")).toString(), firstLine);
        // Every token of the palette is in the list.
        PrintTemplateDesignerState &d = open(Json::object(), kind);
        QStringList palette;
        QString listed;
        // The blank after each group keeps the last token of one line apart from the first of the
        // next. The check goes one way only: the list may hold tokens the palette does not offer.
        for (const QVariant &group : groups)
            listed += group.toMap().value(QStringLiteral("line")).toString() + u' ';
        for (const QVariant &group : d.tokenPalette()) {
            palette << group.toMap().value(QStringLiteral("title")).toString();
            for (const QVariant &token : group.toMap().value(QStringLiteral("tokens")).toList())
                QVERIFY2(listed.contains(token.toMap().value(QStringLiteral("token")).toString()),
                         qPrintable(token.toMap().value(QStringLiteral("token")).toString()));
        }
        QCOMPARE(palette, paletteTitles);
    }

    void storeSettings()
    {
        // Stored values outside the known ones are mapped when read: density "black" gives the key
        // "dark", and a font scale of 5 is brought down to 3.
        PrintTemplateDesignerState &d = open(js(R"({"bill":{"printDensity":"black","fontScale":5}})"));
        QCOMPARE(d.densityKey(), QStringLiteral("dark"));
        QCOMPARE(d.fontScale(), 3);
        QSignalSpy preview(&d, &PrintTemplateDesignerState::previewChanged);
        d.setBillField(QStringLiteral("printDensity"), QStringLiteral("max"));
        d.setBillField(QStringLiteral("fontScale"), QStringLiteral("0"));
        d.setBillField(QStringLiteral("storeName"), QStringLiteral("Cơm Tấm Sala"));
        d.setBillField(QStringLiteral("widthMm"), QStringLiteral("1")); // not a store field
        QCOMPARE(d.bill()["printDensity"], Json("max"));
        // The setter keeps the text as given, here "0", and does not bring it into range; limits
        // such as the 3 above apply in fontScale(), on reading.
        QCOMPARE(d.bill()["fontScale"], Json("0"));
        QCOMPARE(d.bill()["storeName"], Json("Cơm Tấm Sala"));
        QVERIFY(!d.bill().contains("widthMm"));
        QVERIFY(saveScheduled());
        // The three accepted fields each have to refresh the preview. The test asks for at least
        // three signals, so a change may send more than one.
        QVERIFY(preview.size() >= 3);
        // The preview's standard bill now names the store.
        QVERIFY(d.previewItems()[0].toMap().value(QStringLiteral("text")).toString().startsWith(u"Cơm Tấm Sala"));
    }
};

QTEST_MAIN(TestPrintTemplateRows)
#include "tst_print_template_rows.moc"
