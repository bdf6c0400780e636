#pragma once
// Every view that can be opened, shown in a dialog or rendered on its own, by key: its QML file, the
// factory of its state, and how its screenshot is prepared. The navigator, the dialog host, the
// screenshot tool and the all-screens test read this one table.
//
// A module registers its views in <module>_registration.cpp (the view modules are linked whole):
//
//     const ScreenRegistration branchSelectRegistration({
//         .key = QStringLiteral("branch-select"),
//         .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/BranchSelect/BranchSelectScreen.qml")),
//         .makeState = [](const ScreenContext &ctx, const QVariantMap &) -> QObject * {
//             return new BranchSelectScreenState(ctx.api().auth(), ctx.shell());
//         },
//     });
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

#include <functional>

class QObject;
class ScreenContext;

enum class ViewKind {
    Page,      // opened by the navigator; fills the window below the chrome
    Dialog,    // shown by the dialog host above the pages; its state is a DialogState
    Component, // a shared part shown on its own (screenshots and the all-screens test only)
};

// What a screenshot set-up may do before its view is made (scripts/shot KEY[:VARIANT] OUT.png).
class ShotContext
{
public:
    virtual ~ShotContext() = default;
    // The part after ':' on the command line; "" for the default picture.
    QString variant;
    // Handed to the state factory.
    QVariantMap args;
    virtual const ScreenContext &screen() const = 0;
    // Scripts the next reply of a route of the local sandbox that shots run against.
    virtual QCoro::Task<> scriptReply(QString method, QString path, int status, QByteArray body, int delayMs = 0) = 0;
};

struct ScreenEntry {
    QString key{};
    QUrl view{};
    ViewKind kind = ViewKind::Page;
    // Written to the black box as the current screen when the page comes on top; "" leaves it.
    QString blackBoxTag{};
    // Makes the state handed to the view as `state`; the caller owns it. Empty: the view has no state.
    // For a dialog this makes a sample state (screenshots, tests); real requests bring their own.
    std::function<QObject *(const ScreenContext &context, const QVariantMap &args)> makeState{};
    // Variant names the screenshot set-up understands, besides the default.
    QStringList shotVariants{};
    std::function<QCoro::Task<>(ShotContext &shot)> prepareShot{};
    // Window size of the screenshot: the common touch terminal, so a shot shows what a cashier sees.
    QSize shotSize = QSize(1366, 768);
    // The page's name on the stack ("/so-table"), for closing pages up to or while a name matches;
    // "" for an unnamed page.
    QString routeName{};
    // A page that fades in and out over this time instead of the house's slide; 0: the house's.
    int fadeMs = 0;
    // A page that guests use on their own (the kiosks): the window's buttons hide while it is on top.
    bool guestPage = false;
};

class ScreenRegistry
{
public:
    ScreenRegistry() = delete;
    // A second entry with a key already taken is refused and listed in rejected().
    static void add(ScreenEntry entry);
    static const ScreenEntry *find(const QString &key);
    // Every key, sorted.
    static QStringList keys();
    static QStringList rejected();
};

// Registers an entry when the library loads.
struct ScreenRegistration {
    explicit ScreenRegistration(ScreenEntry entry) { ScreenRegistry::add(std::move(entry)); }
};
