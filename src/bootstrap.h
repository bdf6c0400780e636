#pragma once
// Start-up of the application module in its two process roles, and the hooks it installs.
#include <QDateTime>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>

class LocalStore;
struct ApiTrace;

enum class ProcessRole { Main, CustomerDisplay };

// The role is chosen by the exact argument "--customer-display"; nothing else is read.
ProcessRole processRoleFor(const QStringList &args);

// Sets the desktop flavour, then runs the start-up; an error that escapes it is reported (origin "zone").
QCoro::Task<> runTilloraApp(QStringList args);

// The start-up proper.
QCoro::Task<> mainImpl(QStringList args);

// Measures of the main window's start-up, each switchable so the start-up benchmark can weigh it.
struct StartupOptions {
    // The root view and the entry pages are compiled on the QML loader thread while the services start.
    bool preloadViews = true;
    // The colour emoji font registers after the window's first frame instead of with the other fonts.
    bool emojiAfterFirstFrame = true;
    // With it, the faces the first page does not use (extra-bold, monospaced).
    bool laterFacesAfterFirstFrame = true;
    // The main window shows once its first page is made (the root view compiled and the home page or
    // the splash in the navigator), so its first frame holds that page.
    bool showWithFirstPage = true;
    // The allocator gives freed memory back to the system (keepAllocatorLean) from the start of the run.
    bool leanAllocator = true;
    // The libraries of the QML modules the first page imports are opened as the loader starts, the
    // plugins on a worker thread, instead of by the loader on its way to the first frame.
    bool warmUpLibraries = true;
    // Pages that load again what the start-up has just loaded (the branch list) do so after the
    // window's first frame, not while it is being made.
    bool reloadAfterFirstFrame = true;
    // The start goes on while a new device id is written to disk (the id in use at once), so that
    // write joins the start's other preference writes instead of holding the start for its own flush.
    bool identityWriteAside = true;
    // The modules whose plugins the engine initialises on the main thread (control templates, shapes)
    // are imported by the main thread before the views are compiled, so the loader never waits for it.
    bool importPluginsFirst = true;

    static StartupOptions &current();
};

// Fixes the allocator's thresholds for the whole process (glibc; elsewhere nothing): large blocks go
// back to the system when freed, an arena trims its free top above 1 MiB, and small blocks are merged
// as they are freed, not left for a later request to merge all at once. Without it glibc raises
// both thresholds after each large block it frees, and from then on the memory of every large reply
// stays with the worker thread that decoded it: resident memory grew by about 10 MiB per worker.
void keepAllocatorLean();

// Called first thing, before the window and its QML engine exist (glibc; elsewhere nothing): each
// heap made until keepAllocatorLean starts with 4 MiB of writable room instead of 128 KiB. The QML
// loader's heap otherwise grew a page at a time while it compiled the first views (about 500 calls
// to the kernel on the start's longest path). Room never written takes no memory, and
// keepAllocatorLean puts glibc's padding back, so heaps trim as closely as before.
void roomyAllocatorForStart();

// Records a finished update (or a downgrade) against the build that ran last. Never throws.
// `store` null: the process-wide preferences.
QCoro::Task<> logUpdateSuccessIfJustUpdated(LocalStore *store = nullptr);

// The API-trace hook: feeds the connectivity state and logs a failed write (no HTTP response) at most
// once a minute per kind, method and path.
namespace ApiTraceLog {
void onTrace(const ApiTrace &trace);
// The local clock of the once-a-minute rule (tests set it).
inline std::function<QDateTime()> clock;
void _reset();
} // namespace ApiTraceLog

namespace tillora {
// Entry point of the application module (main.cpp); only calls runTilloraApp.
QCoro::Task<> main(QStringList args);
}
