// The online SKU picker over 5,000 retail SKUs: what one keystroke costs on the UI thread (the folded
// filter over name, id, code and barcode, stopping at 60 matches, and the 60 lines handed to the
// list), for a query that fills the list early, one that scans everything and finds a few, and one
// that finds nothing. The budget is a frame (16 ms) a keystroke.
#include "online_links_rules.h"
#include "ui/map_rows_model.h"
#include "utils/json.h"

#include <benchmark/benchmark.h>

namespace {

const char *const kBenchSkuWords[] = {"Cà phê hạt", "Trà ô long", "Bánh quy bơ", "Ly giữ nhiệt", "Phin nhôm",
                                      "Túi vải", "Mật ong rừng", "Hạt điều rang", "Sữa đặc", "Bột cacao"};
const char *const kBenchSkuTails[] = {"250g", "500g", "hộp quà", "loại đặc biệt", "Đà Lạt",
                                      "Buôn Ma Thuột", "túi zip", "combo 3", "mẫu mới", "1kg"};

// 5,000 SKUs as the server's page sends them; every 50th is a marketplace connector's own.
Json benchSkuPage(int count)
{
    Json items = Json::array();
    for (int i = 0; i < count; ++i) {
        Json row = Json::object();
        row["id"] = (i % 50 == 49 ? "shp_" : "sku-") + std::to_string(i);
        row["barcode"] = "8936" + std::to_string(100000000 + i * 7);
        row["code"] = "SP" + std::to_string(10000 + i);
        row["name"] = std::string(kBenchSkuWords[i % 10]) + " " + kBenchSkuTails[(i / 10) % 10] + " " + std::to_string(i);
        row["image"] = "/assets/skus/sku-" + std::to_string(i) + ".png";
        row["price"] = 25000 + (i % 40) * 1000;
        row["stock"] = (i % 13) * 1.5;
        row["unit"] = "gói";
        row["category"] = "Nhóm " + std::to_string(i % 12);
        row["channels"] = Json::array({"retail"});
        items.push_back(row);
    }
    return Json{{"items", items}, {"total", count}};
}

const OnlineLinksRules::SkuFilter &benchSkuFilter()
{
    static const OnlineLinksRules::SkuFilter filter = [] {
        OnlineLinksRules::SkuFilter f;
        f.setSkus(benchSkuPage(5000));
        return f;
    }();
    return filter;
}

const char *const kBenchPickerQueries[] = {
    "ca phe",            // fills 60 lines within the first few hundred SKUs
    "mat ong 1kg 49",    // scans all 5,000 for a handful
    "khong co mat hang", // scans all 5,000, finds nothing
};

// One keystroke: filter, build the lines, hand them to the list.
void BM_onlineSkuPickerKeystroke5000(benchmark::State &state)
{
    const OnlineLinksRules::SkuFilter &filter = benchSkuFilter();
    const QString query = QString::fromUtf8(kBenchPickerQueries[state.range(0)]);
    const QString server = QStringLiteral("http://127.0.0.1:8080");
    MapRowsModel lines({"name", "subtitle", "priceText", "image"});
    for (auto _ : state) {
        const QList<int> matched = filter.match(query);
        lines.replaceAll(OnlineLinksRules::pickerLines(filter, matched, server));
        benchmark::DoNotOptimize(lines.count());
    }
    state.SetLabel(kBenchPickerQueries[state.range(0)]);
}
BENCHMARK(BM_onlineSkuPickerKeystroke5000)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Once per opening: the reply's 5,000 SKUs sorted out and folded.
void BM_onlineSkuPickerLoad5000(benchmark::State &state)
{
    const Json page = benchSkuPage(5000);
    for (auto _ : state) {
        OnlineLinksRules::SkuFilter filter;
        filter.setSkus(page);
        benchmark::DoNotOptimize(filter.skus().size());
    }
}
BENCHMARK(BM_onlineSkuPickerLoad5000)->Unit(benchmark::kMillisecond);

} // namespace
