// ctest-label: integration
// The documents library against the sandbox: a spreadsheet archived by an import is listed and opens
// on this computer; a program is saved but never handed to the system; entries with odd fields;
// the search's pause and trimming; a stale reply; document events (a burst is one reload, one that
// comes during a load is not lost); deleting after a confirmation and a manager's PIN, and a delete
// whose reply was lost read back.
#include "database_values.h"
#include "documents_body_state.h"
#include "l10n.h"
#include "platform/machine_interfaces.h"
#include "services/api/documents_api.h"
#include "support/finished_calls.h"
#include "support/fake_debouncer_time.h"
#include "support/sandbox_sign_in.h"
#include "utils/debouncer.h"
#include "utils/json_read.h"
#include "widgets/confirm_dialog_state.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

// Takes the place of the system's opener: it notes the address and starts nothing, so a test can
// check what would have been opened.
class DocumentsRecordingHandler : public DefaultHandler
{
public:
    bool open(const QUrl &url) override
    {
        // Success is reported for every address, so an error toast in these tests comes from the
        // body's own decision and not from a failed opening.
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

// 25 characters but 32 bytes in UTF-8. The list shows the byte size, and the opened file is
// compared with these bytes.
const QByteArray kDocumentsCsv = QByteArrayLiteral("Mã hàng,Số lượng\nCF01,20\n");

} // namespace

// Runs a real DocumentsBodyState against the sandbox server. init() resets the sandbox, signs in
// and catches toasts and opened files; a test then prepares replies, calls openLibrary(), acts on
// the body and waits for its signals. Requests are checked in the sandbox's log, results in the
// rows, toasts and recorded dialogs. Replies for the first load must be scripted before
// openLibrary(), which already starts that load.
class TestDocumentsBodyState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<DocumentsBodyState> m_body;
    // Shared with Machine, which is given the same object in init(); the test keeps its own
    // pointer to read the list.
    std::shared_ptr<DocumentsRecordingHandler> m_handler;
    // Text of each toast and whether it was an error, in the order shown.
    QList<QPair<QString, bool>> m_toasts;

    // Builds a new body and returns once its first load has ended, whether well or badly. The
    // reference is valid until the next call or cleanup().
    DocumentsBodyState &openLibrary()
    {
        // The old body goes before the new one is built, so two never listen and load side by
        // side.
        m_body.reset();
        m_body = std::make_unique<DocumentsBodyState>(m_api->documents(), *m_shell, nullptr);
        // The spy is set up before start(), or a load that ends at once would be missed.
        QSignalSpy done(m_body.get(), &DocumentsBodyState::loadFinished);
        m_body->start();
        // QVERIFY leaves its function with a bare return, which a function returning a reference
        // cannot do; the lambda gives it a void one. A timeout is recorded as a failure, yet
        // openLibrary() goes on and returns.
        [&] { QVERIFY(done.wait(20000)); }();
        return *m_body;
    }
    // Runs the step and waits until that many loads have ended. The spy exists before the step, so
    // quick loads count too. It returns as soon as the number is reached: a test that must rule
    // out a further load has to wait longer by itself.
    void settle(const std::function<void()> &step, int loads = 1)
    {
        QSignalSpy done(m_body.get(), &DocumentsBodyState::loadFinished);
        step();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), loads, 10000);
    }
    // Files the CSV on the server the way an import does, content as Base64, and returns the id
    // the server gave it. The body is not told, so a list already open does not show the document
    // until it loads again.
    QString archiveImport()
    {
        const Json doc = runTask(m_api->documents().importUploadDocument(
            QString::fromLatin1(kDocumentsCsv.toBase64()), QStringLiteral("text/csv"), QStringLiteral("Nhập hàng NCC Tân Bình.csv"),
            QStringLiteral("Nhập hàng — Import Excel")));
        return jsonValueText(at(doc, "id"));
    }
    // The log also holds the read made by openLibrary(), so tests clear it first or compare with a
    // count taken before.
    static QList<Json> listReads() { return sandbox::logged("GET", QStringLiteral("/api/documents/files")); }
    // Rows move when the list loads again, so the index is looked up anew before each use. -1
    // means the document is not listed, which the delete tests rely on.
    int rowOf(const QString &id) const
    {
        const auto &rows = m_body->files()->rows();
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].value(QStringLiteral("fileId")).toString() == id)
                return i;
        }
        return -1;
    }

private slots:
    void initTestCase() { useSandboxHome(); }
    // Runs before each test, so documents, toasts and opened files of one test do not reach the
    // next.
    void init()
    {
        L10n::setLocale(QStringLiteral("vi"));
        sandbox::reset();
        signInAtSandbox(QStringLiteral("admin"), QStringLiteral("1234"));
        m_toasts.clear();
        m_shell->messenger().setToastRoute([this](const QString &text, bool isError) { m_toasts.append({text, isError}); });
        m_handler = std::make_shared<DocumentsRecordingHandler>();
        // The handler is global to the process; cleanup() must take it out again.
        Machine::setDefaultHandler(m_handler);
    }
    void cleanup()
    {
        // The body was built on the shell and the documents API of the sign-in, so it is destroyed
        // before releaseSignIn().
        m_body.reset();
        Machine::setDefaultHandler(nullptr);
        releaseSignIn();
    }

    void anArchivedImportIsListedAndOpens()
    {
        const QString id = archiveImport();
        DocumentsBodyState &body = openLibrary();
        QCOMPARE(body.bodyView(), QStringLiteral("content"));
        const int row = rowOf(id);
        QCOMPARE(row, 0); // the newest first
        const QVariantMap card = body.files()->rows().at(row);
        QCOMPARE(card.value(QStringLiteral("name")).toString(), QStringLiteral("Nhập hàng NCC Tân Bình.csv"));
        QCOMPARE(card.value(QStringLiteral("badge")).toString(), QStringLiteral("XLS"));
        // 32 bytes is under 1000, so the text starts with "32 B · " and the date follows.
        QVERIFY(card.value(QStringLiteral("meta")).toString().startsWith(QStringLiteral("%1 B · ").arg(kDocumentsCsv.size())));
        QCOMPARE(card.value(QStringLiteral("origin")).toString(), QStringLiteral("Nhập hàng — Import Excel · Quản trị viên"));

        QSignalSpy opened(&body, &DocumentsBodyState::openFinished);
        body.openFile(row);
        // The flag is set within openFile() itself, before any reply, and that is what lets the
        // second press be ignored.
        QVERIFY(body.files()->rows().at(row).value(QStringLiteral("opening")).toBool());
        body.openFile(row); // a second press while it downloads
        QVERIFY(opened.wait(15000));
        // Gives a wrongly started second download time to end before the signals and requests are
        // counted.
        QTest::qWait(100);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(sandbox::logged("GET", QStringLiteral("/api/documents/files/%1/download").arg(id)).size(), 1);
        QCOMPARE(m_handler->opened.size(), 1);
        const QString path = m_handler->opened.first().toLocalFile();
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Nhập hàng NCC Tân Bình.csv"));
        // The file keeps its own name because it lies in a folder made for it, not because the
        // name was changed to be unique.
        QVERIFY(QFileInfo(path).dir().dirName().startsWith(QStringLiteral("tillora_")));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), kDocumentsCsv);
        QCOMPARE(m_toasts, (QList<QPair<QString, bool>>{{QStringLiteral("Đã mở tài liệu"), false}}));
        QVERIFY(!body.files()->rows().at(row).value(QStringLiteral("opening")).toBool());
    }

    void aProgramIsSavedButNotOpened()
    {
        // The list holds one made-up entry, so the program is at row 0.
        sandbox::scriptReply("GET", QStringLiteral("/api/documents/files"),
                             Json::parse(R"({"files":[{"id":"doc-exe","original_name":"bang-gia.pdf.exe","file_size":9}]})"));
        DocumentsBodyState &body = openLibrary();
        sandbox::scriptReply("GET", QStringLiteral("/api/documents/files/doc-exe/download"), Json("MZ-binary"));
        QSignalSpy opened(&body, &DocumentsBodyState::openFinished);
        body.openFile(0);
        QVERIFY(opened.wait(15000));
        // The last ending decides: "bang-gia.pdf.exe" is a program, despite the "pdf" inside.
        QVERIFY(m_handler->opened.isEmpty());
        QCOMPARE(m_toasts.size(), 1);
        QVERIFY(m_toasts[0].second);
        const QString text = m_toasts[0].first;
        QVERIFY2(text.startsWith(QStringLiteral("Đã lưu file nhưng không mở được (bang-gia.pdf.exe). File nằm ở: ")), qPrintable(text));
        // The toast names where the file lies, and it is there.
        const QString path = text.mid(text.indexOf(QStringLiteral("File nằm ở: ")) + 12);
        // The 12 characters skipped are those of "File nằm ở: ", so the rest of the toast is the
        // bare path.
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    }

    void entriesWithOddFields()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/documents/files"), Json::parse(R"({"files":[
            "not an object",
            {"id":"a/../b","original_name":"","name":"bang-gia.xlsx","size":"1500","created_at":"2026-03-05T02:04:00Z",
             "source":"Kho","uploaded_by_name":"Lan","is_legacy":1,"status":"missing","category":"Giá"},
            {"id":"c","original_name":"","name":"","file_size":0,"is_legacy":"1","source_screen":"","source":""},
            {"id":"d","original_name":"scan.jpeg","file_size":2500000000,"uploaded_at":"không phải ngày","source_screen":"Chi phí",
             "source":"bỏ qua"}]})"));
        DocumentsBodyState &body = openLibrary();
        const auto &rows = body.files()->rows();
        // Four entries, three rows: the plain text in the array is left out and does not spoil the
        // others.
        QCOMPARE(rows.size(), 3);
        // An empty original_name counts as absent, and "name" takes its place.
        QCOMPARE(rows[0].value(QStringLiteral("name")).toString(), QStringLiteral("bang-gia.xlsx"));
        // Without file_size the older "size" is read, here as text: "1500" becomes 1500 and is
        // shown as 2 KB.
        QVERIFY(rows[0].value(QStringLiteral("meta")).toString().startsWith(QStringLiteral("2 KB · ")));
        // With no source_screen, "source" is shown, joined to the name of the uploader.
        QCOMPARE(rows[0].value(QStringLiteral("origin")).toString(), QStringLiteral("Kho · Lan"));
        QVERIFY(rows[0].value(QStringLiteral("missing")).toBool());
        QVERIFY(rows[0].value(QStringLiteral("legacy")).toBool());
        QCOMPARE(rows[1].value(QStringLiteral("name")).toString(), QString());
        // Size 0 and no date leave nothing to show, not "0 B" or a lone separator.
        QCOMPARE(rows[1].value(QStringLiteral("meta")).toString(), QString());
        QCOMPARE(rows[1].value(QStringLiteral("origin")).toString(), QString());
        QVERIFY(!rows[1].value(QStringLiteral("legacy")).toBool()); // the text "1" is not the flag
        // The unreadable date is dropped together with its separator; the size has one decimal, as
        // the library shows gigabytes.
        QCOMPARE(rows[2].value(QStringLiteral("meta")).toString(), QStringLiteral("2.5 GB"));
        // When both are sent, source_screen wins over "source".
        QCOMPARE(rows[2].value(QStringLiteral("origin")).toString(), QStringLiteral("Chi phí"));
        QCOMPARE(rows[2].value(QStringLiteral("badge")).toString(), QStringLiteral("IMG"));

        // A nameless file is saved as "document"; an id with a slash stays one path segment.
        sandbox::scriptReply("GET", QStringLiteral("/api/documents/files/c/download"), Json("x"));
        QSignalSpy opened(&body, &DocumentsBodyState::openFinished);
        body.openFile(1);
        QVERIFY(opened.wait(15000));
        QCOMPARE(m_toasts.last().second, true); // no ending: saved, not opened
        QVERIFY(m_toasts.last().first.contains(QStringLiteral("(document)")));
        body.openFile(0);
        QVERIFY(opened.wait(15000));
        // Sent raw, "a/../b" would be split at the slashes and could resolve to another path.
        // Encoded as %2F it reaches the server as one name, which has no such document, hence the
        // failure toast.
        QVERIFY(sandbox::requestLines().contains(QStringLiteral("GET /api/documents/files/a%2F..%2Fb/download")));
        QCOMPARE(m_toasts.last(), qMakePair(QStringLiteral("Không tải được file"), true));
    }

    void aFailedFirstLoadAndItsRetry()
    {
        // A scripted reply serves one request: the reload below gets the sandbox's real list.
        sandbox::scriptReply("GET", QStringLiteral("/api/documents/files"), Json{{"error", "Máy chủ đang bảo trì"}}, 0, 503);
        DocumentsBodyState &body = openLibrary();
        QCOMPARE(body.bodyView(), QStringLiteral("error"));
        QCOMPARE(body.errorMessage(), QStringLiteral("Không tải được tài liệu (Máy chủ đang bảo trì)"));
        QSignalSpy done(&body, &DocumentsBodyState::loadFinished);
        body.reload();
        // With no rows to keep, the retry shows the loading view at once.
        QCOMPARE(body.bodyView(), QStringLiteral("loading"));
        QVERIFY(done.wait(10000));
        QCOMPARE(body.bodyView(), QStringLiteral("content"));
        const int shown = body.files()->count();
        // A failure after a good load is different: the view stays "content" with the rows already
        // there.
        sandbox::scriptReply("GET", QStringLiteral("/api/documents/files"), Json{{"error", "Mất kết nối"}}, 0, 503);
        settle([&] { body.reload(); });
        QCOMPARE(body.bodyView(), QStringLiteral("content"));
        QCOMPARE(body.files()->count(), shown);
        // A search that matches nothing shows the empty text.
        settle([&] {
            // Two loads are awaited, as submitQuery() loads at once and the pause started by
            // editQuery() still ends and loads again.
            body.editQuery(QStringLiteral("không có"));
            body.submitQuery();
        }, 2);
        QCOMPARE(body.bodyView(), QStringLiteral("empty"));
    }

    // Time is faked, so the 220 ms pause is checked to the millisecond without depending on the
    // machine's speed.
    void theSearchWaitsForThePauseAndIsTrimmed()
    {
        DocumentsBodyState &body = openLibrary();
        FakeDebouncerTime time;
        body.setDebouncer(std::make_unique<Debouncer>(std::chrono::milliseconds(220), std::chrono::milliseconds(2000),
                                                      time.clock(), time.timers()));
        // Forgets the read made by openLibrary(), so the counts below start at zero.
        sandbox::clearRequests();
        for (const char *text : {" c", " ch", " chi "}) {
            body.editQuery(QString::fromUtf8(text));
            // Edits fall at 0, 100 and 200 ms and the loop ends at 300. A pause counted from the
            // first edit would end at 220; each edit starts it again, so it ends at 420.
            time.advanceTo(time.now + 100);
        }
        // Now at 419 ms, one short of 200 + 220.
        time.advanceTo(time.now + 119);
        // Real time, unlike the rest: a request sent too early needs a moment to reach the log.
        QTest::qWait(100);
        QCOMPARE(listReads().size(), 0);
        settle([&] { time.advanceTo(time.now + 1); });
        QCOMPARE(listReads().size(), 1);
        // One read for three edits, with the last text and without its blanks.
        QCOMPARE(jsonValueText(at(listReads().first(), "query")), QStringLiteral("q=chi"));
        QCOMPARE(rowOf(QStringLiteral("doc-seed-receipt")), 0);
        QCOMPARE(body.files()->count(), 1);
        // Blank: no query at all.
        settle([&] {
            body.editQuery(QStringLiteral("   "));
            body.submitQuery();
        });
        // Blanks trim to nothing, and then the parameter is left out instead of being sent empty.
        QCOMPARE(jsonValueText(at(listReads().last(), "query")), QString());
    }

    void onlyTheNewestReplyCounts()
    {
        DocumentsBodyState &body = openLibrary();
        // Only the submits load here: the typing's pause never ends.
        FakeDebouncerTime time;
        body.setDebouncer(std::make_unique<Debouncer>(std::chrono::milliseconds(220), std::chrono::milliseconds(2000),
                                                      time.clock(), time.timers()));
        const int all = body.files()->count();
        sandbox::delayRoute("GET", QStringLiteral("/api/documents/files"), 600);
        // Set up before the first submit, so it sees both replies arrive.
        FinishedCalls calls;
        body.editQuery(QStringLiteral("chi phí"));
        body.submitQuery(); // slow, and overtaken
        // Lets the first request leave before the second is made; otherwise there might be nothing
        // to overtake.
        QTest::qWait(50);
        body.editQuery(QString());
        QSignalSpy done(&body, &DocumentsBodyState::loadFinished);
        body.submitQuery();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
        // The overtaken reply has come.
        QVERIFY(calls.waitFor(QStringLiteral("GET"), QStringLiteral("/api/documents/files"), 2));
        // Checked again after both replies are in: the overtaken one neither reports a finished
        // load nor replaces the full list with its search result.
        QCOMPARE(done.count(), 1);
        QCOMPARE(body.files()->count(), all);
    }

    void documentEventsReloadOnce()
    {
        DocumentsBodyState &body = openLibrary();
        const int before = int(listReads().size());
        QSignalSpy done(&body, &DocumentsBodyState::loadFinished);
        // The first event comes at 0 ms and the last at 100, so the reload is due at about 500.
        body.onSocketEvent(QStringLiteral("document:updated"));
        QTest::qWait(100);
        body.onSocketEvent(QStringLiteral("document:new"));
        body.onSocketEvent(QStringLiteral("order:updated"));
        // At about 400 ms a wait counted from the first event would be over, while one counted
        // from the last has 100 ms to go.
        QTest::qWait(300);
        QCOMPARE(int(listReads().size()), before); // 400 ms after the last one
        QVERIFY(done.wait(5000));
        // Longer than one whole wait, so a second reload would have shown itself in the count.
        QTest::qWait(600);
        QCOMPARE(int(listReads().size()), before + 1);
    }

    void anEventDuringALoadIsNotLost()
    {
        DocumentsBodyState &body = openLibrary();
        // The read is held until the event has come.
        sandbox::hold("GET", QStringLiteral("/api/documents/files"));
        QSignalSpy done(&body, &DocumentsBodyState::loadFinished);
        body.reload();
        QTest::qWait(100);
        QVERIFY(body.loading());
        // Filed while the list was being read: the reply may not hold it yet.
        const QString id = archiveImport();
        body.onSocketEvent(QStringLiteral("document:new"));
        // release() returns how many requests it let go. It is asked again until that is 1,
        // because the read may not have reached the sandbox yet.
        QVERIFY(QTest::qWaitFor([] { return sandbox::release("GET", QStringLiteral("/api/documents/files")) == 1; }, 10000));
        // Two loads end: the held one, then the one the event asked for. Without the second, the
        // new document might stay unseen.
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 10000);
        QVERIFY(rowOf(id) >= 0);
        // The connection coming back reloads too.
        body.onConnectionChanged(true);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 3, 10000);
    }

    void deletingAsksTwice()
    {
        const QString id = archiveImport();
        DocumentsBodyState &body = openLibrary();
        // Reads the log anew at each call, so the counts below grow: none at first, then the
        // refused delete, then the real one.
        const auto deletes = [&] { return sandbox::logged("DELETE", QStringLiteral("/api/documents/files/%1").arg(id)); };
        // The signal comes at the end of every attempt, also one stopped at a dialog, so each
        // attempt can be awaited the same way.
        QSignalSpy ended(&body, &DocumentsBodyState::deleteFinished);

        // Not confirmed, then no PIN: nothing is sent.
        m_dialogs->answer(ConfirmDialogState::kKey, false);
        body.deleteFile(rowOf(id));
        QVERIFY(ended.wait(10000));
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        m_dialogs->dismiss(ManagerPinDialogState::kKey);
        body.deleteFile(rowOf(id));
        QVERIFY(ended.wait(10000));
        QVERIFY(deletes().isEmpty());
        // The first question names the file, the last one is the PIN dialog's warning that
        // deletion is final.
        QCOMPARE(m_dialogs->asked.first().state.value(QStringLiteral("message")).toString(),
                 QStringLiteral("Xóa \"Nhập hàng NCC Tân Bình.csv\"?"));
        QCOMPARE(m_dialogs->asked.last().state.value(QStringLiteral("message")).toString(), QStringLiteral("Xóa tài liệu vĩnh viễn."));

        // A cashier's PIN: refused, the list stays.
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("1357"));
        body.deleteFile(rowOf(id));
        QVERIFY(ended.wait(10000));
        QCOMPARE(m_toasts.last(), qMakePair(QStringLiteral("PIN quản lý không đúng"), true));
        QVERIFY(rowOf(id) >= 0);

        // Pressed twice: one confirmation, one delete, then the list without it.
        const int asked = int(m_dialogs->asked.size());
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        settle([&] {
            // The second call comes while the first is still asking, and is dropped; settle() then
            // awaits the one load that follows the delete.
            body.deleteFile(rowOf(id));
            body.deleteFile(rowOf(id));
        });
        // Two more dialogs in all: one confirmation and one PIN.
        QCOMPARE(int(m_dialogs->asked.size()), asked + 2);
        // The cashier's refused request and this one; the two attempts stopped at a dialog sent
        // nothing.
        QCOMPARE(deletes().size(), 2);
        QCOMPARE(sandbox::bodyOf(deletes().last()), Json({{"pin", "8642"}}));
        QCOMPARE(rowOf(id), -1);
    }

    // The delete's reply is lost: the toast says so, the list is read back (the file is gone), and no
    // "not found" reaches the person.
    void aLostDeleteIsReadBack()
    {
        const QString id = archiveImport();
        DocumentsBodyState &body = openLibrary();
        QSignalSpy ended(&body, &DocumentsBodyState::deleteFinished);
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        // The server carries out the delete but its answer never arrives, so the body cannot know
        // the outcome by itself.
        sandbox::script(Json{{"method", "DELETE"}, {"path", sstr(QStringLiteral("/api/documents/files/") + id)}, {"drop_reply", true}});
        settle([&] { body.deleteFile(rowOf(id)); });
        // The end of the delete and the end of the reload may come in either order; settle()
        // awaited the reload, so the delete's signal may already be counted.
        QVERIFY(ended.count() == 1 || ended.wait(10000));
        QCOMPARE(m_toasts.last(), qMakePair(QStringLiteral("Chưa rõ tài liệu đã được xóa chưa; danh sách đã tải lại theo máy chủ."), true));
        QCOMPARE(rowOf(id), -1);
        const QList<Json> sent = sandbox::logged("DELETE", QStringLiteral("/api/documents/files/%1").arg(id));
        // Sent once: the body reads the list again instead of repeating the delete.
        QCOMPARE(sent.size(), 1);
        QVERIFY(!textOf(at(sent[0], "headers"), "idempotency-key").isEmpty());
    }
};

QTEST_MAIN(TestDocumentsBodyState)
#include "tst_documents_body_state.moc"
