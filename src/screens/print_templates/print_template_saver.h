#pragma once
// Sends the designer's saves of print templates one at a time. A snapshot handed over while a save is
// on its way waits and goes out after it, replacing an older waiting one of its kind, so the server
// never ends on an older template than the newest one sent. It outlives the designer and the panel:
// a snapshot flushed when the designer closes still reaches the server, and a panel that opens again
// reads the settings only once nothing is on its way.
#include "utils/json.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <deque>
#include <memory>

class ApiServiceSettingsApi;

// What one save sends: the kind, its whole template and the media of the kind.
struct PrintTemplateSnapshot
{
    QString kind;
    Json templ;
    Json bill;
    Json labels;
    QString printLang;

    // The auto-save body: kind, template, printLang and `bill` (bills) or `labels` (other kinds).
    Json body() const;
};

struct PrintTemplateSaveResult
{
    QString kind;
    QString printLang; // as sent
    bool ok = false;
    Json config;       // the reply's print_config (a copy; empty when it had none)
    QString error;     // the failure's text, "Exception: " removed
    bool more = false; // another snapshot goes out next
    bool kindWaits = false; // a newer snapshot of the same kind goes out next
};

class PrintTemplateSaver : public QObject, public std::enable_shared_from_this<PrintTemplateSaver>
{
    Q_OBJECT
public:
    // The saver of this API whose saves are still running, or a new one.
    static std::shared_ptr<PrintTemplateSaver> forApi(ApiServiceSettingsApi &api);

    bool busy() const { return m_busy; }
    // Sends it now, or after the save on its way.
    void submit(PrintTemplateSnapshot snapshot);
    // Returns once nothing is on its way or waiting.
    QCoro::Task<> whenIdle();

signals:
    void sending(const QString &kind);
    void replied(const PrintTemplateSaveResult &result);
    void idle();

private:
    explicit PrintTemplateSaver(ApiServiceSettingsApi &api) : m_api(api) {}
    QCoro::Task<> drain(std::shared_ptr<PrintTemplateSaver> self);

    ApiServiceSettingsApi &m_api;
    std::deque<PrintTemplateSnapshot> m_waiting;
    bool m_busy = false;
};
