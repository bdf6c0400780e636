#pragma once
// Sends the designer's saves of print templates one at a time. A snapshot handed over while a save is
// on its way waits and goes out after it, replacing an older waiting one of its kind; the media and
// the language of waiting snapshots are refreshed from the newest one, so an older copy never goes out
// last.
//
// A save never overwrites what another owner or till saved meanwhile: it sends only what the person
// changed since the copy they started from (or since their last save), laid onto the server's copy,
// with the revision of that copy. When another save came first the server refuses it with its current
// copy, and the changes are laid onto that one and sent again. After a reply that never came, the
// server's copy is read again before anything else is sent.
//
// It outlives the designer and the panel: a snapshot handed over when the designer goes still reaches
// the server, a save that failed after its designer went is kept for the next designer, and a panel
// that opens again reads the settings only once nothing is on its way. Sign-out and quit finish it.
#include "services/save_guard.h"
#include "utils/json.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <deque>
#include <memory>

class ApiService;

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
    // Places another person had changed too, overwritten by this save ("bill.storeName").
    QStringList overwritten;
};

// The changes of a save that failed after its designer went, kept for the next designer.
struct PrintTemplateUnsaved
{
    QString kind;
    SaveMerge::Changes changes;
};

class PrintTemplateSaver : public QObject, public std::enable_shared_from_this<PrintTemplateSaver>
{
    Q_OBJECT
public:
    // The saver of this service: the one still sending or holding an unsaved edit, or a new one.
    static std::shared_ptr<PrintTemplateSaver> forApi(ApiService &api);
    ~PrintTemplateSaver() override;

    // Sending, or holding a snapshot handed over.
    bool busy() const { return m_busy || !m_waiting.empty(); }
    // Sends it now, or after the save on its way.
    void submit(PrintTemplateSnapshot snapshot);
    // From a designer going away: queued, sent from the event loop (never from a destructor's stack).
    void handOver(PrintTemplateSnapshot snapshot);
    // Returns once nothing is on its way or waiting.
    QCoro::Task<> whenIdle();

    // The designer's starting point: the configuration it opened on (the server's copy as read), and
    // each kind's template as first shown. Edits are measured against these.
    void rebase(const Json &printConfig);
    void baseTemplate(const QString &kind, const Json &templ);
    // Saves that failed and that no later save covered: the next designer takes them up.
    QList<PrintTemplateUnsaved> takeUnsaved();
    bool hasUnsaved() const { return !m_unsaved.isEmpty(); }
    // Lays kept changes onto a kind's template, its media and the language.
    static void applyUnsaved(const PrintTemplateUnsaved &unsaved, Json &templ, Json &media, QString &printLang);

signals:
    void sending(const QString &kind);
    void replied(const PrintTemplateSaveResult &result);
    void idle();
    // A save failed while no designer listened (its edit is kept for the next one).
    void unheardFailure(const QString &message);

private:
    // Takes the place of a waiting save of the same kind, or waits behind the others.
    void queue(PrintTemplateSnapshot snapshot);
    explicit PrintTemplateSaver(ApiService &api);
    QCoro::Task<> drain(std::shared_ptr<PrintTemplateSaver> self);
    SaveMerge::Changes changesOf(const PrintTemplateSnapshot &snapshot) const;
    // The save's body: the changes laid onto the server's copy, with its revision.
    Json mergedBody(const QString &kind, const SaveMerge::Changes &changes, QStringList *overwritten) const;
    QCoro::Task<Json> send(QString kind, SaveMerge::Changes changes, QStringList *overwritten);
    void startDrain();
    static QCoro::Task<> finishSaver(std::weak_ptr<PrintTemplateSaver> weak);

    QPointer<ApiService> m_api;
    std::deque<PrintTemplateSnapshot> m_waiting;
    bool m_busy = false;
    // The person's copy as last in step with the server: {templates: {kind: ...}, bill, labels, printLang}.
    Json m_base = Json::object();
    // The server's copy last known; null: read it before the next send.
    Json m_server;
    RequestKey m_key{QStringLiteral("pt_")};
    QHash<QString, PrintTemplateUnsaved> m_unsaved;
    quint64 m_pendingId = 0;
};
