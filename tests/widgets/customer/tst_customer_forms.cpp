// ctest-label: integration
// The customer picker and the customer editor against the sandbox: the search as typed (one search per
// burst, a stale reply dropped, the initial list back on a cleared query), what Enter picks, the
// current customer marked by id, a failed search; the editor's checks, the body it sends (perk value
// read with a decimal comma and rounded), a refused save that keeps the form, and the tax lookup's lock
// on the company and the address (split into its parts with a small address book of the test's own).
#include "customer_edit_dialog_state.h"
#include "customer_picker_dialog_state.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "support/fake_debouncer_time.h"
#include "support/json_test_util.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/scripted_dialog_host.h"
#include "ui/app_shell.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

using testjson::keysOf;
using testjson::text;

// Serves both as the path to match and, through its length, as the part cut off a logged URL in
// searchesSent().
const QString kCustomers = QStringLiteral("/api/customers");

// Goes through fromJson(), the same way in as a server reply. The code is left empty, so a picker
// test matches these customers by something else.
RetailCustomer customer(const char *id, const char *name, const char *phone, const char *company = "")
{
    return RetailCustomer::fromJson(Json{{"id", id}, {"code", ""}, {"name", name}, {"phone", phone}, {"company", company}});
}

// Ids in row order, so comparing the list checks the order of the rows as well as their content.
QStringList idsOf(const CustomerListModel &model)
{
    QStringList out;
    for (const RetailCustomer &c : model.rows())
        out << c.id;
    return out;
}

// Keeps what follows the path, still percent-encoded: "/api/customers?q=lan" gives "?q=lan". A GET
// without a query adds an empty string, so it still counts as a search.
QStringList searchesSent()
{
    QStringList out;
    for (const Json &r : sandbox::requests()) {
        if (text(r["method"]) == QLatin1String("GET") && text(r["path"]) == kCustomers)
            out << text(r["url"]).mid(kCustomers.size());
    }
    return out;
}

// Parsed bodies of the logged customer POSTs. The size of the list tells whether a save got as far
// as a request at all.
QList<Json> savesSent()
{
    QList<Json> out;
    for (const Json &r : sandbox::logged("POST", kCustomers))
        out << sandbox::bodyOf(r);
    return out;
}

// The outer optional tells whether finished was emitted, the QVariant inside what it carried. Call
// this before the step that may finish the dialog, as an earlier signal is lost. The lambda shares
// ownership of the box, so it stays valid whichever of the state and the test's copy goes first.
std::shared_ptr<std::optional<QVariant>> resultOf(DialogState &state)
{
    auto result = std::make_shared<std::optional<QVariant>>();
    QObject::connect(&state, &DialogState::finished, [result](const QVariant &value) { *result = value; });
    return result;
}

} // namespace

// Each test runs with its own login, shell, toast list and fake time, all rebuilt in init(). The
// address book is written once for the whole class. Dialog states are locals of the tests and hold
// on to the API and the shell, so they must be gone before cleanup() resets both.
class TestCustomerForms : public QObject
{
    Q_OBJECT

    std::unique_ptr<ApiService> m_api;
    std::unique_ptr<AppShell> m_shell;
    // Borrowed: m_shell owns the host, so this pointer is good only from init() until cleanup()
    // resets the shell.
    ScriptedDialogHost *m_dialogs = nullptr;
    // Drives the picker's debouncer. advanceTo() takes a point in time, not a step, and a new
    // object in init() starts every test from the beginning.
    std::unique_ptr<FakeDebouncerTime> m_time;
    // Title and error flag of the messages shown, in order of arrival.
    QList<std::pair<QString, bool>> m_toasts;
    // Holds book.json and deletes it when the test object goes, so the file is there for as long
    // as any test may load it.
    QTemporaryDir m_dir;

    // The picker gets its clock and timers from m_time, so a typed search starts when the test
    // advances the time and not by waiting. Network replies still take real time.
    std::unique_ptr<CustomerPickerDialogState> picker(QList<RetailCustomer> initial,
                                                      std::optional<RetailCustomer> selected = std::nullopt)
    {
        return std::make_unique<CustomerPickerDialogState>(*m_api, *m_shell, std::move(initial), std::move(selected),
                                                           nullptr, m_time->clock(), m_time->timers());
    }
    // No customer is passed in, so the form starts blank and a save is expected as a POST.
    std::unique_ptr<CustomerEditDialogState> editor()
    {
        return std::make_unique<CustomerEditDialogState>(*m_api, *m_shell);
    }

private Q_SLOTS:
    // Runs once, before the first init(). The book's path is set here, and the tests that need the
    // book wait for bookLoaded() themselves.
    void initTestCase()
    {
        const QString book = m_dir.filePath(QStringLiteral("book.json"));
        QFile file(book);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The order of the wards matters: savedCustomerEndsTheEditor() picks by index, where 0 is
        // 26734 and 1 is 26743. The tax lookup test needs Phường Xuân Hòa to be present to split
        // the registered address.
        file.write(R"({"provinces": [{"code": "79", "name": "Thành phố Hồ Chí Minh", "wards": [
            {"code": "26734", "name": "Phường Xuân Hòa"}, {"code": "26743", "name": "Phường Bến Thành"}]}]})");
        // Closing flushes the text to disk, so whoever opens the path later reads the whole book.
        file.close();
        VnAddressBookLoad::resetForTests();
        VnAddressBookLoad::setSourcePathForTests(book);
    }
    // The login goes out as a plain request, because ApiService needs the token from its reply
    // before it can be built.
    void init()
    {
        sandbox::reset();
        const Json login = {{"username", "thungan.lan"}, {"pin", "1357"}, {"branch_id", "sala"}};
        const sandbox::Reply signedIn = sandbox::request("POST", QStringLiteral("/api/login"), login);
        // A failed check here ends init(), and Qt Test then skips the test function instead of
        // running it without a token.
        QCOMPARE(signedIn.status, 200);
        m_api = std::make_unique<ApiService>(sandbox::baseUrl(), QStringLiteral("sala"),
                                             qstr(signedIn.json["token"].get<std::string>()));
        m_shell = std::make_unique<AppShell>();
        auto dialogs = std::make_unique<ScriptedDialogHost>();
        // Taken before the move below, which leaves the unique_ptr empty.
        m_dialogs = dialogs.get();
        m_shell->setDialogHost(std::move(dialogs));
        m_toasts.clear();
        m_time = std::make_unique<FakeDebouncerTime>();
        // The messenger belongs to the shell, so the reference captured below stays valid as long
        // as the signal can fire. Title and error flag are read at the moment of the signal,
        // before a later message can replace them.
        AppMessenger &messenger = m_shell->messenger();
        connect(&messenger, &AppMessenger::serialChanged, this,
                [this, &messenger] { m_toasts.append({messenger.title(), messenger.isError()}); });
        // Last, so that the login above does not show up among the requests a test counts.
        sandbox::clearRequests();
    }
    // The failure hook is global and would outlive the test, so it is cleared first. The shell
    // goes before the API.
    void cleanup()
    {
        Launch::onFailure = nullptr;
        m_shell.reset();
        m_api.reset();
    }

    // ---- picker

    void typingSearchesTheLastTextOfABurst()
    {
        auto state = picker({customer("a", "Khách A", "0901")});
        state->setQuery(QStringLiteral("n"));
        state->setQuery(QStringLiteral("ngọc an"));
        // One millisecond before the debounce is due: both texts were typed at time 0, so the
        // search is set for 300 and nothing may have been sent yet.
        m_time->advanceTo(299);
        QCOMPARE(searchesSent(), QStringList());
        QCOMPARE(state->emptyText(), QStringLiteral("Không tìm thấy khách hàng phù hợp")); // shown only when empty
        m_time->advanceTo(300);
        QVERIFY(state->searching());
        // The fake time only starts the search; the reply comes from the sandbox, so the event
        // loop has to run until it is in.
        QTRY_VERIFY(!state->searching());
        // A single entry shows that "n" was never sent. The text goes out as UTF-8,
        // percent-encoded: ọ becomes %E1%BB%8D and the space %20.
        QCOMPARE(searchesSent(), QStringList{QStringLiteral("?q=ng%E1%BB%8Dc%20an")});
        QCOMPARE(idsOf(*state->results()), QStringList{QStringLiteral("c-ngoc-anh")});
    }

    void clearingRestoresTheInitialListAndDropsTheStaleReply()
    {
        const QList<RetailCustomer> initial{customer("a", "Khách A", "0901"), customer("b", "Khách B", "0902")};
        auto state = picker(initial);
        // Holds the reply back so that the query can be cleared while the search is still out.
        // This delay is the sandbox's and has nothing to do with m_time.
        sandbox::delayRoute("GET", kCustomers, 300);
        // Called directly, so the search starts without the debouncer. The task is kept to be
        // awaited further down, once the list has been restored.
        auto slow = state->runServerSearch(QStringLiteral("phát"));
        QVERIFY(state->searching());
        // The field cleared while the search is out.
        state->setQuery(QString());
        // Covers the debounce of the cleared query, so the initial list is back before the slow
        // reply.
        m_time->advanceTo(300);
        QVERIFY(!state->searching());
        QCOMPARE(idsOf(*state->results()), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        // The same checks are made again after this, as only now could the old reply overwrite the
        // list or leave the searching flag wrong.
        runTask(std::move(slow)); // the reply arrives
        QCOMPARE(idsOf(*state->results()), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QVERIFY(!state->searching());
        QCOMPARE(state->emptyText(), QStringLiteral("Chưa có khách hàng"));
    }

    // Each row is one press of Enter. An empty "picked" means the picker must not guess and stays
    // open.
    void enterPicks_data()
    {
        QTest::addColumn<QList<RetailCustomer>>("initial");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("scripted"); // the server's reply; empty: the sandbox's customers
        QTest::addColumn<QString>("picked");   // id; empty: stays open

        const QList<RetailCustomer> one{customer("only", "Khách duy nhất", "0900")};
        const QList<RetailCustomer> two{customer("a", "Khách A", "0901"), customer("b", "Khách B", "0902")};
        // Only x2 equals the typed number once its blanks are trimmed. x1 has one digit more and
        // x3 a further digit after a space, so a match by prefix or by containment would find all
        // three and could pick the wrong one.
        const QString threePhones = QStringLiteral(
            R"([{"id":"x1","name":"Lan","phone":"09031234567"},{"id":"x2","name":"Lan Anh","phone":"0903123456"},)"
            R"({"id":"x3","name":"Bà Lan","phone":"0903123456 9"}])");
        QTest::newRow("exact phone among several") << two << QStringLiteral(" 0903123456 ") << threePhones << QStringLiteral("x2");
        // Several customers match and none exactly, so Enter must not take the first.
        QTest::newRow("two partial matches") << two << QStringLiteral("công ty") << QString() << QString();
        QTest::newRow("one result") << two << QStringLiteral("0918765432") << QString() << QStringLiteral("c-minh-quan");
        // The code is typed in lower case, so the comparison has to ignore case.
        QTest::newRow("exact code, folded") << two << QStringLiteral("kh0005") << QString() << QStringLiteral("c-sala-residence");
        // Without a query Enter judges the initial list: a single customer is picked, two are not.
        // The blanks in the row after this count as no query.
        QTest::newRow("empty query, one initial customer") << one << QString() << QString() << QStringLiteral("only");
        QTest::newRow("empty query, two initial customers") << two << QStringLiteral("  ") << QString() << QString();
        QTest::newRow("no match") << two << QStringLiteral("zzz") << QString() << QString();
    }
    void enterPicks()
    {
        QFETCH(QList<RetailCustomer>, initial);
        QFETCH(QString, query);
        QFETCH(QString, scripted);
        QFETCH(QString, picked);
        // Has to be in place before submitNow() sends the search; without a script the sandbox
        // answers from its own customers.
        if (!scripted.isEmpty())
            sandbox::scriptReply("GET", kCustomers, parseJson(scripted.toUtf8()));
        auto state = picker(initial);
        const auto result = resultOf(*state);
        // Also arms the debouncer, which is what the last check of this test is about.
        state->setQuery(query);
        // Searches at once instead of waiting for the debounce, then picks if the result is clear.
        // No fake time passes here.
        runTask(state->submitNow());
        if (picked.isEmpty()) {
            QVERIFY(!state->done());
            return;
        }
        QVERIFY(result->has_value());
        const auto choice = DialogHost::valueOf<CustomerChoice>(**result);
        QVERIFY(choice && choice->customer);
        QCOMPARE(choice->customer->id, picked);
        // The search the debouncer still holds never runs.
        m_time->advanceTo(1000);
        // With a query the one request is submitNow()'s own; a second would mean the armed
        // debouncer still fired after the picker had closed. With a blank query the initial list
        // is enough and nothing is sent.
        QCOMPARE(searchesSent().size(), query.trimmed().isEmpty() ? 0 : 1);
    }

    // The given customer and the server's row share only the id: the name differs, so comparing
    // whole customers would lose the mark. The title must show the server's newer name, not the
    // old one.
    void selectionIsMarkedById()
    {
        // The screen's copy of the current customer is older than the server's.
        auto state = picker({}, customer("c-cong-ty-an-phat", "Tên cũ", ""));
        runTask(state->runServerSearch(QStringLiteral("an phát")));
        QCOMPARE(idsOf(*state->results()), QStringList{QStringLiteral("c-cong-ty-an-phat")});
        const QModelIndex row = state->results()->index(0);
        QCOMPARE(row.data(CustomerListModel::SelectedRole).toBool(), true);
        QCOMPARE(row.data(CustomerListModel::TitleRole).toString(), QStringLiteral("Nguyễn Văn Phát"));
        // The phone and the tax code are joined by a dot, the tax code with its label in front.
        QCOMPARE(row.data(CustomerListModel::SubtitleRole).toString(), QStringLiteral("0283822333 · MST 0312345678"));
        runTask(state->runServerSearch(QStringLiteral("0903123456")));
        // A fresh index is taken, since the second search replaced the rows. Another customer now
        // stands in row 0, so the mark must not stick to the position.
        QCOMPARE(state->results()->index(0).data(CustomerListModel::SelectedRole).toBool(), false);
    }

    void failedSearchEmptiesTheList()
    {
        auto state = picker({customer("a", "Khách A", "0901")});
        // The text under "error" is what the toast must show after its own prefix, in place of a
        // bare status 503.
        sandbox::scriptReply("GET", kCustomers, Json{{"error", "Máy chủ đang bận"}}, 0, 503);
        // Sets the query that emptyText() depends on: with text typed it speaks of no match, with
        // none it says there are no customers yet. The debounced search never starts here because
        // the time is not advanced.
        state->setQuery(QStringLiteral("lan"));
        runTask(state->runServerSearch(QStringLiteral("lan")));
        // The initial customer goes too: left in place, it would look like a match for the typed
        // text.
        QCOMPARE(state->results()->count(), 0);
        QVERIFY(!state->searching());
        QCOMPARE(m_toasts, (QList<std::pair<QString, bool>>{{QStringLiteral("Không tìm được khách hàng: Máy chủ đang bận"), true}}));
        QCOMPARE(state->emptyText(), QStringLiteral("Không tìm thấy khách hàng phù hợp"));
    }

    void closingDropsThePendingSearch()
    {
        auto state = picker({});
        state->setQuery(QStringLiteral("lan"));
        state->cancel();
        // Well past the 300 at which the search was due, so a timer that survived cancel() would
        // have sent it.
        m_time->advanceTo(1000);
        QCOMPARE(searchesSent(), QStringList());
    }

    // Goes through showCustomerPicker(), so it checks what a caller gets back. There are three
    // outcomes to tell apart: a customer, an explicit choice of no customer, and nothing at all
    // when the dialog is closed.
    void choicesAsTheCallerSeesThem()
    {
        const QList<RetailCustomer> initial{customer("a", "Khách A", "0901"), customer("b", "Khách B", "0902")};
        // The script is set before the picker is asked for and then acts on its state as a user
        // would. The index counts from 0, so choose(1) is customer b.
        m_dialogs->script(CustomerPickerDialogState::kKey, [](DialogState &s) { qobject_cast<CustomerPickerDialogState *>(&s)->choose(1); });
        auto tapped = runTask(showCustomerPicker(*m_shell, *m_api, initial, std::nullopt));
        QVERIFY(tapped && !tapped->isNoCustomer());
        QCOMPARE(tapped->customer->id, QStringLiteral("b"));

        m_dialogs->script(CustomerPickerDialogState::kKey, [](DialogState &s) { qobject_cast<CustomerPickerDialogState *>(&s)->chooseNoCustomer(); });
        auto anonymous = runTask(showCustomerPicker(*m_shell, *m_api, initial, std::nullopt));
        QVERIFY(anonymous && anonymous->isNoCustomer());

        // Dismissing gives an empty optional, whereas "no customer" above is a choice with a
        // value. A caller that mixed them up would drop the current customer on a mere cancel.
        m_dialogs->dismiss(CustomerPickerDialogState::kKey);
        QVERIFY(!runTask(showCustomerPicker(*m_shell, *m_api, initial, std::nullopt)));
    }

    void createFromThePicker()
    {
        auto state = picker({customer("a", "Khách A", "0901")});
        const auto result = resultOf(*state);
        // The host's answer is set before createNow() opens the editor, as nobody is there to
        // respond later.
        m_dialogs->dismiss(CustomerEditDialogState::kKey);
        runTask(state->createNow());
        QVERIFY(!state->done()); // the editor was cancelled: the picker stays

        m_dialogs->answer(CustomerEditDialogState::kKey,
                          QVariant::fromValue(customer("c-new", "Khách mới", "0911222333")));
        // The customer the editor returns becomes the picker's own choice and closes it, without a
        // search for the new customer.
        runTask(state->createNow());
        QVERIFY(result->has_value());
        QCOMPARE(DialogHost::valueOf<CustomerChoice>(**result)->customer->id, QStringLiteral("c-new"));
        // Both openings count, the cancelled one and the answered one.
        QCOMPARE(m_dialogs->asked.size(), 2);
    }

    // ---- editor

    void onlySomethingToFindACustomerByIsSaved_data()
    {
        // The name of an editor property that holds a TextHolder, looked up at run time in the
        // test below.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("sent");
        QTest::newRow("only an address") << QStringLiteral("addressDetail") << QStringLiteral("12 Lê Lợi") << false;
        // Blanks are trimmed before the check, so three spaces count as an empty name.
        QTest::newRow("only blanks") << QStringLiteral("name") << QStringLiteral("   ") << false;
        QTest::newRow("only an email") << QStringLiteral("email") << QStringLiteral(" hoadon@abc.example.com ") << true;
        QTest::newRow("only a company") << QStringLiteral("company") << QStringLiteral("Công ty Hoa Sen") << true;
    }
    void onlySomethingToFindACustomerByIsSaved()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, sent);
        auto state = editor();
        const auto result = resultOf(*state);
        // The property is found by its name as text, so renaming it in the editor compiles but
        // leaves a null pointer here. Change the rows along with it.
        state->property(field.toUtf8()).value<TextHolder *>()->setText(value);
        runTask(state->save());
        // A refused form is stopped before any request, so the log stays empty rather than holding
        // a rejected POST.
        QCOMPARE(savesSent().size(), sent ? 1 : 0);
        QCOMPARE(result->has_value(), sent);
        if (!sent)
            QCOMPARE(m_toasts, (QList<std::pair<QString, bool>>{{QStringLiteral("Nhập tên, công ty, MST, SĐT hoặc email"), true}}));
    }

    // Halves round up: "12,5" is read as 12.5 and sent as 13, while " 7.4 " loses its blanks and
    // becomes 7. Text that is no number gives 0, not an error.
    void perkValueIsAWholeNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("sent");
        QTest::newRow("decimal comma") << QStringLiteral("12,5") << qint64(13);
        QTest::newRow("decimal point") << QStringLiteral(" 7.4 ") << qint64(7);
        QTest::newRow("not a number") << QStringLiteral("abc") << qint64(0);
        QTest::newRow("empty") << QString() << qint64(0);
    }
    // Reads body() directly, so no save and no other filled field is needed.
    void perkValueIsAWholeNumber()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, sent);
        auto state = editor();
        state->perkValue()->setText(typed);
        QCOMPARE(state->body()["perk_value"].get<qint64>(), sent);
    }

    void savedCustomerEndsTheEditor()
    {
        auto state = editor();
        const auto result = resultOf(*state);
        // The outer blanks must be gone both from the body sent and from the customer that comes
        // back.
        state->name()->setText(QStringLiteral("  Hồ Thị Mai "));
        state->phone()->setText(QStringLiteral("0912 345 678"));
        state->addressDetail()->setText(QStringLiteral("15 Lý Tự Trọng"));
        state->setPerkType(QStringLiteral("pct"));
        state->perkValue()->setText(QStringLiteral("12,5"));
        state->setAutoInvoice(true);
        // The book loads in the background, and until it is there the two choices below have
        // nothing to pick from.
        QTRY_VERIFY(state->addressFields()->bookLoaded());
        // The province comes first, as the wards on offer are those of the chosen province. Index
        // 1 is then Phường Bến Thành, 26743.
        state->addressFields()->chooseProvince(0);
        state->addressFields()->chooseWard(1);
        state->setPerkType(QString()); // an empty choice counts as "none"
        QCOMPARE(state->perkType(), QStringLiteral("none"));
        state->setPerkType(QStringLiteral("pct"));

        // Attached after the form is filled and before the save, so it counts the changes of the
        // save alone.
        QSignalSpy saving(state.get(), &CustomerEditDialogState::savingChanged);
        runTask(state->save());
        const QList<Json> bodies = savesSent();
        QCOMPARE(bodies.size(), 1);
        const Json &body = bodies.first();
        // The comparison covers the order as well as the names, so a field added to body() has to
        // be added here in its place.
        QCOMPARE(keysOf(body), (QStringList{"name", "phone", "email", "tax_code", "company", "address", "address_detail",
                                            "address_ward", "address_province", "ward_code", "province_code", "perk_type",
                                            "perk_value", "auto_invoice"}));
        QCOMPARE(text(body["name"]), QStringLiteral("Hồ Thị Mai"));
        // Detail, ward and province are joined with commas into one line, and the parts are sent
        // beside it in fields of their own.
        QCOMPARE(text(body["address"]), QStringLiteral("15 Lý Tự Trọng, Phường Bến Thành, Thành phố Hồ Chí Minh"));
        QCOMPARE(text(body["ward_code"]), QStringLiteral("26743"));
        QCOMPARE(text(body["province_code"]), QStringLiteral("79"));
        QCOMPARE(body["perk_value"], Json(13));
        QCOMPARE(body["auto_invoice"], Json(true));

        QVERIFY(result->has_value());
        const auto saved = DialogHost::valueOf<RetailCustomer>(**result);
        QVERIFY(saved && saved->id.startsWith(QStringLiteral("c-")));
        QCOMPARE(saved->name, QStringLiteral("Hồ Thị Mai"));
        QCOMPARE(saved->perkType, QStringLiteral("pct"));
        QVERIFY(state->saving()); // the dialog is gone; the flag stays
        // One change, from false to true. A second would mean the flag dropped again and the save
        // button came back to life while the dialog was closing.
        QCOMPARE(saving.count(), 1);
    }

    void refusedSaveKeepsTheForm()
    {
        auto state = editor();
        const auto result = resultOf(*state);
        state->name()->setText(QStringLiteral("Khách trùng số"));
        state->phone()->setText(QStringLiteral("0903123456")); // Trần Ngọc Anh's
        runTask(state->save());
        QVERIFY(!result->has_value());
        // Unlike after a successful save, the flag must drop here, or the user could not try
        // again.
        QVERIFY(!state->saving());
        QCOMPARE(state->name()->text(), QStringLiteral("Khách trùng số"));
        QCOMPARE(m_toasts, (QList<std::pair<QString, bool>>{{QStringLiteral("Số điện thoại đã thuộc khách Trần Ngọc Anh"), true}}));

        // The "Exception: " in front is for programmers; the toast must show only the message
        // after it.
        sandbox::scriptReply("POST", kCustomers, Json{{"error", "Exception: Hết hạn phiên"}}, 0, 409);
        runTask(state->save());
        // Only the last toast is compared, because the one from the first refusal is still in the
        // list.
        QCOMPARE(m_toasts.last(), (std::pair<QString, bool>{QStringLiteral("Hết hạn phiên"), true}));
        QVERIFY(!state->done());
        // Another try goes through.
        state->phone()->setText(QStringLiteral("0911000111"));
        // The scripted reply was used up by the save before, so the sandbox judges this one itself
        // and accepts the new phone number.
        runTask(state->save());
        QVERIFY(result->has_value());
    }

    void verifiedTaxCodeLocksCompanyAndAddress()
    {
        auto state = editor();
        // Splitting the registered address into ward and province needs the book, so it has to be
        // loaded before the lookup.
        QTRY_VERIFY(state->addressFields()->bookLoaded());
        state->taxCode()->setText(QStringLiteral("0312345678"));
        // Attached before run(), which returns at once; the wait below then sees the lookup's
        // message whenever it comes.
        QSignalSpy messages(state->taxLookup(), &TaxLookupController::message);
        state->taxLookup()->run();
        QTRY_COMPARE(messages.count(), 1);
        QVERIFY(state->taxLookup()->verified());
        QVERIFY(state->addressFields()->locked());
        const QString line = QStringLiteral("120 Nguyễn Thị Minh Khai, Phường Xuân Hòa, Thành phố Hồ Chí Minh");
        // The line is split into its parts and kept as the register wrote it.
        QTRY_COMPARE(state->wardCode()->text(), QStringLiteral("26734"));
        QCOMPARE(state->addressDetail()->text(), QStringLiteral("120 Nguyễn Thị Minh Khai"));
        QCOMPARE(state->province()->text(), QStringLiteral("Thành phố Hồ Chí Minh"));
        QCOMPARE(state->address()->text(), line);

        // Changing the code unlocks and clears what the lookup filled.
        state->taxCode()->setText(QStringLiteral("031234567"));
        QVERIFY(!state->addressFields()->locked());
        QCOMPARE(state->company()->text(), QString());
        QCOMPARE(state->address()->text(), QString());
        // The parts split from the register's address go with it.
        QCOMPARE((QStringList{state->addressDetail()->text(), state->ward()->text(), state->wardCode()->text(),
                              state->province()->text(), state->provinceCode()->text()}),
                 QStringList(5, QString()));
        // The body is checked too, so that no part of the old company's address is sent with the
        // next save.
        QCOMPARE(state->body()["address_detail"], Json(""));

        // A company registered without an address leaves the address editable.
        state->taxCode()->setText(QStringLiteral("0401234567"));
        // Awaits the lookup itself instead of starting it with run(), so the checks below need no
        // polling.
        QCOMPARE(runTask(state->taxLookup()->lookup()), std::nullopt);
        QVERIFY(state->taxLookup()->verified());
        QVERIFY(!state->addressFields()->locked());
    }
};

// These tests work on dialog states without a window, so a core application is enough and no
// display is needed.
QTEST_GUILESS_MAIN(TestCustomerForms)
#include "tst_customer_forms.moc"
