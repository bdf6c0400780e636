// Loaded into the real program (LD_PRELOAD=libtillora_bench_ui_probe.so tillora_desktop) by
// tillora_bench_ui, so the figures are those of the program that ships, not of a stand-in host. Nothing
// of it runs without TILLORA_BENCH_PROBE:
//  - "startup": prints PAGE at the first frame showing the branch screen and TILES (with the program's
//    resident memory, its anonymous part and its proportional share, read by the process itself at that
//    frame) at the first with its tiles, then ends the program;
//  - "pos": signs in through the screens, opens the POS, measures the floor's reloads and the dish tap,
//    then its memory across TILLORA_BENCH_BURSTS (3) bursts of 510 real-time events, and ends it.
// TILLORA_BENCH_OFF=preload,emoji,laterfaces,splash,allocator,fontsinplace,firstpage,warmup,pluginsfirst,reload,identity
// turns start-up measures off to weigh them (comma list); the host's allocator room at its first line
// is out of reach here.
// TILLORA_BENCH_SLOW_DISK_MS=<ms>: every flush of the preferences file takes that much longer, as on a
// till's spinning disk (this machine's flush takes about 1 ms).
// TILLORA_BENCH_TOUCHES=<file> ("startup"): the library's pages the start-up touches, from the moment
// the program is loaded, for scripts/startup-order.
// TILLORA_BENCH_MAP=1: where resident memory lies, by mapping and by kind, at the branch screen or
// after the bursts.
#include "bootstrap.h"
#include "platform/pcm_player.h"
#include "root/tillora_pos_app_state.h"
#include "services/local_store.h"
#include "theme/tillora_theme.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

QString g_base;
bool g_tracing = false;
timespec g_loaded{};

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
    // Not deleteLater: this runs inside a slot of the program's event loop, which gets back to its
    // deferred deletions only when the whole drive ends, and 1,500 replies would count as the POS's.
    delete reply;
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

// Milliseconds since the program was loaded, with the CPU time of the UI thread and of the whole
// process since it started (the loader's work before the program's first line included).
void at(const char *stage)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double ms = double(now.tv_sec - g_loaded.tv_sec) * 1e3 + double(now.tv_nsec - g_loaded.tv_nsec) / 1e6;
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    timespec all{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &all);
    // The UI thread's page faults (the tenth field of its stat line; its name, the second, holds no
    // space here).
    QFile stat(QStringLiteral("/proc/thread-self/stat"));
    const QByteArray faults = stat.open(QIODevice::ReadOnly) ? stat.readAll().split(' ').value(9) : QByteArray("?");
    say(QStringLiteral("AT %1 %2 ui_thread_cpu_ms=%3 process_cpu_ms=%4 ui_thread_faults=%5 monotonic_s=%6")
            .arg(QLatin1String(stage))
            .arg(ms, 0, 'f', 1)
            .arg(double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6, 0, 'f', 1)
            .arg(double(all.tv_sec) * 1e3 + double(all.tv_nsec) / 1e6, 0, 'f', 1)
            .arg(QString::fromLatin1(faults))
            .arg(double(now.tv_sec) + double(now.tv_nsec) / 1e9, 0, 'f', 6));
}

// ---- what runs inside the program

// Prints PAGE at the first frame showing the branch screen, TILES at the first with its tiles, then
// ends the program. Lines "AT <stage> <ms since the program was loaded>" tell where the time went.
void watchStartup(QQuickWindow &host)
{
    at("window");
    auto page = std::make_shared<bool>(false);
    auto first = std::make_shared<bool>(true);
    if (auto *view = qobject_cast<QQuickView *>(&host)) {
        QObject::connect(view, &QQuickView::statusChanged, qApp, [](QQuickView::Status status) {
            if (status == QQuickView::Ready)
                at("root-view-ready");
        });
    }
    QObject::connect(&host, &QQuickWindow::beforeSynchronizing, qApp, [] { at("first-sync"); }, Qt::SingleShotConnection);
    QObject::connect(&host, &QQuickWindow::frameSwapped, qApp, [&host, page, first] {
        if (*first) {
            *first = false;
            at("first-frame");
        }
        if (!*page && onScreen(&host, QStringLiteral("branchSelectScreen"))) {
            *page = true;
            at("branch-page");
            say(QStringLiteral("PAGE"));
        }
        if (*page && onScreen(&host, QStringLiteral("branchTile_0"))) {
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
            if (g_tracing)
                touches::write(qEnvironmentVariable("TILLORA_BENCH_TOUCHES"));
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    });
}

// Signs in through the screens, opens the POS, then measures the floor reloads and the dish tap.
int signInAndRing(QQuickWindow &host)
{
    QNetworkAccessManager net;
    g_base = qEnvironmentVariable("TILLORA_DEFAULT_SERVER");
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
    QObject::connect(&host, &QQuickWindow::frameSwapped, qApp, [&] {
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
    for (int burst = 1; burst <= std::max(1, qEnvironmentVariableIntValue("TILLORA_BENCH_BURSTS")); ++burst) {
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
    return 0;
}

// Finds the program's window at the first event it gets (it is made before the event loop runs, and
// gets events before its first frame), then lets the chosen probe watch or drive it.
class WindowSpotter : public QObject
{
public:
    explicit WindowSpotter(QString mode) : m_mode(std::move(mode)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWindowType())
            return QObject::eventFilter(watched, event);
        auto *window = qobject_cast<QQuickWindow *>(watched);
        if (!window)
            return QObject::eventFilter(watched, event);
        qApp->removeEventFilter(this);
        deleteLater();
        if (m_mode == QLatin1String("pos")) {
            QPointer<QQuickWindow> host(window);
            QTimer::singleShot(0, qApp, [host] {
                if (host)
                    QCoreApplication::exit(signInAndRing(*host));
            });
        } else {
            watchStartup(*window);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_mode;
};

// Inside the application object's constructor, before the program makes its window or starts.
void atApplication()
{
    const QString mode = qEnvironmentVariable("TILLORA_BENCH_PROBE");
    if (mode.isEmpty())
        return;
    applyBenchSwitches();
    at("application");
    qApp->installEventFilter(new WindowSpotter(mode));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(atApplication)

// When the program is loaded, before its main(): the start-up's clock, and the page tracer (the
// application library, a dependency of this one, is loaded and set up by now).
__attribute__((constructor)) static void atLoad()
{
    clock_gettime(CLOCK_MONOTONIC, &g_loaded);
    if (qEnvironmentVariable("TILLORA_BENCH_PROBE") == QLatin1String("startup") && qEnvironmentVariableIsSet("TILLORA_BENCH_TOUCHES"))
        g_tracing = touches::start();
}
