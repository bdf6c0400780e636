// ctest-label: journey
// ctest-env: TZ=Asia/Ho_Chi_Minh
// The owner's month in the real application, beside a till of the branch (a process of its own, signed
// in as the cashier) selling through the day: the owner makes a voucher in the promotions section,
// which the till gives a member (who earns points); she watches the dashboard count each bill as it is
// paid (cash, then a transfer QR), with no reload by hand; exports the day's sales by item as a
// spreadsheet (read back by openpyxl, equal to the preview) and as a PDF; sits on the e-invoices while
// a bill with a VAT request is paid and opens the invoice its issue brings; records a drawer expense
// with a receipt picture (the shift's expected cash drops) and a direct one; sees today's cash flow
// hold the payments and the expenses; adds a rule that reclassifies the drawer expense; changes the
// account that receives transfers (her PIN asked) and switches MoMo off, which the till's checkout then
// no longer offers; fills the household-business tax profile. Each step leaves
// build/journey/month-owner-NN-<step>.png or month-till-NN-<step>.png and checks what the server holds.
#include "owner_steps.h"
#include "peer.h"
#include "utils/fmt.h"

#include <QDate>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace backoffice;
using journey::ServerDay;

namespace {

// The drinks the till sells: what its search types, what the tile shows, the price.
struct MonthDrink {
    const char *search;
    const char *name;
    qint64 price;
};
constexpr MonthDrink kOrange{"cam vắt", "Nước cam vắt", 39000};
constexpr MonthDrink kCoconut{"Dừa tươi", "Dừa tươi Bến Tre", 35000};

constexpr char kVoucherName[] = "Tri ân khách quen tháng 12";

// False, with a warning naming the till's step, when `ok` is false (the till's checks run in a
// helper, where a failure would otherwise only say that the helper returned false).
bool monthStep(bool ok, const char *what)
{
    if (!ok)
        qWarning("the till stopped at: %s", what);
    return ok;
}

// The member Phạm Thu Hà found by her phone, and the owner's voucher, on the open bill.
bool monthMemberAndVoucher(JourneyApp &till)
{
    if (!monthStep(till.tap(QStringLiteral("customerLine")) && till.waitShown(QStringLiteral("customerDialog"))
                       && till.type(QStringLiteral("customerSearch"), QStringLiteral("0935111222")),
                   "the customer search"))
        return false;
    const QString member = till.waitShownBy(QStringLiteral("customer_"), "title", QStringLiteral("Phạm Thu Hà"));
    if (!monthStep(!member.isEmpty(), "the member found by her phone")
        || !monthStep(till.tap(member) && QTest::qWaitFor([&] { return !till.find(QStringLiteral("customerDialog")); }, 10000),
                      "the member taken onto the bill"))
        return false;
    if (!monthStep(till.tap(QStringLiteral("voucherLine")) && till.waitShown(QStringLiteral("voucherPickerDialog")),
                   "the voucher picker"))
        return false;
    const QString voucher = till.waitShownBy(QStringLiteral("voucher_"), "name", QString::fromUtf8(kVoucherName));
    return monthStep(!voucher.isEmpty(), "the owner's voucher in the picker")
        && monthStep(till.shot(QStringLiteral("voucher-picker")), "the voucher picker's picture")
        && monthStep(till.tap(voucher) && QTest::qWaitFor([&] { return !till.find(QStringLiteral("voucherPickerDialog")); }, 10000),
                     "the voucher taken")
        && monthStep(QTest::qWaitFor([&] { return till.prop(QStringLiteral("voucherLine"), "highlighted").toBool(); }, 10000),
                     "the voucher line marked as used");
}

// Opens the table's bill on the till, adds the drinks (and, for a member, her and the voucher) and
// sends them to the bar, then opens the check-out. False, with a warning naming the step and what
// the till showed instead, when a step does not come.
bool monthTillBill(JourneyApp &till, const QString &table, std::initializer_list<MonthDrink> drinks, bool member = false)
{
    if (!monthStep(till.tap(QStringLiteral("tableCard_") + table) && till.waitShown(QStringLiteral("billPane")), "the table's bill")
        || !monthStep(till.tap(QStringLiteral("addFnb")) && till.waitShown(QStringLiteral("menuPickerPanel")), "the menu picker"))
        return false;
    int line = 0;
    for (const MonthDrink &d : drinks) {
        if (!monthStep(journey::searchAndPickDish(till, QString::fromUtf8(d.search), QString::fromUtf8(d.name)), d.name)
            || !monthStep(till.waitShown(QStringLiteral("billLine_%1").arg(line)), "the drink's line on the bill"))
            return false;
        ++line;
    }
    if (!monthStep(till.tap(QStringLiteral("menuPickerBack")), "the way back from the menu"))
        return false;
    if (member && !monthMemberAndVoucher(till))
        return false;
    return monthStep(till.tap(QStringLiteral("sendKitchen")), "the send to the bar")
        && monthStep(till.waitToast(QStringLiteral("Đã gửi món vào bếp/bar.")), "the bar's notice")
        && monthStep(till.tap(QStringLiteral("payButton")) && till.waitShown(QStringLiteral("checkoutDialog")), "the check-out");
}

// The voucher the owner made, as the server stores it; null before.
Json monthVoucher()
{
    for (const Json &v : sandbox::request("GET", QStringLiteral("/__sandbox/data/vouchers")).json) {
        if (v.value("name", std::string()) == kVoucherName)
            return v;
    }
    return Json();
}

// The member's points as the server holds them.
qint64 monthMemberPoints()
{
    for (const Json &c : sandbox::request("GET", QStringLiteral("/__sandbox/data/customers")).json) {
        if (c.value("id", std::string()) == "c-thu-ha")
            return c.value("loyalty_points", qint64(-1));
    }
    return -2;
}

// The paid orders of the day, as the server holds them.
int monthPaidOrders()
{
    const ServerDay day = ServerDay::read();
    return int(std::count_if(day.orders().begin(), day.orders().end(),
                             [](const Json &o) { return o.value("status", std::string()) == "paid"; }));
}

// The order of the day at this table; an empty object when there is none.
Json monthOrderAt(const QString &table)
{
    // Held here: a loop over a part of a temporary reads freed memory.
    const ServerDay day = ServerDay::read();
    for (const Json &o : day.orders()) {
        // A takeaway has no table (null there).
        const Json code = o.value("table_code", Json());
        if (code.is_string() && qstr(code.get<std::string>()) == table)
            return o;
    }
    return Json::object();
}

} // namespace

class TestJourneyOwnerMonth : public QObject, protected Steps
{
    Q_OBJECT

    QTemporaryDir m_files;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        if (!journey::PeerLink::active())
            sandbox::reset();
    }

    void theOwnersMonth()
    {
        journey::Peer till(QStringLiteral("tst_journey_owner_month"), QStringLiteral("tillSellsTheDay"));
        QVERIFY(till.started());

        JourneyApp app(QStringLiteral("month-owner-"));
        QVERIFY(app.started());
        QVERIFY(signInAsOwner(app));

        // A voucher for the month, made in the promotions section (her PIN asked).
        QVERIFY(app.tap(QStringLiteral("tile_settings")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("settingsScreen")), 10000);
        QTRY_VERIFY(!QQuickTest::qIsPolishScheduled(app.window()));
        QVERIFY(openSection(app, "loyalty"));
        QVERIFY(app.tap(QStringLiteral("loyaltyTab_promotions"), 15000));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("promotionField_name")), 10000);
        QVERIFY(app.type(QStringLiteral("promotionField_name"), QString::fromUtf8(kVoucherName)));
        QVERIFY(app.shot(QStringLiteral("voucher-form")));
        QVERIFY(app.tap(QStringLiteral("promotionSave")));
        QVERIFY(confirmPin(app, kOwnerPin));
        QTRY_VERIFY_WITH_TIMEOUT(monthVoucher().is_object(), 10000);
        QCOMPARE(monthVoucher().value("value", 0), 10);
        QVERIFY(app.shot(QStringLiteral("voucher-saved")));
        QVERIFY(owner::backToLauncher(app));

        // The dashboard, live on its own connection, before the first bill.
        QVERIFY(app.tap(QStringLiteral("tile_admin")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("kpiCard_1")), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(owner::kpiValue(app, 1), QStringLiteral("0"), 10000);
        QVERIFY(till.heard(QStringLiteral("till-ready"), 90000));
        QTRY_VERIFY_WITH_TIMEOUT(owner::dashboardConnected(), 10000);
        QVERIFY(app.shot(QStringLiteral("dashboard")));

        // Each bill the till is paid moves the dashboard by itself.
        till.say(QStringLiteral("sell-cash"));
        QVERIFY(till.heard(QStringLiteral("sold-cash"), 90000));
        QTRY_COMPARE_WITH_TIMEOUT(owner::kpiValue(app, 1), QStringLiteral("1"), 10000);
        const qint64 firstBill = ServerDay::read().paidTotal();
        {
            // The member's bill: the voucher taken off, her points earned.
            const Json order = monthOrderAt(QStringLiteral("A1"));
            QVERIFY2(firstBill < kOrange.price + kCoconut.price, order.dump().c_str());
            QVERIFY2(order.dump().find(monthVoucher().value("id", std::string("?"))) != std::string::npos, order.dump().c_str());
            const Json customer = order.value("customer", Json());
            QVERIFY2(customer.is_object() && customer.value("id", std::string()) == "c-thu-ha", order.dump().c_str());
        }
        QVERIFY(monthMemberPoints() > 31); // 31 held from her spending before
        QTRY_COMPARE_WITH_TIMEOUT(owner::kpiValue(app, 0), Fmt::money(firstBill), 10000);
        QVERIFY(app.shot(QStringLiteral("dashboard-cash-bill")));
        till.say(QStringLiteral("sell-qr"));
        QVERIFY(till.heard(QStringLiteral("sold-qr"), 90000));
        QTRY_COMPARE_WITH_TIMEOUT(owner::kpiValue(app, 1), QStringLiteral("2"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(owner::kpiValue(app, 0), Fmt::money(firstBill + kOrange.price), 10000);
        QCOMPARE(monthPaidOrders(), 2);
        QCOMPARE(ServerDay::read().paidTotal(), firstBill + kOrange.price);
        QVERIFY(app.shot(QStringLiteral("dashboard-qr-bill")));

        // The report centre: today's sales by item (yesterday's seeded bills stay out of it), exported
        // as a spreadsheet and as a PDF.
        auto caught = std::make_shared<owner::CaughtFiles>();
        Machine::setDefaultHandler(caught);
        QVERIFY(app.tap(QStringLiteral("reportsButton")));
        QVERIFY(app.tap(QStringLiteral("reportTile_sales_by_item"), 15000));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("sectionRow_1")) && !app.shown(QStringLiteral("reloadSpinner")), 15000);
        const QList<QStringList> preview = owner::previewRows(app);
        QCOMPARE(preview.size(), 2);
        QCOMPARE(preview[0].mid(0, 2), (QStringList{"Nước cam vắt", "2"}));
        QCOMPARE(preview[1].mid(0, 2), (QStringList{"Dừa tươi Bến Tre", "1"}));
        QVERIFY(app.shot(QStringLiteral("report-sales-by-item")));
        QVERIFY(app.tap(QStringLiteral("export_xlsx")));
        QTRY_COMPARE_WITH_TIMEOUT(caught->paths.size(), 1, 15000);
        {
            QVERIFY2(caught->paths[0].endsWith(QStringLiteral(".xlsx")), qPrintable(caught->paths[0]));
            const Json book = owner::workbookRows(caught->paths[0]);
            QVERIFY2(book.is_array() && book.size() == 2, book.dump().c_str());
            // The first sheet: title, period and summary; the second: the section, a header row first.
            const Json &rows = book[1][1];
            QCOMPARE(int(rows.size()), 1 + int(preview.size()));
            for (int i = 0; i < preview.size(); ++i) {
                const Json &row = rows[i + 1];
                QCOMPARE(qstr(row[0].get<std::string>()), preview[i][0]);
                QCOMPARE(QString::number(row[1].get<qint64>()), owner::digitsOf(preview[i][1]));
                QCOMPARE(QString::number(row[2].get<qint64>()), owner::digitsOf(preview[i][2]));
            }
        }
        QVERIFY(app.tap(QStringLiteral("export_pdf")));
        QTRY_COMPARE_WITH_TIMEOUT(caught->paths.size(), 2, 15000);
        {
            const QString text = owner::pdfText(caught->paths[1]);
            QVERIFY2(text.contains(QStringLiteral("Nước cam vắt")) && text.contains(QStringLiteral("Dừa tươi Bến Tre")), qPrintable(text));
        }
        QVERIFY(app.shot(QStringLiteral("report-exported")));
        Machine::setDefaultHandler(nullptr);

        // The e-invoices: the owner watches while a bill with a VAT request is paid; its invoice,
        // issued by the provider a moment later, shows as the issue event reaches the list.
        QVERIFY(owner::backToLauncher(app));
        QVERIFY(owner::openModule(app, QStringLiteral("tile_invoice"), QStringLiteral("invoicesScreen")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.shown(QStringLiteral("invoicesLoading")), 15000);
        till.say(QStringLiteral("sell-invoice"));
        QVERIFY(till.heard(QStringLiteral("sold-invoice"), 90000));
        const QString invoiceOrder = qstr(monthOrderAt(QStringLiteral("A3")).value("id", std::string()));
        QVERIFY(!invoiceOrder.isEmpty());
        const QString invoiceRow = QStringLiteral("invoiceRow_") + invoiceOrder;
        QTRY_COMPARE_WITH_TIMEOUT(app.prop(invoiceRow, "statusLabel").toString(), QStringLiteral("Đã phát hành"), 15000);
        {
            const Json detail = owner::managerGet(QStringLiteral("/api/invoices/%1/detail").arg(invoiceOrder));
            const Json bill = detail.value("bill", Json::object());
            QCOMPARE(bill.value("einvoice_status", std::string()), std::string("issued"));
            QVERIFY(!bill.value("invoice_no", std::string()).empty());
            QCOMPARE(detail.value("buyer_snapshot", Json::object()).value("name", std::string()), std::string("Trần Minh Khoa"));
        }
        QVERIFY(app.shot(QStringLiteral("invoice-issued")));
        QVERIFY(app.tap(invoiceRow));
        QVERIFY(app.tap(QStringLiteral("viewVatButton"), 15000));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("vatPdfPages")), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(app.find(QStringLiteral("vatPdfPage")) && app.prop(QStringLiteral("vatPdfPage"), "status").toInt() == 1, 15000);
        QVERIFY(!app.shown(QStringLiteral("vatPdfError")));
        QVERIFY(app.shot(QStringLiteral("invoice-pdf")));
        QVERIFY(app.tapFound([&] { return app.findIn(QStringLiteral("vatViewerDialog"), QStringLiteral("closeButton")); }));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("vatViewerDialog")), 10000);

        // Expenses: ice paid from the drawer with its receipt's picture (the open shift's expected
        // cash drops by it), then the electricity bill paid directly.
        const qint64 cashBefore = ServerDay::read().expectedCash();
        QVERIFY(cashBefore > 0);
        QImage receipt(48, 64, QImage::Format_RGB32);
        receipt.fill(QColor(240, 240, 230));
        const QString receiptPath = m_files.filePath(QStringLiteral("hoa-don-da.png"));
        QVERIFY(receipt.save(receiptPath));
        Machine::setFileDialogs(std::make_shared<BackOfficePicker>(receiptPath));
        QVERIFY(owner::backToLauncher(app));
        QVERIFY(owner::openModule(app, QStringLiteral("tile_expenses"), QStringLiteral("expensesScreen")));
        QVERIFY(app.tap(QStringLiteral("addExpenseButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("expenseFormDialog")), 10000);
        QVERIFY(app.tap(QStringLiteral("formSource_drawer")));
        QVERIFY(app.type(QStringLiteral("amountField"), QStringLiteral("150000")));
        QVERIFY(app.type(QStringLiteral("payeeField"), QStringLiteral("Nước đá Hưng Phát")));
        QVERIFY(app.tap(QStringLiteral("receiptButton")));
        QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("receiptButton")), QStringLiteral("Đã có ảnh hóa đơn — đổi ảnh"), 10000);
        QVERIFY(app.shot(QStringLiteral("expense-drawer")));
        QVERIFY(app.tap(QStringLiteral("saveButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("expenseFormDialog")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(ServerDay::read().expectedCash(), cashBefore - 150000, 10000);
        QVERIFY(app.tap(QStringLiteral("addExpenseButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("expenseFormDialog")), 10000);
        QVERIFY(app.tap(QStringLiteral("formSource_direct")));
        QVERIFY(app.type(QStringLiteral("amountField"), QStringLiteral("1200000")));
        QVERIFY(app.type(QStringLiteral("payeeField"), QStringLiteral("EVN Thủ Đức")));
        QVERIFY(app.tap(QStringLiteral("saveButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("expenseFormDialog")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!app.waitShownBy(QStringLiteral("expenseRow_"), "visible", true).isEmpty(), 10000);
        QVERIFY(app.shot(QStringLiteral("expenses")));
        Machine::setFileDialogs(nullptr);
        {
            // Today's: the seeded ones are older.
            const QString today = QDate::currentDate().toString(Qt::ISODate);
            const Json listed = owner::managerGet(QStringLiteral("/api/expenses?from=%1&to=%1").arg(today));
            QStringList recorded;
            for (const Json &e : listed.value("expenses", Json::array())) {
                recorded << QStringLiteral("%1 %2 %3 %4")
                                .arg(qstr(e.value("payee_name", std::string())), qstr(e.value("source", std::string())))
                                .arg(e.value("amount", qint64(0)))
                                .arg(qstr(e.value("invoice_image", std::string())).startsWith(QStringLiteral("data:image/png")) ? "picture" : "-");
            }
            recorded.sort();
            QCOMPARE(recorded, (QStringList{"EVN Thủ Đức direct 1200000 -", "Nước đá Hưng Phát drawer 150000 picture"}));
        }
        QCOMPARE(ServerDay::read().expectedCash(), cashBefore - 150000); // the direct one leaves the drawer alone

        // Today's cash flow: the day's payments in, the two expenses out.
        const qint64 paidIn = ServerDay::read().paidTotal();
        QVERIFY(owner::backToLauncher(app));
        QVERIFY(owner::openModule(app, QStringLiteral("tile_admin"), QStringLiteral("managementScreen")));
        QVERIFY(app.tap(QStringLiteral("managementTab_1")));
        QTRY_COMPARE_WITH_TIMEOUT(app.findIn(QStringLiteral("cashTile_in"), QStringLiteral("tileValue")) ? app.findIn(QStringLiteral("cashTile_in"), QStringLiteral("tileValue"))->property("text").toString() : QString(),
                                  Fmt::money(paidIn), 15000);
        QCOMPARE(app.findIn(QStringLiteral("cashTile_out"), QStringLiteral("tileValue"))->property("text").toString(), Fmt::money(150000 + 1200000));
        {
            const Json flow = owner::managerGet(QStringLiteral("/api/money/cashflow"));
            QCOMPARE(flow.value("inflow_period", qint64(-1)), paidIn);
            QCOMPARE(flow.value("outflow_period", qint64(-1)), qint64(150000 + 1200000));
        }
        QVERIFY(app.shot(QStringLiteral("cash-flow")));

        // A rule: ice is an ingredient. Entries keep their class until the reclassification.
        const auto categoryOut = [](const char *name) {
            for (const Json &c : owner::managerGet(QStringLiteral("/api/money/cashflow")).value("by_category_out", Json::array())) {
                if (c.value("category", std::string()) == name)
                    return c.value("total", qint64(0));
            }
            return qint64(0);
        };
        QCOMPARE(categoryOut("Nguyên liệu"), qint64(0));
        QVERIFY(app.tap(QStringLiteral("moneyTab_3")));
        QVERIFY(app.tap(QStringLiteral("addRuleButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("ruleDialog")), 10000);
        QVERIFY(app.type(QStringLiteral("patternField"), QStringLiteral("nước đá")));
        QVERIFY(app.type(QStringLiteral("categoryField"), QStringLiteral("Nguyên liệu")));
        QVERIFY(app.shot(QStringLiteral("rule")));
        QVERIFY(app.tap(QStringLiteral("saveButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("ruleDialog")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(owner::managerGet(QStringLiteral("/api/money/rules")).dump().find("nước đá") != std::string::npos, 10000);
        QCOMPARE(categoryOut("Nguyên liệu"), qint64(0));
        QVERIFY(app.tap(QStringLiteral("reclassifyButton")));
        QTRY_COMPARE_WITH_TIMEOUT(categoryOut("Nguyên liệu"), qint64(150000), 10000);
        QVERIFY(app.shot(QStringLiteral("reclassified")));

        // The account that receives transfers (her PIN asked) and MoMo switched off.
        QVERIFY(owner::backToLauncher(app));
        QVERIFY(owner::openModule(app, QStringLiteral("tile_accounting"), QStringLiteral("accountingScreen")));
        QVERIFY(app.shot(QStringLiteral("accounting")));
        QVERIFY(app.tap(QStringLiteral("subtab_payments"), 15000));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("bankAccount")), 10000);
        QVERIFY(app.type(QStringLiteral("bankAccount"), QStringLiteral("0071009998887")));
        QVERIFY(app.tap(QStringLiteral("methodSwitch_2")));
        QVERIFY(app.shot(QStringLiteral("payments")));
        QVERIFY(app.tap(QStringLiteral("savePayments")));
        QVERIFY(confirmPin(app, kOwnerPin));
        QTRY_VERIFY_WITH_TIMEOUT(backOfficeData("operations_config")["payment"].value("bankAccount", std::string()) == "0071009998887", 10000);
        {
            const Json methods = backOfficeData("operations_config")["payment"]["methods"];
            QCOMPARE(methods[2].value("key", std::string()), std::string("momo"));
            QCOMPARE(methods[2].value("enabled", true), false);
            QCOMPARE(methods[0].value("enabled", false), true);
        }
        QVERIFY(app.shot(QStringLiteral("payments-saved")));
        till.say(QStringLiteral("check-methods"));
        QVERIFY(till.heard(QStringLiteral("methods-seen"), 90000));

        // The household-business tax profile, through its wizard.
        QVERIFY(app.tap(QStringLiteral("subtab_tax_profile")));
        QVERIFY(app.tap(QStringLiteral("wizardStart")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("businessName")), 10000);
        QVERIFY(app.type(QStringLiteral("taxCode"), QStringLiteral("0312345678")));
        QVERIFY(app.type(QStringLiteral("businessName"), QStringLiteral("Hộ kinh doanh Tillora Sala")));
        for (int step = 2; step < 6; ++step)
            QVERIFY(app.tap(QStringLiteral("wizardNext")));
        QVERIFY(app.tap(QStringLiteral("confirmFinal")));
        QVERIFY(app.shot(QStringLiteral("tax-profile")));
        QVERIFY(app.tap(QStringLiteral("wizardFinish")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("taxDashboard")), 10000);
        {
            const Json profile = backOfficeData("settings").value("tax_filing_profile", Json::object());
            QCOMPARE(profile.value("hasProfile", false), true);
            QCOMPARE(qstr(profile.value("businessName", std::string())), QStringLiteral("Hộ kinh doanh Tillora Sala"));
            QCOMPARE(qstr(profile.value("taxCode", std::string())), QStringLiteral("0312345678"));
        }
        QVERIFY(app.shot(QStringLiteral("tax-dashboard")));
        QCOMPARE(app.takeWarnings(), QStringList());

        till.say(QStringLiteral("done"));
        QVERIFY2(till.passed(60000), "the till failed: its messages are above");
        // The pages go with the launcher, not at the process's end (where the fonts are gone).
        QVERIFY(owner::backToLauncher(app));
    }

    // The branch's till, started by the journey above as its second machine.
    void tillSellsTheDay()
    {
        if (!journey::PeerLink::active())
            QSKIP("the owner's month journey's till");
        journey::PeerLink link;
        JourneyApp till(QStringLiteral("month-till-"));
        QVERIFY(till.started());
        QVERIFY(journey::openPosAsCashier(till, false));
        QTRY_COMPARE_WITH_TIMEOUT(till.textOf(QStringLiteral("topBarLive")), QStringLiteral("TRỰC TIẾP"), 10000);
        QVERIFY(till.tap(QStringLiteral("shiftButton")));
        QTRY_VERIFY_WITH_TIMEOUT(till.shown(QStringLiteral("denomField_0")), 10000);
        QVERIFY(till.type(QStringLiteral("denomField_0"), QStringLiteral("2")));
        QTRY_COMPARE(till.textOf(QStringLiteral("countTotal")), QStringLiteral("1.000.000đ"));
        QVERIFY(till.tap(QStringLiteral("openShiftButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!till.find(QStringLiteral("shiftDialog")), 10000);
        link.say(QStringLiteral("till-ready"));

        // A1 in cash; MoMo is still offered.
        QVERIFY(link.heard(QStringLiteral("sell-cash")));
        QVERIFY(monthTillBill(till, QStringLiteral("A1"), {kOrange, kCoconut}, true));
        QVERIFY(till.shown(QStringLiteral("method_momo")));
        QVERIFY(till.tap(QStringLiteral("method_cash")));
        QVERIFY(till.shot(QStringLiteral("cash")));
        QVERIFY(till.tap(QStringLiteral("checkoutConfirmButton")));
        QVERIFY(till.shot(QStringLiteral("cash-confirmed")));
        QTRY_VERIFY_WITH_TIMEOUT(!till.find(QStringLiteral("checkoutDialog")), 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(monthOrderAt(QStringLiteral("A1")).value("status", std::string()) == "paid",
                                  ServerDay::read().orders().dump().substr(0, 1500).c_str(), 10000);
        link.say(QStringLiteral("sold-cash"));

        // A2 by the transfer QR, which the bank reports paid.
        QVERIFY(link.heard(QStringLiteral("sell-qr")));
        QVERIFY(monthTillBill(till, QStringLiteral("A2"), {kOrange}));
        QVERIFY(till.tap(QStringLiteral("method_bank")));
        QTRY_VERIFY_WITH_TIMEOUT(till.shown(QStringLiteral("qrImage")), 10000);
        QVERIFY(till.shot(QStringLiteral("qr")));
        QCOMPARE(journey::control(QStringLiteral("payments/mark-paid"), {{"table_code", "A2"}}).value("fully_settled", false), true);
        QTRY_VERIFY_WITH_TIMEOUT(!till.find(QStringLiteral("checkoutDialog")), 10000);
        link.say(QStringLiteral("sold-qr"));

        // A3 in cash, with a VAT invoice asked for by the guest.
        QVERIFY(link.heard(QStringLiteral("sell-invoice")));
        QVERIFY(monthTillBill(till, QStringLiteral("A3"), {kCoconut}));
        QVERIFY(till.tap(QStringLiteral("invoiceSwitch")));
        QTRY_VERIFY_WITH_TIMEOUT(till.shown(QStringLiteral("buyerNameField")), 10000);
        QVERIFY(till.type(QStringLiteral("buyerNameField"), QStringLiteral("Trần Minh Khoa")));
        QVERIFY(till.type(QStringLiteral("emailField"), QStringLiteral("khoa@example.vn")));
        QVERIFY(till.tap(QStringLiteral("method_cash")));
        QVERIFY(till.shot(QStringLiteral("vat-request")));
        QVERIFY(till.tap(QStringLiteral("checkoutConfirmButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!till.find(QStringLiteral("checkoutDialog")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(qstr(monthOrderAt(QStringLiteral("A3")).value("status", std::string())), QStringLiteral("paid"), 10000);
        link.say(QStringLiteral("sold-invoice"));

        // After the owner's change the check-out no longer offers MoMo.
        QVERIFY(link.heard(QStringLiteral("check-methods"), 120000));
        QVERIFY(monthTillBill(till, QStringLiteral("A4"), {kOrange}));
        QTRY_VERIFY_WITH_TIMEOUT(till.shown(QStringLiteral("method_cash")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!till.find(QStringLiteral("method_momo")), 10000);
        QVERIFY(till.shown(QStringLiteral("method_bank")));
        QVERIFY(till.shot(QStringLiteral("no-momo")));
        QVERIFY(till.tap(QStringLiteral("checkoutCloseButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!till.find(QStringLiteral("checkoutDialog")), 10000);
        link.say(QStringLiteral("methods-seen"));
        QVERIFY(link.heard(QStringLiteral("done"), 120000));
        QCOMPARE(till.takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestJourneyOwnerMonth)
#include "tst_journey_owner_month.moc"
