#pragma once
// What the top bar's update chip needs of the application's updater. The updater implements it (an
// adapter over its check, its installation and its update-context revision); the chip keeps its own
// sequence of checks and drops a reply that a newer check has overtaken.
#include <QMetaObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <any>
#include <functional>
#include <optional>

class QObject;

// An update the server offers, as the chip shows it.
struct TopBarUpdate
{
    QString version;
    int buildNumber = 0;
    // The updater's own record of the offer, handed back to install() untouched.
    std::any info;
};

class TopBarUpdateSource
{
public:
    virtual ~TopBarUpdateSource() = default;
    // The update the current server offers, or nothing. Never fails: a failure gives nothing.
    virtual QCoro::Task<std::optional<TopBarUpdate>> check() = 0;
    // Downloads and starts the installer; when that succeeds the application ends inside this call.
    // Otherwise completes with the refusal or failure text, ready to show.
    virtual QCoro::Task<std::optional<QString>> install(TopBarUpdate update) = 0;
    // Calls `changed` on `receiver`'s thread whenever the update context changes (a change of
    // server); the connection ends with the receiver.
    virtual QMetaObject::Connection onContextChanged(QObject *receiver, std::function<void()> changed) = 0;
};
