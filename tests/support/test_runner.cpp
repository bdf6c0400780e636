// main() of a folder's test executable: runs the one test named by the first argument (or by the name
// the program was started under, so a link tst_fmt -> the executable runs tst_fmt), in a fresh
// HOME/APPDATA/LOCALAPPDATA/TMPDIR of its own, so no test sees the real preferences or another test's files.
#include "support/test_main.h"

#include "platform/mpv_player.h"
#include "platform/pcm_player.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace tillora::test {
namespace {

struct Registered {
    std::string className;
    std::string sourceFile;
    AppKind kind;
    InitMain initMain;
    TestEntry entry;
};

std::map<std::string, Registered> &registry()
{
    static std::map<std::string, Registered> tests;
    return tests;
}

std::string baseName(const char *path)
{
    std::string name(path);
    if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.find('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

int listTests(const char *program)
{
    std::fprintf(stderr, "usage: %s TEST_NAME [QtTest options]\ntests:\n", program);
    for (const auto &[name, test] : registry())
        std::fprintf(stderr, "  %s (%s)\n", name.c_str(), test.className.c_str());
    return 2;
}

// Points every per-user location at a fresh folder that dies with the process.
bool isolate(QTemporaryDir &root)
{
    if (!root.isValid())
        return false;
    const QDir dir(root.path());
    const auto make = [&](const char *var, const char *sub) {
        const QString path = dir.filePath(QLatin1String(sub));
        if (!QDir().mkpath(path))
            return false;
        qputenv(var, path.toLocal8Bit());
        return true;
    };
    return make("HOME", "home") && make("APPDATA", "appdata") && make("LOCALAPPDATA", "localappdata")
        && make("XDG_CONFIG_HOME", "home/.config") && make("XDG_DATA_HOME", "home/.local/share")
        && make("XDG_STATE_HOME", "home/.local/state") && make("XDG_CACHE_HOME", "home/.cache")
        && make("TMPDIR", "tmp") && make("XDG_RUNTIME_DIR", "runtime")
        && QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

bool registerTest(const char *sourceFile, const char *className, AppKind kind, InitMain initMain, TestEntry entry)
{
    const std::string name = baseName(sourceFile);
    for (const auto &[other, test] : registry()) {
        // Two classes of one name in one executable would silently share one definition.
        if (test.className == className) {
            std::fprintf(stderr, "test class %s is defined in both %s and %s: rename one\n", className,
                         test.sourceFile.c_str(), sourceFile);
            std::abort();
        }
    }
    if (!registry().emplace(name, Registered{className, sourceFile, kind, initMain, entry}).second) {
        std::fprintf(stderr, "two tests named %s in one executable\n", name.c_str());
        std::abort();
    }
    return true;
}

} // namespace tillora::test

int main(int argc, char *argv[])
{
    using namespace tillora::test;
    // Started through a link named after the test, or as "<executable> <test> [options]".
    auto found = registry().find(baseName(argv[0]));
    int shift = 0;
    if (found == registry().end()) {
        if (argc < 2 || (found = registry().find(argv[1])) == registry().end())
            return listTests(argv[0]);
        shift = 1;
    }
    const Registered &test = found->second;

    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/tillora-%1-XXXXXX").arg(QString::fromStdString(found->first)));
    if (!isolate(root)) {
        std::fprintf(stderr, "cannot make the test's own home under %s\n", qPrintable(QDir::tempPath()));
        return 1;
    }

    // QtTest reads its options after the program name; the test's name is not one of them.
    char **args = argv + shift;
    args[0] = argv[0];
    const int count = argc - shift;

    // Sounds play through the real player, into no device: probing the machine's sound systems
    // (PipeWire, JACK, ALSA) from a test is slow and their client libraries are not ours to crash in.
    MpvPlayer::setDefaultOptions({{QByteArrayLiteral("ao"), QByteArrayLiteral("null")}});
    PcmPlayer::setNullOutput(true);
    test.initMain();
    std::unique_ptr<QCoreApplication> app;
    int appArgc = count; // the application object keeps a reference to it and takes its own options out
    switch (test.kind) {
    case AppKind::Gui:
        app = std::make_unique<QGuiApplication>(appArgc, args);
        break;
    case AppKind::Core:
        app = std::make_unique<QCoreApplication>(appArgc, args);
        break;
    case AppKind::None:
        break;
    }
    if (app)
        app->setAttribute(Qt::AA_Use96Dpi, true);
    return test.entry(appArgc, args);
}
