// ctest-label: integration
// The contacts screen on screen against the sandbox: the table with the sidebar when wide and the
// filter button when narrow; a tap opens the detail under the row with its tabs, a second tap closes
// it; the column chooser; "Khách hàng" opens the partner form, whose type tiles show and hide fields
// and whose "Hủy" asks before dropping what was typed.
#include "contacts_screen_state.h"
#include "l10n.h"
#include "partner_form_dialog_state.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/touch_sweep.h"
#include "support/view_harness.h"

#include <QQuickItem>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

namespace {

// True only when the item and each of its ancestors are visible. A null item skips the loop and
// gives false, so a negated check passes for an item that is absent as well as for one that is
// hidden. Opacity, clipping and position play no part.
bool contactsViewShown(QQuickItem *item)
{
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible())
            return false;
    }
    return item != nullptr;
}

// Taps the item of that name inside `container` (the sidebar and the sheet hold the same filters).
bool contactsTapIn(ViewHarness &view, const QString &container, const QString &objectName)
{
    QQuickItem *target = ViewHarness::findIn(view.find(container), objectName);
    // This also guards the lines below: a null target stops here, before its size is read.
    if (!contactsViewShown(target))
        return false;
    // The click needs window coordinates, so the item's own centre is mapped to the scene first.
    // An 80 by 30 item whose corner sits at (200, 100), unscaled, is clicked at (240, 115).
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(view.window(), Qt::LeftButton, {}, centre.toPoint());
    // True means the click was sent, not that the screen has reacted, so the caller still has to
    // wait for the state to change.
    return true;
}

} // namespace

class TestContactsScreenView : public QObject
{
    Q_OBJECT

    std::unique_ptr<ViewHarness> contactsOpened(QSize size)
    {
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), size);
        AuthProvider *session = view->scope().auth();
        // The session has to finish loading before the login starts, and the login has to finish
        // before the screen is loaded below.
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("sala")));
        L10n::setLocale(QStringLiteral("vi"));
        // On failure the QVERIFY macros return without a value, which a function returning a
        // pointer can't do. The lambda takes that return: the failure is recorded for the test,
        // but execution carries on after the lambda.
        [&] { QVERIFY2(view->load(QStringLiteral("contacts"), {{QStringLiteral("section"), QStringLiteral("customer")}}),
                       qPrintable(view->lastError())); }();
        auto *state = view->stateAs<ContactsScreenState>();
        // Waits up to 20 seconds for the body to reach "content", in place of the macro's usual
        // five, so callers normally start with the content state in place.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(state->bodyView(), QStringLiteral("content"), 20000); }();
        return view;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so edits made
    // by one run are reset before the next.
    void init() { sandbox::reset(); }

    void tableDetailAndColumns()
    {
        auto view = contactsOpened(QSize(1366, 768));
        auto *state = view->stateAs<ContactsScreenState>();
        QVERIFY(contactsViewShown(view->find(QStringLiteral("contactsSidebar"))));
        QVERIFY(!contactsViewShown(view->find(QStringLiteral("filterButton"))));
        // Rows may appear a little after the content state, so this polls instead of checking
        // once.
        QTRY_VERIFY(view->find(QStringLiteral("contactRow_c-ngoc-anh")));

        QVERIFY(view->click(QStringLiteral("contactRow_c-cong-ty-an-phat")));
        QTRY_COMPARE(state->selectedId(), QStringLiteral("c-cong-ty-an-phat"));
        QTRY_VERIFY(contactsViewShown(view->find(QStringLiteral("detailInfo"))));
        QVERIFY(contactsViewShown(view->find(QStringLiteral("detailEditButton"))));
        QVERIFY(view->click(QStringLiteral("detailTab_debt")));
        QTRY_VERIFY(contactsViewShown(view->find(QStringLiteral("detailDebtText"))));
        QVERIFY(view->click(QStringLiteral("detailTab_address")));
        QTRY_VERIFY(contactsViewShown(view->find(QStringLiteral("detailAddress"))));
        // The same row is tapped again, and the selection must go back to an empty id.
        QVERIFY(view->click(QStringLiteral("contactRow_c-cong-ty-an-phat")));
        QTRY_COMPARE(state->selectedId(), QString());

        QVERIFY(view->click(QStringLiteral("columnsButton")));
        QTRY_VERIFY(contactsViewShown(view->find(QStringLiteral("columnChooser"))));
        QVERIFY(view->click(QStringLiteral("columnBox_status")));
        QVERIFY(view->click(QStringLiteral("columnsApply")));
        // Ticking the box isn't enough: the applied list is read from the state, and "status" has
        // to be its last entry, not just present.
        QTRY_COMPARE(state->columns().last().toMap().value(QStringLiteral("key")).toString(), QStringLiteral("status"));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // An open contact's tabs and "Sửa" stay in the window while the wide table slides sideways.
    void theDetailStaysInSightAsTheTableSlides_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("800x700") << QSize(800, 700);
    }
    void theDetailStaysInSightAsTheTableSlides()
    {
        QFETCH(QSize, size);
        auto view = contactsOpened(size);
        QTRY_VERIFY(view->find(QStringLiteral("contactRow_c-cong-ty-an-phat")));
        QVERIFY(view->click(QStringLiteral("contactRow_c-cong-ty-an-phat")));
        QTRY_VERIFY(contactsViewShown(view->find(QStringLiteral("detailEditButton"))));
        QQuickItem *table = view->find(QStringLiteral("contactsTable"));
        // This is the furthest the table can slide. With a content width of 1500 and a view width
        // of 1100 the slack is 400, and the loop below stops at 0, 200 and 400.
        const double slack = table->property("contentWidth").toDouble() - table->width();
        // Without slack the table would have nowhere to slide, and the checks below would prove
        // nothing about sliding.
        QVERIFY2(slack > 0, "the table is meant to be wider than the view here");
        const QRectF window(QPointF(0, 0), size);
        for (const double x : {0.0, slack / 2, slack}) {
            table->setProperty("contentX", x);
            // Moving the content can schedule layout work, so positions are measured only after
            // the pending polish is done.
            QVERIFY(QQuickTest::qWaitForPolish(view->window()));
            for (const char *name : {"detailEditButton", "detailTab_info", "detailTab_points"}) {
                QQuickItem *item = view->find(QString::fromLatin1(name));
                const QRectF at = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                // The whole rectangle must fit, not just its centre. In the 800 wide window, a tab
                // running from 760 to 820 fails, and the message gives its edges and the table's
                // offset.
                QVERIFY2(window.contains(at), qPrintable(QStringLiteral("%1 at %2..%3 with the table at %4")
                                                             .arg(QLatin1String(name)).arg(at.left()).arg(at.right()).arg(x)));
            }
        }
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    void narrowLayoutHasAFilterSheet()
    {
        // At 900 wide the sidebar gives way to the filter button; the tests at 1366 cover the
        // other layout.
        auto view = contactsOpened(QSize(900, 768));
        QVERIFY(!contactsViewShown(view->find(QStringLiteral("contactsSidebar"))));
        QVERIFY(view->click(QStringLiteral("filterButton")));
        QTRY_VERIFY(contactsViewShown(view->find(QStringLiteral("filterSheet"))));
        auto *state = view->stateAs<ContactsScreenState>();
        QVERIFY(contactsTapIn(*view, QStringLiteral("filterSheet"), QStringLiteral("typeChip_all")));
        QTRY_COMPARE(state->partnerType(), QStringLiteral("all"));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    void theFormShowsFieldsByType()
    {
        auto view = contactsOpened(QSize(1366, 768));
        QVERIFY(view->click(QStringLiteral("addPartnerButton")));
        QTRY_VERIFY(contactsViewShown(view->find(QStringLiteral("partnerFormDialog"))));
        // No tile has been tapped yet, so these two checks pin the fields of the form's starting
        // type.
        QVERIFY(contactsViewShown(view->find(QStringLiteral("autoInvoiceBox"))));
        QVERIFY(!contactsViewShown(view->find(QStringLiteral("contactField"))));
        QVERIFY(view->click(QStringLiteral("typeTile_supplier")));
        // Waiting for this field shows that the type change has reached the form, which lets the
        // two checks for hidden fields follow without polling.
        QTRY_VERIFY(contactsViewShown(view->find(QStringLiteral("contactField"))));
        QVERIFY(!contactsViewShown(view->find(QStringLiteral("autoInvoiceBox"))));
        QVERIFY(!contactsViewShown(view->find(QStringLiteral("perkTypeBox"))));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // Every press on the register with a contact open (type chips, columns, rows, the detail's tabs)
    // takes a finger anywhere in the 44 px target centred on it.
    void everyPressTakesAFinger_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("800x700") << QSize(800, 700);
    }
    void everyPressTakesAFinger()
    {
        QFETCH(QSize, size);
        auto view = contactsOpened(size);
        QTRY_VERIFY(view->find(QStringLiteral("contactRow_c-cong-ty-an-phat")));
        // The detail has to be open before the sweep, or its tabs would not be among the targets
        // measured.
        QVERIFY(view->click(QStringLiteral("contactRow_c-cong-ty-an-phat")));
        QTRY_VERIFY(contactsViewShown(view->find(QStringLiteral("detailInfo"))));
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        const QStringList small = touch::smallTargets(view->item(), size);
        // The list holds one text per target that is too small, so a failure reports them all at
        // once, joined by semicolons.
        QVERIFY2(small.isEmpty(), qPrintable(small.join(QStringLiteral("; "))));
        QCOMPARE(view->takeWarnings(), QStringList());
    }
};

// Supplies main(), which runs the private slots as tests. The moc include after it is needed
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestContactsScreenView)
#include "tst_contacts_screen_view.moc"
