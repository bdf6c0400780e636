// ctest-label: integration
// The picture-book editor against the sandbox: what it loads for each kind, the book it shows and the
// active id it saves, creating and deleting books, page uploads and removals (which stop when their
// save first fails, and keep the other tools waiting while they run), the import that asks before it
// drops edits, and the buttons on the pages: adding, moving, typed values, names and links.
#include "book_menu_panel_state.h"
#include "platform/machine_interfaces.h"
#include "services/api/management_api.h"
#include "support/json_metatype.h"
#include "support/json_test_util.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_messenger.h"
#include "utils/json_read.h"
#include "widgets/confirm_dialog_state.h"
#include "book_menu_dialog_states.h"
#include "screens/settings/menu_tab_state.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QtTest/QTest>

using testjson::js;

namespace {

// The document is read with GET and saved with POST on this one path, so tests that count saves
// filter on the method as well.
const QString kBookDoc = QStringLiteral("/api/settings/book-menu");
const QString kBookPage = QStringLiteral("/api/settings/book-menu/page");
const QString kBookPageRemove = QStringLiteral("/api/settings/book-menu/page/remove");
const QString kBookImport = QStringLiteral("/api/settings/book-menu/import-pubhtml5");
const QString kBookDemoLink = QStringLiteral("https://online.pubhtml5.com/tlra/demo/");

// 15 December 2026, 16:13:21.042 local time.
QDateTime bookPanelNow() { return QDateTime(QDate(2026, 12, 15), QTime(16, 13, 21, 42)); }

// Stands in for the platform's file chooser. pickOne finishes at once with whatever path holds and
// ignores the title and the filters; a path left unset reads as nothing picked.
struct BookPanelPickedFile : FileDialogs {
    std::optional<QString> path;
    QCoro::Task<std::optional<QString>> pickOne(QString, QList<FileFilter>) override { co_return path; }
};

// A real picture, as a page file holds one.
QByteArray bookPanelPng()
{
    // Encoding the same fill gives the same bytes on each call, so a test can write one result to
    // a file and compare the uploaded data with another.
    QImage image(8, 12, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// Two food books and a retail one; page 1 of "f2" has a button without a position.
Json bookPanelTwoBooks()
{
    // "f2" carries no "kind" yet belongs with the food books, and its "extra" key is there to show
    // that a save keeps keys the editor has no use for. The active food book is the second of its
    // kind, so a panel that simply opened the first one would be noticed. In the whole list "f2"
    // has index 2, because the retail book stands between the two.
    return js(R"({"books": [
        {"id": "f1", "kind": "fnb", "title": "Sáng", "pages": [{"id": "a1", "src": "/assets/menu-book/p_1.png"}], "hotspots": []},
        {"id": "r1", "kind": "retail", "title": "Quà", "pages": [], "hotspots": []},
        {"id": "f2", "title": "Tối", "extra": 1, "pages": [
            {"id": "b1", "src": "/assets/menu-book/p_2.png"}, {"id": "b2", "src": "/assets/menu-book/p_3.png"},
            {"id": "b3", "src": "/assets/menu-book/p_1.png"}],
         "hotspots": [{"id": "hs_bare", "page": 1, "menu_item_id": "m-gone"}]}
      ], "activeBookId": "f2", "activeRetailBookId": "r1", "enabled": true, "version": 1})");
}

} // namespace

// Each test drives a real panel state against the sandbox and checks three things: the document
// held in memory, the requests the sandbox logged, and the message last shown. The API, the shell
// and the scripted dialogs come from SandboxSignIn.
class TestBookMenuPanelState : public QObject, protected SandboxSignIn
{
    Q_OBJECT
    std::shared_ptr<BookPanelPickedFile> m_picker;
    // One directory serves the whole run and is deleted along with the test object; pageFile
    // overwrites the same file in it.
    QTemporaryDir m_files;

    // Returns a panel whose first load has ended, whether well or badly, so replies for that load
    // must be scripted before the call. The wait sits in a lambda because QTRY_VERIFY leaves its
    // function with a bare return, which a function with a result does not allow. After a timeout
    // the panel is still returned and the calling test runs on.
    std::unique_ptr<BookMenuPanelState> openPanel(const QString &kind = QStringLiteral("fnb"))
    {
        // The fixed clock makes the ids and creation times of new books predictable.
        auto panel = std::make_unique<BookMenuPanelState>(*m_api, *m_shell, kind, [] { return bookPanelNow(); });
        panel->reload();
        [&] { QTRY_VERIFY(!panel->loading()); }();
        return panel;
    }
    // Writes the bytes under one fixed name and returns its path. The name has a space, an
    // accented letter and an upper-case extension, which the upload has to carry over unchanged.
    // Truncate keeps the tail of a longer earlier file out, and the file is closed, hence flushed,
    // before the caller gets the path.
    QString pageFile(const QByteArray &bytes)
    {
        const QString path = m_files.filePath(QStringLiteral("Trang mới.PNG"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }
    // Gives the body of the newest save, or a null Json when nothing was posted, so that last() is
    // not called on an empty list.
    Json lastSaved()
    {
        const QList<Json> saves = sandbox::logged("POST", kBookDoc);
        return saves.isEmpty() ? Json() : sandbox::bodyOf(saves.last());
    }

private Q_SLOTS:
    void initTestCase() { useSandboxHome(); }
    // The order matters: the reset drops what an earlier test left on the server, then the sign-in
    // runs, and the log is cleared last so that request counts start after the sign-in. The picker
    // is new for each test and has no path until the test sets one.
    void init()
    {
        sandbox::reset();
        signInAtSandbox(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        sandbox::clearRequests();
        m_picker = std::make_shared<BookPanelPickedFile>();
        Machine::setFileDialogs(m_picker);
    }
    // Qt Test calls this after a failed test too, so one test's picker does not stay installed for
    // the next.
    void cleanup()
    {
        Machine::setFileDialogs(nullptr);
        releaseSignIn();
    }

    // Both panels stay open in the same test, which lets the SKU check below cover the pair of
    // them.
    void loadsEachKind()
    {
        auto fnb = openPanel();
        QVERIFY(!fnb->failed());
        QCOMPARE(fnb->currentBookId(), QStringLiteral("book_menu_sala"));
        // The title counts pages from 1, while choosePage and a button's stored "page" count from
        // 0.
        QCOMPARE(fnb->pageTitle(), QStringLiteral("Trang 1/3"));
        QCOMPARE(fnb->pageImageUrl(), sandbox::baseUrl() + QStringLiteral("/assets/menu-book/p_1.png"));
        QCOMPARE(fnb->hotspots()->rowCount(), 2);
        QVERIFY(fnb->hotspots()->rows().at(0).rowText.startsWith(QStringLiteral("Cà phê đen  ·  x 30.0% y 35.0%")));
        QVERIFY(fnb->linkables().size() > 5);
        QVERIFY(fnb->kindOn());

        auto retail = openPanel(QStringLiteral("retail"));
        QCOMPARE(retail->currentBookId(), QStringLiteral("book_catalogue_sala"));
        QVERIFY(retail->kindOn());
        QCOMPARE(retail->blockingText(), QString());
        const QList<Json> skuReads = sandbox::logged("GET", QStringLiteral("/api/skus"));
        // One read for the two panels together: the food editor opened first asked for no SKUs.
        QCOMPARE(skuReads.size(), 1);
        const QString query = textOf(skuReads.first(), "url");
        // The list is limited to the retail channel but not by stock.
        QVERIFY2(query.contains(QStringLiteral("limit=500")) && query.contains(QStringLiteral("page=1"))
                     && query.contains(QStringLiteral("channel=retail")) && !query.contains(QStringLiteral("in_stock")),
                 qPrintable(query));
    }

    // With no SKU to link: the reason the server gives stands in place of the editor, with retry.
    void retailWithoutSkus_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a reason") << js(R"({"items": [], "empty_reason": {"message": "Chưa có sản phẩm nào bán ở kênh này"}})")
                                  << QStringLiteral("Chưa có sản phẩm nào bán ở kênh này");
        // An item with an empty id and an entry that is not an object are both passed over, so
        // nothing is left to link. No reason came with the reply, so the text is empty, yet adding
        // must still be off.
        QTest::newRow("no reason") << js(R"({"items": [{"id": ""}, 5]})") << QString();
    }
    void retailWithoutSkus()
    {
        QFETCH(Json, reply);
        QFETCH(QString, shown);
        sandbox::scriptReply("GET", QStringLiteral("/api/skus"), reply);
        auto panel = openPanel(QStringLiteral("retail"));
        QCOMPARE(panel->blockingText(), shown);
        QVERIFY(!panel->canAddHotspot());
        // A copy taken before the attempts. Both ways of making a button, the tool and a tap on
        // the page, have to leave the document equal to it.
        const Json before = panel->document()->json();
        panel->addHotspot();
        panel->tapPage(10, 10, 100, 100);
        QCOMPARE(panel->document()->json(), before);
        QVERIFY(!panel->hasSelection());
    }

    void aFailedLoadKeepsWhatItHad()
    {
        auto panel = openPanel();
        // Scripted after the panel has opened, so the first load succeeds and just the second one
        // fails. The "Exception: " in front of the server's text is not shown to the user:
        // "Exception: Hỏng" becomes "Hỏng".
        sandbox::script({{"method", "GET"}, {"path", sstr(kBookDoc)}, {"status", 500}, {"body", {{"error", "Exception: Hỏng"}}}});
        panel->reload();
        QTRY_VERIFY(!panel->loading());
        QCOMPARE(panel->blockingText(), QStringLiteral("Hỏng"));
        QCOMPARE(panel->currentBookId(), QStringLiteral("book_menu_sala"));
    }

    // The book being edited when the user saves becomes the kind's book in use; the other keys stay.
    void savingMakesTheShownBookActive()
    {
        sandbox::scriptReply("GET", kBookDoc, bookPanelTwoBooks());
        auto panel = openPanel();
        QCOMPARE(panel->currentBookId(), QStringLiteral("f2"));
        QCOMPARE(panel->bookOptions().size(), 2);
        // Choosing a book changes what is shown; the expected document below has "f1" as its
        // active id because the save writes it.
        panel->chooseBook(QStringLiteral("f1"));
        panel->renameBook(QStringLiteral("  Menu sáng  "));
        panel->save();
        // The panel is busy as soon as save() returns, so the wait that follows cannot pass before
        // the request has begun.
        QVERIFY(panel->busy());
        QTRY_VERIFY(!panel->busy());
        // Starting from the loaded document and changing two values proves that the rest goes back
        // as it came, including "extra", the absent kind of "f2" and the retail active id. The
        // title is stored without its outer spaces.
        Json expected = bookPanelTwoBooks();
        expected["activeBookId"] = "f1";
        expected["books"][0]["title"] = "Menu sáng";
        QCOMPARE(lastSaved(), expected);
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã lưu menu quyển"));
        QVERIFY(!m_shell->messenger().isError());
        QVERIFY(!panel->hasUnsavedEdits());
    }

    // Two editors on one document, as two states against one server: the other one (another device of
    // the same kind, or the catalogue's editor) saves a new button; this one's later save, made from the
    // copy it read, is refused, and it then shows the server's copy with its own rename on it, marked
    // unsaved. Saved again, both stand, also for the kiosks.
    void twoEditorsOnOneDocument_data()
    {
        QTest::addColumn<QString>("otherKind");
        QTest::newRow("another device") << "fnb";
        QTest::newRow("the catalogue editor") << "retail";
    }
    void twoEditorsOnOneDocument()
    {
        QFETCH(QString, otherKind);
        auto mine = openPanel();
        // Opened before either one saves, so both hold the same copy of the document.
        auto other = openPanel(otherKind);
        // With "fnb" this is the same book that mine shows, with "retail" it is the catalogue's
        // book, so the button is looked up by book id and not by position.
        const QString otherBook = other->currentBookId();
        other->addHotspot();
        const QString button = other->selectedHotspotId();
        other->save();
        QTRY_VERIFY(!other->busy());
        QVERIFY(!other->hasUnsavedEdits());

        mine->renameBook(QStringLiteral("Menu B"));
        sandbox::delayRoute("POST", kBookDoc, 200); // late: it reaches the server after the other's save
        mine->save();
        QTRY_VERIFY(!mine->busy());
        // Both panels report through the one messenger, so the error has to have replaced whatever
        // the other's successful save showed.
        QVERIFY(m_shell->messenger().isError());
        QVERIFY(mine->hasUnsavedEdits());
        QCOMPARE(mine->bookTitle(), QStringLiteral("Menu B"));
        // True when the document holds the other editor's button inside the book it was added to;
        // the same id in another book would not count.
        const auto hasButton = [&](const Json &doc) {
            for (const Json &book : doc["books"]) {
                if (book.value("id", std::string()) != sstr(otherBook))
                    continue;
                for (const Json &h : book["hotspots"])
                    if (h.value("id", std::string()) == sstr(button))
                        return true;
            }
            return false;
        };
        QVERIFY(hasButton(mine->document()->json()));
        Json server = runTask(m_api->management().getBookMenuConfig());
        QVERIFY(hasButton(server));
        // The refused save wrote nothing: the server has the other's button but still the old
        // title.
        QCOMPARE(server["books"][0]["title"], Json("Menu quyển Sala"));

        // This time the save starts from the server's newer copy, taken over after the refusal,
        // and is accepted.
        mine->save();
        QTRY_VERIFY(!mine->busy());
        QVERIFY(!mine->hasUnsavedEdits());
        server = runTask(m_api->management().getBookMenuConfig());
        QVERIFY(hasButton(server));
        // The kiosks read their own public reply, which carries a single "book", so the rename is
        // checked there as well as in the editors' document.
        const Json kiosk = runTask(m_api->management().getPublicBookMenuConfig());
        QCOMPARE(kiosk["book"]["title"], Json("Menu B"));
    }

    // Leaving "Menu quyển" for "Thực đơn FnB" with buttons not saved asks first: staying keeps the
    // editor and its buttons; going drops them. Without edits it goes at once.
    void leavingWithUnsavedButtonsAsks()
    {
        MenuTabState tab(*m_api, *m_shell);
        tab.reload();
        QTRY_VERIFY_WITH_TIMEOUT(tab.hasData(), 10000);
        tab.selectSubView(QStringLiteral("book"));
        auto *book = qobject_cast<BookMenuPanelState *>(tab.subPanel());
        QVERIFY(book);
        QTRY_VERIFY(book->hasDocument());
        tab.selectSubView(QStringLiteral("items"));
        QCOMPARE(tab.subView(), QStringLiteral("items"));
        // The first departure had no edits, so the dialog counts below start from zero.
        QVERIFY(m_dialogs->asked.isEmpty());

        tab.selectSubView(QStringLiteral("book"));
        // The pointer is fetched again after coming back, since the panel of the first visit may
        // not have outlived the switch away.
        book = qobject_cast<BookMenuPanelState *>(tab.subPanel());
        QTRY_VERIFY(book && book->hasDocument());
        book->addHotspot();
        QVERIFY(book->hasUnsavedEdits());
        // The answer is set before the switch because the question is put as part of it.
        m_dialogs->answer(ConfirmDialogState::kKey, false);
        tab.selectSubView(QStringLiteral("items"));
        QTRY_COMPARE(m_dialogs->asked.size(), 1);
        // The question being recorded does not mean its answer has been handled; this leaves time
        // for a wrong switch to show itself.
        QTest::qWait(20);
        QCOMPARE(tab.subView(), QStringLiteral("book"));
        // The same object, not a new panel on the same page: a new one would have loaded the
        // document again and lost the buttons.
        QCOMPARE(tab.subPanel(), book);
        QVERIFY(book->hasUnsavedEdits());
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        tab.selectSubView(QStringLiteral("items"));
        QTRY_COMPARE(tab.subView(), QStringLiteral("items"));
        QCOMPARE(m_dialogs->asked.size(), 2);
    }

    void switchSavesAtOnceWithoutMessage()
    {
        auto panel = openPanel(QStringLiteral("retail"));
        panel->setKindOn(false);
        QTRY_VERIFY(!panel->busy());
        // No call to save() was made, so the one POST comes from the switch itself. Only the
        // catalogue's flag goes off; "enabled" stays true in the same body.
        QCOMPARE(sandbox::logged("POST", kBookDoc).size(), 1);
        QCOMPARE(lastSaved()["retailEnabled"], Json(false));
        QCOMPARE(lastSaved()["enabled"], Json(true));
        QVERIFY(!panel->kindOn());
        QVERIFY(!m_shell->messenger().shown());
    }

    void booksAreMadeAndDeleted()
    {
        // The single book has no "kind" and still counts as a food book, which makes it the last
        // of its kind.
        sandbox::scriptReply("GET", kBookDoc, js(R"({"books": [{"id": "f1", "title": "Sáng"}], "activeBookId": "f1"})"));
        auto panel = openPanel();
        // The last book of the kind stays.
        panel->deleteBook();
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Cần giữ lại ít nhất một quyển menu"));
        QVERIFY(m_shell->messenger().isError());
        QCOMPARE(panel->currentBookId(), QStringLiteral("f1"));

        panel->newBook();
        // The id is "book_" followed by the clock's milliseconds since the epoch in base 36, which
        // the fixed clock lets the test compute again.
        const QString id = QStringLiteral("book_") + QString::number(bookPanelNow().toMSecsSinceEpoch(), 36);
        QCOMPARE(panel->currentBookId(), id);
        QCOMPARE(panel->bookTitle(), QStringLiteral("Menu mới"));
        // A book made with this tool starts with one default page, unlike the empty view's first
        // book, which starts with none.
        QCOMPARE(panel->pageTitle(), QStringLiteral("Trang 1/1"));
        QCOMPARE(panel->pageImageUrl(), sandbox::baseUrl() + QStringLiteral("/assets/menu-book/01.webp"));
        const Json &made = panel->document()->json()["books"][1];
        // Local time to the millisecond, written without a zone: the 42 ms of the fixed clock
        // appear as ".042".
        QCOMPARE(made["created_at"], Json("2026-12-15T16:13:21.042"));
        // A new book exists only in the panel until the user saves.
        QVERIFY(sandbox::logged("POST", kBookDoc).isEmpty());

        // Deleting one of two shows the other.
        panel->deleteBook();
        QCOMPARE(panel->currentBookId(), QStringLiteral("f1"));
        // The active id in the document names a book that is still there, even before a save.
        QCOMPARE(textOf(panel->document()->json(), "activeBookId"), QStringLiteral("f1"));
    }

    // The empty view's button makes the kind's first book and saves it; the other kind's books stay.
    void firstBookOfTheKind()
    {
        sandbox::scriptReply("GET", kBookDoc, js(R"({"books": [{"id": "f1"}], "activeBookId": "f1"})"));
        auto panel = openPanel(QStringLiteral("retail"));
        // The server does have a book, but without a "kind" it is a food book, so the retail
        // editor counts as empty.
        QVERIFY(!panel->hasBook());
        panel->createFirstBook();
        QTRY_VERIFY(!panel->busy());
        const Json saved = lastSaved();
        QCOMPARE(saved["books"].size(), 2u);
        // The food book goes back exactly as it came, with no defaults filled in.
        QCOMPARE(saved["books"][0], js(R"({"id": "f1"})"));
        QCOMPARE(saved["books"][1]["kind"], Json("retail"));
        QCOMPARE(saved["books"][1]["pages"], Json::array());
        QCOMPARE(saved["activeRetailBookId"], saved["books"][1]["id"]);
        // With no pages there is nothing to number, so the title drops the "1/1" part.
        QCOMPARE(panel->pageTitle(), QStringLiteral("Trang"));
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã lưu catalogue"));
    }

    // An upload saves first, then shows the new last page; a removal shows the page before it.
    void pageIndexAfterAddAndRemove()
    {
        auto panel = openPanel();
        panel->choosePage(1);
        // An edit not yet saved, on the second page. It is what the save before the upload has to
        // carry, or the upload's reply would replace the document without it.
        panel->setPageCategory(QStringLiteral(" Trà mới "));
        m_picker->path = pageFile(bookPanelPng());
        panel->addPage();
        // Waits for the second of the two requests to be logged before waiting for the panel to be
        // idle, so the checks do not run between the save and the upload.
        QTRY_VERIFY(!sandbox::logged("POST", kBookPage).isEmpty());
        QTRY_VERIFY(!panel->busy());
        QCOMPARE(panel->pageTitle(), QStringLiteral("Trang 4/4"));
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã thêm trang"));
        // The page route begins with the document's path, so one filter catches both requests and
        // the comparison also fixes their order.
        QCOMPARE(sandbox::requestLines().filter(QStringLiteral("POST /api/settings/book-menu")),
                 QStringList({QStringLiteral("POST /api/settings/book-menu"), QStringLiteral("POST /api/settings/book-menu/page")}));
        QCOMPARE(lastSaved()["books"][0]["pages"][1]["category"], Json("Trà mới"));
        const Json sent = sandbox::bodyOf(sandbox::logged("POST", kBookPage).first());
        Json upload = Json::object();
        upload["original_name"] = "Trang mới.PNG";
        upload["mime_type"] = "image/png";
        upload["data"] = bookPanelPng().toBase64().toStdString();
        upload["kind"] = "fnb";
        upload["book_id"] = "book_menu_sala";
        QCOMPARE(sent, upload);
        // The stored page is the document's now, category included.
        QCOMPARE(panel->document()->json()["books"][0]["pages"][1]["category"], Json("Trà mới"));

        panel->deletePage();
        QTRY_VERIFY(!sandbox::logged("POST", kBookPageRemove).isEmpty());
        QTRY_VERIFY(!panel->busy());
        // The page removed was the last one, 4 of 4, so the view steps back to 3 of 3 and does not
        // point past the end.
        QCOMPARE(panel->pageTitle(), QStringLiteral("Trang 3/3"));
    }

    // A page file that is not a picture is refused with the reason before anything is saved or sent
    // (the kiosks could not show it).
    void aPageThatIsNoPictureIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("text named .PNG") << QByteArray("Thực đơn tháng 12\n") << "Tệp này không phải ảnh, nên chưa tải lên";
        // A PNG's signature and header chunk take 33 bytes, so the first 40 still look like a
        // picture but hold no image data to decode. That gives a different message from a file
        // that is no picture at all.
        QTest::newRow("a broken picture") << bookPanelPng().left(40) << "Ảnh bị hỏng, không mở được, nên chưa tải lên";
    }
    void aPageThatIsNoPictureIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        auto panel = openPanel();
        m_picker->path = pageFile(bytes);
        panel->addPage();
        QTRY_COMPARE(m_shell->messenger().title(), message);
        QVERIFY(m_shell->messenger().isError());
        QTRY_VERIFY(!panel->busy());
        // The document itself is not posted either: the file is checked before the save that
        // normally comes ahead of an upload.
        QVERIFY(sandbox::logged("POST", kBookDoc).isEmpty());
        QVERIFY(sandbox::logged("POST", kBookPage).isEmpty());
        QCOMPARE(panel->pageCount(), 3);
    }

    // A save that fails first stops the upload or the removal: its reply would have dropped the edits.
    void aFailedSaveFirstStopsThePageRequest_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::newRow("upload") << true;
        QTest::newRow("removal") << false;
    }
    void aFailedSaveFirstStopsThePageRequest()
    {
        QFETCH(bool, upload);
        auto panel = openPanel();
        // Gives the panel an edit that would be lost if the page request went ahead after the
        // failed save.
        panel->addHotspot();
        const QString added = panel->selectedHotspotId();
        sandbox::script({{"method", "POST"}, {"path", sstr(kBookDoc)}, {"status", 500}, {"body", {{"error", "Không lưu được menu quyền"}}}});
        m_picker->path = pageFile(bookPanelPng());
        if (upload)
            panel->addPage();
        else
            panel->deletePage();
        QTRY_VERIFY(!sandbox::logged("POST", kBookDoc).isEmpty());
        QTRY_VERIFY(!panel->busy());
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Không lưu được menu quyền"));
        QVERIFY(m_shell->messenger().isError());
        QVERIFY(sandbox::logged("POST", kBookPage).isEmpty());
        QVERIFY(sandbox::logged("POST", kBookPageRemove).isEmpty());
        QCOMPARE(panel->pageCount(), 3);
        // findHotspot gives a negative index for an unknown id, so this shows that the new button
        // is still in the document.
        QVERIFY(panel->document()->findHotspot(0, added) >= 0);
        QVERIFY(panel->hasUnsavedEdits());
    }

    // While a request that replaces the document runs, the tools that change it do nothing.
    void toolsWaitWhileARequestRuns()
    {
        auto panel = openPanel();
        // Holds the save's reply back for 400 ms so that the calls below run while the panel is
        // busy.
        sandbox::delayRoute("POST", kBookDoc, 400);
        panel->save();
        QVERIFY(panel->busy());
        const Json before = panel->document()->json();
        panel->addHotspot();
        panel->newBook();
        panel->setPageCategory(QStringLiteral("x"));
        panel->setKindOn(false);
        panel->deletePage();
        panel->importPubhtml5();
        QCOMPARE(panel->document()->json(), before);
        QTRY_VERIFY(!panel->busy());
        // The one POST is the save; setKindOn posts by itself when idle, so a second one would
        // mean it had got through. The empty dialog list below does the same for the import.
        QCOMPARE(sandbox::logged("POST", kBookDoc).size(), 1);
        QVERIFY(m_dialogs->asked.isEmpty());
    }

    // With edits not saved the import asks first; a "no" sends nothing.
    void importAsksBeforeDroppingEdits()
    {
        auto panel = openPanel();
        panel->addHotspot();
        m_dialogs->answer(ConfirmDialogState::kKey, false);
        panel->importPubhtml5();
        QTRY_COMPARE(m_dialogs->asked.size(), 1);
        QCoreApplication::processEvents();
        // Time for a link dialog or a request that should not follow the "no" to appear.
        QTest::qWait(50);
        QCOMPARE(m_dialogs->asked.size(), 1);
        QVERIFY(sandbox::logged("POST", kBookImport).isEmpty());

        m_dialogs->answer(ConfirmDialogState::kKey, true);
        const QVariantMap typed{{QStringLiteral("url"), kBookDemoLink}, {QStringLiteral("title"), QStringLiteral("Menu Tết")}};
        m_dialogs->answer(BookImportDialogState::kKey, typed);
        panel->importPubhtml5();
        QTRY_VERIFY(!sandbox::logged("POST", kBookImport).isEmpty());
        QTRY_COMPARE(m_shell->messenger().title(), QStringLiteral("Đã import menu mới"));
        // Dialogs are numbered from the start of the test: 0 is the refused question, 1 the
        // accepted one and 2 the link dialog, which opens with the current book's title filled in.
        // The typed title replaces it in the request.
        QCOMPARE(m_dialogs->asked.at(2).state.value(QStringLiteral("title")).toString(), QStringLiteral("Menu quyển Sala"));
        Json importBody = Json::object();
        importBody["url"] = sstr(kBookDemoLink);
        importBody["title"] = "Menu Tết";
        importBody["kind"] = "fnb";
        QCOMPARE(sandbox::bodyOf(sandbox::logged("POST", kBookImport).first()), importBody);
        QCOMPARE(panel->bookTitle(), QStringLiteral("Menu Tết"));
        QCOMPARE(panel->pageTitle(), QStringLiteral("Trang 1/4"));
        // The imported document replaced the one with the added button, so nothing is left to
        // save.
        QVERIFY(!panel->hasUnsavedEdits());

        // Nothing edited: no question; an empty link sends nothing.
        m_dialogs->answer(BookImportDialogState::kKey, QVariantMap{{QStringLiteral("url"), QString()}});
        panel->importPubhtml5();
        // Four dialogs in all: without edits the import goes straight to its link dialog, with no
        // question before it.
        QTRY_COMPARE(m_dialogs->asked.size(), 4);
        QCOMPARE(m_dialogs->asked.last().key, QString(BookImportDialogState::kKey));
        QTest::qWait(50);
        QCOMPARE(sandbox::logged("POST", kBookImport).size(), 1);
    }

    // A tap adds a button where it lands, linked to the first item; further taps move that button,
    // to the page shown when it was selected on another.
    void tapsAddThenMove()
    {
        auto panel = openPanel();
        panel->choosePage(2);
        // Arguments are the tap's x and y, then the width and height of the drawn page. 200 of 400
        // and 300 of 600 are stored as 50 percent each, so a button keeps its place at other
        // sizes.
        panel->tapPage(200, 300, 400, 600);
        QVERIFY(panel->hasSelection());
        const int book = 0;
        const int hs = panel->document()->findHotspot(book, panel->selectedHotspotId());
        const Json &added = panel->document()->hotspot(book, hs);
        QCOMPARE(added["x"].get<double>(), 50.0);
        QCOMPARE(added["y"].get<double>(), 50.0);
        QCOMPARE(added["page"], Json(2));
        QCOMPARE(textOf(added, "menu_item_id"), panel->linkables().first().value);
        QCOMPARE(panel->selectedFields().value(QStringLiteral("x")).toString(), QStringLiteral("50.0"));

        panel->previousPage();
        // Stepping to the previous page keeps the selection, while picking a page by its chip
        // clears it.
        QVERIFY(panel->hasSelection());
        // A tap left of the page is held at its edge: -20 gives 0 percent, and 150 of 600 gives
        // 25. The button also goes from page index 2 to 1, the page now shown.
        panel->tapPage(-20, 150, 400, 600);
        const Json &moved = panel->document()->hotspot(book, hs);
        QCOMPARE(moved["page"], Json(1));
        QCOMPARE(moved["x"].get<double>(), 0.0);
        QCOMPARE(moved["y"].get<double>(), 25.0);
        QCOMPARE(panel->selectedFields().value(QStringLiteral("y")).toString(), QStringLiteral("25.0"));
        // Still six, the count after the first tap: the second moved the button and added none.
        QCOMPARE(panel->document()->json()["books"][book]["hotspots"].size(), 6u);

        // A page chip clears the selection; the next tap adds again.
        panel->choosePage(0);
        QVERIFY(!panel->hasSelection());
        // A page drawn with zero width has no percentage to work out, so the tap is ignored even
        // though nothing is selected and it would otherwise add a button.
        panel->tapPage(10, 10, 0, 600);
        QCOMPARE(panel->document()->json()["books"][book]["hotspots"].size(), 6u);
        // With no selection there is nothing to delete, and the count stays the same.
        panel->deleteHotspot();
        QCOMPARE(panel->document()->json()["books"][book]["hotspots"].size(), 6u);
    }

    void typedFields_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Json>("stored");
        QTest::addColumn<bool>("refused");
        QTest::newRow("comma") << QStringLiteral("y") << QStringLiteral("12,5") << Json(12.5) << false;
        // A typed value is stored as it stands, even past 100; taps, by contrast, are held within
        // the page.
        QTest::newRow("beyond the page") << QStringLiteral("x") << QStringLiteral("150") << Json(150.0) << false;
        QTest::newRow("empty") << QStringLiteral("angle") << QString() << Json(0.0) << false;
        // The refused word leaves the 50 that a newly added button starts with.
        QTest::newRow("a word") << QStringLiteral("x") << QStringLiteral("abc") << Json(50.0) << true;
    }
    void typedFields()
    {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(Json, stored);
        QFETCH(bool, refused);
        auto panel = openPanel();
        panel->addHotspot();
        const QString message = panel->setHotspotNumber(key, typed);
        // setHotspotNumber returns the text to show under the field, and an empty text means the
        // value was taken.
        QCOMPARE(message.isEmpty(), !refused);
        const Json &h = panel->document()->hotspot(0, panel->document()->findHotspot(0, panel->selectedHotspotId()));
        QCOMPARE(h[sstr(key)].get<double>(), stored.get<double>());
    }

    // Rows list what is drawn: a button without a position is in the middle, also in its row.
    void rowsNamesAndLinks()
    {
        sandbox::scriptReply("GET", kBookDoc, bookPanelTwoBooks());
        auto panel = openPanel();
        panel->nextPage();
        QCOMPARE(panel->hotspots()->rowCount(), 1);
        // A copy, because the edits further down change the rows. "m-gone" matches no item, so the
        // row says that nothing is linked.
        const BookHotspotRow row = panel->hotspots()->rows().first();
        QCOMPARE(row.rowText, QStringLiteral("Chưa gán món  ·  x 50.0% y 50.0%"));
        QCOMPARE(row.drawnX, 50.0);
        QCOMPARE(row.color.name(), QStringLiteral("#0891b2"));
        panel->selectHotspot(QStringLiteral("hs_bare"));
        QCOMPARE(panel->selectedFields().value(QStringLiteral("x")).toString(), QStringLiteral("50.0"));
        QCOMPARE(panel->selectedFields().value(QStringLiteral("color")).toString(), QStringLiteral("#0891b2"));
        QVERIFY(panel->selectedShown());
        // A link no item has: an empty field, and the id stays until another item is picked.
        QVERIFY(!panel->linkField()->value());
        panel->setHotspotLabel(QStringLiteral("  Nhãn "));
        panel->setHotspotColor(QStringLiteral("blue"));
        panel->setHotspotShown(false);
        // The index counts books of both kinds, so "f2" is 2 here although it is the second food
        // book.
        const Json &h = panel->document()->hotspot(2, 0);
        // No "x" or "y" appears: drawing the button in the middle does not write that position
        // into the document. "blue" is kept as typed, although the row goes on showing the default
        // colour.
        QCOMPARE(h, js(R"({"id": "hs_bare", "page": 1, "menu_item_id": "m-gone", "label": "Nhãn", "color": "blue", "enabled": false})"));
        QCOMPARE(panel->hotspots()->rows().first().rowText, QStringLiteral("Nhãn  ·  x 50.0% y 50.0%"));
        QVERIFY(!panel->hotspots()->rows().first().shown);
        QCOMPARE(panel->hotspots()->rows().first().color.name(), QStringLiteral("#0891b2"));
        // Emitting the field's own signal takes the place of a user's pick in the list.
        emit panel->linkField()->picked(panel->linkables().at(1).value);
        QCOMPARE(textOf(panel->document()->hotspot(2, 0), "menu_item_id"), panel->linkables().at(1).value);
        QCOMPARE(panel->linkField()->value().value_or(QString()), panel->linkables().at(1).value);
    }

    // A button added here is served to the guests' tablet once saved.
    void aSavedButtonReachesTheKiosk()
    {
        auto panel = openPanel();
        // 100 of 400 is 25 percent across, the value the kiosk's copy has to show.
        panel->tapPage(100, 150, 400, 600);
        const QString id = panel->selectedHotspotId();
        const QString item = panel->linkables().first().value;
        panel->save();
        QTRY_VERIFY(!panel->busy());
        const Json served = runTask(m_api->management().getPublicBookMenuConfig());
        bool found = false;
        for (const Json &h : served["book"]["hotspots"]) {
            if (textOf(h, "id") == id) {
                found = true;
                QCOMPARE(textOf(h, "menu_item_id"), item);
                QCOMPARE(h["x"].get<double>(), 25.0);
            }
        }
        // Without this the test would pass when the button is missing, because the checks in the
        // loop would not run.
        QVERIFY(found);
    }

    // Replies that come after the panel closed change nothing and show nothing.
    void closedWhileSaving()
    {
        auto panel = openPanel();
        panel->addHotspot();
        // The delay makes sure that close() comes before the reply.
        sandbox::delayRoute("POST", kBookDoc, 200);
        panel->save();
        panel->close();
        QTRY_VERIFY(!sandbox::logged("POST", kBookDoc).isEmpty());
        // Twice the route's delay, so the reply has had time to arrive and be dropped.
        QTest::qWait(400);
        QVERIFY(!m_shell->messenger().shown());
        // The save did reach the server, but the closed panel ignored the reply and still counts
        // its edits as unsaved.
        QVERIFY(panel->hasUnsavedEdits());
    }
};

QTEST_MAIN(TestBookMenuPanelState)
#include "tst_book_menu_panel_state.moc"
