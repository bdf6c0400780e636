// Figures of the counter, the kitchen board and the customer display against a local sandbox
// (offscreen, software rendering, as in CI), each over several runs on a fresh sandbox:
//  - scan: a barcode typed by the scanner into the retail screen's search field with Enter, until
//    the swap of the first frame whose scene holds its cart row in view; products of the loaded page, and products only the server's
//    barcode lookup finds (5,000 more products in the shop);
//  - grid: the retail grid over 5,000 products paged down to the end a screen a frame, stepped from
//    inside the running event loop as input is, then paged again over the loaded list (failing when
//    that second pass grows the resident memory or the JS heap), then searched key by key; the
//    window redraws without pause, so the longest gap between frames is the longest stretch the UI
//    thread was away, split into the work between frames and the frame itself (polish, sync, render);
//  - kds: the kitchen board with 300 tickets; the clock's tick (timers, bars, station counts) and the
//    frame that follows it;
//  - display: a cart change in the main process's display controller until the next frame of the
//    real display process (this program started with --customer-display, fed over the loopback bridge);
//  - dashboard: the management screen over a day of 5,000 paid bills, reloaded silently by its
//    refresh counter ten times in a row; each reload's time and the longest gap between frames.
// The sandbox stands in for a server on another machine: it runs on cores of its own at normal priority
// (the last quarter of the allowed cores, or --server-cpus LIST), the program on the others; the load and
// the cores are printed at the start and end (bench_machine.h).
// Built, not run by ctest:  build/bench/tillora_bench_shop [--runs N] [--only scan,grid,kds,display,dashboard] [--server-cpus LIST]
// (TILLORA_BENCH_DETAIL=1 lists each grid gap over 16 ms; TILLORA_BENCH_FRAMES=file appends every grid frame to
// the file as a CSV line)
#include "bootstrap.h"
#include "dashboard_tab_state.h"
#include "bench_machine.h"
#include "kds_screen_state.h"
#include "management_screen_state.h"
#include "platform/app_host.h"
#include "providers/auth_provider.h"
#include "providers/customer_display_bridge.h"
#include "providers/customer_display_controller.h"
#include "providers/root_scope.h"
#include "providers/second_screen.h"
#include "retail_screen_state.h"
#include "services/api/pos_api.h"
#include "services/api_service.h"
#include "services/black_box.h"
#include "services/socket_service.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"

#include <private/qv4engine_p.h>
#include <private/qv4mm_p.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <functional>

namespace {

// The machine's monotonic clock, the same in the display process.
qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ms(qint64 ns) { return double(ns) / 1e6; }

// The CPU time of the calling thread: the UI thread's own work, which other programs on a loaded
// machine do not stretch as they stretch the time between frames.
qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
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

bool shown(QQuickItem *item)
{
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible() || at->opacity() <= 0)
            return false;
    }
    return item && item->width() > 0 && item->height() > 0;
}

// A shown item whose objectName starts with `prefix` and whose text is `text`.
QQuickItem *shownWithText(QQuickWindow *window, const QString &prefix, const QString &text)
{
    QList<QQuickItem *> todo{window->contentItem()};
    while (!todo.isEmpty()) {
        QQuickItem *item = todo.takeFirst();
        if (item->objectName().startsWith(prefix) && item->property("text").toString() == text && shown(item))
            return item;
        todo.append(item->childItems());
    }
    return nullptr;
}

// Every frame of a window: when its frame began (the window's update request, before the animations
// and polish) and when it was swapped. `continuous` asks for the next frame as soon as one is out, so a busy UI
// thread shows as a long gap.
class FrameLog : public QObject
{
public:
    FrameLog(QQuickWindow *window, bool continuous) : m_window(window)
    {
        // This render loop polishes before it reports the animations advanced: the frame begins at the
        // update request, so the tiles' polish counts in the frame and not between frames.
        window->installEventFilter(this);
        // After the frame's polish (delegates made), before its scene is taken: what this frame shows.
        connect(window, &QQuickWindow::beforeSynchronizing, this, [this] {
            m_polished = nowNs();
            if (m_watch && !m_watchHit && m_watch())
                m_watchHit = true;
        }, Qt::DirectConnection);
        // The frame's parts: polish (the tiles laid out and bound), sync (their scene nodes), render
        // (the software renderer painting the window's dirty part), then the swap.
        connect(window, &QQuickWindow::afterSynchronizing, this, [this] { m_synced = nowNs(); }, Qt::DirectConnection);
        connect(window, &QQuickWindow::afterRendering, this, [this] { m_rendered = nowNs(); }, Qt::DirectConnection);
        connect(window, &QQuickWindow::frameSwapped, this, [this, continuous] {
            const qint64 now = nowNs();
            m_frames.append({m_begun, now, m_tag ? m_tag() : 0, threadCpuNs(), m_polished, m_synced, m_rendered,
                                int(m_counted ? m_counted->childItems().size() : 0)});
            if (m_watchHit && !m_shownAt)
                m_shownAt = now;
            if (continuous)
                QTimer::singleShot(0, m_window, [this] { m_window->update(); });
        });
        window->update();
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            m_begun = nowNs();
        return false;
    }
    // From now on, the swap of the first frame whose scene `shows()` holds for; shownAt() gives it.
    void watchFor(std::function<bool()> shows)
    {
        m_watch = std::move(shows);
        m_watchHit = false;
        m_shownAt = 0;
    }
    qint64 shownAt() const { return m_shownAt; }
    struct Frame {
        qint64 begun = 0;
        qint64 swapped = 0;
        int tag = 0; // what `tagWith` read at the swap (the details' log)
        qint64 cpu = 0; // the UI thread's CPU time at the swap
        qint64 polished = 0, synced = 0, rendered = 0;
        int items = 0; // the items under the watched parent (countItemsUnder)
        // A frame's parts in ms; 0 where a part was not seen in this frame.
        double polish() const { return polished >= begun ? ms(polished - begun) : 0; }
        double sync() const { return synced >= polished && polished >= begun ? ms(synced - polished) : 0; }
        double render() const { return rendered >= synced && synced >= begun ? ms(rendered - synced) : 0; }
    };
    void tagWith(std::function<int()> tag) { m_tag = std::move(tag); }
    // Counts the items under `parent` (a view's content item: its delegates, pooled ones too), so the
    // details show the tiles a long gap made rather than reused.
    void countItemsUnder(QQuickItem *parent) { m_counted = parent; }
    // The gaps over 16 ms since `first`, a line each (TILLORA_BENCH_DETAIL).
    void sayLongGaps(qsizetype first, const QString &what) const
    {
        for (qsizetype i = std::max<qsizetype>(1, first); i < m_frames.size(); ++i) {
            const Frame &f = m_frames[i];
            const Frame &before = m_frames[i - 1];
            const double gap = ms(f.swapped - before.swapped);
            if (gap > 16.0)
                say(QStringLiteral("  %1 frame %2: gap %3 ms (between %4, in the frame %5: polish %8, sync %9, render %10), tag %6 -> %7, the view's items %11 (made less deleted)")
                        .arg(what).arg(i - first).arg(gap, 0, 'f', 1).arg(ms(f.begun - before.swapped), 0, 'f', 1)
                        .arg(ms(f.swapped - f.begun), 0, 'f', 1).arg(before.tag).arg(f.tag)
                        .arg(f.polish(), 0, 'f', 1).arg(f.sync(), 0, 'f', 1).arg(f.render(), 0, 'f', 1).arg(f.items - before.items));
        }
    }
    // Every frame since `first` as a line of `path` (TILLORA_BENCH_FRAMES): the pass, the gap, the
    // time between frames, polish, sync, render, the tag, the items, the UI thread's CPU and the swap
    // on the monotonic clock (to line up with a profile taken with perf -k monotonic).
    void writeFrames(qsizetype first, const QString &what, const QString &path) const
    {
        QFile out(path);
        if (!out.open(QIODevice::Append | QIODevice::Text))
            return;
        for (qsizetype i = std::max<qsizetype>(1, first); i < m_frames.size(); ++i) {
            const Frame &f = m_frames[i];
            const Frame &before = m_frames[i - 1];
            out.write(QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9,%10\n")
                          .arg(what).arg(ms(f.swapped - before.swapped), 0, 'f', 2).arg(ms(f.begun - before.swapped), 0, 'f', 2)
                          .arg(f.polish(), 0, 'f', 2).arg(f.sync(), 0, 'f', 2).arg(f.render(), 0, 'f', 2)
                          .arg(f.tag).arg(f.items).arg(ms(f.cpu - before.cpu), 0, 'f', 2).arg(f.swapped)
                          .toUtf8());
        }
    }
    const QList<Frame> &frames() const { return m_frames; }
    qsizetype count() const { return m_frames.size(); }
    // The first frame swapped after `ns`, waiting for one when needed; 0 when none came.
    qint64 swappedAfter(qint64 ns)
    {
        m_window->update();
        qint64 found = 0;
        waitUntil([&] {
            for (const Frame &f : std::as_const(m_frames)) {
                if (f.swapped > ns)
                    return (found = f.swapped) != 0;
            }
            return false;
        });
        return found;
    }
    struct Gaps {
        double longest = 0;  // swap to swap
        double between = 0;  // swap to the next frame's beginning: events, replies, bindings
        double frame = 0;    // a frame's beginning to its swap: polish (delegates), sync, render
        int over16 = 0;
        int frames = 0;
        double median = 0; // swap to swap: a loaded machine moves it less than the longest
        double cpuLongest = 0; // the UI thread's CPU time from swap to swap
        double cpuMedian = 0;
        int cpuOver16 = 0;
        // Medians of a frame's parts: polish and sync are the view's own work, render the renderer's.
        double polishMedian = 0, syncMedian = 0, renderMedian = 0;
        // Frames whose tag grew (a page landed) and the others: gap and UI thread's CPU, median and
        // 90th percentile, so the cost of a page stands apart from the noise of a shared machine.
        double landedGap = 0, landedGap90 = 0, landedCpu = 0, landedCpu90 = 0;
        double otherGap = 0, otherGap90 = 0, otherCpu = 0, otherCpu90 = 0;
        int landed = 0;
    };
    Gaps gapsSince(qsizetype first) const
    {
        Gaps g;
        QList<double> all, cpu, polish, sync, render;
        QList<double> landedGap, landedCpu, otherGap, otherCpu;
        for (qsizetype i = std::max<qsizetype>(1, first); i < m_frames.size(); ++i) {
            polish.append(m_frames[i].polish());
            sync.append(m_frames[i].sync());
            render.append(m_frames[i].render());
            const double gap = ms(m_frames[i].swapped - m_frames[i - 1].swapped);
            all.append(gap);
            cpu.append(ms(m_frames[i].cpu - m_frames[i - 1].cpu));
            const bool landed = m_frames[i].tag > m_frames[i - 1].tag;
            (landed ? landedGap : otherGap).append(gap);
            (landed ? landedCpu : otherCpu).append(cpu.last());
            g.cpuLongest = std::max(g.cpuLongest, cpu.last());
            g.cpuOver16 += cpu.last() > 16.0;
            g.longest = std::max(g.longest, gap);
            g.between = std::max(g.between, ms(m_frames[i].begun - m_frames[i - 1].swapped));
            g.frame = std::max(g.frame, ms(m_frames[i].swapped - m_frames[i].begun));
            g.over16 += gap > 16.0;
            ++g.frames;
        }
        if (!all.isEmpty()) {
            std::nth_element(all.begin(), all.begin() + all.size() / 2, all.end());
            g.median = all[all.size() / 2];
            std::nth_element(cpu.begin(), cpu.begin() + cpu.size() / 2, cpu.end());
            g.cpuMedian = cpu[cpu.size() / 2];
            const auto median = [](QList<double> &v) {
                std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
                return v[v.size() / 2];
            };
            const auto at = [](QList<double> v, double q) {
                if (v.isEmpty())
                    return 0.0;
                std::sort(v.begin(), v.end());
                return v[std::min(v.size() - 1, qsizetype(q * v.size()))];
            };
            g.landed = int(landedGap.size());
            g.landedGap = at(landedGap, 0.5);
            g.landedGap90 = at(landedGap, 0.9);
            g.landedCpu = at(landedCpu, 0.5);
            g.landedCpu90 = at(landedCpu, 0.9);
            g.otherGap = at(otherGap, 0.5);
            g.otherGap90 = at(otherGap, 0.9);
            g.otherCpu = at(otherCpu, 0.5);
            g.otherCpu90 = at(otherCpu, 0.9);
            g.polishMedian = median(polish);
            g.syncMedian = median(sync);
            g.renderMedian = median(render);
        }
        return g;
    }

private:
    QQuickWindow *m_window;
    qint64 m_begun = 0, m_polished = 0, m_synced = 0, m_rendered = 0;
    QPointer<QQuickItem> m_counted;
    QList<Frame> m_frames;
    std::function<bool()> m_watch;
    std::function<int()> m_tag;
    bool m_watchHit = false;
    qint64 m_shownAt = 0;
};

void postControl(const QString &path, const Json &body)
{
    const sandbox::Reply reply = sandbox::request("POST", path, body);
    if (reply.status != 200)
        qFatal("%s answered %d: %s", qPrintable(path), reply.status, reply.body.constData());
}

// The cashier of Sala with the shift open, on the retail screen with its first page loaded.
std::unique_ptr<ViewHarness> openCounter()
{
    auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), QSize(1366, 768));
    AuthProvider *session = view->scope().auth();
    runTask(session->loaded());
    runTask(session->login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala")));
    Json counts = Json::object();
    runTask(view->api().pos().openShiftCounts(false, counts, 0, QStringLiteral("morning")));
    if (!view->load(QStringLiteral("retail")))
        qFatal("the retail screen did not load: %s", qPrintable(view->lastError()));
    auto *state = view->stateAs<RetailScreenState>();
    if (!waitUntil([&] { return !state->loading() && shown(view->find(QStringLiteral("skuTile_0"))); }))
        qFatal("the retail grid did not show");
    return view;
}

// ---- scan

// The cart list's row `row` is made and stands within the list's view.
bool cartRowInView(QQuickItem *lines, int row)
{
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(lines, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
    if (!item || !item->isVisible() || item->height() <= 0)
        return false;
    const double top = lines->property("contentY").toDouble();
    return item->y() >= top - 0.5 && item->y() + item->height() <= top + lines->height() + 0.5;
}

struct ScanFigures {
    QList<double> local, lookedUp;
};

// The scanner types the code and Enter into the focused search field.
qint64 g_keysDone = 0;
void scanInto(QQuickWindow *window, const QString &code)
{
    for (const QChar c : code)
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key(c.unicode()), QString(c), Qt::NoModifier);
    g_keysDone = nowNs();
    QTest::keyClick(window, Qt::Key_Return);
}

void benchScan(ScanFigures &out)
{
    bench::resetSandbox();
    postControl(QStringLiteral("/__sandbox/skus/add"), {{"count", 5000}});
    auto view = openCounter();
    auto *state = view->stateAs<RetailScreenState>();
    FrameLog frames(view->window(), false);
    if (!view->type(QStringLiteral("retailSearch"), QString()))
        qFatal("no search field");
    // On the first page (no request), then beyond it (the server's barcode lookup).
    const QList<std::pair<QString, QString>> products{
        {QStringLiteral("8936012300017"), QStringLiteral("Cà phê hạt Robusta 250g")},
        {QStringLiteral("8936012300024"), QStringLiteral("Cà phê hạt Arabica Cầu Đất 500g")},
        {QStringLiteral("8936012300031"), QStringLiteral("Cà phê phin giấy (hộp 10)")},
        {QStringLiteral("8938000004001"), QStringLiteral("Kẹo dừa SP4001")},
        {QStringLiteral("8938000004502"), QStringLiteral("Hạt điều SP4502")},
        {QStringLiteral("8938000004903"), QStringLiteral("Khô bò SP4903")},
    };
    QQuickItem *lines = view->find(QStringLiteral("retailCartLines"));
    if (!lines)
        qFatal("no cart list");
    for (int i = 0; i < products.size(); ++i) {
        const auto &[code, name] = products[i];
        // The frame that first shows the new row within the list's view, not a frame after polling.
        frames.watchFor([lines, row = i] { return cartRowInView(lines, row); });
        const qint64 from = nowNs();
        scanInto(view->window(), code);
        const qint64 typed = nowNs();
        if (!waitUntil([&] { return frames.shownAt() != 0; }))
            qFatal("the scanned line %s did not show", qPrintable(name));
        const qint64 found = nowNs();
        if (!shownWithText(view->window(), QStringLiteral("cartLineName_"), name))
            qFatal("the row shown is not %s", qPrintable(name));
        const double took = ms(frames.shownAt() - from);
        if (qEnvironmentVariableIsSet("TILLORA_BENCH_DETAIL"))
            say(QStringLiteral("  scan %1: keys %5 ms, keys and Enter %2 ms, row in the view %3 ms, in a frame %4 ms")
                    .arg(code).arg(ms(typed - from), 0, 'f', 1).arg(ms(found - from), 0, 'f', 1).arg(took, 0, 'f', 1).arg(ms(g_keysDone - from), 0, 'f', 1));
        (i < 3 ? out.local : out.lookedUp).append(took);
        // The field empties for the next scan and the cart's save settles.
        waitUntil([&] { return state->query().isEmpty(); });
        pause(300);
    }
}

// ---- grid

struct GridFigures {
    QList<double> pagedMedian, againMedian;
    // The UI thread's CPU time per frame: longest, median, frames over 16 ms.
    QList<double> pagedCpu, pagedCpuMedian, pagedCpuOver16, againCpu, againCpuMedian, againCpuOver16, searchCpu, searchCpuOver16;
    QList<double> pagedLongest, pagedBetween, pagedFrame, pagedOver16, againLongest, againOver16, searchLongest,
        searchBetween, searchFrame, searchOver16;
    QList<double> rssGrowth, jsGrowth;  // MiB over the second pass
    // A paged frame's parts, a run's median each: polish and sync (the grid's own), render (the renderer).
    QList<double> pagedPolish, pagedSync, pagedRender;
    // The first pass's frames where a page landed and the others (a run's figure each).
    QList<double> landedGap, landedGap90, landedCpu, landedCpu90, otherGap, otherGap90, otherCpu, otherCpu90;
    int landed = 0;
    int rows = 0;
    QStringList failures;
};

// This process's resident memory in MiB, read from /proc; 0 where it cannot be.
double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// The QML engine's JS heap in MiB after a collection: what the heap holds, not what awaits sweeping.
double jsHeapMiB(QQmlEngine *engine)
{
    engine->collectGarbage();
    // Objects the collection let go of are deleted by the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QV4::MemoryManager *mm = engine->handle()->memoryManager;
    return double(mm->getUsedMem() + mm->getLargeItemsMem()) / (1024.0 * 1024.0);
}

// Pages the grid a screen at a time, one step per frame, from inside a running event loop as the
// wheel or the keys would: the tiles the grid lets go of are deleted by the loop as in the app (steps
// made from outside the loop leave them all alive). Down: until the last product shows (pages load
// on the way); up: back to the top.
void pageThrough(QQuickWindow *window, QQuickItem *grid, RetailScreenState *state, bool down)
{
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, [] { qFatal("the grid did not page to its end"); });
    guard.start(240000);
    const auto step = [&] {
        const double y = grid->property("contentY").toDouble();
        const double top = grid->property("originY").toDouble();
        const double height = grid->height();
        // The scroll range's end: the content and its margin (the strip below, less any empty rows
        // kept after the tiles).
        const double extent = grid->property("contentHeight").toDouble() + grid->property("bottomMargin").toDouble();
        const double maxY = top + std::max(0.0, extent - height);
        const bool done = down ? !state->hasMore() && !state->loadingMore() && y >= maxY - 1 : y <= top + 0.5;
        if (done) {
            loop.quit();
            return;
        }
        grid->setProperty("contentY", down ? std::min(maxY, y + height) : std::max(top, y - height));
    };
    const auto stepping = QObject::connect(window, &QQuickWindow::frameSwapped, &loop,
                                           [&] { QTimer::singleShot(0, &loop, step); });
    window->update();
    loop.exec();
    QObject::disconnect(stepping);
}

void benchGrid(GridFigures &out)
{
    bench::resetSandbox();
    postControl(QStringLiteral("/__sandbox/skus/add"), {{"count", 5000}});
    auto view = openCounter();
    auto *state = view->stateAs<RetailScreenState>();
    QQuickItem *grid = view->find(QStringLiteral("retailGrid"));
    QQmlEngine *engine = qmlEngine(view->item());
    FrameLog frames(view->window(), true);
    // The products loaded at each frame: a long gap where it grew came with a page.
    frames.tagWith([state] { return int(state->skus().size()); });
    frames.countItemsUnder(grid->property("contentItem").value<QQuickItem *>());
    const bool detail = qEnvironmentVariableIsSet("TILLORA_BENCH_DETAIL");
    const QString framesPath = qEnvironmentVariable("TILLORA_BENCH_FRAMES");
    waitUntil([&] { return frames.count() > 20; });

    // Paged down a screen a frame until the last product shows, the pages loading on the way.
    qsizetype first = frames.count();
    pageThrough(view->window(), grid, state, true);
    FrameLog::Gaps g = frames.gapsSince(first);
    if (detail)
        frames.sayLongGaps(first, QStringLiteral("paged"));
    if (!framesPath.isEmpty())
        frames.writeFrames(first, QStringLiteral("paged"), framesPath);
    out.rows = state->tiles()->rowCount();
    out.pagedMedian << g.median;
    out.pagedCpu << g.cpuLongest;
    out.pagedCpuMedian << g.cpuMedian;
    out.pagedCpuOver16 << g.cpuOver16;
    out.pagedLongest << g.longest;
    out.pagedBetween << g.between;
    out.pagedFrame << g.frame;
    out.pagedOver16 << g.over16;
    out.pagedPolish << g.polishMedian;
    out.pagedSync << g.syncMedian;
    out.pagedRender << g.renderMedian;
    out.landed = g.landed;
    out.landedGap << g.landedGap;
    out.landedGap90 << g.landedGap90;
    out.landedCpu << g.landedCpu;
    out.landedCpu90 << g.landedCpu90;
    out.otherGap << g.otherGap;
    out.otherGap90 << g.otherGap90;
    out.otherCpu << g.otherCpu;
    out.otherCpu90 << g.otherCpu90;

    // Back to the top and down again over the loaded list: the second pass holds no more memory
    // nor JS heap than the first left.
    pageThrough(view->window(), grid, state, false);
    const double rssBefore = residentMiB();
    const double jsBefore = jsHeapMiB(engine);
    first = frames.count();
    pageThrough(view->window(), grid, state, true);
    g = frames.gapsSince(first);
    if (detail)
        frames.sayLongGaps(first, QStringLiteral("again"));
    if (!framesPath.isEmpty())
        frames.writeFrames(first, QStringLiteral("again"), framesPath);
    out.againMedian << g.median;
    out.againCpu << g.cpuLongest;
    out.againCpuMedian << g.cpuMedian;
    out.againCpuOver16 << g.cpuOver16;
    out.againLongest << g.longest;
    out.againOver16 << g.over16;
    pageThrough(view->window(), grid, state, false);
    const double rssGrowth = residentMiB() - rssBefore;
    const double jsGrowth = jsHeapMiB(engine) - jsBefore;
    out.rssGrowth << rssGrowth;
    out.jsGrowth << jsGrowth;
    // A few MiB of slack for the allocator and the glyph caches; a leak per tile is far more.
    if (rssGrowth > 8.0)
        out.failures << QStringLiteral("resident memory grew by %1 MiB on the second pass").arg(rssGrowth, 0, 'f', 1);
    if (jsGrowth > 2.0)
        out.failures << QStringLiteral("the JS heap grew by %1 MiB on the second pass").arg(jsGrowth, 0, 'f', 1);

    // Searched as a cashier types, a key every 150 ms, until the server's answer is shown; from a few
    // frames after the readings above, whose collection is the bench's own work, not the grid's.
    const qsizetype settled = frames.count() + 3;
    waitUntil([&] { return frames.count() >= settled; });
    first = frames.count();
    if (!view->type(QStringLiteral("retailSearch"), QString()))
        qFatal("no search field");
    for (const QChar c : QStringLiteral("keo dua sp49")) {
        QTest::sendKeyEvent(QTest::Click, view->window(), c == u' ' ? Qt::Key_Space : Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
        pause(150);
    }
    if (!waitUntil([&] { return state->query() == QStringLiteral("keo dua sp49") && !state->loadingMore() && state->tiles()->rowCount() > 0; }))
        qFatal("the search did not settle");
    pause(600);
    g = frames.gapsSince(first);
    if (detail)
        frames.sayLongGaps(first, QStringLiteral("search"));
    if (!framesPath.isEmpty())
        frames.writeFrames(first, QStringLiteral("search"), framesPath);
    out.searchLongest << g.longest;
    out.searchCpu << g.cpuLongest;
    out.searchCpuOver16 << g.cpuOver16;
    out.searchBetween << g.between;
    out.searchFrame << g.frame;
    out.searchOver16 << g.over16;
}

// ---- kds

struct KdsFigures {
    QList<double> tick, tickAndFrame, frameAlone;
    int tickets = 0;
};

void benchKds(KdsFigures &out)
{
    bench::resetSandbox();
    postControl(QStringLiteral("/__sandbox/tables/add"), {{"count", 30}, {"zones", 1}});
    const char *const dishes[] = {"m-pho-bo", "m-pho-ga", "m-bun-bo", "m-com-tam", "m-cf-sua",
                                  "m-tra-dao", "m-goi-cuon", "m-cha-gio", "m-com-ga", "m-latte"};
    for (int t = 1; t <= 30; ++t) {
        Json items = Json::array();
        for (const char *dish : dishes)
            items.push_back({{"menu_item_id", dish}, {"qty", 1}, {"note", ""}, {"mods", Json::array()}});
        postControl(QStringLiteral("/__sandbox/tables/other-device"),
                    {{"table_code", QStringLiteral("T%1").arg(t, 3, 10, QLatin1Char('0')).toStdString()}, {"items", items}, {"send", true}});
    }
    // Some of them late already.
    postControl(QStringLiteral("/__sandbox/kitchen/age"), {{"table_code", "T001"}, {"minutes", 40}});

    ViewHarness view(sandbox::baseUrl(), QSize(1366, 768));
    AuthProvider *session = view.scope().auth();
    runTask(session->loaded());
    runTask(session->login(QStringLiteral("bep.tuan"), QStringLiteral("3690"), QStringLiteral("sala")));
    if (!view.load(QStringLiteral("kds")))
        qFatal("the kitchen board did not load: %s", qPrintable(view.lastError()));
    auto *state = view.stateAs<KdsScreenState>();
    if (!waitUntil([&] { return state->tickets()->rowCount() >= 300 && shown(view.find(QStringLiteral("ticket_0"))); }))
        qFatal("the board did not show 300 tickets (%d)", state->tickets()->rowCount());
    out.tickets = state->tickets()->rowCount();
    FrameLog frames(view.window(), false);
    pause(500);

    for (int i = 0; i < 20; ++i) {
        pause(250);
        // A frame without a tick, for comparison.
        const qint64 idle = nowNs();
        const qint64 idleFrame = frames.swappedAfter(idle);
        if (idleFrame)
            out.frameAlone << ms(idleFrame - idle);
        pause(50);
        const qint64 from = nowNs();
        state->tick();
        const qint64 ticked = nowNs();
        const qint64 swapped = frames.swappedAfter(ticked);
        out.tick << ms(ticked - from);
        out.tickAndFrame << ms(swapped - from);
    }
}

// ---- display

struct DisplayFigures {
    QList<double> atBridge, atFrame;
};

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

constexpr const char *kDisplayLog = "TILLORA_BENCH_DISPLAY_LOG";

QList<QList<qint64>> displayLog(const QString &path)
{
    QFile file(path);
    QList<QList<qint64>> rows;
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            rows.append({parts[0].toLongLong(), parts[1].toLongLong()});
    }
    return rows;
}

void benchDisplay(DisplayFigures &out, const QString &logPath)
{
    QFile::remove(logPath);
    qputenv(kDisplayLog, QFile::encodeName(logPath));
    ApiService api{QStringLiteral("http://127.0.0.1:9"), std::nullopt, std::nullopt};
    SocketService socket;
    CustomerDisplayController display{&api, nullptr, &socket};
    SecondScreenOptions options;
    options.program = QCoreApplication::applicationFilePath();
    options.port = freeLoopbackPort();
    SecondScreen screen(options);
    runTask(screen.open(&display));
    // The display's first frames, with the content the open pushed.
    if (!waitUntil([&] { return !displayLog(logPath).isEmpty(); }, 30000))
        qFatal("the display process showed no frame");
    pause(1000);

    QList<CustomerLine> lines;
    double total = 0;
    for (int i = 0; i < 15; ++i) {
        CustomerLine line;
        line.name = QStringLiteral("Bánh quy SP%1").arg(1000 + i);
        line.qty = 1 + i % 3;
        line.unitPrice = 12000 + 1000 * i;
        line.lineTotal = line.qty * line.unitPrice;
        lines.prepend(line);
        total += line.lineTotal;
        const qsizetype before = displayLog(logPath).size();
        const qint64 from = nowNs();
        display.showRetailCart(lines, total, 0, QString(), 0, total);
        if (!waitUntil([&] { return displayLog(logPath).size() > before; }, 10000))
            qFatal("the display did not show the change");
        const QList<qint64> row = displayLog(logPath).last();
        out.atBridge << ms(row[0] - from);
        out.atFrame << ms(row[1] - from);
        pause(250);
    }
    runTask(screen.close());
}

// The display process: the application's own display role in a window of ours, which writes to the
// log when each content that reached the bridge was first in a swapped frame.
int displayChild(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    class Host : public QQuickView, public AppHost
    {
    public:
        Host()
        {
            QQuickView::engine()->addImportPath(QStringLiteral("qrc:/"));
            setResizeMode(QQuickView::SizeRootObjectToView);
            resize(1280, 800);
        }
        QQmlEngine *engine() override { return QQuickView::engine(); }
        void showView(const QUrl &source, const QVariantMap &properties = {}) override
        {
            setInitialProperties(properties);
            setSource(source);
            show();
        }
        QQuickWindow *window() override { return this; }
    } host;
    AppHost::setCurrent(&host);
    QFile log(qEnvironmentVariable(kDisplayLog));
    if (!log.open(QIODevice::Append))
        return 1;
    qint64 changedAt = 0;
    QObject::connect(&CustomerDisplayBridge::instance(), &CustomerDisplayBridge::changed, &host, [&] {
        if (!changedAt)
            changedAt = nowNs();
        host.update();
    });
    QObject::connect(&host, &QQuickWindow::frameSwapped, &host, [&] {
        if (!changedAt)
            return;
        log.write(QByteArray::number(changedAt) + ' ' + QByteArray::number(nowNs()) + '\n');
        log.flush();
        changedAt = 0;
    });
    auto running = tillora::main({QStringLiteral("tillora_desktop"), QStringLiteral("--customer-display")});
    const int code = app.exec();
    AppHost::setCurrent(nullptr);
    return code;
}

} // namespace

// ---- dashboard

struct DashboardFigures {
    int orders = 5000;
    QList<double> reload, longest, between, frame, over16;
};

void benchDashboard(DashboardFigures &out)
{
    bench::resetSandbox();
    postControl(QStringLiteral("/__sandbox/day/sales"), Json{{"branch", "sala"}, {"count", out.orders}});
    ViewHarness view(sandbox::baseUrl(), QSize(1366, 768));
    AuthProvider *session = view.scope().auth();
    runTask(session->loaded());
    runTask(session->login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala")));
    if (!view.load(QStringLiteral("management")))
        qFatal("the management screen did not load: %s", qPrintable(view.lastError()));
    auto *screen = view.stateAs<ManagementScreenState>();
    if (!waitUntil([&] { return shown(view.find(QStringLiteral("kpiCard_0"))) && !screen->dashboard()->loading(); }))
        qFatal("the dashboard did not show");
    int finished = 0;
    QObject::connect(screen->dashboard(), &DashboardTabState::loadFinished, [&finished] { ++finished; });
    FrameLog frames(view.window(), true);
    pause(200);
    const qsizetype first = frames.count();
    for (int i = 0; i < 10; ++i) {
        // Another bill each time, so every reload brings new figures.
        postControl(QStringLiteral("/__sandbox/day/sales"), Json{{"branch", "sala"}, {"count", 1}});
        const int before = finished;
        const qint64 start = nowNs();
        screen->onRealtimeEvent(QStringLiteral("stats:dirty"));
        if (!waitUntil([&] { return finished > before; }))
            qFatal("a reload never ended");
        out.reload << ms(nowNs() - start);
    }
    pause(100);
    const FrameLog::Gaps g = frames.gapsSince(first);
    out.longest << g.longest;
    out.between << g.between;
    out.frame << g.frame;
    out.over16 << g.over16;
}

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--customer-display") == 0)
            return displayChild(argc, argv);
    }
    // As the tests run: offscreen, software rendering, a home of its own, the sandbox from this tree.
    QTemporaryDir home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral(".local/share"))));
    qputenv("TILLORA_SOURCE_DIR", TILLORA_SOURCE_DIR);
    QGuiApplication app(argc, argv);
    BlackBox::dirOverride = home.filePath(QStringLiteral("bb"));
    const QStringList args = app.arguments();
    int runs = 5;
    if (const qsizetype i = args.indexOf(QStringLiteral("--runs")); i >= 0 && i + 1 < args.size())
        runs = std::max(1, args[i + 1].toInt());
    QStringList only{QStringLiteral("scan"), QStringLiteral("grid"), QStringLiteral("kds"), QStringLiteral("display"),
                     QStringLiteral("dashboard")};
    if (const qsizetype i = args.indexOf(QStringLiteral("--only")); i >= 0 && i + 1 < args.size())
        only = args[i + 1].split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (const QString refused = bench::placeFromArguments(args); !refused.isEmpty())
        qFatal("%s", qPrintable(refused));
    say(QStringLiteral("%1 runs each, median (min-max) over every sample of every run").arg(runs));
    say(bench::machineLine());
    bool failed = false;

    if (only.contains(QStringLiteral("scan"))) {
        ScanFigures f;
        for (int r = 0; r < runs; ++r)
            benchScan(f);
        say(QStringLiteral("SCAN scan to cart row in a frame (goal at the median: <= 16 ms on the loaded page, <= 33 ms by lookup): on the loaded page %1 ms; by the server's lookup %2 ms")
                .arg(spread(f.local), spread(f.lookedUp)));
    }
    if (only.contains(QStringLiteral("grid"))) {
        GridFigures f;
        for (int r = 0; r < runs; ++r)
            benchGrid(f);
        say(QStringLiteral("GRID %1 products paged to the end (goal: no frame over 16 ms): longest frame gap %2 ms "
                           "(between frames %3, in a frame %4), gaps over 16 ms per run %5, a run's median gap %6 ms")
                .arg(f.rows)
                .arg(spread(f.pagedLongest), spread(f.pagedBetween), spread(f.pagedFrame), spread(f.pagedOver16, 0),
                     spread(f.pagedMedian)));
        say(QStringLiteral("GRID the same list paged again: longest frame gap %1 ms, gaps over 16 ms per run %2, a run's median gap %3 ms; "
                           "growth over that pass: resident %4 MiB, JS heap %5 MiB")
                .arg(spread(f.againLongest), spread(f.againOver16, 0), spread(f.againMedian), spread(f.rssGrowth),
                     spread(f.jsGrowth, 2)));
        say(QStringLiteral("GRID searched key by key: longest frame gap %1 ms (between frames %2, in a frame %3), gaps over 16 ms per run %4")
                .arg(spread(f.searchLongest), spread(f.searchBetween), spread(f.searchFrame), spread(f.searchOver16, 0)));
        say(QStringLiteral("GRID the UI thread's CPU time per frame: paged longest %1 ms, median %2 ms, over 16 ms %3 a run; "
                           "paged again longest %4 ms, median %5 ms, over 16 ms %6; searched longest %7 ms, over 16 ms %8")
                .arg(spread(f.pagedCpu), spread(f.pagedCpuMedian), spread(f.pagedCpuOver16, 0), spread(f.againCpu),
                     spread(f.againCpuMedian), spread(f.againCpuOver16, 0), spread(f.searchCpu), spread(f.searchCpuOver16, 0)));
        say(QStringLiteral("GRID a paged frame's parts (a run's median): polish %1 ms, sync %2 ms, render %3 ms")
                .arg(spread(f.pagedPolish, 2), spread(f.pagedSync, 2), spread(f.pagedRender, 2)));
        say(QStringLiteral("GRID paged, the %1 frames where a page landed: gap %2 ms (90th percentile %3), the UI thread's CPU %4 ms (%5); "
                           "the other frames: gap %6 ms (%7), CPU %8 ms (%9)")
                .arg(f.landed)
                .arg(spread(f.landedGap), spread(f.landedGap90), spread(f.landedCpu), spread(f.landedCpu90),
                     spread(f.otherGap), spread(f.otherGap90), spread(f.otherCpu), spread(f.otherCpu90)));
        for (const QString &failure : std::as_const(f.failures))
            say(QStringLiteral("FAIL grid: ") + failure);
        failed = failed || !f.failures.isEmpty();
    }
    if (only.contains(QStringLiteral("kds"))) {
        KdsFigures f;
        for (int r = 0; r < runs; ++r)
            benchKds(f);
        say(QStringLiteral("KDS %1 tickets: the clock's tick %2 ms; tick and its frame %3 ms; a frame without a tick %4 ms")
                .arg(f.tickets)
                .arg(spread(f.tick, 2), spread(f.tickAndFrame), spread(f.frameAlone)));
    }
    if (only.contains(QStringLiteral("display"))) {
        DisplayFigures f;
        const QString logPath = home.filePath(QStringLiteral("display-frames.log"));
        for (int r = 0; r < runs; ++r)
            benchDisplay(f, logPath);
        say(QStringLiteral("DISPLAY cart change to the display process's frame (goal < 100 ms): %1 ms; at its bridge %2 ms "
                           "(the controller batches changes for %3 ms)")
                .arg(spread(f.atFrame), spread(f.atBridge))
                .arg(SecondScreen::kPushDelay.count()));
    }
    if (only.contains(QStringLiteral("dashboard"))) {
        DashboardFigures f;
        for (int r = 0; r < runs; ++r)
            benchDashboard(f);
        say(QStringLiteral("DASHBOARD %1 bills, silent reloads (goal: no frame over 16 ms): a reload %2 ms; longest frame gap %3 ms "
                           "(between frames %4, in a frame %5), gaps over 16 ms per run %6")
                .arg(f.orders)
                .arg(spread(f.reload), spread(f.longest), spread(f.between), spread(f.frame), spread(f.over16, 0)));
    }
    say(QStringLiteral("at the end, ") + bench::machineLine());
    return failed ? 1 : 0;
}
