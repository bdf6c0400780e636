// Figures of a large shop's stock against a local sandbox (offscreen, software rendering, as in CI),
// each over several runs on a fresh sandbox, with the window redrawing without pause so that the
// longest gap between frames is the longest stretch the UI thread was away:
//  - open: the warehouse's stock list of 5,000, 20,000 and 50,000 products opened (the page made, then its
//    lists read and their rows shown) and opened again: the UI thread's longest event once the page is
//    made, the longest frame gap, and the time to the first frame that paints the rows;
//  - import: a supplier's spreadsheet of 10,000 rows (written by openpyxl: 500 products of the
//    warehouse by their barcode, each in about 20 rows with its own batches, and a row in 97 with a
//    code of the supplier's own) read into a new purchase receipt through the form's file button, as
//    the person meets it: from the file chosen to the frame that shows the table's first rows and the
//    closing message; the whole import's time and the longest frame gap meanwhile, the first run of
//    the program (its views made for the first time) apart from the later ones;
//  - search: the warehouse's stock list over 50,000 products searched as typed, without diacritics
//    ("banh quy sp4"), a key at a time: each key's work on the UI thread (the field's edit, the
//    filter, the model), the time from the key to the first frame that shows its rows, and the
//    longest frame gap after it;
//  - paging: the same list paged down a screen a frame to its end, stepped from inside the running
//    event loop as the wheel would; the longest frame gap and the gaps over 16 ms.
// The longest gaps of the import and the paging are split into the UI thread's own work (its CPU
// time) and its wait for a core while another thread had it (the machine's share, not the view's),
// with the most work the UI thread did between two frames.
// The sandbox stands in for a server on another machine: it runs on cores of its own at normal
// priority, the last quarter of the allowed cores or those of --server-cpus LIST (e.g. 6,7 or 2-3),
// the program on the others (bench_machine.h); the load and the cores are printed at the start and end.
//  - transfer: a transfer sheet of 10,000 rows over the same 500 products read into a new transfer
//    form of the warehouse screen the same way, measured the same way;
//  - lists: the purchase receipts (the purchasing screen) and the customers (the contacts screen) opened
//    with 5,000 and 20,000 of them, measured as the stock list's open;
// Built, not run by ctest:  build/bench/tillora_bench_stock [--runs N] [--only open,lists,import,transfer,search,paging] [--open-counts 5000,20000,50000]
//                           [--list-counts 5000,20000] [--lists purchases,customers] [--trace]
//                           [--server-cpus LIST]
// (--trace: what the UI thread did in each run's longest frame gaps and its busiest)
#include "bootstrap.h"
#include "contacts_screen_state.h"
#include "platform/machine_interfaces.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "delivery_sheet.h"
#include "bench_machine.h"
#include "purchase_doc_form_state.h"
#include "purchase_screen_state.h"
#include "services/black_box.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "ui/map_rows_model.h"
#include "warehouse_doc_form_page_state.h"
#include "warehouse_doc_page_state.h"
#include "warehouse_screen_state.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace {

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ms(qint64 ns) { return double(ns) / 1e6; }

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Sleeps between events as the program's own event loop does: a loop that polled without waiting
// would keep the UI thread's core busy, away from the import's worker, and count as its work.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    QTimer wake; // looks again at least every 5 ms, whatever the events
    wake.start(5);
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void pause(int msecs)
{
    waitUntil([] { return false; }, msecs);
}

// "median (min-max)" of a list.
QString spread(QList<double> v, int decimals = 1)
{
    if (v.isEmpty())
        return QStringLiteral("-");
    std::sort(v.begin(), v.end());
    return QStringLiteral("%1 (%2-%3)").arg(v[v.size() / 2], 0, 'f', decimals).arg(v.first(), 0, 'f', decimals).arg(v.last(), 0, 'f', decimals);
}

// The calling thread's CPU time in ms.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// How long the calling thread has waited for a core while ready to run, in ms (the kernel's
// schedstat: "<on cpu ns> <run queue ns> <slices>"); 0 where the kernel does not keep it.
double threadRunQueueMs()
{
    static thread_local const int fd = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    char buf[128] = {};
    long long onCpu = 0, waited = 0;
    if (fd >= 0 && pread(fd, buf, sizeof buf - 1, 0) > 0 && std::sscanf(buf, "%lld %lld", &onCpu, &waited) == 2)
        return double(waited) / 1e6;
    return 0;
}

// Where a frame gap's time went: the UI thread's own work (its CPU time) and its wait for a core
// (ready, but another thread ran there); the rest it was idle or blocked (the platform's 5 ms update
// timer between frames, a lock).
struct GapSplit {
    double gap = 0, work = 0, waited = 0;
};

// Every frame's swap; the next one is asked for as soon as one is out, so a busy UI thread shows as
// a long gap.
class SwapLog : public QObject
{
public:
    explicit SwapLog(QQuickWindow *window) : m_window(window)
    {
        connect(window, &QQuickWindow::frameSwapped, this, [this] {
            m_swaps.append(nowNs());
            m_cpu.append(threadCpuMs());
            m_waited.append(threadRunQueueMs());
            QTimer::singleShot(0, m_window, [this] { m_window->update(); });
        });
        window->update();
    }
    qsizetype count() const { return m_swaps.size(); }
    const QList<qint64> &swaps() const { return m_swaps; }
    qint64 last() const { return m_swaps.isEmpty() ? 0 : m_swaps.last(); }
    // The median gap between swaps from swap `first` on.
    double medianGapSince(qsizetype first) const
    {
        QList<double> gaps;
        for (qsizetype i = std::max<qsizetype>(1, first); i < m_swaps.size(); ++i)
            gaps << ms(m_swaps[i] - m_swaps[i - 1]);
        if (gaps.isEmpty())
            return 0;
        std::sort(gaps.begin(), gaps.end());
        return gaps[gaps.size() / 2];
    }
    // When the first frame from `ns` on was out (0 when none yet).
    qint64 firstFrom(qint64 ns) const
    {
        const auto it = std::lower_bound(m_swaps.cbegin(), m_swaps.cend(), ns);
        return it == m_swaps.cend() ? 0 : *it;
    }
    // The longest gap between swaps from swap `first` on, and how many were over 16 ms.
    std::pair<double, int> gapsSince(qsizetype first) const
    {
        double longest = 0;
        int over = 0;
        for (qsizetype i = std::max<qsizetype>(1, first); i < m_swaps.size(); ++i) {
            const double gap = ms(m_swaps[i] - m_swaps[i - 1]);
            longest = std::max(longest, gap);
            over += gap > 16.0;
        }
        return {longest, over};
    }

    // The gap that ended at swap `i` (> 0), split.
    GapSplit split(qsizetype i) const
    {
        return {ms(m_swaps[i] - m_swaps[i - 1]), m_cpu[i] - m_cpu[i - 1], m_waited[i] - m_waited[i - 1]};
    }
    // The longest gap from swap `first` on, split; and the most work the UI thread did in one gap.
    std::pair<GapSplit, double> splitSince(qsizetype first) const
    {
        GapSplit worst;
        double mostWork = 0;
        for (qsizetype i = std::max<qsizetype>(1, first); i < m_swaps.size(); ++i) {
            const GapSplit gap = split(i);
            if (gap.gap > worst.gap)
                worst = gap;
            mostWork = std::max(mostWork, gap.work);
        }
        return {worst, mostWork};
    }

private:
    QQuickWindow *m_window;
    QList<qint64> m_swaps;
    QList<double> m_cpu, m_waited; // the UI thread's CPU and run-queue wait at each swap, ms
};

// A fresh sandbox on cores of its own (bench_machine.h).
void resetSandbox()
{
    bench::resetSandbox();
}

void postControl(const QString &path, const Json &body)
{
    const sandbox::Reply reply = sandbox::request("POST", path, body);
    if (reply.status != 200)
        qFatal("%s answered %d: %s", qPrintable(path), reply.status, reply.body.constData());
}

// `count` more products in Kho Sala (the sandbox adds at most 20,000 a call).
void addProducts(int count)
{
    for (int left = count; left > 0; left -= 20000)
        postControl(QStringLiteral("/__sandbox/skus/add"), {{"count", std::min(left, 20000)}});
}

std::unique_ptr<ViewHarness> keeperView()
{
    auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), QSize(1366, 768));
    AuthProvider *session = view->scope().auth();
    runTask(session->loaded());
    runTask(session->login(QStringLiteral("kho.nam"), QStringLiteral("7531"), QStringLiteral("sala")));
    return view;
}

class BenchFilePicker : public FileDialogs
{
public:
    explicit BenchFilePicker(QString path) : m_path(std::move(path)) {}
    QCoro::Task<std::optional<QString>> pickOne(QString, QList<FileFilter>) override { co_return m_path; }

private:
    QString m_path;
};

// ---- --trace: what the UI thread did in a run's longest frame gaps: its events over 0.3 ms (the
// receiver's class and the event's type) and the steps of the frame (animations and polish done,
// synchronised, rendered), in ms from the gap's start.
struct TraceEvent {
    qint64 start, end;
    QByteArray what;
};
QList<TraceEvent> g_trace;
bool g_tracing = false;
int g_depth = 0;
// While watched, the UI thread's longest event and what it was.
bool g_watching = false;
TraceEvent g_longestEvent{0, 0, {}};

class TracingApp : public QGuiApplication
{
public:
    using QGuiApplication::QGuiApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        // Only the UI thread's outermost events: workers send theirs through here too.
        if (!(g_tracing || g_watching) || g_depth > 0 || QThread::currentThread() != thread())
            return QGuiApplication::notify(receiver, event);
        const qint64 start = nowNs();
        ++g_depth;
        const QByteArray what = QByteArray(receiver->metaObject()->className()) + '/' + receiver->objectName().toLatin1()
            + " event " + QByteArray::number(event->type());
        const bool r = QGuiApplication::notify(receiver, event);
        --g_depth;
        const qint64 end = nowNs();
        if (g_tracing && end - start > 300000)
            g_trace.append({start, end, what});
        if (g_watching && end - start > g_longestEvent.end - g_longestEvent.start)
            g_longestEvent = {start, end, what};
        return r;
    }
};

void traceMark(const char *what)
{
    if (g_tracing) {
        const qint64 t = nowNs();
        g_trace.append({t, t, QByteArray(what)});
    }
}

void traceWindow(QQuickWindow *w)
{
    QObject::connect(w, &QQuickWindow::afterAnimating, w, [] { traceMark("  afterAnimating"); }, Qt::DirectConnection);
    QObject::connect(w, &QQuickWindow::beforeSynchronizing, w, [] { traceMark("  beforeSync"); }, Qt::DirectConnection);
    QObject::connect(w, &QQuickWindow::afterSynchronizing, w, [] { traceMark("  afterSync"); }, Qt::DirectConnection);
    QObject::connect(w, &QQuickWindow::beforeRendering, w, [] { traceMark("  beforeRender"); }, Qt::DirectConnection);
    QObject::connect(w, &QQuickWindow::afterRendering, w, [] { traceMark("  afterRender"); }, Qt::DirectConnection);
}

// The `worst` longest gaps from swap `first` on and the two with the most work of the UI thread, with
// what happened in each; then the longest events.
void traceWorst(const SwapLog &log, qsizetype first, int worst)
{
    const QList<qint64> &swaps = log.swaps();
    QList<std::pair<qint64, qsizetype>> gaps;
    QList<std::pair<double, qsizetype>> work;
    for (qsizetype i = std::max<qsizetype>(1, first); i < swaps.size(); ++i) {
        gaps.append({swaps[i] - swaps[i - 1], i});
        work.append({log.split(i).work, i});
    }
    std::sort(gaps.begin(), gaps.end(), [](auto a, auto b) { return a.first > b.first; });
    std::sort(work.begin(), work.end(), [](auto a, auto b) { return a.first > b.first; });
    QList<qsizetype> shown;
    for (int k = 0; k < std::min<int>(worst, gaps.size()); ++k)
        shown << gaps[k].second;
    for (int k = 0; k < std::min<int>(2, work.size()); ++k)
        if (!shown.contains(work[k].second))
            shown << work[k].second;
    for (qsizetype k = 0; k < shown.size(); ++k) {
        const qsizetype i = shown[k];
        const qint64 from = swaps[i - 1], to = swaps[i];
        const GapSplit split = log.split(i);
        // The gap's start on the monotonic clock, to line it up with a scheduler trace (perf -k monotonic).
        // The rest the UI thread neither ran nor waited for a core: asleep in the event loop (the
        // platform's 5 ms between frames), blocked, or its core taken from the machine itself.
        say(QStringLiteral("  gap #%1: %2 ms (frame %3 at %6 s; the UI thread's work %4 ms, waiting for a core %5 ms, the rest %7 ms)")
                .arg(k + 1)
                .arg(ms(to - from), 0, 'f', 2)
                .arg(i - first)
                .arg(split.work, 0, 'f', 2)
                .arg(split.waited, 0, 'f', 2)
                .arg(double(from) / 1e9, 0, 'f', 6)
                .arg(split.gap - split.work - split.waited, 0, 'f', 2));
        for (const TraceEvent &e : g_trace) {
            if (e.end < from || e.start > to)
                continue;
            say(QStringLiteral("    +%1 %2 ms %3").arg(ms(e.start - from), 6, 'f', 2).arg(ms(e.end - e.start), 5, 'f', 2).arg(QString::fromLatin1(e.what)));
        }
    }
    QList<TraceEvent> longest;
    for (const TraceEvent &e : g_trace)
        if (e.start >= swaps.value(first - 1))
            longest << e;
    std::sort(longest.begin(), longest.end(), [](const TraceEvent &a, const TraceEvent &b) { return a.end - a.start > b.end - b.start; });
    for (const TraceEvent &e : longest.mid(0, 4))
        say(QStringLiteral("  a longest event: %1 ms %2").arg(ms(e.end - e.start), 0, 'f', 2).arg(QString::fromLatin1(e.what)));
    g_trace.clear();
}

// ---- import

struct ImportFigures {
    QList<double> whole, longest, over16, idle;
    QList<double> mostWork, longestWork, longestWaited; // the UI thread's own share (see GapSplit)
    int lines = 0;
    QString message;
};

bool shownItem(QQuickItem *item) { return item && item->isVisible() && item->width() > 0 && item->height() > 0; }

// One import into an open form, from the file pick to the frame that draws its first line: the whole
// time, the frame gaps and the UI thread's share of the longest, against the form at rest.
void measureImport(ViewHarness &view, const QString &sheet, const QString &label, const QString &firstLine,
                   const std::function<void()> &start, const std::function<int()> &lines, ImportFigures &out)
{
    Machine::setFileDialogs(std::make_shared<BenchFilePicker>(sheet));
    SwapLog swaps(view.window());
    traceWindow(view.window());
    waitUntil([&] { return swaps.count() > 20; });
    view.shell().messenger().toast(QString(), false);
    // The form at rest: the floor under any frame gap of the import.
    const qsizetype rest = swaps.count();
    waitUntil([&] { return swaps.count() > rest + 30; });
    out.idle << swaps.gapsSince(rest).first;
    const qsizetype first = swaps.count();
    const qint64 from = nowNs();
    start();
    // Shown: the closing message is out and the table's first row is on screen (looked for only then:
    // the search walks the window's items on the UI thread).
    const auto shown = [&] {
        return view.shell().messenger().title().startsWith(QStringLiteral("Đã nạp")) && shownItem(view.find(firstLine));
    };
    if (!waitUntil(shown, 600000))
        qFatal("the %s did not finish: %s", qPrintable(label), qPrintable(view.shell().messenger().title()));
    // The frame that draws them ends the import.
    const qsizetype drawn = swaps.count();
    waitUntil([&] { return swaps.count() > drawn; });
    const qint64 done = swaps.last();
    const auto [longest, over] = swaps.gapsSince(first);
    const auto [worst, mostWork] = swaps.splitSince(first);
    out.whole << ms(done - from);
    out.longest << longest;
    out.over16 << over;
    out.mostWork << mostWork;
    out.longestWork << worst.work;
    out.longestWaited << worst.waited;
    out.lines = lines();
    say(QStringLiteral("  %1 run %2: whole %3 ms, longest frame gap %4 ms (the UI thread's work %5 ms, waiting for a core %6 ms), "
                       "gaps over 16 ms %7, most work in a gap %8 ms (at rest %9 ms)")
            .arg(label)
            .arg(out.whole.size())
            .arg(ms(done - from), 0, 'f', 0)
            .arg(longest, 0, 'f', 1)
            .arg(worst.work, 0, 'f', 1)
            .arg(worst.waited, 0, 'f', 1)
            .arg(over)
            .arg(mostWork, 0, 'f', 1)
            .arg(out.idle.last(), 0, 'f', 1));
    out.message = view.shell().messenger().title();
    if (g_tracing)
        traceWorst(swaps, first, 3);
    g_trace.clear();
    Machine::setFileDialogs(nullptr);
}

void benchImport(const QString &sheet, ImportFigures &out)
{
    resetSandbox();
    addProducts(500);
    auto view = keeperView();
    const QVariantMap args{{"mode", "purchaseIn"},
                           {"warehouses", QVariantList{QVariantMap{{"id", "wh-sala"}, {"name", "Kho Sala"}, {"type", "retail"}}}},
                           {"currentWarehouseId", "wh-sala"}};
    if (!view->load(QStringLiteral("purchase/form"), args))
        qFatal("the purchase form did not load: %s", qPrintable(view->lastError()));
    auto *form = view->stateAs<PurchaseDocFormState>();
    if (!waitUntil([&] { return !form->loading() && form->items().size() >= 500; }))
        qFatal("the form's items did not load");
    measureImport(*view, sheet, QStringLiteral("import"), QStringLiteral("line_0"), [form] { form->importFile(); },
                  [form] { return int(form->docLines().size()); }, out);
}

// ---- transfer import: the same measure for a transfer form of the warehouse screen

void benchTransfer(const QString &sheet, ImportFigures &out)
{
    resetSandbox();
    addProducts(500);
    auto view = keeperView();
    if (!view->load(QStringLiteral("warehouse/docs"), QVariantMap{{"feature", "transfer"}}))
        qFatal("the transfers did not load: %s", qPrintable(view->lastError()));
    auto *screen = view->stateAs<WarehouseScreenState>();
    if (!waitUntil([&] { return screen->docPage() != nullptr; }))
        qFatal("no transfer page");
    // A new form once the warehouses are known.
    if (!waitUntil([&] { return !screen->warehouses().isEmpty() && !screen->currentWarehouseId().isEmpty(); }))
        qFatal("no warehouses");
    pause(200);
    screen->docPage()->openForm();
    if (!waitUntil([&] { return screen->docPage()->form() != nullptr; }))
        qFatal("no transfer form");
    WarehouseDocFormPageState *form = screen->docPage()->form();
    if (!form || !waitUntil([&] { return !form->loadingItems() && form->items().size() >= 500; }))
        qFatal("the form's items did not load: %d items from %s", form ? int(form->items().size()) : -1,
               form ? qPrintable(form->fromWarehouseId()) : "");
    measureImport(*view, sheet, QStringLiteral("transfer import"), QStringLiteral("docFormStock_0"), [form] { form->importFile(); },
                  [form] { return form->lineCount(); }, out);
}

// ---- search and paging

struct ListFigures {
    QList<double> keyWork, firstKeyWork, keyToFrame, keyLongest, pagedLongest, pagedOver16, pagedMedian, idleMedian;
    QList<double> pagedCpu; // the UI thread's CPU time a frame, the step's included
    QList<double> pagedMostWork, pagedLongestWork, pagedLongestWaited; // see GapSplit
    int pagedFrames = 0;
    int rows = 0;
    int found = 0;
};

std::unique_ptr<ViewHarness> bigStockList(WarehouseScreenState *&state)
{
    resetSandbox();
    addProducts(50000);
    auto view = keeperView();
    if (!view->load(QStringLiteral("warehouse")))
        qFatal("the warehouse did not load: %s", qPrintable(view->lastError()));
    state = view->stateAs<WarehouseScreenState>();
    if (!waitUntil([&] { return state->stockRows()->rowCount() >= 50000 && view->find(QStringLiteral("stockRows")); }, 180000))
        qFatal("the stock list did not load 50,000 products (%d)", state->stockRows()->rowCount());
    return view;
}

void benchSearch(ListFigures &out)
{
    WarehouseScreenState *state = nullptr;
    auto view = bigStockList(state);
    out.rows = state->stockRows()->rowCount();
    SwapLog swaps(view->window());
    waitUntil([&] { return swaps.count() > 20; });
    if (!view->type(QStringLiteral("kvToolbarSearch"), QString()))
        qFatal("no search field");
    QString typed;
    for (const QChar c : QStringLiteral("banh quy sp4")) {
        typed += c;
        const qsizetype first = swaps.count();
        const qint64 from = nowNs();
        // The key as the keyboard gives it; the field filters on each edit.
        QTest::sendKeyEvent(QTest::Click, view->window(), c == u' ' ? Qt::Key_Space : Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
        const qint64 handled = nowNs();
        if (state->searchText() != typed)
            qFatal("the key did not reach the search (%s)", qPrintable(state->searchText()));
        waitUntil([&] { return swaps.count() > first + 2; });
        out.keyWork << ms(handled - from);
        // The first key looks through every product; the later ones only through the last matches.
        if (typed.size() == 1)
            out.firstKeyWork << ms(handled - from);
        // The first frame begun after the key was handled lays out and draws its rows.
        out.keyToFrame << ms(swaps.firstFrom(handled) - from);
        out.keyLongest << swaps.gapsSince(first).first;
        pause(80);
    }
    out.found = state->stockRows()->rowCount();
}

// Pages the list a screen at a time, one step per frame, from inside a running event loop.
void pageDown(QQuickWindow *window, QQuickItem *list)
{
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, [] { qFatal("the list did not page to its end"); });
    guard.start(600000);
    const auto step = [&] {
        const double y = list->property("contentY").toDouble();
        const double top = list->property("originY").toDouble();
        const double height = list->height();
        const double contentHeight = list->property("contentHeight").toDouble();
        if (y + height >= top + contentHeight - 1) {
            loop.quit();
            return;
        }
        list->setProperty("contentY", std::min(top + std::max(0.0, contentHeight - height), y + height));
    };
    const auto stepping = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] { QTimer::singleShot(0, &loop, step); });
    window->update();
    loop.exec();
    QObject::disconnect(stepping);
}

void benchPaging(ListFigures &out)
{
    WarehouseScreenState *state = nullptr;
    auto view = bigStockList(state);
    out.rows = state->stockRows()->rowCount();
    QQuickItem *list = view->find(QStringLiteral("stockRows"));
    SwapLog swaps(view->window());
    traceWindow(view->window());
    // The frames of a list standing still: what drawing the window costs by itself.
    waitUntil([&] { return swaps.count() > 60; });
    out.idleMedian << swaps.medianGapSince(20);
    const qsizetype first = swaps.count();
    const double cpu = threadCpuMs();
    pageDown(view->window(), list);
    const auto [longest, over] = swaps.gapsSince(first);
    out.pagedCpu << (threadCpuMs() - cpu) / double(swaps.count() - first);
    out.pagedLongest << longest;
    out.pagedOver16 << over;
    out.pagedMedian << swaps.medianGapSince(first);
    const auto [worst, mostWork] = swaps.splitSince(first);
    out.pagedMostWork << mostWork;
    out.pagedLongestWork << worst.work;
    out.pagedLongestWaited << worst.waited;
    say(QStringLiteral("  paging run %1: longest frame gap %2 ms (the UI thread's work %3 ms, waiting for a core %4 ms), "
                       "most work in a gap %5 ms")
            .arg(out.pagedLongest.size())
            .arg(longest, 0, 'f', 1)
            .arg(worst.work, 0, 'f', 1)
            .arg(worst.waited, 0, 'f', 1)
            .arg(mostWork, 0, 'f', 1));
    out.pagedFrames = int(swaps.count() - first);
    if (g_tracing)
        traceWorst(swaps, first, 6);
    g_trace.clear();
}


// ---- open: the stock list opened with `count` products, and opened again (its reload)

struct OpenFigures {
    QList<double> page, whole, longestEvent, longestGap, gapWork, gapWaited;
    QList<double> againWhole, againLongestEvent, againLongestGap;
    QByteArray worstEvent, againWorstEvent;
    int rows = 0;
};

// Watching anew forgets the last watch's longest event.
void watchEvents(bool on)
{
    if (on)
        g_longestEvent = {0, 0, {}};
    g_watching = on;
}

double longestEventMs() { return ms(g_longestEvent.end - g_longestEvent.start); }

// What one open's measure found, for its line.
struct OpenSample {
    double page = 0, whole = 0, event = 0;
    GapSplit worst;
    QByteArray eventWhat;
};

// Opens the screen `key` in a view drawing without pause and waits until `ready` (the list's rows are
// in) and two frames more: the page's making, then the UI thread's longest event and the longest frame
// gap from the page made to the rows painted, into `out`.
OpenSample measureOpen(ViewHarness &view, SwapLog &swaps, const QString &key, const QVariantMap &args,
                       const std::function<bool()> &ready, const char *what, OpenFigures &out)
{
    if (g_tracing)
        traceWindow(view.window());
    waitUntil([&] { return swaps.count() > 20; });
    g_trace.clear();
    const qsizetype first = swaps.count();
    const qint64 from = nowNs();
    // Making the page is one piece of work of its own (the same for any length of list); the list's
    // reply, its records and its rows come after, in the events watched.
    if (!view.load(key, args))
        qFatal("%s did not load: %s", qPrintable(key), qPrintable(view.lastError()));
    const qint64 made = nowNs();
    watchEvents(true);
    if (!waitUntil(ready, 180000))
        qFatal("%s did not load", what);
    const qsizetype shown = swaps.count();
    waitUntil([&] { return swaps.count() > shown + 2; });
    watchEvents(false);
    OpenSample sample;
    sample.page = ms(made - from);
    sample.whole = ms(swaps.swaps().value(shown) - from);
    sample.event = longestEventMs();
    sample.eventWhat = g_longestEvent.what;
    out.page << sample.page;
    out.whole << sample.whole;
    out.longestEvent << sample.event;
    if (sample.event >= *std::max_element(out.longestEvent.cbegin(), out.longestEvent.cend()))
        out.worstEvent = sample.eventWhat;
    // The gaps from the page made on: the gap that holds view.load() is the page's.
    qsizetype afterMade = first;
    while (afterMade < swaps.count() && swaps.swaps()[afterMade] < made)
        ++afterMade;
    sample.worst = swaps.splitSince(afterMade + 1).first;
    if (g_tracing)
        traceWorst(swaps, afterMade + 1, 2);
    out.longestGap << sample.worst.gap;
    out.gapWork << sample.worst.work;
    out.gapWaited << sample.worst.waited;
    return sample;
}

void benchOpen(int count, OpenFigures &out)
{
    resetSandbox();
    addProducts(count);
    auto view = keeperView();
    SwapLog swaps(view->window());
    const auto rowsIn = [&] {
        auto *s = view->stateAs<WarehouseScreenState>();
        return s->stockRows()->rowCount() >= count && !s->loading();
    };
    const OpenSample opened = measureOpen(*view, swaps, QStringLiteral("warehouse"), {}, rowsIn, "the stock list", out);
    auto *state = view->stateAs<WarehouseScreenState>();
    out.rows = state->stockRows()->rowCount();
    // Opened again: the reply's records replace the ones shown, which are freed.
    pause(200);
    const qsizetype before = swaps.count();
    const qint64 again = nowNs();
    watchEvents(true);
    state->reloadWarehouse();
    waitUntil([&] { return state->loading(); }, 5000);
    if (!waitUntil([&] { return !state->loading(); }, 180000))
        qFatal("the stock list did not load again");
    const qsizetype shownAgain = swaps.count();
    waitUntil([&] { return swaps.count() > shownAgain + 2; });
    watchEvents(false);
    out.againWhole << ms(swaps.swaps().value(shownAgain) - again);
    const double againEvent = longestEventMs();
    out.againLongestEvent << againEvent;
    if (againEvent >= *std::max_element(out.againLongestEvent.cbegin(), out.againLongestEvent.cend()))
        out.againWorstEvent = g_longestEvent.what;
    out.againLongestGap << swaps.gapsSince(before + 1).first;
    say(QStringLiteral("  open %1 products: page made %2 ms, rows painted %3 ms after the page was asked for, the UI thread's "
                       "longest event after the page %4 ms (%10), longest frame gap %5 ms (its work %6 ms, waiting for a core %7 ms); "
                       "opened again: %8 ms, longest event %9 ms")
            .arg(out.rows)
            .arg(opened.page, 0, 'f', 1)
            .arg(opened.whole, 0, 'f', 0)
            .arg(opened.event, 0, 'f', 1)
            .arg(opened.worst.gap, 0, 'f', 1)
            .arg(opened.worst.work, 0, 'f', 1)
            .arg(opened.worst.waited, 0, 'f', 1)
            .arg(out.againWhole.last(), 0, 'f', 0)
            .arg(againEvent, 0, 'f', 1)
            .arg(QString::fromLatin1(opened.eventWhat)));
}

// ---- lists: the purchase receipts and the customers opened with `count` documents or contacts

// A large list of another screen: its sandbox fill (at most 20,000 a call), its screen, and when its
// rows are in.
struct ListCase {
    const char *key, *what;
    QString fill;
    QString screen;
    std::function<bool(ViewHarness &, int)> ready;
    std::function<int(ViewHarness &)> rows;
};

QList<ListCase> listCases()
{
    return {
        {"purchases", "purchase receipts", QStringLiteral("/__sandbox/purchases/add"), QStringLiteral("purchase"),
         [](ViewHarness &view, int count) {
             const PurchaseDocListState *list = view.stateAs<PurchaseScreenState>()->list();
             return list && list->docs().size() >= count && list->status() == LoadStatus::Ready;
         },
         [](ViewHarness &view) { return view.stateAs<PurchaseScreenState>()->list()->rows()->rowCount(); }},
        {"customers", "customers", QStringLiteral("/__sandbox/customers/add"), QStringLiteral("contacts"),
         [](ViewHarness &view, int count) {
             auto *state = view.stateAs<ContactsScreenState>();
             return state->partners().size() >= count && !state->loading();
         },
         [](ViewHarness &view) { return view.stateAs<ContactsScreenState>()->rows()->rowCount(); }},
    };
}

void benchListOpen(const ListCase &list, int count, OpenFigures &out)
{
    resetSandbox();
    for (int left = count; left > 0; left -= 20000)
        postControl(list.fill, {{"count", std::min(left, 20000)}});
    auto view = keeperView();
    SwapLog swaps(view->window());
    const OpenSample opened = measureOpen(*view, swaps, list.screen, {}, [&] { return list.ready(*view, count); }, list.what, out);
    out.rows = list.rows(*view);
    say(QStringLiteral("  open %1 %2: page made %3 ms, rows painted %4 ms after the page was asked for, the UI thread's "
                       "longest event after the page %5 ms (%6), longest frame gap %7 ms (its work %8 ms, waiting for a core %9 ms)")
            .arg(out.rows)
            .arg(QString::fromLatin1(list.what))
            .arg(opened.page, 0, 'f', 1)
            .arg(opened.whole, 0, 'f', 0)
            .arg(opened.event, 0, 'f', 1)
            .arg(QString::fromLatin1(opened.eventWhat))
            .arg(opened.worst.gap, 0, 'f', 1)
            .arg(opened.worst.work, 0, 'f', 1)
            .arg(opened.worst.waited, 0, 'f', 1));
}

} // namespace

int main(int argc, char *argv[])
{
    // The allocator as the program sets it up at start: its fast bins change which thread waits on
    // which arena while the import's worker frees and the UI thread draws.
    keepAllocatorLean();
    QTemporaryDir home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral(".local/share"))));
    qputenv("TILLORA_SOURCE_DIR", TILLORA_SOURCE_DIR);
    TracingApp app(argc, argv);
    g_tracing = app.arguments().contains(QStringLiteral("--trace"));
    BlackBox::dirOverride = home.filePath(QStringLiteral("bb"));
    const QStringList args = app.arguments();
    int runs = 3;
    if (const qsizetype i = args.indexOf(QStringLiteral("--runs")); i >= 0 && i + 1 < args.size())
        runs = std::max(1, args[i + 1].toInt());
    QStringList only{QStringLiteral("open"), QStringLiteral("lists"), QStringLiteral("import"), QStringLiteral("transfer"),
                     QStringLiteral("search"), QStringLiteral("paging")};
    if (const qsizetype i = args.indexOf(QStringLiteral("--only")); i >= 0 && i + 1 < args.size())
        only = args[i + 1].split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (const QString refused = bench::placeFromArguments(args); !refused.isEmpty())
        qFatal("%s", qPrintable(refused));
    say(QStringLiteral("%1 runs each, median (min-max) over every sample of every run").arg(runs));
    say(bench::machineLine());

    if (only.contains(QStringLiteral("open"))) {
        QList<int> counts{5000, 20000, 50000};
        if (const qsizetype i = args.indexOf(QStringLiteral("--open-counts")); i >= 0 && i + 1 < args.size()) {
            counts.clear();
            for (const QString &count : args[i + 1].split(QLatin1Char(','), Qt::SkipEmptyParts))
                counts << count.toInt();
        }
        for (const int count : counts) {
            OpenFigures f;
            for (int r = 0; r < runs; ++r)
                benchOpen(count, f);
            say(QStringLiteral("OPEN the stock list of %1 products (goal: no event of the UI thread over 16 ms once the page is made): "
                               "page made %2 ms; asked to rows painted %3 ms; the UI thread's longest event %4 ms (the worst: %5); "
                               "longest frame gap %6 ms, of it the UI thread's work %7 ms and its wait for a core %8 ms; "
                               "opened again %9 ms, its longest event %10 ms (%11), longest frame gap %12 ms")
                    .arg(f.rows)
                    .arg(spread(f.page), spread(f.whole, 0), spread(f.longestEvent), QString::fromLatin1(f.worstEvent))
                    .arg(spread(f.longestGap), spread(f.gapWork), spread(f.gapWaited), spread(f.againWhole, 0))
                    .arg(spread(f.againLongestEvent), QString::fromLatin1(f.againWorstEvent), spread(f.againLongestGap)));
        }
    }
    if (only.contains(QStringLiteral("lists"))) {
        QList<int> counts{5000, 20000};
        if (const qsizetype i = args.indexOf(QStringLiteral("--list-counts")); i >= 0 && i + 1 < args.size()) {
            counts.clear();
            for (const QString &count : args[i + 1].split(QLatin1Char(','), Qt::SkipEmptyParts))
                counts << count.toInt();
        }
        const QStringList kinds = args.contains(QStringLiteral("--lists")) ? args[args.indexOf(QStringLiteral("--lists")) + 1].split(QLatin1Char(',')) : QStringList();
        for (const ListCase &list : listCases()) {
            if (!kinds.isEmpty() && !kinds.contains(QLatin1String(list.key)))
                continue;
            for (const int count : counts) {
                OpenFigures f;
                for (int r = 0; r < runs; ++r)
                    benchListOpen(list, count, f);
                say(QStringLiteral("OPEN the %1 list of %2 (goal: no event of the UI thread over 16 ms once the page is made): "
                                   "page made %3 ms; asked to rows painted %4 ms; the UI thread's longest event %5 ms (the worst: %6); "
                                   "longest frame gap %7 ms, of it the UI thread's work %8 ms and its wait for a core %9 ms")
                        .arg(QString::fromLatin1(list.what))
                        .arg(f.rows)
                        .arg(spread(f.page), spread(f.whole, 0), spread(f.longestEvent), QString::fromLatin1(f.worstEvent))
                        .arg(spread(f.longestGap), spread(f.gapWork), spread(f.gapWaited)));
            }
        }
    }
    if (only.contains(QStringLiteral("import"))) {
        const QString sheet = writeDeliverySheet(QDir(home.path()));
        ImportFigures f;
        for (int r = 0; r < runs; ++r)
            benchImport(sheet, f);
        // The first run makes the form's views for the first time; the later ones are the usual case.
        const auto later = [](const QList<double> &v) { return v.mid(1); };
        say(QStringLiteral("IMPORT 10,000 rows into %1 lines (goal: whole import <= 3000 ms, no frame gap over 16 ms), "
                           "file chosen to lines shown: first run whole %2 ms, longest frame gap %3 ms; later runs whole %4 ms, "
                           "longest frame gap %5 ms, gaps over 16 ms per run %6; longest gap at rest %7 ms; of the longest gap the UI "
                           "thread's work %8 ms and its wait for a core %9 ms, the most work in one gap %10 ms (all runs) — \"%11\"")
                .arg(f.lines)
                .arg(f.whole.first(), 0, 'f', 0)
                .arg(f.longest.first(), 0, 'f', 1)
                .arg(spread(later(f.whole), 0), spread(later(f.longest)), spread(later(f.over16), 0), spread(f.idle))
                .arg(spread(f.longestWork), spread(f.longestWaited), spread(f.mostWork), f.message));
    }
    if (only.contains(QStringLiteral("transfer"))) {
        const QString sheet = writeTransferSheet(QDir(home.path()));
        ImportFigures f;
        for (int r = 0; r < runs; ++r)
            benchTransfer(sheet, f);
        const auto later = [](const QList<double> &v) { return v.mid(1); };
        say(QStringLiteral("TRANSFER 10,000 rows into %1 lines (goal: whole import <= 3000 ms, no frame gap over 16 ms), "
                           "file chosen to lines shown: first run whole %2 ms, longest frame gap %3 ms; later runs whole %4 ms, "
                           "longest frame gap %5 ms, gaps over 16 ms per run %6; longest gap at rest %7 ms; of the longest gap the UI "
                           "thread's work %8 ms and its wait for a core %9 ms, the most work in one gap %10 ms (all runs) — \"%11\"")
                .arg(f.lines)
                .arg(f.whole.first(), 0, 'f', 0)
                .arg(f.longest.first(), 0, 'f', 1)
                .arg(spread(later(f.whole), 0), spread(later(f.longest)), spread(later(f.over16), 0), spread(f.idle))
                .arg(spread(f.longestWork), spread(f.longestWaited), spread(f.mostWork), f.message));
    }
    if (only.contains(QStringLiteral("search"))) {
        ListFigures f;
        for (int r = 0; r < runs; ++r)
            benchSearch(f);
        say(QStringLiteral("SEARCH %1 products, \"banh quy sp4\" typed key by key down to %2 rows (goal <= 16 ms a key): "
                           "a key's work %3 ms (the first key %4 ms), key to its frame %5 ms, longest frame gap after a key %6 ms")
                .arg(f.rows)
                .arg(f.found)
                .arg(spread(f.keyWork), spread(f.firstKeyWork), spread(f.keyToFrame), spread(f.keyLongest)));
    }
    if (only.contains(QStringLiteral("paging"))) {
        ListFigures f;
        for (int r = 0; r < runs; ++r)
            benchPaging(f);
        say(QStringLiteral("PAGING %1 products paged down a screen a frame, %2 frames a run (goal: no frame over 16 ms): "
                           "longest frame gap %3 ms, gaps over 16 ms per run %4, median frame gap %5 ms "
                           "(standing still %6 ms), UI thread busy %7 ms a frame; of the longest gap the UI thread's work %8 ms and its "
                           "wait for a core %9 ms, the most work in one gap %10 ms")
                .arg(f.rows)
                .arg(f.pagedFrames)
                .arg(spread(f.pagedLongest), spread(f.pagedOver16, 0), spread(f.pagedMedian), spread(f.idleMedian), spread(f.pagedCpu, 2))
                .arg(spread(f.pagedLongestWork), spread(f.pagedLongestWaited), spread(f.pagedMostWork)));
    }
    say(QStringLiteral("at the end, ") + bench::machineLine());
    return 0;
}
