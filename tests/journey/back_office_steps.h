#pragma once
// What the back-office journeys share: the owner's way in, the settings' pickers and PIN, and the
// server's stored areas read back.
#include "journey_app.h"
#include "platform/machine_interfaces.h"
#include "providers/ring_controller.h"

#include <QtTest/QTest>

namespace backoffice {

using journey::JourneyApp;


// The file dialog of this machine answers with a picture of the test's own.
class BackOfficePicker : public FileDialogs
{
public:
    explicit BackOfficePicker(QString path) : m_path(std::move(path)) {}
    QCoro::Task<std::optional<QString>> pickOne(QString, QList<FileFilter>) override { co_return m_path; }

private:
    QString m_path;
};

// A sound player that only lists what it was asked to play.
struct BackOfficePlayer : AudioPlayer {
    QStringList played;
    bool available() override { return true; }
    void play(const QString &address, int) override { played << address.section(u'/', -1); }
};

// One stored area of the server (menu, settings, tables, permissions).
inline Json backOfficeData(const char *area)
{
    return sandbox::request("GET", QStringLiteral("/__sandbox/data/") + QLatin1String(area)).json;
}

// The stored menu item with this name; null when there is none.
inline Json backOfficeMenuItem(const QString &name)
{
    for (const Json &item : backOfficeData("menu")) {
        if (qstr(item.value("name", std::string())) == name)
            return item;
    }
    return Json();
}


struct Steps {

    // The owner's own PIN, set at her first sign-in in place of the seeded default.
    static inline const QString kOwnerPin = QStringLiteral("8080");


    // The first item of the window (in the order of the item tree) that `holds`; null when none does.
    template <typename Holds>
    static QQuickItem *firstItem(JourneyApp &app, Holds holds)
    {
        QList<QQuickItem *> todo{app.window()->contentItem()};
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeFirst();
            if (holds(item))
                return item;
            todo.append(item->childItems());
        }
        return nullptr;
    }
    // The shown item whose objectName starts with `prefix` and ends with `suffix`.
    static QString shownNamed(JourneyApp &app, const QString &prefix, const QString &suffix)
    {
        QQuickItem *item = firstItem(app, [&](QQuickItem *at) {
            return at->objectName().startsWith(prefix) && at->objectName().endsWith(suffix) && JourneyApp::settled(at);
        });
        return item ? item->objectName() : QString();
    }
    // The stored cell of a Sala table, (-1, -1) when it has none.
    static QPoint tablePlace(const QString &code)
    {
        const Json table = tableOf(code);
        const Json x = table.is_object() ? table.value("pos_x", Json()) : Json();
        const Json y = table.is_object() ? table.value("pos_y", Json()) : Json();
        if (!x.is_number() || !y.is_number())
            return {-1, -1};
        return {x.get<int>(), y.get<int>()};
    }
    static Json tableOf(const QString &code)
    {
        for (const Json &table : backOfficeData("tables")) {
            if (qstr(table.value("code", std::string())) == code && table.value("branch_id", std::string()) == "sala")
                return table;
        }
        return Json();
    }
    static QStringList rolePerms(const QString &key)
    {
        QStringList out;
        // Held here: a loop over a part of a temporary reads freed memory.
        const Json permissions = backOfficeData("permissions");
        for (const Json &role : permissions["roles"]) {
            if (qstr(role.value("key", std::string())) == key) {
                for (const Json &p : role["perms"])
                    out << qstr(p.get<std::string>());
            }
        }
        return out;
    }
    static Json billTexts() { return backOfficeData("settings")["print_config"].value("bill", Json::object()); }
    // Sends a guest's staff call from this table until the till rings for it (an event sent right
    // after connecting can be lost under load); false when it never rings.
    static bool staffCallRings(const QString &table)
    {
        const QString key = QStringLiteral("staff:") + table;
        for (int attempt = 0; attempt < 10; ++attempt) {
            sandbox::emitEvent({{"event", "staff:call"}, {"payload", {{"table_id", table.toStdString()}}}});
            if (QTest::qWaitFor([&] { return RingController::instance().ringKeys().contains(key); }, 500))
                return true;
        }
        return false;
    }
    // Searches the picker until its only tile is this dish (tiles are named by their place).
    static bool searchPicker(JourneyApp &app, const QString &search, const QString &name)
    {
        return app.type(QStringLiteral("menuPickerSearch"), search) && QTest::qWaitFor([&] {
            QQuickItem *first = app.find(QStringLiteral("menuTile_0"));
            return first && first->property("name").toString() == name && app.shown(QStringLiteral("menuTile_0"))
                && !app.shown(QStringLiteral("menuTile_1"));
        }, 10000);
    }
    // "name price" of each option of a dish's option groups, in their order.
    static QStringList optionPrices(const Json &dish)
    {
        QStringList out;
        for (const Json &group : dish.value("option_groups", Json::array())) {
            for (const Json &option : group.value("options", Json::array()))
                out << QStringLiteral("%1 %2").arg(qstr(option.value("name", std::string()))).arg(option.value("price", qint64(-1)));
        }
        return out;
    }
    // One field of the stored bill template's rows of one type, in row order.
    static QStringList billRowFields(const char *type, const char *field)
    {
        QStringList out;
        const Json templates = backOfficeData("settings")["print_config"].value("templates", Json::object());
        for (const Json &row : templates.value("bill", Json::object()).value("rows", Json::array())) {
            if (row.value("type", std::string()) == type)
                out << qstr(row.value(field, std::string()));
        }
        return out;
    }
    // The data of the stored bill template's QR rows.
    static QStringList billQrTexts() { return billRowFields("qr", "qrText"); }
    // The texts of the stored bill template's text rows, one a line.
    static QString billTemplateText() { return billRowFields("text", "text").join(u'\n'); }
    // Whether the stored sound settings play this kind of event ("staff_call", "payment"): on unless
    // switched off, as the till reads them.
    static bool soundOn(const char *event)
    {
        const Json sound = backOfficeData("settings").value("notification_sound_config", Json::object());
        const Json entry = sound.value("events", Json::object()).value(event, Json::object());
        return sound.value("enabled", true) && entry.value("enabled", true);
    }
    // Some text piece of the designer's preview holds this text.
    static bool previewHolds(JourneyApp &app, const QString &text)
    {
        return firstItem(app, [&](QQuickItem *at) {
            return at->objectName().startsWith(QLatin1String("printPreviewText_")) && JourneyApp::visibleChain(at)
                && at->property("text").toString().contains(text);
        }) != nullptr;
    }
    // The owner's way in: Sala, the administrator sign-in under the staff, her user name and PIN,
    // until the launcher shows.
    static bool signInAsOwner(JourneyApp &app, bool shots = false)
    {
        const QString sala = app.waitShownBy(QStringLiteral("branchTile_"), "name", QStringLiteral("Tillora Sala Thủ Đức"), 15000);
        if (sala.isEmpty() || !app.tap(sala) || !app.tap(QStringLiteral("adminLoginButton")))
            return false;
        if (!QTest::qWaitFor([&] { return app.shown(QStringLiteral("adminLoginDialog")); }, 10000)
            || !app.type(QStringLiteral("adminUsernameField"), QStringLiteral("admin")))
            return false;
        for (const QChar digit : QStringLiteral("1234")) {
            if (!app.tapFound([&] { return app.findIn(QStringLiteral("adminPinPad"), QStringLiteral("pinKey_") + digit); }))
                return false;

        }
        // The fourth digit signs in by itself; the seeded PIN is the default one, which must change first.
        if ((shots && !app.shot(QStringLiteral("owner-sign-in")))
            || !QTest::qWaitFor([&] { return app.shown(QStringLiteral("forceChangePinScreen")); }, 10000))
            return false;
        if (!app.type(QStringLiteral("currentPinField"), QStringLiteral("1234"))
            || !app.type(QStringLiteral("newPinField"), kOwnerPin) || !app.type(QStringLiteral("repeatPinField"), kOwnerPin)
            || (shots && !app.shot(QStringLiteral("owner-new-pin"))) || !app.tap(QStringLiteral("changePinButton")))
            return false;
        return QTest::qWaitFor([&] { return app.shown(QStringLiteral("launcherScreen")); }, 10000)
            && (!shots || app.shot(QStringLiteral("launcher")));
    }
    // Opens a settings section from the rail.
    static bool openSection(JourneyApp &app, const char *key)
    {
        return app.tap(QStringLiteral("settingsRailEntry_") + QLatin1String(key));
    }
    // Chooses in a search-pick field: opens it, types the search, taps the first match.
    static bool pickIn(JourneyApp &app, QQuickItem *field, const QString &search)
    {
        if (!app.tapFound([field] { return field; }))
            return false;
        if (!QTest::qWaitFor([&] { return app.shown(QStringLiteral("searchPickDialog")); }, 10000))
            return false;
        if (!app.type(QStringLiteral("searchField"), search))
            return false;
        return app.tap(QStringLiteral("option_0"))
            && QTest::qWaitFor([&] { return !app.find(QStringLiteral("searchPickDialog")); }, 10000);
    }
    // A side sheet is on screen once its panel has slid all the way in: until then its fields and
    // buttons lie off the window's left edge, and taps there miss them.
    static bool sheetIn(JourneyApp &app, const QString &name)
    {
        return QTest::qWaitFor([&] {
            QQuickItem *sheet = app.find(name);
            return app.shown(name) && sheet->property("shown").toDouble() >= 1;
        }, 10000);
    }
    // Types the manager's PIN into the PIN dialog, confirms and waits for the dialog to go.
    static bool confirmPin(JourneyApp &app, const QString &pin)
    {
        return QTest::qWaitFor([&] { return app.shown(QStringLiteral("managerPinDialog")); }, 10000)
            && app.type(QStringLiteral("pinField"), pin) && app.tap(QStringLiteral("confirmButton"))
            // Until it has gone, taps land on its dimmed page.
            && QTest::qWaitFor([&] { return !app.find(QStringLiteral("managerPinDialog")); }, 10000);
    }

};

} // namespace backoffice
