// The item picker over a menu of 5,000 dishes: building the tile model page by page (rows read the
// way the grid's delegates read them), the local search over the whole menu, and one retail page.
#include "menu_tile_list_model.h"
#include "utils/json.h"

#include <benchmark/benchmark.h>

namespace {

const char *const kBenchDishWords[] = {"Cà phê", "Trà", "Bánh mì", "Phở", "Bún", "Cơm", "Sinh tố", "Nước ép",
                                       "Gỏi", "Lẩu"};
const char *const kBenchDishTails[] = {"sữa đá", "đào cam sả", "bò tái", "gà nướng", "hải sản", "chay",
                                       "trân châu", "muối", "đặc biệt", "dừa"};

// 5,000 menu rows as the server sends them, with options, pictures and translations.
Json benchMenu(int count)
{
    Json items = Json::array();
    for (int i = 0; i < count; ++i) {
        const std::string name = std::string(kBenchDishWords[i % 10]) + " " + kBenchDishTails[(i / 10) % 10] + " "
            + std::to_string(i);
        Json mods = Json::array();
        mods.push_back(Json{{"name", "Size L"}, {"price", 5000}, {"group", "Size"}});
        mods.push_back(Json{{"name", "Thêm topping"}, {"price", 7000}, {"group", "Thêm"}});
        Json row = Json::object();
        row["id"] = "m-" + std::to_string(i);
        row["code"] = "M" + std::to_string(i);
        row["name"] = name;
        row["description"] = "Món số " + std::to_string(i) + " của thực đơn";
        row["sale_price"] = 25000 + (i % 40) * 1000;
        row["category_id"] = "cat-" + std::to_string(i % 12);
        row["image_url"] = "/assets/menu/m-" + std::to_string(i) + ".png";
        row["modifiers"] = mods;
        row["available"] = i % 17 != 0;
        row["availability_reason"] = i % 17 != 0 ? Json(nullptr) : Json("manual");
        row["translations"] = Json{{"en", Json{{"name", "Dish " + std::to_string(i)}, {"description", ""}}}};
        items.push_back(row);
    }
    return Json{{"items", items}};
}

const Json &benchMenu5000()
{
    static const Json menu = benchMenu(5000);
    return menu;
}

// Every page of 40 parsed and appended, then every row read as the delegates read it.
void BM_menuPickerModel5000(benchmark::State &state)
{
    const Json &menu = benchMenu5000();
    const Json &rows = menu["items"];
    for (auto _ : state) {
        MenuTileListModel model;
        model.setServerUrl(QStringLiteral("http://127.0.0.1:8080"));
        for (std::size_t start = 0; start < rows.size(); start += MenuPickerRules::kPageSize) {
            Json page = Json::object();
            Json slice = Json::array();
            for (std::size_t i = start; i < std::min(rows.size(), start + MenuPickerRules::kPageSize); ++i)
                slice.push_back(rows[i]);
            page["items"] = std::move(slice);
            page["total"] = rows.size();
            qint64 total = 0;
            model.append(MenuPickerRules::menuPage(page, total));
        }
        for (int r = 0; r < model.rowCount(); ++r) {
            const QModelIndex index = model.index(r);
            benchmark::DoNotOptimize(model.data(index, MenuTileListModel::NameRole));
            benchmark::DoNotOptimize(model.data(index, MenuTileListModel::PriceTextRole));
            benchmark::DoNotOptimize(model.data(index, MenuTileListModel::ImageRole));
            benchmark::DoNotOptimize(model.data(index, MenuTileListModel::ReasonRole));
        }
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_menuPickerModel5000)->Unit(benchmark::kMillisecond);

// The local search (runs on a worker in the picker): fold, filter by category and text, first 40.
void BM_menuPickerLocalSearch5000(benchmark::State &state)
{
    const Json &menu = benchMenu5000();
    const std::optional<QString> category = state.range(0) ? std::optional<QString>(QStringLiteral("cat-3")) : std::nullopt;
    for (auto _ : state) {
        const QList<Json> kept = MenuPickerRules::localSearch(menu, QStringLiteral("ca phe sua"), category);
        QList<MenuItem> tiles;
        for (qsizetype i = 0; i < kept.size() && i < MenuPickerRules::kPageSize; ++i)
            tiles.append(MenuItem::fromJson(kept[i]));
        benchmark::DoNotOptimize(tiles);
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_menuPickerLocalSearch5000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
