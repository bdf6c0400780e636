// ctest-label: integration
// The price book page on screen, as Sala's storekeeper: it loads without a QML warning at 1366x768 and
// at its narrowest, a named book shows its own prices beside the general ones, the search and the
// sidebar toggle work from the toolbar, and the warehouse screen's "Thiết lập giá" shows the same
// page, whose line edit button opens the price dialog; a price saved far down the list keeps its place.
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"
#include "ui/map_rows_model.h"
#include "price_book_page_state.h"
#include "warehouse_screen_state.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

namespace {

bool pbShown(QQuickItem *item) { return item && item->isVisible() && item->width() > 0; }

std::unique_ptr<ViewHarness> pbKeeperView(QSize size)
{
    auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), size);
    AuthProvider *session = view->scope().auth();
    runTask(session->loaded());
    runTask(session->login(QStringLiteral("kho.nam"), QStringLiteral("7531"), QStringLiteral("sala")));
    return view;
}

} // namespace

class TestWarehousePriceBookView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
    }

    void namedBook_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("narrow") << QSize(800, 600);
    }
    void namedBook()
    {
        QFETCH(QSize, size);
        auto view = pbKeeperView(size);
        QVERIFY2(view->load(QStringLiteral("warehouse/price-book"), {{QStringLiteral("book"), QStringLiteral("pb-si")}}),
                 qPrintable(view->lastError()));
        auto *state = view->stateAs<PriceBookPageState>();
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(state->loaded(), 10000);
        QTRY_VERIFY(pbShown(view->find(QStringLiteral("priceRow_sku-coca"))));
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        QVERIFY(pbShown(view->find(QStringLiteral("bookOption_pb-si"))));
        QCOMPARE(view->find(QStringLiteral("priceBookCount"))->property("text").toString(), QStringLiteral("16 hàng hóa"));

        QVERIFY(view->type(QStringLiteral("kvToolbar"), QStringLiteral("coca")));
        QTRY_COMPARE(state->rows()->count(), 1);
        QVERIFY(view->click(QStringLiteral("kvFilterToggle")));
        QTRY_VERIFY(!pbShown(view->find(QStringLiteral("priceBookSidebar"))));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    void insideTheWarehouseScreen()
    {
        auto view = pbKeeperView(QSize(1366, 768));
        QVERIFY2(view->load(QStringLiteral("warehouse")), qPrintable(view->lastError()));
        auto *screen = view->stateAs<WarehouseScreenState>();
        QVERIFY(screen);
        QTRY_VERIFY(pbShown(view->find(QStringLiteral("featureTab_pricebook"))));
        QVERIFY(view->click(QStringLiteral("featureTab_pricebook")));
        QTRY_VERIFY(screen->priceBookPage());
        QTRY_VERIFY_WITH_TIMEOUT(screen->priceBookPage()->loaded(), 10000);
        QTRY_VERIFY(pbShown(view->find(QStringLiteral("priceBookPage"))));
        QVERIFY(!view->find(QStringLiteral("featurePage_pricebook")));
        // A line's edit button: the general book's dialog, with the VAT field.
        QTRY_VERIFY(pbShown(view->find(QStringLiteral("priceRow_sku-cf-hat-250"))));
        QVERIFY(view->click(QStringLiteral("priceEdit_sku-cf-hat-250")));
        QTRY_VERIFY(pbShown(view->find(QStringLiteral("priceBookPriceDialog"))));
        QVERIFY(pbShown(view->find(QStringLiteral("priceField"))));
        QVERIFY(pbShown(view->find(QStringLiteral("vatField"))));
        QVERIFY(view->click(QStringLiteral("priceCancel")));
        QTRY_VERIFY(!screen->priceBookPage()->savingPrice());
        screen->selectFeature(QStringLiteral("stock"));
        QTRY_VERIFY(!view->find(QStringLiteral("priceBookPage")));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // A price saved on the list's last line: the table stays where it was scrolled to, the line
    // showing its new price (the list used to be laid out anew from its top, the line out of sight).
    void savedPriceKeepsThePlace()
    {
        auto view = pbKeeperView(QSize(1366, 768));
        QVERIFY2(view->load(QStringLiteral("warehouse")), qPrintable(view->lastError()));
        auto *screen = view->stateAs<WarehouseScreenState>();
        QVERIFY(screen);
        QTRY_VERIFY(pbShown(view->find(QStringLiteral("featureTab_pricebook"))));
        QVERIFY(view->click(QStringLiteral("featureTab_pricebook")));
        QTRY_VERIFY(screen->priceBookPage());
        PriceBookPageState *state = screen->priceBookPage();
        QTRY_VERIFY_WITH_TIMEOUT(state->loaded(), 10000);
        QTRY_VERIFY(pbShown(view->find(QStringLiteral("priceBookRows"))));
        QQuickItem *rows = view->find(QStringLiteral("priceBookRows"));
        QVERIFY(rows);
        const QVariantMap lastRow = state->rows()->rows().constLast();
        const QString sku = lastRow.value(QStringLiteral("skuId")).toString();
        QVERIFY(QMetaObject::invokeMethod(rows, "positionViewAtEnd"));
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        const qreal scrolled = rows->property("contentY").toReal();
        QVERIFY(scrolled > 0);
        QTRY_VERIFY(pbShown(view->find(QStringLiteral("priceEdit_") + sku)));
        QSignalSpy saved(state, &PriceBookPageState::priceSaved);
        QVERIFY(view->click(QStringLiteral("priceEdit_") + sku));
        QTRY_VERIFY(pbShown(view->find(QStringLiteral("priceField"))));
        QVERIFY(view->type(QStringLiteral("priceField"), QStringLiteral("777000")));
        QVERIFY(view->click(QStringLiteral("priceSave")));
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 10000);
        QCOMPARE(saved.first().first().toBool(), true);
        const QString sale = state->rows()->rows().constLast().value(QStringLiteral("saleText")).toString();
        QVERIFY2(sale != lastRow.value(QStringLiteral("saleText")).toString(), qPrintable(sale));
        const auto saleShown = [&] {
            QQuickItem *cell = view->find(QStringLiteral("priceSale_") + sku);
            return cell ? cell->property("text").toString() : QStringLiteral("<not laid out>");
        };
        QTRY_COMPARE(saleShown(), sale);
        QCOMPARE(rows->property("contentY").toReal(), scrolled);
        QCOMPARE(view->takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestWarehousePriceBookView)
#include "tst_warehouse_price_book_view.moc"
