// Figures of the real application against a local sandbox (offscreen, software rendering, as in CI):
//  - start-up: from starting the process to the first frame of the branch screen (the page, then its
//    branch tiles), as a ratio to a bare Qt Quick window (tillora_bench_bare_window) started the same
//    way in the same run, median and range of alternating runs (10 unless --runs N), with the machine's
//    load before and after;
//  - floor reload: the POS floor with 200 more tables, another till opening a bill on one of them; the
//    longest gap between frames while the floor reloads, the window redrawing without pause;
//  - tap: a dish tapped in the menu picker until its line shows in the bill (when the picker exists);
//  - memory: resident memory at the branch screen's first frame with its tiles (against the bare window's
//    at its first frame, each read by the process itself at that frame), and with the POS open after
//    each of three (--bursts N) bursts of 510 real-time events, which ring the notification sounds;
//    beside it the proportional share (PSS), whose shared pages are divided by whatever else maps them
//    at that moment (other Qt programs on the machine), so it is read beside the resident figure.
// TILLORA_BENCH_OFF=preload,emoji,laterfaces,splash,allocator,fontsinplace,firstpage,warmup,pluginsfirst,reload,identity,startroom turns start-up measures off to weigh them (comma list).
// TILLORA_BENCH_SLOW_DISK_MS=<ms>: every flush of the preferences file takes that much longer, as on a
// till's spinning disk (this machine's flush takes about 1 ms).
// TILLORA_BENCH_TOUCHES=<file> (with --startup-child): the library's pages the start-up touches, for
// scripts/startup-order.
// --memory-map: where resident memory lies, by mapping and by kind: at the branch screen of one start-up,
// and in the POS after its bursts.
// Built, not run by ctest:  build/bench/tillora_bench_ui [--runs N] [--bursts N] [--pos-runs N] [--startup-only] [--memory-map]
//        [--compare <other tillora_bench_ui> | off=<list> | libs=<folder of an older libapp.so>]...
#include "bootstrap.h"
#include "platform/app_host.h"
#include "platform/pcm_player.h"
#include "root/tillora_pos_app_state.h"
#include "services/local_store.h"
#include "theme/tillora_theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <QFile>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <functional>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

QString g_base;

class BenchHost : public QQuickView, public AppHost
{
public:
    BenchHost()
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
};

// The item with this objectName, a visible one first (lists keep hidden delegates for reuse).
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    QQuickItem *first = nullptr;
    QList<QQuickItem *> todo{root};
    while (!todo.isEmpty()) {
        QQuickItem *item = todo.takeFirst();
        if (!item)
            continue;
        if (item->objectName() == name) {
            bool visible = true;
            for (QQuickItem *at = item; at && visible; at = at->parentItem())
                visible = at->isVisible() && at->opacity() > 0;
            if (visible)
                return item;
            if (!first)
                first = item;
        }
        todo.append(item->childItems());
    }
    return first;
}

bool onScreen(QQuickWindow *window, const QString &name)
{
    QQuickItem *item = findItem(window->contentItem(), name);
    if (!item)
        return false;
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible() || at->opacity() <= 0 || !at->isEnabled())
            return false;
    }
    return item->width() > 0 && item->height() > 0;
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

void tapAt(QQuickWindow *window, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, centre, window->mapToGlobal(centre), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &event);
    }
}

bool settled(QQuickWindow *window, const QString &name)
{
    QQuickItem *item = findItem(window->contentItem(), name);
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (at->opacity() < 1)
            return false;
    }
    return item && onScreen(window, name);
}

bool tap(QQuickWindow *window, const QString &name)
{
    if (!waitUntil([&] { return settled(window, name); }))
        return false;
    tapAt(window, findItem(window->contentItem(), name));
    return true;
}

// The first shown item whose objectName starts with `prefix` and whose `property` is `value`.
QString shownBy(QQuickWindow *window, const QString &prefix, const char *property, const QVariant &value)
{
    QList<QQuickItem *> todo{window->contentItem()};
    while (!todo.isEmpty()) {
        QQuickItem *item = todo.takeFirst();
        if (item->objectName().startsWith(prefix) && item->property(property) == value && onScreen(window, item->objectName()))
            return item->objectName();
        todo.append(item->childItems());
    }
    return {};
}

QByteArray post(QNetworkAccessManager &net, const QString &path, const QByteArray &body)
{
    QNetworkRequest request(QUrl(g_base + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = net.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray out = reply->readAll();
    reply->deleteLater();
    return out;
}

// A field of a process's status ("VmRSS:", "Threads:"), without its name; empty when it cannot be read.
QByteArray statusField(const QString &process, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed();
    }
    return {};
}

// Resident memory of a process in MiB, -1 when it is gone.
double residentMiBOf(const QString &process)
{
    const QByteArray kb = statusField(process, "VmRSS:");
    return kb.isEmpty() ? -1 : kb.split(' ').value(0).toDouble() / 1024.0;
}

// Resident memory of this process in MiB.
double residentMiB() { return residentMiBOf(QStringLiteral("self")); }

// Its anonymous part (heap, script heap, stacks, relocated data), in MiB. Resident pages of mapped files
// depend on what the page cache holds (the kernel maps cached neighbours of a touched page with it), so
// between builds or on a loaded machine this is the steadier figure.
double anonymousMiB() { return statusField(QStringLiteral("self"), "RssAnon:").split(' ').value(0).toDouble() / 1024.0; }

// Its proportional share in MiB: each resident page divided by the processes that map it. Qt's libraries
// and fonts are shared with every other Qt program on a till, so this is what the program adds there.
double proportionalMiB()
{
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (!rollup.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// Bytes the allocator has handed out and not had back, in MiB, and this process's thread count: beside
// resident memory they tell a leak from memory the allocator keeps.
QString heapAndThreads()
{
#ifdef __GLIBC__
    const struct mallinfo2 info = mallinfo2();
    const double inUse = double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
    const double held = double(info.arena + info.hblkhd) / (1024.0 * 1024.0);
#else
    const double inUse = -1;
    const double held = -1;
#endif
    return QStringLiteral("heap_in_use_mib=%1 heap_held_mib=%2 threads=%3")
        .arg(inUse, 0, 'f', 1)
        .arg(held, 0, 'f', 1)
        .arg(QString::fromLatin1(statusField(QStringLiteral("self"), "Threads:")));
}

// This process's resident memory by mapping, largest first: files by name, anonymous memory by the size
// of its mappings (thread stacks, allocator arenas and large blocks tell apart that way); a file's code,
// constants and relocated data apart by the mapping's access. Each with the part this process wrote
// (copied pages: relocations, data, heap), which stays in memory, where a file's unwritten pages can be
// dropped and read again. (Not "dirty": a library linked minutes ago is dirty in the page cache.)
QStringList residentByMapping()
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    QHash<QString, qint64> kb, writtenKb;
    QString current;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields[0].contains('-') && !fields[0].endsWith(':')) {
            const QList<QByteArray> range = fields[0].split('-');
            const qint64 size = (range.value(1).toLongLong(nullptr, 16) - range.value(0).toLongLong(nullptr, 16)) / 1024;
            current = fields.size() >= 6 ? QString::fromUtf8(fields.mid(5).join(' ') + ' ' + fields[1])
                                         : QStringLiteral("[anon %1 kB mappings]").arg(size);
        } else if (fields.value(0) == "Rss:") {
            kb[current] += fields.value(1).toLongLong();
        } else if (fields.value(0) == "Anonymous:") {
            writtenKb[current] += fields.value(1).toLongLong();
        }
    }
    QList<std::pair<qint64, QString>> rows;
    for (auto it = kb.cbegin(); it != kb.cend(); ++it) {
        if (it.value() > 0)
            rows.append({it.value(), it.key()});
    }
    std::sort(rows.begin(), rows.end(), std::greater<>());
    QStringList out;
    for (const auto &[size, name] : rows)
        out << QStringLiteral("MAP %1 %2 written_kb=%3").arg(size, 8).arg(name).arg(writtenKb.value(name));
    return out;
}

// The file offsets of the application library's resident pages, one a line (hex), into `path`: which of
// its sections the start-up touches (tools read the sections' offsets from the library).
void writeResidentLibraryPages(const QString &path)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QFile pagemap(QStringLiteral("/proc/self/pagemap"));
    QFile out(path);
    if (!maps.open(QIODevice::ReadOnly) || !pagemap.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        if (!line.contains("/libapp.so"))
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        const QList<QByteArray> range = fields.value(0).split('-');
        const quint64 from = range.value(0).toULongLong(nullptr, 16);
        const quint64 to = range.value(1).toULongLong(nullptr, 16);
        const quint64 offset = fields.value(2).toULongLong(nullptr, 16);
        for (quint64 page = from; page < to; page += 4096) {
            quint64 entry = 0;
            if (!pagemap.seek(qint64(page / 4096 * 8)) || pagemap.read(reinterpret_cast<char *>(&entry), 8) != 8)
                break;
            if (entry >> 63)
                out.write(QByteArray::number(offset + (page - from), 16) + ' ' + fields.value(1) + '\n');
        }
    }
}

// Which pages of the application library's code and constants the start-up touches, each once, in the
// order it first touches them (TILLORA_BENCH_TOUCHES=<file>; scripts/startup-order reads it). Resident
// pages cannot tell: the kernel maps 64 KB around each touched page. Here the library's read-only
// segments are closed before the application starts; the first access to a page faults, the handler
// notes the page and opens it again. Only for that run: a system call given a pointer into a closed
// page fails instead of faulting.
namespace touches {

struct Segment {
    uintptr_t from = 0, to = 0, base = 0;
    int prot = 0;
};
Segment g_segments[8];
int g_segmentCount = 0;
constexpr int kMaxPages = 1 << 16;
uintptr_t g_pages[kMaxPages];
std::atomic<int> g_count{0};
struct sigaction g_previous;

void onFault(int signal, siginfo_t *info, void *context)
{
    const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
    for (int i = 0; i < g_segmentCount; ++i) {
        const Segment &s = g_segments[i];
        if (at >= s.from && at < s.to) {
            const uintptr_t page = at & ~uintptr_t(4095);
            mprotect(reinterpret_cast<void *>(page), 4096, s.prot);
            const int n = g_count.fetch_add(1);
            if (n < kMaxPages)
                g_pages[n] = page;
            return;
        }
    }
    // Not ours: a real fault, handled as it would have been.
    if ((g_previous.sa_flags & SA_SIGINFO) && g_previous.sa_sigaction) {
        g_previous.sa_sigaction(signal, info, context);
        return;
    }
    sigaction(SIGSEGV, &g_previous, nullptr);
}

int closeSegment(dl_phdr_info *info, size_t, void *)
{
    if (!info->dlpi_name || !std::strstr(info->dlpi_name, "/libapp.so"))
        return 0;
    for (int i = 0; i < info->dlpi_phnum && g_segmentCount < 8; ++i) {
        const ElfW(Phdr) &ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W))
            continue;
        Segment s;
        s.base = info->dlpi_addr;
        s.from = (info->dlpi_addr + ph.p_vaddr + 4095) & ~uintptr_t(4095); // a page shared with the one before stays open
        s.to = (info->dlpi_addr + ph.p_vaddr + ph.p_memsz) & ~uintptr_t(4095);
        s.prot = PROT_READ | ((ph.p_flags & PF_X) ? PROT_EXEC : 0);
        if (s.to > s.from)
            g_segments[g_segmentCount++] = s;
    }
    return 1;
}

// Closes the library's code and constants; false when it is not loaded.
bool start()
{
    dl_iterate_phdr(closeSegment, nullptr);
    if (g_segmentCount == 0)
        return false;
    struct sigaction action = {};
    action.sa_sigaction = onFault;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &g_previous);
    for (int i = 0; i < g_segmentCount; ++i)
        mprotect(reinterpret_cast<void *>(g_segments[i].from), g_segments[i].to - g_segments[i].from, PROT_NONE);
    return true;
}

// One line a page: its address in the library (hex, as its symbol table counts) and "x" for code, "r"
// for constants.
void write(const QString &path)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return;
    const int n = std::min(g_count.load(), kMaxPages);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < g_segmentCount; ++k) {
            const Segment &s = g_segments[k];
            if (g_pages[i] >= s.from && g_pages[i] < s.to) {
                out.write(QByteArray::number(quint64(g_pages[i] - s.base), 16) + ((s.prot & PROT_EXEC) ? " x\n" : " r\n"));
                break;
            }
        }
    }
}

} // namespace touches

// The same resident memory summed by kind: the application library, Qt's libraries, the other libraries,
// font files, the script engine's heap, the allocator's heap with the anonymous mappings (arenas, large
// blocks, pictures and glyph caches), thread stacks, the rest.
QStringList residentByKind()
{
    const auto kindOf = [](const QString &name) {
        if (name.contains(QLatin1String("/libapp.so")))
            return QStringLiteral("app library");
        if (name.contains(QLatin1String("/libQt6")))
            return QStringLiteral("Qt libraries");
        if (name.contains(QLatin1String(".so")))
            return QStringLiteral("other libraries");
        if (name.contains(QLatin1String(".ttf")) || name.contains(QLatin1String(".otf")) || name.contains(QLatin1String(".ttc")))
            return QStringLiteral("font files");
        if (name.contains(QLatin1String("JSGCHeap")))
            return QStringLiteral("script heap");
        if (name.contains(QLatin1String(":QtQml")))
            return QStringLiteral("script engine's code and stacks");
        if (name.startsWith(QLatin1String("[heap]")) || name.startsWith(QLatin1String("[anon")))
            return QStringLiteral("heap and anonymous");
        if (name.startsWith(QLatin1String("[stack")))
            return QStringLiteral("main stack");
        return QStringLiteral("other (locales, font caches, the program)");
    };
    QHash<QString, qint64> kb;
    for (const QString &line : residentByMapping()) {
        const QString rest = line.mid(4).trimmed();
        kb[kindOf(rest.section(QLatin1Char(' '), 1))] += rest.section(QLatin1Char(' '), 0, 0).toLongLong();
    }
    QList<std::pair<qint64, QString>> rows;
    for (auto it = kb.cbegin(); it != kb.cend(); ++it)
        rows.append({it.value(), it.key()});
    std::sort(rows.begin(), rows.end(), std::greater<>());
    QStringList out;
    for (const auto &[size, name] : rows)
        out << QStringLiteral("KIND %1 %2").arg(size, 8).arg(name);
    return out;
}

// The objects of a window's scene (items and the objects they own), counted by class, most first: what
// the heap holds for the screen shown.
QStringList objectsByClass(QQuickWindow *window, int top = 25)
{
    QHash<QString, int> count;
    QSet<QObject *> seen;
    QList<QObject *> todo{window->contentItem()};
    while (!todo.isEmpty()) {
        QObject *object = todo.takeLast();
        if (!object || seen.contains(object))
            continue;
        seen.insert(object);
        ++count[QString::fromLatin1(object->metaObject()->className())];
        todo.append(object->children());
        if (auto *item = qobject_cast<QQuickItem *>(object)) {
            for (QQuickItem *child : item->childItems())
                todo.append(child);
        }
    }
    QList<std::pair<int, QString>> rows;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        rows.append({it.value(), it.key()});
    std::sort(rows.begin(), rows.end(), std::greater<>());
    QStringList out{QStringLiteral("OBJECTS %1 in the scene").arg(seen.size())};
    for (const auto &[n, name] : rows.mid(0, top))
        out << QStringLiteral("OBJECTS %1 %2").arg(n, 8).arg(name);
    return out;
}

// TILLORA_BENCH_BASELINE builds this file against an older application (before/after figures).
void applyBenchSwitches()
{
#ifndef TILLORA_BENCH_BASELINE
    const QStringList off = qEnvironmentVariable("TILLORA_BENCH_OFF").split(QLatin1Char(','), Qt::SkipEmptyParts);
    StartupOptions::current().preloadViews = !off.contains(QLatin1String("preload"));
    StartupOptions::current().emojiAfterFirstFrame = !off.contains(QLatin1String("emoji"));
    StartupOptions::current().laterFacesAfterFirstFrame = !off.contains(QLatin1String("laterfaces"));
    StartupOptions::current().leanAllocator = !off.contains(QLatin1String("allocator"));
    StartupOptions::current().showWithFirstPage = !off.contains(QLatin1String("firstpage"));
    StartupOptions::current().warmUpLibraries = !off.contains(QLatin1String("warmup"));
    StartupOptions::current().importPluginsFirst = !off.contains(QLatin1String("pluginsfirst"));
    StartupOptions::current().reloadAfterFirstFrame = !off.contains(QLatin1String("reload"));
    StartupOptions::current().identityWriteAside = !off.contains(QLatin1String("identity"));
    TilloraTheme::useResourceInPlace = !off.contains(QLatin1String("fontsinplace"));
    if (off.contains(QLatin1String("splash")))
        TilloraPosAppState::splashDelay = std::chrono::milliseconds(-1);
#endif
    if (const int slowMs = qEnvironmentVariableIntValue("TILLORA_BENCH_SLOW_DISK_MS"); slowMs > 0) {
        LocalStore::setSyncForTests([slowMs](QFile &file) {
            const bool flushed = ::fsync(file.handle()) == 0;
            QThread::msleep(slowMs);
            return flushed;
        });
    }
}

// What the host does first thing, before its application object and window; TILLORA_BENCH_OFF with
// "startroom" leaves the allocator's start-up room out.
void startAsTheHostDoes()
{
#ifndef TILLORA_BENCH_BASELINE
    const QStringList off = qEnvironmentVariable("TILLORA_BENCH_OFF").split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (!off.contains(QLatin1String("startroom")))
        roomyAllocatorForStart();
#endif
}

// How many sounds the short-sound player decoded and started.
QString soundsPlayed()
{
#ifndef TILLORA_BENCH_BASELINE
    return QStringLiteral("sound_decodes=%1 sound_starts=%2").arg(PcmPlayer::decodes()).arg(PcmPlayer::starts());
#else
    return QStringLiteral("sounds=?");
#endif
}

int preferenceWrites()
{
#ifndef TILLORA_BENCH_BASELINE
    return LocalStore::instance().writeCount();
#else
    return -1; // an older store keeps no count of its writes
#endif
}

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// The number after `name` on the command line, at least 1; `fallback` without it.
int argValue(const QStringList &args, const char *name, int fallback)
{
    const qsizetype i = args.indexOf(QLatin1String(name));
    return i >= 0 && i + 1 < args.size() ? std::max(1, args[i + 1].toInt()) : fallback;
}

// ---- children

// Prints PAGE at the first frame showing the branch screen, TILES at the first with its tiles.
// Lines "AT <stage> <ms since main()>" tell where the time inside the process went.
int startupChild(int argc, char *argv[])
{
    const bool tracing = qEnvironmentVariableIsSet("TILLORA_BENCH_TOUCHES") && touches::start();
    QElapsedTimer inside;
    inside.start();
    startAsTheHostDoes();
    const auto at = [&inside](const char *stage) {
        say(QStringLiteral("AT %1 %2").arg(QLatin1String(stage)).arg(double(inside.nsecsElapsed()) / 1e6, 0, 'f', 1));
    };
    QGuiApplication app(argc, argv);
    applyBenchSwitches();
    at("application");
    BenchHost host;
    AppHost::setCurrent(&host);
    at("window");
    bool page = false;
    bool first = true;
    QObject::connect(&host, &QQuickWindow::frameSwapped, &app, [&] {
        if (first) {
            first = false;
            at("first-frame");
        }
        if (!page && onScreen(&host, QStringLiteral("branchSelectScreen"))) {
            page = true;
            at("branch-page");
            say(QStringLiteral("PAGE"));
        }
        if (page && onScreen(&host, QStringLiteral("branchTile_0"))) {
            at("branch-tiles");
            say(QStringLiteral("TILES rss_mib=%1 anon_mib=%3 pss_mib=%4 preference_writes=%2")
                    .arg(residentMiB(), 0, 'f', 1)
                    .arg(preferenceWrites())
                    .arg(anonymousMiB(), 0, 'f', 1)
                    .arg(proportionalMiB(), 0, 'f', 1));
            if (qEnvironmentVariableIsSet("TILLORA_BENCH_MAP")) {
                for (const QString &line : residentByMapping() + residentByKind())
                    say(line);
                say(QStringLiteral("MAPPED %1").arg(heapAndThreads()));
            }
            if (qEnvironmentVariableIsSet("TILLORA_BENCH_PAGES"))
                writeResidentLibraryPages(qEnvironmentVariable("TILLORA_BENCH_PAGES"));
            if (tracing)
                touches::write(qEnvironmentVariable("TILLORA_BENCH_TOUCHES"));
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
        }
    });
    auto start = tillora::main({QStringLiteral("tillora_desktop")});
    at("main-returned");
    QObject::connect(&host, &QQuickView::statusChanged, &app, [&](QQuickView::Status status) {
        if (status == QQuickView::Ready)
            at("root-view-ready");
    });
    const int code = app.exec();
    AppHost::setCurrent(nullptr);
    return code;
}

// Signs in through the screens, opens the POS, then measures the floor reloads and the dish tap.
int posChild(int argc, char *argv[])
{
    startAsTheHostDoes();
    QGuiApplication app(argc, argv);
    applyBenchSwitches();
    BenchHost host;
    AppHost::setCurrent(&host);
    QNetworkAccessManager net;
    g_base = qEnvironmentVariable("TILLORA_DEFAULT_SERVER");
    auto start = tillora::main({QStringLiteral("tillora_desktop")});
    const auto fail = [](const char *what) {
        say(QStringLiteral("ERROR %1").arg(QLatin1String(what)));
        return 1;
    };

    if (!tap(&host, QStringLiteral("branchTile_0")))
        return fail("no branch tile");
    QString lan;
    if (!waitUntil([&] { return !(lan = shownBy(&host, QStringLiteral("staffTile_"), "name", QStringLiteral("Nguyễn Thị Lan"))).isEmpty(); }))
        return fail("no staff tile");
    tap(&host, lan);
    for (const QChar d : QStringLiteral("1357")) {
        if (!tap(&host, QStringLiteral("pinKey_") + d))
            return fail("no PIN pad");
    }
    if (!tap(&host, QStringLiteral("tile_pos")))
        return fail("no POS tile");
    if (!waitUntil([&] { return onScreen(&host, QStringLiteral("tableStatus_T001")); }))
        return fail("the large floor did not show");

    // The window redraws without pause, so a blocked UI thread shows as a long gap between frames.
    QElapsedTimer clock;
    clock.start();
    QList<qint64> frames;
    QObject::connect(&host, &QQuickWindow::frameSwapped, &app, [&] {
        frames.append(clock.nsecsElapsed());
        QTimer::singleShot(0, &host, [&host] { host.update(); });
    });
    host.update();
    waitUntil([&] { return frames.size() > 20; });

    qint64 worstGapNs = 0;
    QList<qint64> reloadMs;
    for (int i = 1; i <= 5; ++i) {
        const QString code = QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0'));
        const QString status = QStringLiteral("tableStatus_") + code;
        QQuickItem *label = findItem(host.contentItem(), status);
        const QString before = label ? label->property("text").toString() : QString();
        const qint64 from = clock.nsecsElapsed();
        const int firstFrame = int(frames.size());
        post(net, QStringLiteral("/__sandbox/tables/other-device"),
             QStringLiteral("{\"table_code\":\"%1\",\"send\":true}").arg(code).toUtf8());
        if (!waitUntil([&] {
                QQuickItem *l = findItem(host.contentItem(), status);
                return l && l->property("text").toString() != before;
            }))
            return fail("the floor did not reload");
        reloadMs.append((clock.nsecsElapsed() - from) / 1000000);
        const int until = int(frames.size()) + 10;
        waitUntil([&] { return frames.size() > until; });
        qint64 gapNs = 0;
        for (int f = std::max(1, firstFrame); f < frames.size(); ++f)
            gapNs = std::max(gapNs, frames[f] - frames[f - 1]);
        say(QStringLiteral("RELOAD %1 longest_frame_gap_ms=%2").arg(i).arg(double(gapNs) / 1e6, 0, 'f', 1));
        worstGapNs = std::max(worstGapNs, gapNs);
    }
    std::sort(reloadMs.begin(), reloadMs.end());
    say(QStringLiteral("FLOOR tables=%1 longest_frame_gap_ms=%2 change_to_floor_ms_median=%3 frames=%4")
            .arg(findItem(host.contentItem(), QStringLiteral("floorSummary"))
                     ? findItem(host.contentItem(), QStringLiteral("floorSummary"))->property("text").toString()
                     : QStringLiteral("?"))
            .arg(double(worstGapNs) / 1e6, 0, 'f', 1)
            .arg(reloadMs[reloadMs.size() / 2])
            .arg(frames.size()));

    // The tap: a dish without options tapped in the picker, until its line is in a rendered frame.
    if (!tap(&host, QStringLiteral("tableCard_T010")) || !tap(&host, QStringLiteral("addFnb")))
        return fail("no bill for T010");
    if (!waitUntil([&] { return settled(&host, QStringLiteral("menuPickerSearch")); }))
        return fail("no menu picker");
    QList<double> tapMs;
    int lines = 0;
    for (const QString &dish : {QStringLiteral("Tiramisu"), QStringLiteral("Chè ba màu"), QStringLiteral("Coca-Cola lon"),
                                QStringLiteral("Sprite lon"), QStringLiteral("Nước suối Lavie")}) {
        QQuickItem *search = findItem(host.contentItem(), QStringLiteral("menuPickerSearch"));
        search->setProperty("text", dish);
        QString tile;
        if (!waitUntil([&] {
                tile = shownBy(&host, QStringLiteral("menuTile_"), "name", dish);
                return !tile.isEmpty() && settled(&host, tile);
            }))
            return fail("the dish did not show");
        waitUntil([] { return false; }, 500); // the search's reload is over
        tile = shownBy(&host, QStringLiteral("menuTile_"), "name", dish);
        const QString line = QStringLiteral("billLine_%1").arg(lines);
        const qint64 from = clock.nsecsElapsed();
        tapAt(&host, findItem(host.contentItem(), tile));
        if (!waitUntil([&] { return onScreen(&host, line); }))
            return fail("the line did not show");
        const qsizetype shownAt = frames.size();
        waitUntil([&] { return frames.size() > shownAt; });
        tapMs.append(double(frames.last() - from) / 1e6);
        ++lines;
        waitUntil([] { return false; }, 300); // the save's reply lands before the next tap
    }
    QList<double> sorted = tapMs;
    std::sort(sorted.begin(), sorted.end());
    QStringList each;
    for (double v : tapMs)
        each << QString::number(v, 'f', 1);
    say(QStringLiteral("TAP dish_to_line_ms_median=%1 each=%2").arg(sorted[sorted.size() / 2], 0, 'f', 1).arg(each.join(u',')));

    // Memory across bursts of real-time events: the sounds, the floor's and the kitchen's reloads.
    say(QStringLiteral("MEMORY pos_open rss_mib=%1 anon_mib=%3 pss_mib=%4 %2")
            .arg(residentMiB(), 0, 'f', 1)
            .arg(heapAndThreads())
            .arg(anonymousMiB(), 0, 'f', 1)
            .arg(proportionalMiB(), 0, 'f', 1));
    const char *const kinds[] = {"order:item", "table:updated", "kds:refresh"};
    for (int burst = 1; burst <= argValue(QCoreApplication::arguments(), "--bursts", 3); ++burst) {
        for (int i = 0; i < 510; ++i) {
            const QByteArray body = QByteArrayLiteral("{\"event\":\"") + kinds[i % 3]
                + QByteArrayLiteral("\",\"branch\":\"sala\",\"payload\":{\"table_code\":\"T0")
                + QByteArray::number(10 + i % 50) + QByteArrayLiteral("\"}}");
            post(net, QStringLiteral("/__sandbox/emit"), body);
        }
        // What the events started (reloads, sounds) runs out.
        waitUntil([] { return false; }, 3000);
        say(QStringLiteral("BURST %1 events=510 rss_mib=%2 anon_mib=%5 pss_mib=%6 %3 %4")
                .arg(burst)
                .arg(residentMiB(), 0, 'f', 1)
                .arg(heapAndThreads(), soundsPlayed())
                .arg(anonymousMiB(), 0, 'f', 1)
                .arg(proportionalMiB(), 0, 'f', 1));
    }
    if (qEnvironmentVariableIsSet("TILLORA_BENCH_MAP")) {
        for (const QString &line : residentByMapping() + residentByKind() + objectsByClass(&host))
            say(line);
        say(QStringLiteral("MAPPED %1").arg(heapAndThreads()));
    }
#ifndef TILLORA_BENCH_BASELINE
    // Without the sounds library beside the application library the POS rings silently, and its
    // memory after the rings lacks the sound path the figure is about.
    if (PcmPlayer::starts() == 0)
        say(QStringLiteral("ERROR no notification sound started: the memory after the rings lacks the sound path"));
#endif
    say(QStringLiteral("BURSTS"));
    // Under a heap profiler: end here, nothing torn down, so what it reports as not freed is what the
    // POS held after its bursts.
    if (qEnvironmentVariableIsSet("TILLORA_BENCH_QUICK_EXIT"))
        std::_Exit(0);
    AppHost::setCurrent(nullptr);
    return 0;
}

// ---- the parent

struct Sandbox {
    QProcess node;
    bool start()
    {
        node.setProgram(QStringLiteral("node"));
        node.setArguments({QStringLiteral(TILLORA_SOURCE_DIR "/sandbox/server.js"), QStringLiteral("--port"),
                           QStringLiteral("0"), QStringLiteral("--quiet")});
        node.start();
        if (!node.waitForStarted(5000))
            return false;
        while (node.waitForReadyRead(10000)) {
            while (node.canReadLine()) {
                const QByteArray line = node.readLine().trimmed();
                if (line.startsWith("TILLORA_SANDBOX_PORT="))
                    return !(g_base = QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(line.mid(21))).isEmpty();
            }
        }
        return false;
    }
    ~Sandbox()
    {
        node.terminate();
        node.waitForFinished(3000);
    }
};

QProcessEnvironment childEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("TILLORA_DEFAULT_SERVER"), g_base);
    return env;
}


struct Timed {
    QList<double> at;    // ms from the start to each mark
    double rssMiB = -1;  // the child's resident memory as it read it at its last mark ("rss_mib=")
    double anonMiB = -1; // and its anonymous part ("anon_mib=")
    double pssMiB = -1;  // and its proportional share ("pss_mib=")
};

// Milliseconds from starting the program until each of `marks` appears on its stdout; empty on failure.
Timed timeRun(const QString &program, const QStringList &args, const QStringList &marks, QString *output = nullptr,
              const QProcessEnvironment &extra = {})
{
    QTemporaryDir home;
    QProcess child;
    QProcessEnvironment env = childEnvironment(home.path());
    for (const QString &key : extra.keys())
        env.insert(key, extra.value(key));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    Timed timed;
    QString said;
    QElapsedTimer clock;
    clock.start();
    child.start(program, args);
    while (timed.at.size() < marks.size() && child.waitForReadyRead(60000)) {
        while (child.canReadLine()) {
            const QString line = QString::fromUtf8(child.readLine()).trimmed();
            said += line + QLatin1Char('\n');
            if (timed.at.size() < marks.size() && line.startsWith(marks[timed.at.size()])) {
                timed.at.append(double(clock.nsecsElapsed()) / 1e6);
                if (timed.at.size() == marks.size()) {
                    const qsizetype from = line.indexOf(QLatin1String("rss_mib="));
                    if (from >= 0)
                        timed.rssMiB = line.mid(from + 8).section(QLatin1Char(' '), 0, 0).toDouble();
                    const qsizetype anon = line.indexOf(QLatin1String("anon_mib="));
                    if (anon >= 0)
                        timed.anonMiB = line.mid(anon + 9).section(QLatin1Char(' '), 0, 0).toDouble();
                    const qsizetype pss = line.indexOf(QLatin1String("pss_mib="));
                    if (pss >= 0)
                        timed.pssMiB = line.mid(pss + 8).section(QLatin1Char(' '), 0, 0).toDouble();
                }
            }
        }
    }
    if (!child.waitForFinished(30000))
        child.kill();
    said += QString::fromUtf8(child.readAllStandardOutput());
    if (output)
        *output += said;
    if (timed.at.size() != marks.size()) {
        // What the child said tells a hang from a crash or a failed request.
        std::fprintf(stderr, "%s %s stopped after %d of %d marks; it said:\n%s%s\n", qPrintable(program),
                     qPrintable(args.join(QLatin1Char(' '))), int(timed.at.size()), int(marks.size()), qPrintable(said),
                     child.readAllStandardError().constData());
        timed.at.clear();
    }
    return timed;
}

// The load averages over 1, 5 and 15 minutes: the figures of a busy machine are read with it.
QString machineLoad()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// "median (min–max)" of a list.
QString spread(QList<double> v, int decimals = 0)
{
    if (v.isEmpty())
        return QStringLiteral("-");
    std::sort(v.begin(), v.end());
    return QStringLiteral("%1 (%2-%3)")
        .arg(v[v.size() / 2], 0, 'f', decimals)
        .arg(v.first(), 0, 'f', decimals)
        .arg(v.last(), 0, 'f', decimals);
}

struct Contender {
    QString name;
    QString program;
    QProcessEnvironment env;
    QList<double> pageMs, tilesMs, pageRatio, tilesRatio, rss, rssRatio, anon, anonRatio, pss, pssRatio;
    QList<double> posOpenRss, posRungRss; // the POS's resident memory when open and after its last burst
    QList<double> posRungAnon;             // and its anonymous part after the last burst
};

int parent(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = argValue(args, "--runs", 10);
    Sandbox sandbox;
    if (!sandbox.start()) {
        std::fputs("the sandbox did not start\n", stderr);
        return 1;
    }
    const QString self = QCoreApplication::applicationFilePath();
    const QString bare = QCoreApplication::applicationDirPath() + QStringLiteral("/tillora_bench_bare_window");

    // This build, and what --compare names: another build's tillora_bench_ui, "off=<list>" for this
    // build with those measures off, or "libs=<folder>" for this program on the application library in
    // that folder (an older build's libapp.so); each round runs every one of them after the bare window.
    // A "libs=" run reads about 1 MiB more resident than this build on the same library (measured:
    // 57.1 vs 56.1, 56.4 vs 55.5 MiB): weigh memory between two "libs=" contenders only.
    QList<Contender> contenders{{QStringLiteral("this build"), self, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}}};
    for (qsizetype i = args.indexOf(QStringLiteral("--compare")); i >= 0 && i + 1 < args.size();
         i = args.indexOf(QStringLiteral("--compare"), i + 1)) {
        Contender other{args[i + 1], args[i + 1], {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
        if (other.program.startsWith(QLatin1String("off="))) {
            other.env.insert(QStringLiteral("TILLORA_BENCH_OFF"), other.program.mid(4));
            other.program = self;
        } else if (other.program.startsWith(QLatin1String("libs="))) {
            other.env.insert(QStringLiteral("LD_LIBRARY_PATH"), other.program.mid(5));
            other.program = self;
        }
        contenders << other;
    }

    if (args.contains(QStringLiteral("--memory-map"))) {
        QProcessEnvironment env;
        env.insert(QStringLiteral("TILLORA_BENCH_MAP"), QStringLiteral("1"));
        QString out;
        timeRun(self, {QStringLiteral("--startup-child")}, {QStringLiteral("PAGE"), QStringLiteral("MAPPED")}, &out, env);
        std::printf("at the branch screen's first frame with its tiles\n");
        for (const QString &line : out.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("MAP")) || line.startsWith(QLatin1String("KIND")) || line.startsWith(QLatin1String("TILES")))
                std::printf("%s\n", qPrintable(line));
        }
        QNetworkAccessManager net;
        post(net, QStringLiteral("/__sandbox/tables/add"), QByteArrayLiteral("{\"count\":200}"));
        out.clear();
        timeRun(self, {QStringLiteral("--pos-child"), QStringLiteral("--bursts"), QString::number(argValue(args, "--bursts", 3))},
                {QStringLiteral("BURSTS")}, &out, env);
        std::printf("the POS after its bursts\n");
        for (const QString &line : out.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("MAP")) || line.startsWith(QLatin1String("KIND")) || line.startsWith(QLatin1String("BURST "))
                || line.startsWith(QLatin1String("OBJECTS"))
                || line.startsWith(QLatin1String("ERROR")))
                std::printf("%s\n", qPrintable(line));
        }
        return 0;
    }

    const QString loadBefore = machineLoad();
    QList<double> bareMs, bareRss, bareAnon, barePss;
    for (int i = 0; i < runs; ++i) {
        const Timed b = timeRun(bare, {}, {QStringLiteral("FRAME")});
        if (b.at.isEmpty()) {
            std::fputs("a bare run failed\n", stderr);
            return 1;
        }
        bareMs << b.at[0];
        bareRss << b.rssMiB;
        bareAnon << b.anonMiB;
        barePss << b.pssMiB;
        for (Contender &c : contenders) {
            const Timed a = timeRun(c.program, {QStringLiteral("--startup-child")}, {QStringLiteral("PAGE"), QStringLiteral("TILES")},
                                    nullptr, c.env);
            if (a.at.isEmpty()) {
                std::fprintf(stderr, "a start-up run of %s failed (round %d; the sandbox %s)\n%s\n", qPrintable(c.name), i + 1,
                             sandbox.node.state() == QProcess::Running ? "runs" : "has stopped",
                             sandbox.node.readAllStandardError().constData());
                return 1;
            }
            c.pageMs << a.at[0];
            c.tilesMs << a.at[1];
            c.pageRatio << a.at[0] / b.at[0];
            c.tilesRatio << a.at[1] / b.at[0];
            c.rss << a.rssMiB;
            c.rssRatio << a.rssMiB / b.rssMiB;
            c.anon << a.anonMiB;
            c.anonRatio << a.anonMiB / b.anonMiB;
            c.pss << a.pssMiB;
            c.pssRatio << a.pssMiB / b.pssMiB;
        }
    }
    std::printf("start-up, %d interleaved rounds, median (min-max); goal <= 1.6x at the median, <= 2x in 95%% of rounds\n", runs);
    std::printf("  machine: %d cores, load before %s, after %s\n", QThread::idealThreadCount(), qPrintable(loadBefore),
                qPrintable(machineLoad()));
    std::printf("  bare window: %s ms, %s MiB resident, %s MiB of it anonymous, %s MiB proportional\n", qPrintable(spread(bareMs)),
                qPrintable(spread(bareRss, 1)), qPrintable(spread(bareAnon, 1)), qPrintable(spread(barePss, 1)));
    for (const Contender &c : contenders) {
        const auto over2 = std::count_if(c.pageRatio.cbegin(), c.pageRatio.cend(), [](double r) { return r > 2; });
        std::printf("  %s: branch screen %s ms (%sx, %d of %d rounds over 2x), its tiles %s ms (%sx); resident %s MiB (%sx)\n",
                    qPrintable(c.name), qPrintable(spread(c.pageMs)), qPrintable(spread(c.pageRatio, 2)), int(over2),
                    int(c.pageRatio.size()), qPrintable(spread(c.tilesMs)), qPrintable(spread(c.tilesRatio, 2)),
                    qPrintable(spread(c.rss, 1)), qPrintable(spread(c.rssRatio, 2)));
        std::printf("    anonymous %s MiB (%sx); proportional %s MiB (%sx)\n", qPrintable(spread(c.anon, 1)),
                    qPrintable(spread(c.anonRatio, 2)), qPrintable(spread(c.pss, 1)), qPrintable(spread(c.pssRatio, 2)));
    }
    std::fflush(stdout);
    if (args.contains(QStringLiteral("--startup-only")))
        return 0;

    QNetworkAccessManager net;
    post(net, QStringLiteral("/__sandbox/tables/add"), QByteArrayLiteral("{\"count\":200}"));
    const QStringList posArgs{QStringLiteral("--pos-child"), QStringLiteral("--bursts"),
                              QString::number(argValue(args, "--bursts", 3))};
    // The POS figures of one round of this build in full; with --pos-runs N, the POS's memory of N
    // alternating rounds of every contender.
    const int posRuns = argValue(args, "--pos-runs", 1);
    const QString posLoadBefore = machineLoad();
    for (int round = 0; round < posRuns; ++round) {
        for (Contender &c : contenders) {
            QString out;
            timeRun(c.program, posArgs, {QStringLiteral("FLOOR"), QStringLiteral("TAP"), QStringLiteral("BURSTS")}, &out, c.env);
            double rung = -1;
            double rungAnon = -1;
            for (const QString &line : out.split(QLatin1Char('\n'))) {
                const double rss = line.section(QLatin1String("rss_mib="), 1).section(QLatin1Char(' '), 0, 0).toDouble();
                if (line.startsWith(QLatin1String("MEMORY pos_open")))
                    c.posOpenRss << rss;
                if (line.startsWith(QLatin1String("BURST "))) {
                    rung = rss;
                    rungAnon = line.section(QLatin1String("anon_mib="), 1).section(QLatin1Char(' '), 0, 0).toDouble();
                }
                const bool shown = round == 0 && &c == &contenders.first();
                if ((shown && (line.startsWith(QLatin1String("FLOOR")) || line.startsWith(QLatin1String("RELOAD"))
                               || line.startsWith(QLatin1String("TAP")) || line.startsWith(QLatin1String("BURST"))
                               || line.startsWith(QLatin1String("MEMORY"))))
                    || line.startsWith(QLatin1String("ERROR")))
                    std::printf("%s\n", qPrintable(line));
            }
            if (rung > 0) {
                c.posRungRss << rung;
                c.posRungAnon << rungAnon;
            }
            std::fflush(stdout);
        }
    }
    if (posRuns > 1) {
        std::printf("POS memory, %d alternating rounds, median (min-max); goal <= 110 MiB after the rings\n", posRuns);
        std::printf("  machine: load before %s, after %s\n", qPrintable(posLoadBefore), qPrintable(machineLoad()));
        for (const Contender &c : contenders)
            std::printf("  %s: open %s MiB, after the rings %s MiB, %s MiB of it anonymous (%d rounds)\n", qPrintable(c.name),
                        qPrintable(spread(c.posOpenRss, 1)), qPrintable(spread(c.posRungRss, 1)),
                        qPrintable(spread(c.posRungAnon, 1)), int(c.posRungRss.size()));
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--startup-child") == 0)
            return startupChild(argc, argv);
        if (qstrcmp(argv[i], "--pos-child") == 0)
            return posChild(argc, argv);
    }
    return parent(argc, argv);
}
