/*
 * Loads, edits and saves the document of page-by-page menus and feeds the panel that shows it.
 * Edits write into m_doc by path, mark it dirty and call refresh, which rebuilds the button rows
 * and the link field. A save sends the whole document; takeReply then makes the answer both the
 * working document and m_base, the state that later edits are compared with. If the save is stale,
 * rebase puts the user's edits on top of the newer document. The coroutines hold a slot's ticket
 * and check it after a wait before they touch the state again.
 */
#include "book_menu_panel_state.h"

#include "services/save_guard.h"

#include "api_client.h"
#include "book_menu_dialog_states.h"
#include "l10n.h"
#include "models/management_models.h"
#include "platform/file_actions.h"
#include "services/api/catalogue_api.h"
#include "services/api/management_api.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "utils/image_file_check.h"
#include "utils/json_read.h"
#include "utils/settings_value_utils.h"
#include "widgets/confirm_dialog_state.h"

#include <QFuture>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace BookMenu;

namespace {

// The path of a top-level key of the document.
QString bookMenuKeyPath(const char *key) { return QStringLiteral("/") + QString::fromLatin1(key); }

// Drops one leading "Exception: ", so "Exception: Timeout" is shown as "Timeout". The same words
// further inside a message stay.
QString bookMenuShown(const QString &message)
{
    static const QString prefix = QStringLiteral("Exception: ");
    return message.startsWith(prefix) ? message.mid(prefix.size()) : message;
}

} // namespace

// Nothing is fetched here: the panel starts as loading, and load() has to run before there is a
// document. An empty clock falls back to the system time; the clock is handed to the builders of
// new books and buttons.
BookMenuPanelState::BookMenuPanelState(ApiService &api, AppShell &shell, const QString &kind, Clock clock,
                                       QObject *parent)
    : SettingsPanelState(parent), m_api(api), m_shell(shell), m_kind(kindFromText(kind)),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })),
      m_hotspots(this),
      m_linkField(shell, t(QStringLiteral("Món được mở khi bấm")), t(QStringLiteral("Món được mở khi bấm")), this)
{
    setLoading(true);
    // blockingText() returns the error text after a failure, so it has to signal whenever the
    // error changes.
    connect(this, &SettingsPanelState::errorChanged, this, &BookMenuPanelState::blockingTextChanged);
    // The button is looked up at the moment of the pick, not when the field was opened, so a pick
    // without a selected button changes nothing. The refresh also renews the row's text, which
    // uses the linked item's name when the button has no label.
    connect(&m_linkField, &SearchPickFieldState::picked, this, [this](const QString &id) {
        const int book = currentBookIndex();
        const int hs = selectedHotspotIndex();
        if (!editable() || hs < 0)
            return;
        m_doc->set(Document::hotspotPath(book, hs) + QLatin1Char('/') + QLatin1String(linkKey(m_kind)), sstr(id));
        markEdited();
        refresh(false, false);
    });
}

// ---- Derived values

int BookMenuPanelState::currentBookIndex() const { return m_doc ? m_doc->currentBook(m_kind, m_selectedBook) : -1; }

// The selection is kept as an id, because indexes shift when buttons are removed or a reply
// replaces the document. An id that is no longer in the current book gives a negative index, which
// callers treat as nothing selected.
int BookMenuPanelState::selectedHotspotIndex() const
{
    if (!m_selectedHotspot)
        return -1;
    return m_doc ? m_doc->findHotspot(currentBookIndex(), *m_selectedHotspot) : -1;
}

QString BookMenuPanelState::blockingText() const
{
    // A failure goes before the retail reason. That reason counts only while there is nothing to
    // link to, and when it is empty nothing is blocked.
    if (failed())
        return errorText();
    if (m_kind == Kind::Retail && m_linkables.isEmpty())
        return m_emptyReason;
    return {};
}

QVariantList BookMenuPanelState::bookOptions() const
{
    QVariantList out;
    if (!m_doc)
        return out;
    for (int i : m_doc->booksOf(m_kind))
        out.append(QVariantMap{{QStringLiteral("key"), m_doc->bookId(i)}, {QStringLiteral("label"), m_doc->bookTitle(i)}});
    return out;
}

QString BookMenuPanelState::currentBookId() const { return m_doc ? m_doc->bookId(currentBookIndex()) : QString(); }

QString BookMenuPanelState::bookTitle() const { return m_doc ? m_doc->bookTitle(currentBookIndex()) : QString(); }

int BookMenuPanelState::pageCount() const { return m_doc ? m_doc->pageCount(currentBookIndex()) : 0; }

// The stored index may lie past the end after the document was replaced, so it is clamped on each
// read: a stored 5 in a book of 3 pages reads as 2. A book without pages also gives 0, so callers
// that need a real page check pageCount() first.
int BookMenuPanelState::pageNumber() const
{
    const int count = pageCount();
    return count == 0 ? 0 : std::clamp(m_pageIndex, 0, count - 1);
}

QString BookMenuPanelState::pageTitle() const
{
    // Shown as written, not translated.
    const int count = pageCount();
    if (count == 0)
        return QStringLiteral("Trang");
    // Pages are counted from 0 inside and from 1 on screen: index 0 of 4 reads "Trang 1/4".
    return t(QStringLiteral("Trang %1/%2")).arg(pageNumber() + 1).arg(count);
}

QString BookMenuPanelState::pageImageUrl() const
{
    if (pageCount() == 0)
        return {};
    return assetUrl(textAt(m_doc->page(currentBookIndex(), pageNumber()), "src"), m_api.baseUrl());
}

QString BookMenuPanelState::pageCategory() const
{
    if (pageCount() == 0)
        return {};
    return textAt(m_doc->page(currentBookIndex(), pageNumber()), "category");
}

double BookMenuPanelState::pageWidth() const { return BookMenu::pageWidth(m_doc ? m_doc->book(currentBookIndex()) : Json()); }

double BookMenuPanelState::pageHeight() const { return BookMenu::pageHeight(m_doc ? m_doc->book(currentBookIndex()) : Json()); }

// An id that is not among the loaded options is shown as not assigned, even though the document
// still holds it.
QString BookMenuPanelState::linkName(const QString &linkId) const
{
    for (const SearchPickOption &o : m_linkables) {
        if (o.value == linkId)
            return o.label;
    }
    return m_kind == Kind::Retail ? t(QStringLiteral("Chưa gán hàng hoá")) : t(QStringLiteral("Chưa gán món"));
}

QVariantMap BookMenuPanelState::selectedFields() const
{
    const int hs = selectedHotspotIndex();
    if (hs < 0)
        return {};
    const Json &h = m_doc->hotspot(currentBookIndex(), hs);
    // A missing colour is shown as the default one, but the default is not written into the
    // document by this.
    const QString color = present(h, "color") ? textAt(h, "color") : QString::fromLatin1(kDefaultColor);
    return {{QStringLiteral("label"), textAt(h, "label")},
            {QStringLiteral("color"), color},
            {QStringLiteral("x"), oneDecimal(hotspotCoordinate(h, "x"))},
            {QStringLiteral("y"), oneDecimal(hotspotCoordinate(h, "y"))},
            {QStringLiteral("angle"), oneDecimal(hotspotAngle(h))}};
}

bool BookMenuPanelState::selectedShown() const
{
    const int hs = selectedHotspotIndex();
    return hs >= 0 && hotspotEnabled(m_doc->hotspot(currentBookIndex(), hs));
}

QString BookMenuPanelState::activeIdOf(const Json &doc) const { return textAt(doc, activeKey(m_kind)); }

// ---- Refresh

void BookMenuPanelState::refresh(bool bookShown, bool pageShown)
{
    // Runs after each change of the document, selection or page. Field edits pass false for both
    // flags, so whatever listens to the book and page signals is left alone while the user types;
    // another book always means another page too.
    emit documentChanged();
    if (bookShown)
        emit bookShownChanged();
    if (bookShown || pageShown)
        emit pageShownChanged();
    QList<BookHotspotRow> rows;
    const int book = currentBookIndex();
    if (book >= 0) {
        for (int i : m_doc->hotspotsOnPage(book, pageNumber())) {
            const Json &h = m_doc->hotspot(book, i);
            BookHotspotRow row;
            row.id = textAt(h, "id");
            const QString label = textAt(h, "label");
            // The button's own label wins, then the linked item's name. A button labelled "Tea" at
            // 12.5 and 40 gives "Tea  ·  x 12.5% y 40.0%".
            const QString name = label.isEmpty() ? linkName(textAt(h, linkKey(m_kind))) : label;
            // A button without a position is listed where it is drawn (the middle), not at 0.
            row.rowText = name + QStringLiteral("  ·  x ") + oneDecimal(hotspotCoordinate(h, "x")) + QStringLiteral("% y ")
                + oneDecimal(hotspotCoordinate(h, "y")) + QStringLiteral("%");
            row.drawnX = drawnCoordinate(h, "x");
            row.drawnY = drawnCoordinate(h, "y");
            row.angle = hotspotAngle(h);
            row.color = parseColor(present(h, "color") ? textAt(h, "color") : QString::fromLatin1(kDefaultColor));
            row.shown = hotspotEnabled(h);
            // Compared by id, so the mark stays on the same button when rows move to other
            // indexes.
            row.selected = m_selectedHotspot && row.id == *m_selectedHotspot;
            rows.append(row);
        }
    }
    m_hotspots.replaceAll(rows);
    const int hs = selectedHotspotIndex();
    // The field gets a value only if the linked id is among its options; otherwise it is cleared.
    // The id in the document is not touched either way.
    std::optional<QString> link;
    if (hs >= 0) {
        const QString id = textAt(m_doc->hotspot(book, hs), linkKey(m_kind));
        if (std::any_of(m_linkables.cbegin(), m_linkables.cend(), [&id](const SearchPickOption &o) { return o.value == id; }))
            link = id;
    }
    m_linkField.setValue(link);
}

// Kept apart from refresh so that an edit in one field does not make the fields reload under the
// cursor. It is called after the selection changes or a reply replaces the document.
void BookMenuPanelState::refreshSelection()
{
    emit selectionChanged();
    emit selectedFieldsChanged();
}

void BookMenuPanelState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

// The flag makes runImport ask before it replaces the document. takeReply clears it.
void BookMenuPanelState::markEdited() { m_dirty = true; }

// Only the lower bound is enforced here; pageNumber() applies the upper one, since the page count
// can change later.
void BookMenuPanelState::setPageIndex(int index) { m_pageIndex = std::max(0, index); }

void BookMenuPanelState::setSelection(std::optional<QString> id)
{
    m_selectedHotspot = std::move(id);
}

void BookMenuPanelState::toast(const QString &text, bool error) { m_shell.messenger().toast(text, error); }

void BookMenuPanelState::takeReply(Json reply)
{
    m_doc = Document(std::move(reply));
    // The base is read back from the parsed document, not from the raw reply, so any reshaping
    // done by parsing is not counted later as an edit of the user.
    m_base = m_doc->json();
    m_dirty = false;
}

// A three-way merge: m_base is the last state taken from the server, m_doc holds the user's edits
// and current is what someone else saved since. If the user renamed a book and the other side
// changed a page's category, both survive. If both renamed the book, the user's title stays and
// the message names the conflict.
void BookMenuPanelState::rebase(const Json &current)
{
    const Json fresh = Document(current).json();
    const SaveMerge::Changes mine = SaveMerge::diff(m_base, m_doc->json());
    const QStringList both = SaveMerge::conflicts(m_base, fresh, mine);
    // The differences must be computed before this line, as it overwrites the document they come
    // from. With fresh as the new base, the kept edits still count as changes in the next merge,
    // and the document stays dirty because nothing has been saved yet.
    m_doc = Document(SaveMerge::apply(fresh, mine));
    m_base = fresh;
    m_dirty = true;
    QString message = t(QStringLiteral("Menu quyển vừa được lưu ở nơi khác. Đã tải bản mới và giữ phần bạn sửa; kiểm tra rồi lưu lại."));
    if (!both.isEmpty())
        message += QLatin1Char(' ') + t(QStringLiteral("Cả hai cùng sửa: %1 — đang giữ phần của bạn.")).arg(both.join(QStringLiteral(", ")));
    toast(message, true);
}

// ---- Load

QCoro::Task<> BookMenuPanelState::load()
{
    // Answers are collected in locals and taken over together at the end, so a failed load leaves
    // the earlier document and options as they were.
    const auto ticket = begin(m_loadSlot);
    // A request still running would replace what this load shows.
    m_opSlot.cancel();
    // A cancelled operation returns without clearing the busy flag, so it has to be cleared here
    // or the panel would stay busy.
    setBusy(false);
    setLoading(true);
    clearError();
    Json document;
    QList<SearchPickOption> linkables;
    QString emptyReason;
    try {
        auto reading = m_api.management().getBookMenuConfig();
        document = co_await reading;
        if (!ticket)
            co_return;
        // The ticket can lapse during the wait. What the panel shows then belongs to someone else,
        // so this run leaves without touching it.
        if (m_kind == Kind::Fnb) {
            auto menuCall = m_api.management().getMenuManage();
            const Json menu = co_await menuCall;
            if (!ticket)
                co_return;
            for (const AdminMenuItem &item : MenuManageData::fromJson(menu).items)
                linkables.append({item.id, item.name});
        } else {
            ApiServiceRetailApi::SkuPageQuery query;
            query.channel = QStringLiteral("retail");
            auto skuCall = m_api.retail().getSkusPaginated(500, 1, query);
            const Json page = co_await skuCall;
            if (!ticket)
                co_return;
            // Kept for blockingText(), which shows it when the list turns out empty.
            emptyReason = textAt(at(page, "empty_reason"), "message");
            const Json &items = at(page, "items");
            if (items.is_array()) {
                for (const Json &row : items) {
                    if (!row.is_object())
                        continue;
                    const QString id = textAt(row, "id");
                    // A row without an id cannot be linked to, so it is left out. A row without a
                    // name stays in the list.
                    if (!id.isEmpty())
                        linkables.append({id, textAt(row, "name")});
                }
            }
        }
    } catch (const ApiException &e) {
        // A lapsed load must not put its error over the state of the run that followed it.
        if (!ticket)
            co_return;
        setLoading(false);
        setError(bookMenuShown(e.message));
        co_return;
    }
    // The order matters: the active book is read from the new document, and refresh needs the
    // options, the book and the page to build row texts and the link field.
    takeReply(document);
    m_linkables = linkables;
    m_emptyReason = emptyReason;
    m_linkField.setOptions(linkables);
    m_selectedBook = activeIdOf(m_doc->json());
    setPageIndex(0);
    setSelection(std::nullopt);
    emit linkablesChanged();
    emit blockingTextChanged();
    refresh(true, true);
    refreshSelection();
    setLoading(false);
}

// ---- Save

void BookMenuPanelState::save()
{
    if (editable())
        launch(runSave(true));
}

QCoro::Task<> BookMenuPanelState::runSave(bool announce)
{
    const auto ticket = begin(m_opSlot);
    // The save shares this run's ticket instead of taking its own, and with ownsBusy true it sets
    // and clears the busy flag itself.
    auto saving = saveDocument(ticket, announce, true);
    co_await saving;
}

// Gives true only when the reply has been taken over. False means no document, a lapsed ticket or
// a failed request; only the last one shows a message. Callers that keep the panel busy through a
// second request pass ownsBusy as false and must clear the flag themselves.
QCoro::Task<bool> BookMenuPanelState::saveDocument(RequestSlot::Ticket ticket, bool announce, bool ownsBusy)
{
    if (!m_doc)
        co_return false;
    const int book = currentBookIndex();
    // The book on screen is written as the active one, so the saved document opens where the
    // editor is. A book without an id leaves the key as it was.
    if (book >= 0 && !m_doc->bookId(book).isEmpty())
        m_doc->set(bookMenuKeyPath(activeKey(m_kind)), sstr(m_doc->bookId(book)));
    if (ownsBusy)
        setBusy(true);
    const Json body = m_doc->json();
    try {
        auto sending = m_api.management().saveBookMenuConfig(body);
        Json reply = co_await sending;
        if (!ticket)
            co_return false;
        const QString before = m_selectedBook.value_or(QString());
        // Both ids are read before takeReply, because the reply is moved into it. If the reply
        // names no active book, the earlier choice stays.
        const QString active = activeIdOf(reply);
        takeReply(std::move(reply));
        m_selectedBook = active.isEmpty() ? before : active;
    } catch (const ApiException &e) {
        if (!ticket)
            co_return false;
        if (ownsBusy)
            setBusy(false);
        // The server holds a newer document: the edits are merged into it, but nothing is saved,
        // so the result is still false and the user has to save again. Books and pages may differ
        // now, hence the full refresh. With other errors the document and its edits stay as they
        // are.
        if (isStaleSave(e)) {
            rebase(e.current);
            refresh(true, true);
            refreshSelection();
        } else {
            toast(bookMenuShown(e.message), true);
            refresh(false, false);
        }
        co_return false;
    }
    if (ownsBusy)
        setBusy(false);
    refresh(false, false);
    refreshSelection();
    if (announce)
        toast(m_kind == Kind::Retail ? t(QStringLiteral("Đã lưu catalogue")) : t(QStringLiteral("Đã lưu menu quyển")));
    co_return true;
}

// The switch takes effect at once through a save of the whole document, so other unsaved edits go
// with it. Success is silent; a failure still shows its message.
void BookMenuPanelState::setKindOn(bool on)
{
    if (!editable() || on == kindOn())
        return;
    m_doc->set(bookMenuKeyPath(switchKey(m_kind)), on);
    refresh(false, false);
    launch(runSave(false));
}

// ---- Books

void BookMenuPanelState::chooseBook(const QString &bookId)
{
    if (!editable())
        return;
    // Choosing a book is an edit as well, since the active id is part of the document. The page
    // and the selected button belonged to the previous book and are reset.
    m_selectedBook = bookId;
    m_doc->set(bookMenuKeyPath(activeKey(m_kind)), sstr(bookId));
    setPageIndex(0);
    setSelection(std::nullopt);
    markEdited();
    refresh(true, true);
    refreshSelection();
}

void BookMenuPanelState::renameBook(const QString &title)
{
    const int book = currentBookIndex();
    if (!editable() || book < 0)
        return;
    m_doc->set(Document::bookPath(book) + QStringLiteral("/title"), sstr(title.trimmed()));
    markEdited();
    // The field is not rebuilt for it; the book list's label follows.
    emit documentChanged();
}

void BookMenuPanelState::newBook()
{
    if (!editable())
        return;
    const QString title = m_kind == Kind::Retail ? t(QStringLiteral("Catalogue bán lẻ")) : t(QStringLiteral("Menu mới"));
    const Json book = BookMenu::newBook(m_kind, title, m_clock());
    const QString id = textAt(book, "id");
    // The same id goes into the new book, the active key and m_selectedBook, so the next lookup
    // lands on the new book.
    m_doc->append(QStringLiteral("/books"), book);
    m_doc->set(bookMenuKeyPath(activeKey(m_kind)), sstr(id));
    m_selectedBook = id;
    setPageIndex(0);
    setSelection(std::nullopt);
    markEdited();
    refresh(true, true);
    refreshSelection();
}

void BookMenuPanelState::createFirstBook()
{
    if (!editable())
        return;
    // newBook() changes just the working document; the save right after it is what stores the
    // first book.
    newBook();
    launch(runSave(true));
}

void BookMenuPanelState::deleteBook()
{
    const int book = currentBookIndex();
    if (!editable() || book < 0)
        return;
    // Only books of this panel's kind are counted, so one of the other kind does not allow the
    // last one here to go.
    if (m_doc->booksOf(m_kind).size() <= 1) {
        toast(t(QStringLiteral("Cần giữ lại ít nhất một quyển menu")), true);
        return;
    }
    m_doc->removeById(QStringLiteral("/books"), m_doc->bookId(book));
    // Read after the removal, because the indexes behind the removed book have shifted. Deleting B
    // from A, B, C shows A next.
    const QList<int> left = m_doc->booksOf(m_kind);
    const QString next = left.isEmpty() ? QString() : m_doc->bookId(left.first());
    m_selectedBook = next;
    m_doc->set(bookMenuKeyPath(activeKey(m_kind)), sstr(next));
    setPageIndex(0);
    setSelection(std::nullopt);
    markEdited();
    refresh(true, true);
    refreshSelection();
}

void BookMenuPanelState::importPubhtml5()
{
    if (editable())
        launch(runImport());
}

QCoro::Task<> BookMenuPanelState::runImport()
{
    // The slot is taken before the first question, so if a load starts while a dialog is open, the
    // answer is dropped instead of acting on another document.
    const auto ticket = begin(m_opSlot);
    if (m_dirty) {
        // The import's reply replaces the working document.
        const QString title = QStringLiteral("Import PubHTML5");
        const QString message = t(QStringLiteral("Các thay đổi chưa lưu sẽ mất khi import. Tiếp tục?"));
        auto asking = m_shell.dialogs().ask(ConfirmDialogState::request(title, message, QStringLiteral("Import")));
        const std::optional<bool> sure = co_await asking;
        // Closing the dialog without an answer gives no value; that stops the import just like a
        // refusal.
        if (!ticket || !sure || !*sure)
            co_return;
    }
    // A book index of 0 or more implies a document, so its title can be offered as the name.
    const int book = currentBookIndex();
    const QString title = book >= 0 ? m_doc->bookTitle(book) : QStringLiteral("Menu");
    auto prompting = m_shell.dialogs().ask(BookImportDialogState::request(title));
    const std::optional<QVariantMap> typed = co_await prompting;
    if (!ticket || !typed)
        co_return;
    const QString url = typed->value(QStringLiteral("url")).toString();
    const QString name = typed->value(QStringLiteral("title")).toString();
    // The panel is not marked busy while the dialogs are open, so the flag is checked again here.
    // An empty link ends the import without a message.
    if (url.isEmpty() || m_busy)
        co_return;
    setBusy(true);
    try {
        auto importing = m_api.management().importBookMenuPubhtml5(url, name, kindText(m_kind));
        Json reply = co_await importing;
        if (!ticket)
            co_return;
        m_selectedBook = activeIdOf(reply);
        takeReply(std::move(reply));
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        // The document is replaced only on success, so after a failure the earlier one is still
        // there with its unsaved edits.
        setBusy(false);
        toast(bookMenuShown(e.message), true);
        co_return;
    }
    setPageIndex(0);
    setSelection(std::nullopt);
    setBusy(false);
    refresh(true, true);
    refreshSelection();
    toast(t(QStringLiteral("Đã import menu mới")));
}

// ---- Pages

void BookMenuPanelState::addPage()
{
    if (editable() && currentBookIndex() >= 0)
        launch(runAddPage());
}

// Runs in four steps: pick a picture, read it, save the pending edits, upload. The panel is busy
// from the reading to the end, which is why the save in between does not own the flag.
QCoro::Task<> BookMenuPanelState::runAddPage()
{
    const auto ticket = begin(m_opSlot);
    auto picking = pickImagePathCross(t(QStringLiteral("Chọn ảnh trang")));
    const std::optional<QString> path = co_await picking;
    if (!ticket || !path || m_busy)
        co_return;
    setBusy(true);
    // Off the UI thread: a large picture takes a while to read and encode.
    auto reading = readPictureForUpload(*path, kReceiptMaxBytes);
    const PictureFileRead read = co_await reading;
    if (!ticket)
        co_return;
    if (!read.error.isEmpty()) {
        setBusy(false);
        toast(read.error, true);
        co_return;
    }
    // The page goes into the document as saved: edits made before the upload first.
    auto saving = saveDocument(ticket, false, false);
    const bool saved = co_await saving;
    if (!ticket)
        co_return;
    if (!saved) {
        // The save showed its message; the upload would answer with the document without the edits.
        setBusy(false);
        co_return;
    }
    const QString fileName = fileNameOf(*path);
    // Read after the save, because its reply has replaced the document and may have named another
    // active book.
    const QString bookId = currentBookId();
    try {
        auto sending = m_api.catalogue().addCataloguePage(QString::fromLatin1(read.base64), bookId, kindText(m_kind),
                                                          mimeOf(fileName), fileName);
        Json reply = co_await sending;
        if (!ticket)
            co_return;
        takeReply(std::move(reply));
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        setBusy(false);
        toast(bookMenuShown(e.message), true);
        co_return;
    }
    setBusy(false);
    // Shows the last page, where the added one is expected: with 4 pages that is index 3. The
    // lower bound covers a reply without pages.
    setPageIndex(std::max(0, pageCount() - 1));
    setSelection(std::nullopt);
    refresh(true, true);
    refreshSelection();
    toast(t(QStringLiteral("Đã thêm trang")));
}

void BookMenuPanelState::deletePage()
{
    if (editable() && pageCount() > 0)
        launch(runDeletePage());
}

QCoro::Task<> BookMenuPanelState::runDeletePage()
{
    const auto ticket = begin(m_opSlot);
    const int book = currentBookIndex();
    // Both ids are taken before the save. Its reply replaces the document, and the same indexes
    // could then point to another book or page.
    const QString bookId = m_doc->bookId(book);
    const QString pageId = textAt(m_doc->page(book, pageNumber()), "id");
    setBusy(true);
    auto saving = saveDocument(ticket, false, false);
    const bool saved = co_await saving;
    if (!ticket)
        co_return;
    if (!saved) {
        setBusy(false);
        co_return;
    }
    try {
        auto sending = m_api.catalogue().removeCataloguePage(bookId, pageId);
        Json reply = co_await sending;
        if (!ticket)
            co_return;
        takeReply(std::move(reply));
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        setBusy(false);
        toast(bookMenuShown(e.message), true);
        co_return;
    }
    setBusy(false);
    // Stores the clamped index. After deleting the last of 4 pages, index 3 becomes 2; after
    // deleting an earlier one, the index stays and shows the page that followed.
    setPageIndex(pageNumber());
    setSelection(std::nullopt);
    refresh(true, true);
    refreshSelection();
}

void BookMenuPanelState::previousPage()
{
    if (!m_doc || !canGoBack())
        return;
    // Counts from the clamped number, so a stored index past the end does not swallow a press. The
    // selected button is kept on purpose of tapPage: it can be picked on one page and placed on
    // another.
    setPageIndex(pageNumber() - 1);
    refresh(false, true);
}

void BookMenuPanelState::nextPage()
{
    if (!m_doc || !canGoForward())
        return;
    setPageIndex(pageNumber() + 1);
    refresh(false, true);
}

void BookMenuPanelState::choosePage(int index)
{
    // Paging only looks at the document, so it needs no right to edit. Unlike the arrows, a direct
    // choice also drops the selection.
    if (!m_doc || index < 0 || index >= pageCount())
        return;
    setPageIndex(index);
    setSelection(std::nullopt);
    refresh(false, true);
    refreshSelection();
}

void BookMenuPanelState::setPageCategory(const QString &text)
{
    const int book = currentBookIndex();
    if (!editable() || pageCount() == 0)
        return;
    m_doc->set(Document::pagePath(book, pageNumber()) + QStringLiteral("/category"), sstr(text.trimmed()));
    markEdited();
    refresh(false, false);
}

// ---- Hotspots

void BookMenuPanelState::addHotspotAt(double x, double y)
{
    const int book = currentBookIndex();
    // A new button is linked to the first option, so without options none can be made. It is
    // selected at once, so the fields are ready to edit it.
    if (!editable() || book < 0 || m_linkables.isEmpty())
        return;
    const Json hs = newHotspot(m_kind, pageNumber(), x, y, m_linkables.first().value, m_clock());
    m_doc->append(Document::bookPath(book) + QStringLiteral("/hotspots"), hs);
    setSelection(textAt(hs, "id"));
    markEdited();
    refresh(false, false);
    refreshSelection();
}

void BookMenuPanelState::addHotspot() { addHotspotAt(50, 50); }

// Turns a tap into percent of the page box: 150, 100 in a box of 600 by 800 gives x 25 and y 12.5.
// With no button selected it adds one there, otherwise it moves the selected one.
void BookMenuPanelState::tapPage(double px, double py, double w, double h)
{
    const int book = currentBookIndex();
    // Written as a negated comparison so that a size that is not a number is refused along with
    // zero and negative ones, before the division.
    if (!editable() || book < 0 || !(w > 0) || !(h > 0))
        return;
    const double x = px / w * 100;
    const double y = py / h * 100;
    const int hs = selectedHotspotIndex();
    if (hs < 0) {
        addHotspotAt(x, y);
        return;
    }
    const QString path = Document::hotspotPath(book, hs);
    // The button may have been selected on another page, so a move also brings it to the page
    // shown.
    m_doc->set(path + QStringLiteral("/page"), pageNumber());
    m_doc->set(path + QStringLiteral("/x"), std::clamp(x, 0.0, 100.0));
    m_doc->set(path + QStringLiteral("/y"), std::clamp(y, 0.0, 100.0));
    markEdited();
    refresh(false, false);
    // The fields show where it went.
    emit selectedFieldsChanged();
}

void BookMenuPanelState::selectHotspot(const QString &id)
{
    if (!m_doc || m_doc->findHotspot(currentBookIndex(), id) < 0)
        return;
    setSelection(id);
    refresh(false, false);
    refreshSelection();
}

void BookMenuPanelState::deleteHotspot()
{
    const int book = currentBookIndex();
    if (!editable() || selectedHotspotIndex() < 0)
        return;
    // A valid index from selectedHotspotIndex() implies that an id is set, so it can be
    // dereferenced here. The selection is cleared only afterwards.
    m_doc->removeById(Document::bookPath(book) + QStringLiteral("/hotspots"), *m_selectedHotspot);
    setSelection(std::nullopt);
    markEdited();
    refresh(false, false);
    refreshSelection();
}

void BookMenuPanelState::setHotspotLabel(const QString &text)
{
    const int hs = selectedHotspotIndex();
    if (!editable() || hs < 0)
        return;
    // An emptied label is allowed: the row then shows the linked item's name.
    m_doc->set(Document::hotspotPath(currentBookIndex(), hs) + QStringLiteral("/label"), sstr(text.trimmed()));
    markEdited();
    refresh(false, false);
}

void BookMenuPanelState::setHotspotColor(const QString &text)
{
    const int hs = selectedHotspotIndex();
    if (!editable() || hs < 0)
        return;
    // Stored as text without a check; refresh turns it into a colour when it builds the rows.
    m_doc->set(Document::hotspotPath(currentBookIndex(), hs) + QStringLiteral("/color"), sstr(text.trimmed()));
    markEdited();
    refresh(false, false);
}

// Returns the message to show under the field, or an empty text. Empty also covers a refused edit,
// such as one with no button selected.
QString BookMenuPanelState::setHotspotNumber(const QString &key, const QString &text)
{
    const int hs = selectedHotspotIndex();
    static const QStringList keys{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("angle")};
    // The key becomes part of the document path, so only the three known ones are let through.
    if (!editable() || hs < 0 || !keys.contains(key))
        return {};
    const std::optional<double> value = parseTypedNumber(text);
    if (!value)
        return t(QStringLiteral("Nhập một số, ví dụ 12.5"));
    // The number is stored as typed, without the clamp tapPage uses; the drawn position is what is
    // limited to 0 .. 100.
    m_doc->set(Document::hotspotPath(currentBookIndex(), hs) + QLatin1Char('/') + key, *value);
    markEdited();
    refresh(false, false);
    return {};
}

void BookMenuPanelState::setHotspotShown(bool shown)
{
    const int hs = selectedHotspotIndex();
    if (!editable() || hs < 0)
        return;
    m_doc->set(Document::hotspotPath(currentBookIndex(), hs) + QStringLiteral("/enabled"), shown);
    markEdited();
    refresh(false, false);
    // The same button stays selected; the signal lets readers of selectedShown() pick up the new
    // value.
    emit selectionChanged();
}
