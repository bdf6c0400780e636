// Figures of the program that ships, tillora_desktop, against a local sandbox (offscreen, software
// rendering, as in CI), each read inside the program by the probe the bench loads into it
// (bench_ui_probe.cpp), both windows on one 1366x768 screen:
//  - start-up: from starting the process to the first frame of the branch screen (the page, then its
//    branch tiles), as a ratio to a bare Qt Quick window (tillora_bench_bare_window) started the same
//    way in the same round, median, 95th percentile and range of interleaved rounds (10 unless --runs
//    N), with the cores and the machine's load before and after;
//  - floor reload: the POS floor with 200 more tables, another till opening a bill on one of them; the
//    longest gap between frames while the floor reloads, the window redrawing without pause;
//  - tap: a dish tapped in the menu picker until its line shows in the bill (when the picker exists);
//  - memory: resident memory at the branch screen's first frame with its tiles (against the bare window's
//    at its first frame, each read by the process itself at that frame), and with the POS open after
//    each of three (--bursts N) bursts of 510 real-time events, which ring the notification sounds;
//    beside it the proportional share (PSS), whose shared pages are divided by whatever else maps them
//    at that moment (other Qt programs on the machine), so it is read beside the resident figure.
// The sandbox runs on cores of its own (--server-cpus LIST, else the last quarter), the programs on
// the rest (bench_machine.h).
// --memory-map: where resident memory lies, by mapping and by kind: at the branch screen of one start-up,
// and in the POS after its bursts.
// Built, not run by ctest:  build/bench/tillora_bench_ui [--runs N] [--bursts N] [--pos-runs N] [--startup-only] [--memory-map]
//        [--server-cpus LIST] [--compare <another build's tillora_bench_ui> | off=<list> | libs=<folder of an older libapp.so>]...
// (off=<list>: TILLORA_BENCH_OFF, bench_ui_probe.cpp names the measures.)
#include "bench_machine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <unistd.h>

namespace {

QString g_base;
// The offscreen platform with one 1366x768 screen (the till's), for every child.
QString g_platform;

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

// The number after `name` on the command line, at least 1; `fallback` without it.
int argValue(const QStringList &args, const char *name, int fallback)
{
    const qsizetype i = args.indexOf(QLatin1String(name));
    return i >= 0 && i + 1 < args.size() ? std::max(1, args[i + 1].toInt()) : fallback;
}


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
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), g_platform);
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("HOME"), home);
    // The program holds one instance per user: a run of its own, apart from any other on the machine.
    env.insert(QStringLiteral("TILLORA_SINGLE_INSTANCE_KEY"), QStringLiteral("tillora-bench-") + QFileInfo(home).fileName());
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

// "median (min–max)" of a list.
QString spread(QList<double> v, int decimals = 0)
{
    if (v.isEmpty())
        return QStringLiteral("-");
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return QStringLiteral("%1 (%2-%3)").arg(median, 0, 'f', decimals).arg(v.first(), 0, 'f', decimals).arg(v.last(), 0, 'f', decimals);
}

// The value that 95 % of the list stay at or under (nearest rank).
double percentile95(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::max<qsizetype>(0, qsizetype(std::ceil(0.95 * double(v.size()))) - 1)];
}

struct Contender {
    QString name;
    QString program; // tillora_desktop
    QProcessEnvironment env; // with the probe loaded into it
    QList<double> pageMs, tilesMs, pageRatio, tilesRatio, rss, rssRatio, anon, anonRatio, pss, pssRatio;
    QList<double> posOpenRss, posRungRss; // the POS's resident memory when open and after its last burst
    QList<double> posRungAnon;             // and its anonymous part after the last burst
};

int parent(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = argValue(args, "--runs", 10);
    if (const QString wrong = bench::placeFromArguments(args); !wrong.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(wrong));
        return 1;
    }
    Sandbox sandbox;
    if (!sandbox.start()) {
        std::fputs("the sandbox did not start\n", stderr);
        return 1;
    }
    bench::placeSandbox();
    const QString bare = QCoreApplication::applicationDirPath() + QStringLiteral("/tillora_bench_bare_window");
    QTemporaryDir screenDir;
    {
        QFile screen(screenDir.filePath(QStringLiteral("screen.json")));
        if (!screen.open(QIODevice::WriteOnly))
            return 1;
        screen.write(QJsonDocument(QJsonObject{{QStringLiteral("screens"),
                                                QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("till")},
                                                                       {QStringLiteral("x"), 0},
                                                                       {QStringLiteral("y"), 0},
                                                                       {QStringLiteral("width"), 1366},
                                                                       {QStringLiteral("height"), 768},
                                                                       {QStringLiteral("logicalDpi"), 96},
                                                                       {QStringLiteral("logicalBaseDpi"), 96},
                                                                       {QStringLiteral("dpr"), 1}}}}})
                         .toJson());
        g_platform = QStringLiteral("offscreen:configfile=") + screen.fileName();
    }

    // The program of the build whose benches are in `benchDir`, with its probe loaded into it.
    const auto build = [](const QString &name, const QString &benchDir) {
        Contender c{name, benchDir + QStringLiteral("/../host/tillora_desktop"), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
        c.env.insert(QStringLiteral("LD_PRELOAD"), benchDir + QStringLiteral("/libtillora_bench_ui_probe.so"));
        return c;
    };
    const QString here = QCoreApplication::applicationDirPath();
    // This build, and what --compare names: another build's tillora_bench_ui (its tillora_desktop),
    // "off=<list>" for this build with those measures off, or "libs=<folder>" for this program on the
    // application library in that folder (an older build's libapp.so); each round runs every one of
    // them after the bare window.
    QList<Contender> contenders{build(QStringLiteral("this build"), here)};
    for (qsizetype i = args.indexOf(QStringLiteral("--compare")); i >= 0 && i + 1 < args.size();
         i = args.indexOf(QStringLiteral("--compare"), i + 1)) {
        const QString what = args[i + 1];
        if (what.startsWith(QLatin1String("off="))) {
            Contender other = build(what, here);
            other.env.insert(QStringLiteral("TILLORA_BENCH_OFF"), what.mid(4));
            contenders << other;
        } else if (what.startsWith(QLatin1String("libs="))) {
            Contender other = build(what, here);
            other.env.insert(QStringLiteral("LD_LIBRARY_PATH"), what.mid(5));
            contenders << other;
        } else {
            contenders << build(what, QFileInfo(what).absolutePath());
        }
    }
    const auto probe = [](const Contender &c, const char *mode, int bursts = 0) {
        QProcessEnvironment env = c.env;
        env.insert(QStringLiteral("TILLORA_BENCH_PROBE"), QLatin1String(mode));
        if (bursts > 0)
            env.insert(QStringLiteral("TILLORA_BENCH_BURSTS"), QString::number(bursts));
        return env;
    };
    const int bursts = argValue(args, "--bursts", 3);

    if (args.contains(QStringLiteral("--memory-map"))) {
        const Contender &c = contenders.first();
        QProcessEnvironment env = probe(c, "startup");
        env.insert(QStringLiteral("TILLORA_BENCH_MAP"), QStringLiteral("1"));
        QString out;
        timeRun(c.program, {}, {QStringLiteral("PAGE"), QStringLiteral("MAPPED")}, &out, env);
        std::printf("at the branch screen's first frame with its tiles\n");
        for (const QString &line : out.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("MAP")) || line.startsWith(QLatin1String("KIND")) || line.startsWith(QLatin1String("TILES")))
                std::printf("%s\n", qPrintable(line));
        }
        QNetworkAccessManager net;
        post(net, QStringLiteral("/__sandbox/tables/add"), QByteArrayLiteral("{\"count\":200}"));
        out.clear();
        env = probe(c, "pos", bursts);
        env.insert(QStringLiteral("TILLORA_BENCH_MAP"), QStringLiteral("1"));
        timeRun(c.program, {}, {QStringLiteral("BURSTS")}, &out, env);
        std::printf("the POS after its bursts\n");
        for (const QString &line : out.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("MAP")) || line.startsWith(QLatin1String("KIND")) || line.startsWith(QLatin1String("BURST "))
                || line.startsWith(QLatin1String("OBJECTS"))
                || line.startsWith(QLatin1String("ERROR")))
                std::printf("%s\n", qPrintable(line));
        }
        return 0;
    }

    const QString loadBefore = bench::machineLoad();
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
            const Timed a = timeRun(c.program, {}, {QStringLiteral("PAGE"), QStringLiteral("TILES")}, nullptr, probe(c, "startup"));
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
    std::printf("start-up of tillora_desktop, %d interleaved rounds, median (min-max); goal <= 1.6x at the median, <= 2x in 95%% of rounds\n", runs);
    std::printf("  %ld cores on the machine; load before %s; %s\n", sysconf(_SC_NPROCESSORS_ONLN), qPrintable(loadBefore),
                qPrintable(bench::machineLine()));
    std::printf("  bare window: %s ms, %s MiB resident, %s MiB of it anonymous, %s MiB proportional\n", qPrintable(spread(bareMs)),
                qPrintable(spread(bareRss, 1)), qPrintable(spread(bareAnon, 1)), qPrintable(spread(barePss, 1)));
    for (const Contender &c : contenders) {
        const auto over2 = std::count_if(c.pageRatio.cbegin(), c.pageRatio.cend(), [](double r) { return r > 2; });
        std::printf("  %s: branch screen %s ms (%sx, 95th percentile %.2fx, %d of %d rounds over 2x), its tiles %s ms (%sx); resident %s MiB (%sx)\n",
                    qPrintable(c.name), qPrintable(spread(c.pageMs)), qPrintable(spread(c.pageRatio, 2)), percentile95(c.pageRatio), int(over2),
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
    // The POS figures of one round of this build in full; with --pos-runs N, the POS's memory of N
    // alternating rounds of every contender.
    const int posRuns = argValue(args, "--pos-runs", 1);
    const QString posLoadBefore = bench::machineLoad();
    for (int round = 0; round < posRuns; ++round) {
        for (Contender &c : contenders) {
            QString out;
            timeRun(c.program, {}, {QStringLiteral("FLOOR"), QStringLiteral("TAP"), QStringLiteral("BURSTS")}, &out, probe(c, "pos", bursts));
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
        std::printf("  load before %s; %s\n", qPrintable(posLoadBefore), qPrintable(bench::machineLine()));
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
    return parent(argc, argv);
}
