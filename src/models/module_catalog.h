#pragma once
// The server's catalogue of application modules, which the launcher turns into tiles.
// Every reader is tolerant: whatever types the keys hold, a catalogue comes back.
#include "utils/json_fwd.h"

#include <QList>
#include <QString>

struct AppModuleGroup
{
    QString key;
    QString label;
    qint64 sort = 0;

    static AppModuleGroup fromJson(const Json &json);
};

struct AppModule
{
    QString key;    // the module key that opens it ("pos", "retail", "kds" ...)
    QString label;
    QString icon;
    QString group;  // the key of its AppModuleGroup
    QString status = QStringLiteral("planned");
    bool visible = true;

    bool isActive() const { return status == u"active"; }

    static AppModule fromJson(const Json &json);
};

struct ModuleCatalog
{
    QList<AppModuleGroup> groups;  // ascending by sort
    QList<AppModule> modules;      // in the server's order

    static ModuleCatalog fromJson(const Json &json);
};
