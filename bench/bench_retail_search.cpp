// The retail counter's search over 5,000 loaded products, as a cashier types it: the first key over
// every row, then the keys after it.
#include "retail_rules.h"

#include <benchmark/benchmark.h>

namespace {

// The shop the grid bench loads: eight kinds of product over eight categories.
QList<Sku> benchRetailSkus(int count)
{
    const char *const words[] = {"Bánh quy", "Kẹo dừa", "Trà túi lọc", "Cà phê gói", "Nước suối", "Mì ly", "Hạt điều", "Khô bò"};
    QList<Sku> out;
    for (int n = 1; n <= count; ++n) {
        Sku s;
        s.id = QStringLiteral("sku-sp%1").arg(n);
        s.barcode = QString::number(8938000000000LL + n);
        s.name = QString::fromUtf8(words[n % 8]) + QStringLiteral(" SP%1").arg(n, 4, 10, QLatin1Char('0'));
        s.category = QStringLiteral("Nhóm %1").arg(n % 8 + 1);
        s.unit = QStringLiteral("gói");
        out.append(s);
    }
    return out;
}

// Arg 0: every key searches every loaded row. Arg 1: as the counter searches its loaded rows (a key
// typed onto the last searches the rows that kept).
void searchKeys(benchmark::State &state, const QStringList &keys)
{
    const QList<Sku> loaded = benchRetailSkus(5000);
    const bool asTyped = state.range(0) != 0;
    RetailRules::SkuSearchIndex index;
    // Page by page, as the counter loads them.
    for (qsizetype start = 0; start < loaded.size(); start += 40)
        index.appendRows(loaded.mid(start, 40));
    for (auto _ : state) {
        index.filter(QString());
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (!asTyped)
                index.filter(QString());
            benchmark::DoNotOptimize(index.filter(keys[i]));
        }
    }
}

// The first key: every row, either way.
void BM_retailSearchFirstKey5000(benchmark::State &state) { searchKeys(state, {QStringLiteral("k")}); }
BENCHMARK(BM_retailSearchFirstKey5000)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_retailSearchTyped5000(benchmark::State &state)
{
    QStringList keys;
    const QString text = QStringLiteral("keo dua sp49");
    for (qsizetype i = 1; i <= text.size(); ++i)
        keys << text.left(i);
    searchKeys(state, keys);
}
BENCHMARK(BM_retailSearchTyped5000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
