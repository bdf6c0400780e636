/*
 * Loads the list of documents for the current search text, keeps it up to date from socket events,
 * and runs opening and deleting per file. m_files holds the server records and m_rows the display
 * rows built from them in the same order, so a row number from the view finds its record. Typing,
 * socket events and reconnects all lead to load(), where a token lets the newest request win.
 * Opening and deleting work on a copy of the record, because a reload may replace the list while
 * they wait.
 */
#include "documents_body_state.h"

#include "api_client.h"
#include "database_values.h"
#include "l10n.h"
#include "platform/file_actions.h"
#include "services/api/documents_api.h"
#include "services/socket_service.h"
#include "services/save_guard.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "services/launch.h"
#include "utils/business_date_time.h"
#include "utils/debouncer.h"
#include "utils/free_off_thread.h"
#include "utils/json_read.h"
#include "widgets/confirm_dialog_state.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <chrono>

namespace V = DatabaseValues;

namespace {

// The first key when it is present, else the second.
const Json &documentsField(const Json &file, const char *key, const char *orElse)
{
    // Decided by presence and not by content, unlike documentsText(), which also passes over an
    // empty text.
    return present(file, key) ? at(file, key) : at(file, orElse);
}

// The first key's text unless it is empty, else the second's.
QString documentsText(const Json &file, const char *key, const char *orElse)
{
    const QString first = jsonValueText(at(file, key));
    // An empty "original_name" with "name" set to "a.pdf" gives "a.pdf".
    return first.isEmpty() ? jsonValueText(at(file, orElse)) : first;
}

QString documentsMeta(const Json &file)
{
    QStringList parts;
    const Json &sizeValue = documentsField(file, "file_size", "size");
    // The size may come as a number or as text: 2048 and "2048" both show "2 KB". Zero or
    // unreadable text leaves the size out.
    const double size = sizeValue.is_number() ? sizeValue.get<double>() : jsonValueText(sizeValue).trimmed().toDouble();
    if (size > 0)
        parts << V::humanSize(size, 1);
    const QString when = BusinessDateTime::dateTime(toVariant(documentsField(file, "uploaded_at", "created_at")));
    if (!when.isEmpty())
        parts << when;
    return parts.join(QStringLiteral(" · "));
}

QString documentsOrigin(const Json &file)
{
    QStringList parts;
    const QString source = documentsText(file, "source_screen", "source");
    const QString uploader = jsonValueText(documentsField(file, "uploader_name", "uploaded_by_name"));
    if (!source.isEmpty())
        parts << source;
    if (!uploader.isEmpty())
        parts << uploader;
    return parts.join(QStringLiteral(" · "));
}

bool documentsLegacy(const Json &file)
{
    const Json &v = at(file, "is_legacy");
    // Accepts true or the number 1; a text such as "1" does not count.
    return (v.is_boolean() && v.get<bool>()) || (v.is_number() && v.get<double>() == 1);
}

} // namespace

// The role names given to m_rows must match the keys that refill() puts in each row, and "opening"
// is also written by markOpening().
DocumentsBodyState::DocumentsBodyState(ApiServiceDocumentsApi &api, AppShell &shell, SocketService *socket,
                                       QObject *parent)
    : QObject(parent),
      m_api(api),
      m_shell(shell),
      m_socket(socket),
      m_rows({QByteArrayLiteral("fileId"), QByteArrayLiteral("name"), QByteArrayLiteral("badge"),
              QByteArrayLiteral("category"), QByteArrayLiteral("meta"), QByteArrayLiteral("origin"),
              QByteArrayLiteral("missing"), QByteArrayLiteral("legacy"), QByteArrayLiteral("opening")}),
      m_debouncer(std::make_unique<Debouncer>(std::chrono::milliseconds(kSearchDelayMs)))
{
    // Each start() begins the wait again, so a burst of events ends in one load, kEventReloadMs
    // after the last of them.
    m_reloadTimer.setSingleShot(true);
    m_reloadTimer.setInterval(kEventReloadMs);
    connect(&m_reloadTimer, &QTimer::timeout, this, [this] {
        // A load running at this point began after the event that started the timer, so a second
        // one is not needed.
        if (!m_loading)
            launch(load());
    });
    onLanguageChanged(this, [this] {
        emit statusChanged();
        refill();
    });
}

// A tab that was left has been closed already, so close() must bear running twice: the listener id
// is reset after its removal, which keeps it from being removed again.
DocumentsBodyState::~DocumentsBodyState() { close(); }

void DocumentsBodyState::close()
{
    m_debouncer->dispose();
    // Makes the token of a load in flight out of date, so its reply is dropped. Downloads and
    // deletes are not stopped by this.
    m_guard.invalidate();
    m_reloadTimer.stop();
    m_reloadAfterLoad = false;
    if (m_socket && m_listener)
        m_socket->removeListener(*m_listener);
    m_listener.reset();
    disconnect(m_connectionWatch);
}

void DocumentsBodyState::setDebouncer(std::unique_ptr<Debouncer> debouncer)
{
    // The old debouncer is disposed before it is replaced, so a search still waiting in it does
    // not fire later.
    m_debouncer->dispose();
    m_debouncer = std::move(debouncer);
}

QString DocumentsBodyState::bodyView() const
{
    if (!m_loaded)
        return !m_loading && !m_error.isEmpty() ? QStringLiteral("error") : QStringLiteral("loading");
    // "empty" needs one successful load; before that, having no files means loading or error.
    return m_files.isEmpty() ? QStringLiteral("empty") : QStringLiteral("content");
}

QString DocumentsBodyState::errorMessage() const
{
    return m_error.isEmpty() ? QString() : t(QStringLiteral("Không tải được tài liệu (%1)")).arg(m_error);
}

QString DocumentsBodyState::shownName(const Json &file) { return documentsText(file, "original_name", "name"); }

// Builds one row per record in the order of m_files, which fileAt() depends on. "opening" is taken
// from m_opening, so a file being opened keeps its mark when a reload rebuilds the rows.
void DocumentsBodyState::refill()
{
    QList<QVariantMap> rows;
    rows.reserve(m_files.size());
    for (const Json &f : m_files) {
        const QString id = jsonValueText(at(f, "id"));
        const QString name = shownName(f);
        rows.append(QVariantMap{
            {QStringLiteral("fileId"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("badge"), V::fileBadge(name)},
            {QStringLiteral("category"), jsonValueText(at(f, "category"))},
            {QStringLiteral("meta"), documentsMeta(f)},
            {QStringLiteral("origin"), documentsOrigin(f)},
            {QStringLiteral("missing"), jsonValueText(at(f, "status")) == u"missing"},
            {QStringLiteral("legacy"), documentsLegacy(f)},
            {QStringLiteral("opening"), m_opening.contains(id)},
        });
    }
    m_rows.replaceAll(std::move(rows));
}

void DocumentsBodyState::markOpening(const QString &id)
{
    // In place, so the grid keeps its scroll position.
    for (int i = 0; i < m_rows.count(); ++i) {
        QVariantMap row = m_rows.rows().at(i);
        if (row.value(QStringLiteral("fileId")).toString() != id)
            continue;
        row.insert(QStringLiteral("opening"), m_opening.contains(id));
        m_rows.setRow(i, std::move(row));
    }
}

// The pointer leads into m_files and is good until the next load replaces the list, so callers
// copy the record at once. A row out of range, such as a press on a list that has just shrunk,
// gives null.
const Json *DocumentsBodyState::fileAt(int row) const
{
    return row >= 0 && row < m_files.size() ? &m_files.at(row) : nullptr;
}

void DocumentsBodyState::start()
{
    if (m_started)
        return;
    m_started = true;
    launch(load());
    if (m_socket) {
        const QPointer<DocumentsBodyState> self(this);
        // The listener captures a guarded pointer, not a bare this, so an event arriving after the
        // tab is gone does nothing.
        m_listener = m_socket->addListener([self](const QString &event, const Json &) {
            if (self)
                self->onSocketEvent(event);
        });
        m_connectionWatch = connect(m_socket.data(), &SocketService::connectedChanged, this,
                                    [this] { onConnectionChanged(m_socket && m_socket->connected()); });
    }
}

void DocumentsBodyState::reload() { launch(load()); }

void DocumentsBodyState::editQuery(const QString &text)
{
    // Setting the same text again, as a binding may do, must not cause another search.
    if (text == m_query)
        return;
    m_query = text;
    emit queryChanged();
    const QPointer<DocumentsBodyState> self(this);
    m_debouncer->call([self] {
        if (self)
            launch(self->load());
    });
}

void DocumentsBodyState::submitQuery() { launch(load()); }

void DocumentsBodyState::onSocketEvent(const QString &event)
{
    if (event != u"document:new" && event != u"document:updated")
        return;
    if (m_loading) {
        // The running request may have been answered before this change, so its list cannot be
        // relied on to include it. afterLoad() turns the note into one more load.
        m_reloadAfterLoad = true;
        return;
    }
    m_reloadTimer.start();
}

void DocumentsBodyState::onConnectionChanged(bool connected)
{
    if (!connected)
        return;
    // Events may have been missed while the connection was down.
    if (m_loading)
        m_reloadAfterLoad = true;
    else
        launch(load());
}

// Fetches the list for the trimmed query. A load that was overtaken changes nothing and emits
// nothing, and it leaves m_reloadAfterLoad for the newer load to act on.
QCoro::Task<> DocumentsBodyState::load()
{
    // With "a" and then "ab" searched, the reply for "a" holds an old token and is dropped even if
    // it arrives last.
    const int token = m_guard.next();
    const QPointer<DocumentsBodyState> self(this);
    m_loading = true;
    m_status = LoadStatus::Loading;
    emit statusChanged();
    // The files' records are made where the reply was decoded.
    auto files = std::make_shared<QList<Json>>();
    std::optional<QString> failure;
    try {
        // Captures a bare pointer to the list; the shared pointer in this coroutine keeps the list
        // alive until the wait is over.
        std::function<void(Json &&)> take = [into = files.get()](Json &&reply) {
            *into = TilloraApiClient::objectsUnder(reply, "files");
        };
        auto reading = m_api.readDocuments(m_query.trimmed(), std::move(take));
        co_await reading;
    } catch (const ApiException &e) {
        failure = V::shownError(e.message);
    }
    // The tab's existence is tested first because m_guard is a member and is gone with it.
    if (!self || !m_guard.isCurrent(token)) {
        freeOffThread(std::move(files));
        co_return;
    }
    m_loading = false;
    if (failure) {
        m_error = *failure;
        // After an earlier success a failed reload keeps the old list and ends as Ready; Failed is
        // for a tab that has shown nothing yet.
        m_status = m_loaded ? LoadStatus::Ready : LoadStatus::Failed;
    } else {
        // The new list is moved in and the old one handed over in one step, so a large list is not
        // torn down here.
        freeOffThread(std::exchange(m_files, std::move(*files)));
        m_loaded = true;
        m_error.clear();
        m_status = LoadStatus::Ready;
        // Rows are filled before statusChanged, so a view that switches to "content" finds them in
        // place.
        refill();
    }
    emit statusChanged();
    emit loadFinished();
    afterLoad();
}

void DocumentsBodyState::afterLoad()
{
    if (!m_reloadAfterLoad)
        return;
    m_reloadAfterLoad = false;
    // Goes through the timer rather than loading at once, so events that follow closely share the
    // same load.
    m_reloadTimer.start();
}

void DocumentsBodyState::openFile(int row)
{
    if (const Json *f = fileAt(row))
        launch(download(*f));
}

// Takes the record by value, because a reload during the download may free the one in m_files.
// While the tab lives, success and failure both end by clearing the mark and emitting
// openFinished.
QCoro::Task<> DocumentsBodyState::download(Json file)
{
    const QString id = jsonValueText(at(file, "id"));
    // A second press on a file already being opened is ignored. A record without an id cannot be
    // fetched at all.
    if (id.isEmpty() || m_opening.contains(id))
        co_return;
    const QPointer<DocumentsBodyState> self(this);
    m_opening.insert(id);
    markOpening(id);
    std::optional<QString> failure;
    try {
        auto fetching = m_api.downloadDocument(id);
        const QByteArray bytes = co_await fetching;
        // If the tab went during the download, the bytes are dropped: nothing is saved or opened.
        if (!self)
            co_return;
        const QString name = shownName(file);
        // openBytes saves the file and hands only document and image types to the system; for any
        // other type it throws with the folder the file was saved in.
        auto opening = openBytes(bytes, name.isEmpty() ? QStringLiteral("document") : name);
        co_await opening;
    } catch (const ApiException &e) {
        failure = V::shownError(e.message);
    } catch (const MachineError &e) {
        failure = V::shownError(e.message);
    } catch (const std::exception &e) {
        // The last catch matters for the cleanup below: an exception that escaped would leave the
        // row marked as opening and block another try.
        failure = V::shownError(QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;
    if (failure)
        m_shell.messenger().toast(*failure, true);
    else
        m_shell.messenger().toast(t(QStringLiteral("Đã mở tài liệu")));
    // Removed from the set before markOpening(), which copies the set's state into the row.
    m_opening.remove(id);
    markOpening(id);
    emit openFinished();
}

void DocumentsBodyState::setDeleteKeys(std::shared_ptr<DeleteKeys> keys)
{
    // A null map is ignored, because remove() looks up its key in m_deleteKeys.
    if (keys)
        m_deleteKeys = std::move(keys);
}

void DocumentsBodyState::deleteFile(int row)
{
    if (const Json *f = fileAt(row))
        launch(remove(*f));
}

// Asks for confirmation, then for the PIN, then sends the delete under a key that belongs to this
// file. The id stays in m_deleting throughout and is released on each path that ends while the tab
// still exists.
QCoro::Task<> DocumentsBodyState::remove(Json file)
{
    const QString id = jsonValueText(at(file, "id"));
    if (id.isEmpty() || m_deleting.contains(id))
        co_return;
    const QPointer<DocumentsBodyState> self(this);
    // Set before the first dialog, so a second press does not open another one for the same file.
    // Other files can still be deleted meanwhile.
    m_deleting.insert(id);
    auto confirming = m_shell.dialogs().ask(ConfirmDialogState::request(
        t(QStringLiteral("Xóa tài liệu")), QStringLiteral("Xóa \"") + shownName(file) + QStringLiteral("\"?"),
        t(QStringLiteral("Xóa")), t(QStringLiteral("Hủy")), true));
    const std::optional<bool> sure = co_await confirming;
    if (!self)
        co_return;
    std::optional<QString> pin;
    if (sure && *sure && !pinGateRefuses(m_shell)) {
        auto asking = m_shell.dialogs().ask(ManagerPinDialogState::request(t(QStringLiteral("Xóa tài liệu vĩnh viễn."))));
        pin = co_await asking;
        if (!self)
            co_return;
    }
    // One exit for four cases: the user said no, the PIN gate refused, the prompt was dismissed,
    // or the PIN was empty. Nothing has been sent in any of them.
    if (!pin || pin->isEmpty()) {
        m_deleting.remove(id);
        emit deleteFinished();
        co_return;
    }
    // A key left by an earlier delete in doubt is found here and reused; otherwise a new one is
    // made. The reference points into the hash and may not survive other inserts, so a copy of the
    // pointer is taken before waiting.
    std::shared_ptr<RequestKey> &held = (*m_deleteKeys)[id];
    if (!held)
        held = std::make_shared<RequestKey>(QStringLiteral("doc_delete_"));
    const std::shared_ptr<RequestKey> key = held;
    // Own share of the map, so it can be tidied after the wait even when the tab is gone.
    const std::shared_ptr<DeleteKeys> keys = m_deleteKeys;
    ApiServiceDocumentsApi *api = &m_api;
    const KeyedWrite::Sender send = [api, id](Json body, QString k) -> QCoro::Task<Json> {
        // The values are passed as parameters because a coroutine copies those into its frame,
        // while lambda captures live in the lambda object and could be gone after the first wait.
        // The empty object satisfies the sender's return type.
        return [](ApiServiceDocumentsApi *a, QString i, QString p, QString kk) -> QCoro::Task<Json> {
            auto deleting = a->deleteDocument(std::move(i), std::move(p), std::move(kk));
            co_await deleting;
            co_return Json::object();
        }(api, id, jsonValueText(at(body, "pin")), std::move(k));
    };
    std::optional<QString> failure;
    // As with the reset, the list is read again after success or an unknown outcome, but not after
    // a definite refusal.
    bool readBack = true;
    try {
        // While an earlier delete of this file is in doubt, that very request goes first; once it is
        // known to have deleted, nothing more is sent.
        auto deleting = key->write(KeyedWrite{Json{{"pin", sstr(*pin)}}, send}, nullptr);
        co_await deleting;
    } catch (const ApiException &e) {
        if (outcomeUnknown(e)) {
            failure = t(QStringLiteral("Chưa rõ tài liệu đã được xóa chưa; danh sách đã tải lại theo máy chủ."));
        } else {
            failure = V::shownError(e.message);
            readBack = false;
        }
    }
    // A settled key is dropped, so the map holds just the deletes still in doubt. This comes
    // before the check of the tab, because the map is shared with later tabs.
    if (!key->inDoubt())
        keys->remove(id);
    if (!self)
        co_return;
    m_deleting.remove(id);
    if (failure)
        m_shell.messenger().toast(*failure, true);
    if (readBack)
        launch(load());
    emit deleteFinished();
}
