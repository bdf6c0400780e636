// ctest-label: view
// The customer forms on screen, against the sandbox: the picker searched and tapped as a cashier
// would, a new customer made from it, and the editor's tax lookup button, verified badge and locked
// company field, and the province suggestions of the address fields (a small address book of the
// test's own).
#include "customer_edit_dialog_state.h"
#include "customer_picker_dialog_state.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "services/launch.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"
#include "ui/app_shell.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

// What a dialog opened by awaitCustomerDialog() has come to. A dialog closed without a choice
// leaves value empty just as an open one does, so done is what tells them apart.
template<typename T>
struct CustomerAnswer {
    bool done = false;
    std::optional<T> value;
};

// Starts waiting for the dialog and returns at once, so the test can type and click while it is
// open. Awaiting it with runTask() here would block before the first click.
template<typename T>
std::shared_ptr<CustomerAnswer<T>> awaitCustomerDialog(QCoro::Task<std::optional<T>> &&asking)
{
    auto out = std::make_shared<CustomerAnswer<T>>();
    // The task and the answer are parameters, not captures: a coroutine keeps its parameters in
    // its own frame, while captures live in the lambda, which is gone at the end of this statement
    // though the coroutine is still waiting.
    launch([](QCoro::Task<std::optional<T>> task, std::shared_ptr<CustomerAnswer<T>> answer) -> QCoro::Task<> {
        std::optional<T> value = co_await task;
        answer->value = value;
        // Set after the value, so a test that sees done can read the answer.
        answer->done = true;
    }(std::move(asking), out));
    return out;
}

RetailCustomer viewCustomer(const char *id, const char *name, const char *phone)
{
    return RetailCustomer::fromJson(Json{{"id", id}, {"name", name}, {"phone", phone}});
}

} // namespace

// Each test gets a harness of its own with a logged-in session and a page loaded, and drives the
// dialogs through the object names of their items. Here the debounce and the replies both take
// real time, hence the many waits.
class TestCustomerFormsView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<ViewHarness> m_view;

    // A dialog just placed is laid out with the next frame: clicks aim at where things then stand.
    void waitForFrame()
    {
        // The spy is set up before the update is requested, so the frame cannot slip by unseen.
        // Asking for the update matters: an idle window may draw no frame at all.
        QSignalSpy swapped(m_view->window(), &QQuickWindow::frameSwapped);
        m_view->window()->update();
        QVERIFY(swapped.wait());
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString book = m_dir.filePath(QStringLiteral("book.json"));
        QFile file(book);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Hà Nội stands second and has no wards, so provinceSuggestions() can tell a match by name
        // from simply the first entry, and gets an address without a ward.
        file.write(R"({"provinces": [{"code": "79", "name": "Thành phố Hồ Chí Minh", "wards": [
            {"code": "26734", "name": "Phường Xuân Hòa"}]}, {"code": "01", "name": "Thành phố Hà Nội", "wards": []}]})");
        file.close();
        VnAddressBookLoad::resetForTests();
        VnAddressBookLoad::setSourcePathForTests(book);
    }
    void init()
    {
        sandbox::reset();
        m_view = std::make_unique<ViewHarness>(sandbox::baseUrl(), QSize(1100, 1000));
        AuthProvider *session = m_view->scope().auth();
        // Logs in through the app's own provider, so the API the dialogs use carries the session.
        runTask(session->login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala")));
        // A page for the dialogs to stand over.
        QVERIFY2(m_view->load(QStringLiteral("splash")), qPrintable(m_view->lastError()));
    }
    void cleanup()
    {
        // Warnings collected during the test fail it, and they have to be read before the harness
        // goes.
        QCOMPARE(m_view->takeWarnings(), QStringList());
        m_view.reset();
    }

    void pickerSearchedAndTapped()
    {
        const QList<RetailCustomer> initial{viewCustomer("a", "Khách A", "0901000001"),
                                            viewCustomer("b", "Khách B", "0901000002")};
        // The second customer is passed as the current one, so the check mark is expected on
        // customerTile1.
        auto answer = awaitCustomerDialog(showCustomerPicker(m_view->shell(), m_view->api(), initial, initial.at(1)));
        QTRY_VERIFY(m_view->find(QStringLiteral("customerTile1")));
        QVERIFY(m_view->find(QStringLiteral("customerTile1"))->findChild<QQuickItem *>(QStringLiteral("selectedCheck"))->isVisible());
        QVERIFY(m_view->type(QStringLiteral("customerSearch"), QStringLiteral("0918765432")));
        // The state is read from the dialog item, to follow the results without depending on how
        // the tiles are drawn.
        auto *state = m_view->find(QStringLiteral("customerPickerDialog"))->property("state").value<CustomerPickerDialogState *>();
        QVERIFY(state);
        // Goes from the two initial customers to one when the search is back. Waiting for this
        // first also makes sure the tile clicked below is the server's and not "Khách A".
        QTRY_COMPARE(state->results()->count(), 1);
        QTRY_COMPARE(state->results()->at(0).id, QStringLiteral("c-minh-quan"));
        QVERIFY(m_view->click(QStringLiteral("customerTile0")));
        QTRY_VERIFY(answer->done);
        QCOMPARE(answer->value->customer->name, QStringLiteral("Lê Minh Quân"));
        QTRY_VERIFY(!m_view->find(QStringLiteral("customerPickerDialog")));

        auto anonymous = awaitCustomerDialog(showCustomerPicker(m_view->shell(), m_view->api(), initial, std::nullopt));
        QTRY_VERIFY(m_view->find(QStringLiteral("noCustomerRow")));
        // The row exists before it has its final place, and a click sent now could miss it.
        waitForFrame();
        QVERIFY(m_view->click(QStringLiteral("noCustomerRow")));
        QTRY_VERIFY(anonymous->done);
        QVERIFY(anonymous->value && anonymous->value->isNoCustomer());
    }

    void newCustomerFromThePicker()
    {
        // No initial customers, so the picker opens on its empty text.
        auto answer = awaitCustomerDialog(showCustomerPicker(m_view->shell(), m_view->api(), {}, std::nullopt));
        QTRY_VERIFY(m_view->find(QStringLiteral("emptyText")));
        QCOMPARE(m_view->find(QStringLiteral("emptyText"))->property("text").toString(), QStringLiteral("Chưa có khách hàng"));
        waitForFrame();
        QVERIFY(m_view->click(QStringLiteral("addCustomerButton")));
        QTRY_VERIFY(m_view->find(QStringLiteral("customerEditDialog")));
        // The editor is a new dialog on top of the picker, so it needs a frame of its own before
        // typing.
        waitForFrame();
        QVERIFY(m_view->type(QStringLiteral("nameField"), QStringLiteral("Mai Lan")));
        QVERIFY(m_view->type(QStringLiteral("phoneField"), QStringLiteral("0911222333")));
        QVERIFY(m_view->click(QStringLiteral("saveButton")));
        // Saving in the editor ends the picker too: this answer belongs to the picker, which
        // passes on the new customer.
        QTRY_VERIFY(answer->done);
        QVERIFY(answer->value && answer->value->customer);
        QCOMPARE(answer->value->customer->name, QStringLiteral("Mai Lan"));
        QTRY_VERIFY(!m_view->find(QStringLiteral("customerEditDialog")));
    }

    void editorLooksUpTheTaxCode()
    {
        // Opens the editor without the picker, through the same host the app uses.
        auto answer = awaitCustomerDialog(m_view->shell().dialogs().ask(
            CustomerEditDialogState::request(m_view->api(), m_view->shell())));
        QTRY_VERIFY(m_view->find(QStringLiteral("mstField")));
        waitForFrame();
        QVERIFY(m_view->type(QStringLiteral("mstField"), QStringLiteral("0312345678")));
        QVERIFY(m_view->click(QStringLiteral("mstLookupButton")));
        QTRY_VERIFY(m_view->find(QStringLiteral("mstVerifiedBadge"))->isVisible());
        QVERIFY(m_view->find(QStringLiteral("mstVerifiedNote"))->isVisible());
        QVERIFY(!m_view->find(QStringLiteral("mstLookupButton"))->isVisible());
        // The pointer is used again after the code changes below; the field stays the same item
        // and only its properties change.
        QQuickItem *company = m_view->find(QStringLiteral("companyField"));
        QCOMPARE(company->property("locked").toBool(), true);
        QCOMPARE(company->property("input").value<QQuickItem *>()->property("text").toString(),
                 QStringLiteral("CÔNG TY TNHH THƯƠNG MẠI AN PHÁT"));
        QTRY_COMPARE(m_view->shell().messenger().title(), QStringLiteral("Đã điền thông tin công ty từ dữ liệu Cục Thuế"));
        // The address is filled and locked by a step of its own, so this waits rather than checks
        // at once.
        QTRY_COMPARE(m_view->find(QStringLiteral("addressDetail"))->property("locked").toBool(), true);

        // One more digit: the badge goes, the company field opens and empties.
        QVERIFY(m_view->type(QStringLiteral("mstField"), QStringLiteral("03123456789")));
        QTRY_VERIFY(m_view->find(QStringLiteral("mstLookupButton"))->isVisible());
        QCOMPARE(company->property("locked").toBool(), false);
        QCOMPARE(company->property("input").value<QQuickItem *>()->property("text").toString(), QString());

        // A branch's code comes back with its dash and shows whole.
        QVERIFY(m_view->type(QStringLiteral("mstField"), QStringLiteral("0312345678001")));
        // Return in the field starts the lookup as the button does.
        QTest::keyClick(m_view->window(), Qt::Key_Return);
        QTRY_VERIFY(m_view->find(QStringLiteral("mstVerifiedBadge"))->isVisible());
        QQuickItem *mstInput = m_view->find(QStringLiteral("mstInput"))->property("input").value<QQuickItem *>();
        // Thirteen digits were typed and the field now shows fourteen characters, with the dash
        // before the last three.
        QCOMPARE(mstInput->property("text").toString(), QStringLiteral("0312345678-001"));

        waitForFrame();
        QVERIFY(m_view->click(QStringLiteral("cancelButton")));
        QTRY_VERIFY(answer->done);
        // Cancelling gives no customer, even though the lookup had filled the form.
        QVERIFY(!answer->value);
    }

    void provinceSuggestions()
    {
        auto answer = awaitCustomerDialog(m_view->shell().dialogs().ask(
            CustomerEditDialogState::request(m_view->api(), m_view->shell())));
        QTRY_VERIFY(m_view->find(QStringLiteral("addressProvince")));
        auto *state = m_view->find(QStringLiteral("customerEditDialog"))->property("state").value<CustomerEditDialogState *>();
        // Suggestions come from the book, so typing a province before it is loaded would offer
        // nothing.
        QTRY_VERIFY(state->addressFields()->bookLoaded());
        waitForFrame();
        QVERIFY(m_view->type(QStringLiteral("addressDetail"), QStringLiteral("9 Lê Duẩn")));
        // Typed without accents or capitals, yet it has to find "Thành phố Hà Nội".
        QVERIFY(m_view->type(QStringLiteral("addressProvince"), QStringLiteral("ha noi")));
        QTRY_VERIFY(m_view->find(QStringLiteral("addressProvinceSuggestion0")));
        waitForFrame();
        // Checked only after the first suggestion is up and a frame has passed; earlier it would
        // hold merely because nothing had been drawn. Hồ Chí Minh does not match, so there is no
        // second entry.
        QVERIFY(!m_view->find(QStringLiteral("addressProvinceSuggestion1")));
        QVERIFY(m_view->click(QStringLiteral("addressProvinceSuggestion0")));
        // The missing ward is left out of the line, with no empty part between the commas.
        QTRY_COMPARE(state->address()->text(), QStringLiteral("9 Lê Duẩn, Thành phố Hà Nội"));
        QCOMPARE(state->provinceCode()->text(), QStringLiteral("01"));
        QTRY_VERIFY(!m_view->find(QStringLiteral("addressProvinceSuggestion0")));
        // Ends the dialog from its state, so the waiting coroutine gets its answer before
        // cleanup() takes the harness down.
        state->cancel();
        QTRY_VERIFY(answer->done);
    }
};

// Unlike the tests of the states alone, these open a window and so need a GUI application.
QTEST_MAIN(TestCustomerFormsView)
#include "tst_customer_forms_view.moc"
