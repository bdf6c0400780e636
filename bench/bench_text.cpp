// translate hit and miss, foldSearch, and one searchMatchesAny pass over 50,000 catalogue items.
#include "l10n.h"
#include "utils/search.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

const QString kHit = QStringLiteral("Vui lòng kiểm tra server/máy in rồi thử lại");
// Not in the table: pays for the phrase pass.
const QString kMiss = QStringLiteral("Không tải được danh sách món của bàn 12 sau 30 giây");

void BM_translateHit(benchmark::State &state)
{
    // The locale is set ahead of the timed loop, so its cost is not measured. It outlasts the
    // benchmark, which is why each translate benchmark sets its own and does not depend on run
    // order or filters.
    L10n::setLocale(QStringLiteral("en"));
    for (auto _ : state)
        benchmark::DoNotOptimize(L10n::translate(kHit));
}
BENCHMARK(BM_translateHit);

void BM_translateMiss(benchmark::State &state)
{
    L10n::setLocale(QStringLiteral("en"));
    for (auto _ : state)
        benchmark::DoNotOptimize(L10n::translate(kMiss));
}
BENCHMARK(BM_translateMiss);

void BM_translateVietnamese(benchmark::State &state)
{
    // Uses the same string as the English miss, so the two timings differ only by locale.
    L10n::setLocale(QStringLiteral("vi"));
    for (auto _ : state)
        benchmark::DoNotOptimize(L10n::translate(kMiss));
}
BENCHMARK(BM_translateVietnamese);

void BM_foldSearch(benchmark::State &state)
{
    // Combines outer and doubled spaces, mixed case, diacritics and a non-ASCII dash. Building the
    // QVariant here keeps its construction out of the timing.
    const QVariant name(QStringLiteral("  Cà PHÊ Sữa Đá  đặc biệt size L — Trà đào cam sả  "));
    for (auto _ : state)
        benchmark::DoNotOptimize(foldSearch(name));
}
BENCHMARK(BM_foldSearch);

void BM_foldSearchAscii(benchmark::State &state)
{
    const QVariant code(QStringLiteral("SKU-8935049501234-COCA-330ML"));
    for (auto _ : state)
        benchmark::DoNotOptimize(foldSearch(code));
}
BENCHMARK(BM_foldSearchAscii);

struct Item
{
    QStringList fields;
};

QList<Item> catalogue(int n)
{
    static const char16_t *const words[] = {u"Cà phê", u"Sữa", u"Đá", u"Trà", u"Đào", u"Cam", u"Sả",
                                            u"Bánh mì", u"Thịt", u"Nướng", u"Gà", u"Bò", u"Lúa mạch",
                                            u"Nước", u"Chanh", u"Dừa", u"Xoài", u"Sinh tố", u"Hạt điều"};
    // The fixed seed yields the same catalogue on every run, keeping timings and hit counts
    // comparable. Adding or reordering draws changes the data.
    QRandomGenerator rng(42);
    QList<Item> items;
    items.reserve(n);
    for (int i = 0; i < n; ++i) {
        QString name;
        // bounded(3) yields 0 to 2, so a name has 2 to 4 words; draws are independent, so a word
        // can repeat.
        const int count = 2 + int(rng.bounded(3));
        for (int w = 0; w < count; ++w) {
            if (w)
                name += u' ';
            name += QString::fromUtf16(words[rng.bounded(int(std::size(words)))]);
        }
        // The index is zero-padded to six digits, so i = 42 gives SKU000042. The random number is
        // not padded, so that field varies in length.
        items.append({{name, QStringLiteral("SKU%1").arg(i, 6, 10, QLatin1Char('0')),
                       QStringLiteral("893%1").arg(rng.bounded(1000000000))}});
    }
    return items;
}

void BM_searchMatchesAny50k(benchmark::State &state)
{
    const QList<Item> items = catalogue(50000);
    const QString query = QStringLiteral("ca phe da");
    qint64 hits = 0;
    for (auto _ : state) {
        // Restarting at zero makes the counter report the matches of one pass, however many
        // iterations run.
        hits = 0;
        for (const Item &item : items)
            hits += searchMatchesAny(item.fields, query) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = double(hits);
    // Counts items rather than passes, so the reported rate is items per second.
    state.SetItemsProcessed(state.iterations() * items.size());
}
BENCHMARK(BM_searchMatchesAny50k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt takes argc by reference and strips the options it recognises, so Initialize parses what
    // remains.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
