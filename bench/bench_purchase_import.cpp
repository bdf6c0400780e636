// The worker's share of a supplier's spreadsheet of 10,000 rows (the stock bench's file, written by
// openpyxl): the workbook read, the rows as texts the importers take, and the purchase lines planned
// from them against 500 products.
#include "delivery_sheet.h"
#include "purchase_import_rules.h"
#include "screens/warehouse/kv_excel.h"
#include "utils/xlsx_reader.h"
#include "utils/zip_archive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QByteArray &deliverySheet()
{
    static const QByteArray bytes = [] {
        QTemporaryDir dir;
        const QString path = writeDeliverySheet(QDir(dir.path()));
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            qFatal("no sheet");
        return f.readAll();
    }();
    return bytes;
}

// The 500 products the sandbox adds for the benchmarks, as the form holds them.
Json products()
{
    static const char *words[] = {"Bánh quy", "Kẹo dừa", "Trà túi lọc", "Cà phê gói", "Nước suối", "Mì ly", "Hạt điều", "Khô bò"};
    Json items = Json::array();
    for (int n = 1; n <= 500; ++n) {
        const std::string code = QStringLiteral("SP%1").arg(n, 4, 10, QLatin1Char('0')).toStdString();
        Json s = Json::object();
        s["id"] = "sku-sp" + std::to_string(n);
        s["barcode"] = std::to_string(8938000000000ll + n);
        s["name"] = std::string(words[n % 8]) + " " + code;
        s["emoji"] = "📦";
        s["price"] = 10000 + (n % 50) * 1000;
        s["vat"] = 8;
        s["stock"] = n % 23 == 0 ? 0 : 5 + n % 40;
        s["unit"] = "gói";
        s["category"] = "Nhóm " + std::to_string(n % 8 + 1);
        s["warehouse_id"] = "wh-sala";
        s["track_lot"] = false;
        s["expiry_required"] = false;
        s["description"] = "";
        s["channels"] = Json::array({"retail", "fnb_retail"});
        items.push_back(std::move(s));
    }
    return items;
}

void BM_xlsxRead10k(benchmark::State &state)
{
    const QByteArray &bytes = deliverySheet();
    for (auto _ : state) {
        const XlsxWorkbook book = XlsxWorkbook::fromBytes(bytes);
        benchmark::DoNotOptimize(book.sheet(0));
    }
}
BENCHMARK(BM_xlsxRead10k)->Unit(benchmark::kMillisecond);

// The same sheet with a comment, which only the guarded reading takes: the yardstick of the plain one.
void BM_xlsxRead10kGuarded(benchmark::State &state)
{
    ZipArchive zip = ZipArchive::fromBytes(deliverySheet());
    QByteArray sheet = *zip.entry(QStringLiteral("xl/worksheets/sheet1.xml"));
    sheet.replace("<sheetData>", "<sheetData><!-- -->");
    zip.setEntry(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
    const QByteArray bytes = zip.toBytes();
    for (auto _ : state) {
        const XlsxWorkbook book = XlsxWorkbook::fromBytes(bytes);
        benchmark::DoNotOptimize(book.sheet(0));
    }
}
BENCHMARK(BM_xlsxRead10kGuarded)->Unit(benchmark::kMillisecond);

void BM_spreadsheetData10k(benchmark::State &state)
{
    const QByteArray &bytes = deliverySheet();
    for (auto _ : state)
        benchmark::DoNotOptimize(kvSpreadsheetDataFromBytes(bytes, QStringLiteral("PhieuGiao10000.xlsx")));
}
BENCHMARK(BM_spreadsheetData10k)->Unit(benchmark::kMillisecond);

void BM_purchasePlan10k(benchmark::State &state)
{
    const KvSpreadsheetData data = kvSpreadsheetDataFromBytes(deliverySheet(), QStringLiteral("PhieuGiao10000.xlsx"));
    const Json items = products();
    for (auto _ : state) {
        PurchaseImportPlan plan = purchasePlanImport(purchaseReadImportRows(data, items), false, QStringLiteral("sku"));
        benchmark::DoNotOptimize(plan.groups.size());
    }
}
BENCHMARK(BM_purchasePlan10k)->Unit(benchmark::kMillisecond);

} // namespace
