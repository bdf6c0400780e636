// ctest-label: integration
// The price book page against the sandbox, as Sala's storekeeper: the general book and a named one
// (own prices in the accent colour, the rest at the general price in grey), quick book changes where
// only the newest load shows, a failed load that keeps the book shown, the fall-back to the general
// price that reads its rows, and price changes: a named book's entry set and cleared, the general
// price with its VAT (a KCT SKU stays KCT), a price that cannot be read refused in the dialog, one
// change per press, a change whose reply was lost sent again first under its key (and a correction
// going on from what it made), and a second device's change neither overwritten unseen nor dropping
// what this person typed.
#include "services/api/warehouse_api.h"
#include "services/api_service.h"
#include "support/json_test_util.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_messenger.h"
#include "ui/map_rows_model.h"
#include "utils/fmt.h"
#include "price_book_page_state.h"
#include "warehouse_price_book_price_dialog_state.h"

#include <QSignalSpy>
#include <QtTest/QTest>

using testjson::js;

namespace {

const QString kPbRows = QStringLiteral("/api/warehouse/price-book");
const QString kPbEntry = QStringLiteral("/api/warehouse/price-book/entry");

QVariantMap pbRow(const PriceBookPageState &page, const QString &id)
{
    for (const QVariantMap &row : page.rows()->rows()) {
        if (row.value("skuId").toString() == id)
            return row;
    }
    return {};
}

// Types into the dialog and presses "Lưu giá".
std::function<void(DialogState &)> pbType(QString price, std::optional<QString> vat = {}, std::optional<bool> includes = {})
{
    return [=](DialogState &state) {
        auto &d = static_cast<WarehousePriceBookPriceDialogState &>(state);
        d.editPrice(price);
        if (vat)
            d.editVat(*vat);
        if (includes)
            d.setIncludesVat(*includes);
        d.confirm();
    };
}

} // namespace

class TestPriceBookPageState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<PriceBookPageState> openPage(const QString &book = {})
    {
        auto page = std::make_unique<PriceBookPageState>(m_api->warehouse(), *m_shell);
        page->preset(book);
        QSignalSpy done(page.get(), &PriceBookPageState::loadFinished);
        page->start();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!page->loading() && done.count() >= 1, 15000); }();
        return page;
    }

private Q_SLOTS:
    void initTestCase() { useSandboxHome(); }
    void init()
    {
        sandbox::reset();
        signInAtSandbox(QStringLiteral("kho.nam"), QStringLiteral("7531"));
        sandbox::clearRequests();
    }
    void cleanup() { releaseSignIn(); }

    void generalAndNamedBooks()
    {
        auto page = openPage();
        QVERIFY(page->loaded());
        QCOMPARE(page->currentBookId(), QStringLiteral("default"));
        QCOMPARE(page->rows()->count(), 16);
        QCOMPARE(page->countText(), QStringLiteral("16 hàng hóa"));
        // The inactive book is not offered while another is shown.
        QStringList books;
        for (const QVariant &b : page->bookOptions())
            books << b.toMap().value("id").toString();
        QCOMPARE(books, (QStringList{"default", "pb-si"}));
        const QVariantMap coca = pbRow(*page, QStringLiteral("sku-coca"));
        QCOMPARE(coca.value("saleText").toString(), Fmt::money(15000));
        QCOMPARE(coca.value("saleTone").toString(), QStringLiteral("bold"));
        QCOMPARE(coca.value("vatText").toString(), QStringLiteral("8%"));

        QSignalSpy done(page.get(), &PriceBookPageState::loadFinished);
        page->chooseBook(QStringLiteral("pb-si"));
        QTRY_VERIFY_WITH_TIMEOUT(done.count() == 1 && !page->loading(), 10000);
        QCOMPARE(page->currentBookId(), QStringLiteral("pb-si"));
        QCOMPARE(page->bookName(), QStringLiteral("Giá sỉ"));
        QCOMPARE(pbRow(*page, QStringLiteral("sku-coca")).value("saleText").toString(), Fmt::money(13000));
        QCOMPARE(pbRow(*page, QStringLiteral("sku-coca")).value("saleTone").toString(), QStringLiteral("accent"));
        QCOMPARE(pbRow(*page, QStringLiteral("sku-tui-vai")).value("saleText").toString(), Fmt::money(79000));
        QCOMPARE(pbRow(*page, QStringLiteral("sku-tui-vai")).value("saleTone").toString(), QStringLiteral("grey"));
        // The filters survive a change of book; the categories count all rows.
        page->chooseCategory(QStringLiteral("Quà lưu niệm"));
        QCOMPARE(page->rows()->count(), 3);
        page->chooseStock(QStringLiteral("out"));
        QVERIFY(page->anyFilter());
        page->clearFilters();
        QCOMPARE(page->rows()->count(), 16);
    }

    // A slow reply for a book left behind never shows; a failed load keeps the book whose rows are
    // shown, so an edit goes to that book.
    void staleAndFailedBookChanges()
    {
        auto page = openPage();
        sandbox::delayRoute("GET", kPbRows, 900);
        QSignalSpy done(page.get(), &PriceBookPageState::loadFinished);
        page->chooseBook(QStringLiteral("pb-si"));
        page->reload(); // the general book again, while the named one's rows are on their way
        QTRY_VERIFY_WITH_TIMEOUT(done.count() == 2, 15000);
        QCOMPARE(page->currentBookId(), QStringLiteral("default"));
        QVERIFY(pbRow(*page, QStringLiteral("sku-coca")).value("saleTone").toString() == QStringLiteral("bold"));
        for (const Json &row : page->rowRecords())
            QVERIFY(!row.contains("book_price"));

        sandbox::scriptReply("GET", kPbRows, js(R"({"error": "Máy chủ bận"})"), 0, 503);
        page->chooseBook(QStringLiteral("pb-si"));
        QTRY_VERIFY_WITH_TIMEOUT(done.count() == 3 && !page->loading(), 10000);
        QCOMPARE(page->currentBookId(), QStringLiteral("default"));
        QCOMPARE(page->errorText(), QStringLiteral("Máy chủ bận"));
        QVERIFY(page->loaded());
        QCOMPARE(page->bookName(), QStringLiteral("Giá chung"));
    }

    // A book missing from a fresh list: the page falls back to the general price and shows its rows,
    // not those fetched for the missing book.
    void missingBookFallsBack()
    {
        sandbox::scriptReply("GET", kPbRows, js(R"([{"id": "sku-coca", "name": "Coca", "price": 1, "book_price": 1}])"));
        auto page = openPage(QStringLiteral("pb-gone"));
        QTRY_COMPARE_WITH_TIMEOUT(page->rows()->count(), 16, 10000);
        QCOMPARE(page->currentBookId(), QStringLiteral("default"));
        for (const Json &row : page->rowRecords())
            QVERIFY(!row.contains("book_price"));
    }

    // A named book: its own price set (the dialog starts empty for a SKU without one), then cleared.
    void namedBookEntry()
    {
        auto page = openPage(QStringLiteral("pb-si"));
        QSignalSpy saved(page.get(), &PriceBookPageState::priceSaved);
        m_dialogs->script(WarehousePriceBookPriceDialogState::kKey, pbType(QStringLiteral("70.000")));
        page->editPrice(QStringLiteral("sku-tui-vai"));
        page->editPrice(QStringLiteral("sku-tui-vai"));
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 10000);
        QVERIFY(saved.first().first().toBool());
        QCOMPARE(m_dialogs->asked.size(), 1);
        const QVariantMap seed = m_dialogs->asked.first().state;
        QCOMPARE(seed.value("priceText").toString(), QString());
        QCOMPARE(seed.value("named").toBool(), true);
        QCOMPARE(seed.value("priceLabel").toString(), QStringLiteral("Giá trong \"Giá sỉ\" (đã gồm VAT)"));
        QCOMPARE(qstr(sandbox::bodyOf(sandbox::logged("POST", kPbEntry).first()).dump()),
                 QStringLiteral(R"({"book_id":"pb-si","sku_id":"sku-tui-vai","price":70000,"version":0})"));
        QCOMPARE(pbRow(*page, QStringLiteral("sku-tui-vai")).value("saleTone").toString(), QStringLiteral("accent"));
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã cập nhật giá"));

        m_dialogs->script(WarehousePriceBookPriceDialogState::kKey, pbType(QString()));
        page->editPrice(QStringLiteral("sku-tui-vai"));
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 2, 10000);
        QCOMPARE(m_dialogs->asked.last().state.value("priceText").toString(), QStringLiteral("70000"));
        const Json cleared = sandbox::bodyOf(sandbox::logged("POST", kPbEntry).last());
        QVERIFY(cleared["price"].is_null());
        QCOMPARE(cleared["version"], Json(1));
        QCOMPARE(pbRow(*page, QStringLiteral("sku-tui-vai")).value("saleText").toString(), Fmt::money(79000));
        QCOMPARE(pbRow(*page, QStringLiteral("sku-tui-vai")).value("saleTone").toString(), QStringLiteral("grey"));
    }

    // The general book: 500 before 8 % sells at 540; the switch off is what the next dialog shows. A KCT
    // SKU starts with an empty VAT and stays KCT whatever its price becomes.
    void generalPriceAndKct()
    {
        auto page = openPage();
        QSignalSpy saved(page.get(), &PriceBookPageState::priceSaved);
        m_dialogs->script(WarehousePriceBookPriceDialogState::kKey, pbType(QStringLiteral("500"), QStringLiteral("8"), false));
        page->editPrice(QStringLiteral("sku-coca"));
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 10000);
        QCOMPARE(m_dialogs->asked.first().state.value("vatText").toString(), QStringLiteral("8"));
        QCOMPARE(qstr(sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/skus/sku-coca/update")).first()).dump()),
                 QStringLiteral(R"({"price":500,"vat":8,"price_includes_vat":false,"version":1})"));
        QCOMPARE(pbRow(*page, QStringLiteral("sku-coca")).value("saleText").toString(), Fmt::money(540));
        m_dialogs->dismiss(WarehousePriceBookPriceDialogState::kKey);
        page->editPrice(QStringLiteral("sku-coca"));
        QTRY_COMPARE(m_dialogs->asked.size(), 2);
        QCOMPARE(m_dialogs->asked.last().state.value("includesVat").toBool(), false);
        QTRY_VERIFY(!page->savingPrice());

        // Not subject to VAT: set through the dialog by emptying the field, then a price change keeps it.
        m_dialogs->script(WarehousePriceBookPriceDialogState::kKey, pbType(QStringLiteral("12000"), QString(), true));
        page->editPrice(QStringLiteral("sku-nuoc-suoi"));
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 2, 10000);
        QCOMPARE(pbRow(*page, QStringLiteral("sku-nuoc-suoi")).value("vatText").toString(), QStringLiteral("KCT"));
        m_dialogs->script(WarehousePriceBookPriceDialogState::kKey, pbType(QStringLiteral("13000")));
        page->editPrice(QStringLiteral("sku-nuoc-suoi"));
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 3, 10000);
        QCOMPARE(m_dialogs->asked.last().state.value("vatText").toString(), QString());
        QVERIFY(sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/skus/sku-nuoc-suoi/update")).last())["vat"].is_null());
        const Json stored = runTask(m_api->warehouse().getPriceBook(QStringLiteral("default")));
        for (const Json &row : stored) {
            if (row["id"] == "sku-nuoc-suoi") {
                QVERIFY(row["vat"].is_null());
                QCOMPARE(row["price"], Json(13000));
            }
        }
    }

    // A price that cannot be read keeps the dialog open with a message and sends nothing.
    void unreadablePriceRefused()
    {
        auto page = openPage(QStringLiteral("pb-si"));
        QString shown;
        m_dialogs->script(WarehousePriceBookPriceDialogState::kKey, [&shown](DialogState &state) {
            auto &d = static_cast<WarehousePriceBookPriceDialogState &>(state);
            d.editPrice(QStringLiteral("mười nghìn"));
            d.confirm();
            shown = d.errorText();
            QVERIFY(!d.done());
            d.cancel();
        });
        page->editPrice(QStringLiteral("sku-coca"));
        QTRY_VERIFY(!page->savingPrice());
        QCOMPARE(shown, QStringLiteral("Giá không hợp lệ"));
        QVERIFY(sandbox::logged("POST", kPbEntry).isEmpty());
    }

    // The reply of a price change is lost: pressed again, the change is sent again first under its key
    // and found saved; corrected before the press, the correction goes on from the version the lost
    // change made. Never "changed by someone else", never a typed value dropped.
    void priceReplyLost_data()
    {
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("sku");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("second"); // the price typed at the second press
        QTest::addColumn<int>("posts");
        QTest::addColumn<int>("version");   // the row's version after the second press
        QTest::newRow("book price, pressed again") << "pb-si" << "sku-coca" << kPbEntry << "12000" << 2 << 2;
        QTest::newRow("book price, corrected") << "pb-si" << "sku-coca" << kPbEntry << "12500" << 3 << 3;
        QTest::newRow("general price, corrected") << "default" << "sku-coca" << "/api/skus/sku-coca/update" << "16500" << 3 << 3;
    }
    void priceReplyLost()
    {
        QFETCH(QString, book);
        QFETCH(QString, sku);
        QFETCH(QString, path);
        QFETCH(QString, second);
        QFETCH(int, posts);
        QFETCH(int, version);
        auto page = openPage(book);
        sandbox::script(Json{{"method", "POST"}, {"path", sstr(path)}, {"drop_reply", true}});
        QSignalSpy saved(page.get(), &PriceBookPageState::priceSaved);
        m_dialogs->script(WarehousePriceBookPriceDialogState::kKey, pbType(QStringLiteral("12000")));
        page->editPrice(sku);
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 20000);
        QVERIFY(!saved.last().first().toBool());
        QVERIFY(m_shell->messenger().title().startsWith(QStringLiteral("Chưa rõ giá đã lưu chưa")));
        m_dialogs->script(WarehousePriceBookPriceDialogState::kKey, pbType(second));
        page->editPrice(sku);
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 2, 20000);
        QVERIFY(saved.last().first().toBool());
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã cập nhật giá"));
        QCOMPARE(pbRow(*page, sku).value("saleText").toString(), Fmt::money(second.toDouble()));
        const QList<Json> sent = sandbox::logged("POST", path);
        QCOMPARE(sent.size(), qsizetype(posts));
        QCOMPARE(sent.at(1)["headers"]["idempotency-key"], sent.at(0)["headers"]["idempotency-key"]);
        QCOMPARE(sandbox::bodyOf(sent.at(1)), sandbox::bodyOf(sent.at(0)));
        if (posts == 3) {
            QVERIFY(sent.at(2)["headers"]["idempotency-key"] != sent.at(0)["headers"]["idempotency-key"]);
            QCOMPARE(sandbox::bodyOf(sent.at(2))["version"], Json(sandbox::bodyOf(sent.at(0))["version"].get<int>() + 1));
        }
        QCOMPARE(page->rowById(sku)->value("version", 0), version);
    }

    // Another device changed the price since this page read it: nothing is overwritten unseen. The line
    // shows theirs and the dialog opens again with the price this person typed, saying what the other
    // set; saving it goes on from theirs, leaving it keeps theirs.
    void secondDeviceNotOverwritten()
    {
        auto page = openPage(QStringLiteral("pb-si"));
        runTask(m_api->warehouse().setPriceBookEntry(QStringLiteral("pb-si"), 12500, QStringLiteral("sku-coca"), Json(1)));
        QSignalSpy saved(page.get(), &PriceBookPageState::priceSaved);
        m_dialogs->script(WarehousePriceBookPriceDialogState::kKey, pbType(QStringLiteral("12000")));
        QString note, kept;
        m_dialogs->script(WarehousePriceBookPriceDialogState::kKey, [&](DialogState &state) {
            auto &d = static_cast<WarehousePriceBookPriceDialogState &>(state);
            note = d.errorText();
            kept = d.priceText();
            d.confirm();
        });
        page->editPrice(QStringLiteral("sku-coca"));
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 10000);
        QVERIFY(saved.first().first().toBool());
        QCOMPARE(note, QStringLiteral("Người khác vừa đổi giá này thành %1. Giá bạn nhập vẫn còn: bấm Lưu giá để ghi đè, hoặc Hủy để giữ giá của họ.")
                           .arg(Fmt::money(12500)));
        QCOMPARE(kept, QStringLiteral("12000"));
        QCOMPARE(pbRow(*page, QStringLiteral("sku-coca")).value("saleText").toString(), Fmt::money(12000));
        // The other device's change, this page's refused one, and this page's onto theirs.
        const QList<Json> sent = sandbox::logged("POST", kPbEntry);
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sandbox::bodyOf(sent.at(1))["version"], Json(1));
        QCOMPARE(sandbox::bodyOf(sent.at(2))["version"], Json(2));

        // Again from a stale read, and this time the dialog is left: theirs stays, on screen too.
        runTask(m_api->warehouse().setPriceBookEntry(QStringLiteral("pb-si"), 11000, QStringLiteral("sku-coca"), Json(3)));
        m_dialogs->script(WarehousePriceBookPriceDialogState::kKey, pbType(QStringLiteral("10000")));
        m_dialogs->dismiss(WarehousePriceBookPriceDialogState::kKey);
        page->editPrice(QStringLiteral("sku-coca"));
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 2, 10000);
        QVERIFY(!saved.last().first().toBool());
        QCOMPARE(pbRow(*page, QStringLiteral("sku-coca")).value("saleText").toString(), Fmt::money(11000));
        QVERIFY(!page->savingPrice());
    }
};

QTEST_MAIN(TestPriceBookPageState)
#include "tst_price_book_page_state.moc"
