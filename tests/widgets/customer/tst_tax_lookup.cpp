// ctest-label: integration
// The company lookup by tax code against the sandbox's register: the code sent without blanks, the
// verified lock and what undoes it, the answers that are not a company (not found, no message, no
// address), failures with their text, and the per-attempt time-out with the read's retries.
#include "services/api_service.h"
#include "support/quick_retries.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "tax_lookup_controller.h"

#include <QSignalSpy>
#include <QtTest/QTest>

#include <chrono>

namespace {

// Matches the lookup's requests in the sandbox log and, with a code appended, names the path whose
// reply a test scripts. The code is the last segment, so a request for 0312345678 ends in exactly
// those digits.
const QString kLookupPath = QStringLiteral("/api/customers/lookup/tax/");

// Filters the sandbox's request log down to the lookup's own GETs, in the order sent. "GET " is
// four characters, so mid(4) turns "GET /api/customers/lookup/tax/0312345678" into the bare path,
// which tests compare whole or just count.
QStringList lookupPaths()
{
    QStringList out;
    for (const QString &line : sandbox::requestLines()) {
        if (line.startsWith(QStringLiteral("GET ") + kLookupPath))
            out << line.mid(4);
    }
    return out;
}

// Stands in for the form: the controller reads the code from the first holder and writes into all
// three. It is given their addresses, so the form has to outlive it.
struct TaxForm
{
    TextHolder taxCode;
    TextHolder company;
    TextHolder address;
};

} // namespace

class TestTaxLookup : public QObject
{
    Q_OBJECT

    std::unique_ptr<ApiService> m_api;
    // Declared between the service and the controller, because members are destroyed in reverse
    // order and the controller points into both.
    std::unique_ptr<TaxForm> m_form;
    std::unique_ptr<TaxLookupController> m_lookup;

    // Sets the code as an edit would and runs one lookup to its end. No value means the form was
    // filled; a string is the text of the failure.
    std::optional<QString> lookUp(const QString &code)
    {
        m_form->taxCode.setText(code);
        return runTask(m_lookup->lookup());
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so no lock, text or
    // scripted reply carries over. The service needs the token of a real sandbox login, so a
    // refused login stops the test here.
    void init()
    {
        sandbox::reset();
        const Json login = {{"username", "thungan.lan"}, {"pin", "1357"}, {"branch_id", "sala"}};
        const sandbox::Reply signedIn = sandbox::request("POST", QStringLiteral("/api/login"), login);
        QCOMPARE(signedIn.status, 200);
        m_api = std::make_unique<ApiService>(sandbox::baseUrl(), QStringLiteral("sala"),
                                             qstr(signedIn.json["token"].get<std::string>()));
        m_form = std::make_unique<TaxForm>();
        m_lookup = std::make_unique<TaxLookupController>(*m_api, &m_form->taxCode, &m_form->company,
                                                         &m_form->address);
        // Drops the login from the log, which leaves each test to start counting from nothing.
        sandbox::clearRequests();
    }
    void cleanup()
    {
        // The controller goes first, since it follows the form's code and holds the service by
        // reference.
        m_lookup.reset();
        m_form.reset();
        m_api.reset();
    }

    void verifiedLookupFillsAndLocks()
    {
        // A text already in the field has to be replaced by the register's name, not kept.
        m_form->company.setText(QStringLiteral("Tên cũ"));
        QSignalSpy changed(m_lookup.get(), &TaxLookupController::changed);
        // Pasted with blanks between the digit groups.
        QCOMPARE(lookUp(QStringLiteral(" 0312 345\t678 ")), std::nullopt);
        // The spaces and the tab are gone from the path, and there is a single request.
        QCOMPARE(lookupPaths(), QStringList{kLookupPath + QStringLiteral("0312345678")});
        QVERIFY(m_lookup->verified());
        QVERIFY(m_lookup->hasAddress());
        QVERIFY(!m_lookup->busy());
        // The cleaned code is written back into the field the controller itself follows, and that
        // write does not count as an edit that would undo the lock.
        QCOMPARE(m_form->taxCode.text(), QStringLiteral("0312345678"));
        QCOMPARE(m_lookup->verifiedCode(), QStringLiteral("0312345678"));
        QCOMPARE(m_form->company.text(), QStringLiteral("CÔNG TY TNHH THƯƠNG MẠI AN PHÁT"));
        QCOMPARE(m_form->address.text(),
                 QStringLiteral("120 Nguyễn Thị Minh Khai, Phường Xuân Hòa, Thành phố Hồ Chí Minh"));
        QCOMPARE(m_lookup->lastResultMap().value(QStringLiteral("company")).toString(),
                 QStringLiteral("CÔNG TY TNHH THƯƠNG MẠI AN PHÁT"));
        QCOMPARE(changed.count(), 2); // busy, then verified

        // The same digits again (trimmed) keep the lock.
        m_form->taxCode.setText(QStringLiteral("0312345678 "));
        QVERIFY(m_lookup->verified());

        // One more digit undoes the verification and clears what it filled...
        m_form->taxCode.setText(QStringLiteral("03123456789"));
        QVERIFY(!m_lookup->verified());
        QVERIFY(!m_lookup->hasAddress());
        QCOMPARE(m_lookup->verifiedCode(), QString());
        QCOMPARE(m_form->company.text(), QString());
        QCOMPARE(m_form->address.text(), QString());
        // ...and putting the old digits back does not bring it back.
        m_form->taxCode.setText(QStringLiteral("0312345678"));
        QVERIFY(!m_lookup->verified());
        QCOMPARE(m_form->company.text(), QString());
    }

    void branchCodeTakesTheRegistersSpelling()
    {
        // The thirteen digits go out as typed, and the register answers with a hyphen before the
        // last three. Its spelling replaces the typed one, and the verified code is the replaced
        // form.
        QCOMPARE(lookUp(QStringLiteral("0312345678001")), std::nullopt);
        QCOMPARE(m_form->taxCode.text(), QStringLiteral("0312345678-001"));
        QCOMPARE(m_lookup->verifiedCode(), QStringLiteral("0312345678-001"));
        // A second lookup of a verified form whose register answers another spelling keeps the fill.
        sandbox::scriptReply("GET", kLookupPath + QStringLiteral("0312345678-001"),
                             Json{{"ok", true}, {"tax_code", "0312345678001"}, {"company", "An Phát CN1"},
                                  {"address", "1 Lê Lợi, Phường Bến Thành, Thành phố Hồ Chí Minh"}});
        // Runs without setting the code first, because an edit would clear the fill. The field's
        // hyphen is not a blank, so it stays in the path and the scripted reply is the one that
        // answers.
        QCOMPARE(runTask(m_lookup->lookup()), std::nullopt);
        QVERIFY(m_lookup->verified());
        QCOMPARE(m_form->taxCode.text(), QStringLiteral("0312345678001"));
        QCOMPARE(m_form->company.text(), QStringLiteral("An Phát CN1"));
        QCOMPARE(m_form->address.text(), QStringLiteral("1 Lê Lợi, Phường Bến Thành, Thành phố Hồ Chí Minh"));
    }

    void resetLockKeepsTheTexts()
    {
        QSignalSpy changed(m_lookup.get(), &TaxLookupController::changed);
        m_lookup->resetLock();
        QCOMPARE(changed.count(), 0); // nothing to drop
        QCOMPARE(lookUp(QStringLiteral("0109876543")), std::nullopt);
        // The lookup itself announced changes, so they are cleared to leave only those of
        // resetLock.
        changed.clear();
        m_lookup->resetLock();
        QCOMPARE(changed.count(), 1);
        QVERIFY(!m_lookup->verified());
        QVERIFY(!m_lookup->hasAddress());
        QCOMPARE(m_form->company.text(), QStringLiteral("CÔNG TY CỔ PHẦN DỊCH VỤ ẨM THỰC HỒ TÂY"));
        QCOMPARE(m_form->address.text(), QStringLiteral("25 Thụy Khuê, Phường Tây Hồ, Thành phố Hà Nội"));
        // Editing now leaves them: the lock is gone.
        m_form->taxCode.setText(QStringLiteral("010987654"));
        QCOMPARE(m_form->company.text(), QStringLiteral("CÔNG TY CỔ PHẦN DỊCH VỤ ẨM THỰC HỒ TÂY"));
    }

    void companyWithoutAddress()
    {
        // A leftover from another customer must not remain beside the new company, so an answer
        // without an address empties the field.
        m_form->address.setText(QStringLiteral("Địa chỉ của khách trước"));
        QCOMPARE(lookUp(QStringLiteral("0401234567")), std::nullopt);
        QVERIFY(m_lookup->verified());
        QVERIFY(!m_lookup->hasAddress()); // the address fields stay editable
        QCOMPARE(m_form->address.text(), QString());
        QCOMPARE(m_form->company.text(), QStringLiteral("HỘ KINH DOANH CÀ PHÊ BIỂN XANH"));
    }

    void answersThatAreNotACompany_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("scripted"); // reply body; empty: the register answers
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");
        // False only for the code that is refused before anything is sent.
        QTest::addColumn<bool>("requested");

        QTest::newRow("empty code") << QStringLiteral("  \t ") << QString() << 200
                                    << QStringLiteral("Nhập mã số thuế trước khi truy xuất") << false;
        // No reply is scripted, so the sandbox's register answers for itself and the status column
        // is not used.
        QTest::newRow("not in the register") << QStringLiteral("0999999999") << QString() << 200
                                             << QStringLiteral("Không tìm thấy doanh nghiệp có MST 0999999999") << true;
        QTest::newRow("ok false, no message") << QStringLiteral("0312345678") << QStringLiteral(R"({"ok":false})") << 200
                                              << QStringLiteral("Không tra cứu được thông tin theo MST này.") << true;
        // Only a JSON true counts as success. The string "true" is treated like a refusal, and the
        // company that came with it is not filled in.
        QTest::newRow("ok not a boolean") << QStringLiteral("0312345678")
                                          << QStringLiteral(R"({"ok":"true","company":"X"})") << 200
                                          << QStringLiteral("Không tra cứu được thông tin theo MST này.") << true;
        // The text comes from the body's error field with its leading "Exception: " cut off, so
        // the user sees only the sentence after it.
        QTest::newRow("server failure, prefix removed")
            << QStringLiteral("0312345678") << QStringLiteral(R"({"error":"Exception: Cổng tra cứu đang bảo trì"})")
            << 502 << QStringLiteral("Cổng tra cứu đang bảo trì") << true;
    }
    void answersThatAreNotACompany()
    {
        QFETCH(QString, code);
        QFETCH(QString, scripted);
        QFETCH(int, status);
        QFETCH(QString, expected);
        QFETCH(bool, requested);
        // A scripted reply belongs to one exact path, so the code is trimmed to match what the
        // controller sends.
        if (!scripted.isEmpty())
            sandbox::scriptReply("GET", kLookupPath + code.trimmed(), parseJson(scripted.toUtf8()), 0, status);
        m_form->company.setText(QStringLiteral("Công ty đã nhập"));
        m_form->address.setText(QStringLiteral("Địa chỉ đã nhập"));
        QCOMPARE(lookUp(code), std::optional<QString>(expected));
        // One request also for the 502 row: a failure that was answered is not sent again, unlike
        // the time-outs tested further down.
        QCOMPARE(lookupPaths().size(), requested ? 1 : 0);
        QVERIFY(!m_lookup->verified());
        QVERIFY(!m_lookup->busy());
        // A failure writes to neither field, so what was typed by hand survives.
        QCOMPARE(m_form->company.text(), QStringLiteral("Công ty đã nhập"));
        QCOMPARE(m_form->address.text(), QStringLiteral("Địa chỉ đã nhập"));
    }

    void failedLookupKeepsAVerifiedForm()
    {
        QCOMPARE(lookUp(QStringLiteral("0314567890")), std::nullopt);
        sandbox::scriptReply("GET", kLookupPath + QStringLiteral("0314567890"), Json{{"ok", false}});
        // The second lookup fails for the same code. The lock stays, because the field still holds
        // the code that the first answer verified.
        QVERIFY(runTask(m_lookup->lookup()).has_value());
        QVERIFY(m_lookup->verified());
        QCOMPARE(m_form->company.text(), QStringLiteral("CÔNG TY CỔ PHẦN QUẢN LÝ BẤT ĐỘNG SẢN SALA"));
    }

    // Each attempt waits at most the time-out; the read is tried three times, busy all along.
    void timeOutAfterTheLastAttempt()
    {
        // Only the attempts count here.
        QuickRetries quick;
        // Far shorter than the scripted delay of 5000 ms, so each attempt runs out before its
        // reply.
        m_lookup->setTimeout(std::chrono::milliseconds(300));
        Json spec = Json::object();
        spec["method"] = "GET";
        spec["path"] = sstr(kLookupPath + QStringLiteral("0312345678"));
        spec["delay_ms"] = 5000;
        // Has to cover every attempt. With two delayed replies the third attempt would get its
        // answer, as the next test shows.
        spec["times"] = 3;
        sandbox::script(spec);
        // Set before the connection below, so that the list holds only what the lookup itself
        // announces.
        m_form->taxCode.setText(QStringLiteral("0312345678"));
        QList<bool> busySeen;
        connect(m_lookup.get(), &TaxLookupController::changed, this, [&] { busySeen << m_lookup->busy(); });
        const std::optional<QString> failure = runTask(m_lookup->lookup());
        QVERIFY(failure.has_value());
        QVERIFY2(failure->contains(QStringLiteral("quá thời gian chờ")), qPrintable(*failure));
        // This failure also reaches the user without the technical prefix.
        QVERIFY(!failure->startsWith(QStringLiteral("Exception")));
        QCOMPARE(lookupPaths().size(), 3);
        // Busy rises once and falls once. A controller that dropped it between attempts would give
        // more entries than these two.
        QCOMPARE(busySeen, (QList<bool>{true, false}));
        QVERIFY(!m_lookup->verified());
    }
    void answerOnTheLastAttempt()
    {
        QuickRetries quick;
        // The first two attempts run into this limit, while the third has to be answered by the
        // register within it.
        m_lookup->setTimeout(std::chrono::milliseconds(600));
        Json spec = Json::object();
        spec["method"] = "GET";
        spec["path"] = sstr(kLookupPath + QStringLiteral("0312345678"));
        spec["delay_ms"] = 5000;
        // One fewer than the attempts made, so the third request meets no script and succeeds.
        spec["times"] = 2;
        sandbox::script(spec);
        QCOMPARE(lookUp(QStringLiteral("0312345678")), std::nullopt);
        QCOMPARE(lookupPaths().size(), 3);
        QVERIFY(m_lookup->verified());
    }

    // Unlike lookup(), run() returns at once and gives its outcome through the message signal: the
    // text, then whether it is an error.
    void runReportsTheOutcome()
    {
        QSignalSpy messages(m_lookup.get(), &TaxLookupController::message);
        m_form->taxCode.setText(QStringLiteral("0109876543"));
        m_lookup->run();
        // Busy is already set when run() returns, before any event is processed. The second call
        // relies on this to see that a lookup is under way.
        QVERIFY(m_lookup->busy());
        m_lookup->run(); // a second Enter while looking up sends nothing more
        // Runs the event loop until the message arrives, since the reply cannot be handled before
        // control gets back there.
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("Đã điền thông tin công ty từ dữ liệu Cục Thuế"));
        QCOMPARE(messages.at(0).at(1).toBool(), false);
        QCOMPARE(lookupPaths().size(), 1);
        // Enter works while verified too.
        sandbox::scriptReply("GET", kLookupPath + QStringLiteral("0109876543"), Json{{"ok", false}, {"message", "Hết hạn mức tra cứu"}});
        // The first lookup is over, so busy no longer blocks this call and a new request goes out.
        m_lookup->run();
        QTRY_COMPARE(messages.count(), 2);
        QCOMPARE(messages.at(1).at(0).toString(), QStringLiteral("Hết hạn mức tra cứu"));
        QCOMPARE(messages.at(1).at(1).toBool(), true);
    }

    // After dispose() an edit of the code no longer clears the fill, although the form was still
    // verified when it was called.
    void disposeStopsFollowingTheCode()
    {
        QCOMPARE(lookUp(QStringLiteral("0312345678")), std::nullopt);
        m_lookup->dispose();
        m_form->taxCode.setText(QStringLiteral("1"));
        QCOMPARE(m_form->company.text(), QStringLiteral("CÔNG TY TNHH THƯƠNG MẠI AN PHÁT"));
    }

};

// Runs the tests on a QCoreApplication, with an event loop for the replies but no window system.
// The moc include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestTaxLookup)
#include "tst_tax_lookup.moc"
