#pragma once
// The picture-book editor of one kind ("fnb": the menu books of the guests' tablets; "retail": the
// catalogue books of the catalogue kiosk). It loads the picture-book document and what a button can
// open (the menu's items, or the first 500 retail SKUs), keeps one working document that every tool
// edits in place, and writes it back whole: on "Lưu menu quyển", at once on the kind's switch, and
// before a page upload or removal (which stop when that save fails). While one of these requests or an
// import runs, the tools that change the document wait: its reply replaces the working document.
// Import asks first when there are edits not saved. The buttons on the pages (hotspots) are drawn
// and edited here too. The document carries its version: a save made from an older copy is refused by
// the server, and the editor then lays its edits onto the current copy and asks to save again.
#include "book_hotspot_list_model.h"
#include "models/book_menu_document.h"
#include "screens/settings/settings_panel_state.h"
#include "widgets/dialogs/search_pick_field_state.h"

#include <QDateTime>
#include <QList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class ApiService;
class AppShell;

class BookMenuPanelState : public SettingsPanelState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the menu panel")
    Q_PROPERTY(QString kind READ kind CONSTANT)
    // The document has loaded once; a failed reload keeps it in memory.
    Q_PROPERTY(bool hasDocument READ hasDocument NOTIFY documentChanged)
    // A save, page upload, page removal or import is running.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The error view's text ("" for none): the load's failure, else for "retail" the SKU list's empty
    // reason while no SKU can be linked.
    Q_PROPERTY(QString blockingText READ blockingText NOTIFY blockingTextChanged)
    // The kind's switch.
    Q_PROPERTY(bool kindOn READ kindOn NOTIFY documentChanged)
    Q_PROPERTY(bool hasBook READ hasBook NOTIFY documentChanged)
    // [{key: id, label: title}] of the kind's books, in document order.
    Q_PROPERTY(QVariantList bookOptions READ bookOptions NOTIFY documentChanged)
    Q_PROPERTY(QString currentBookId READ currentBookId NOTIFY documentChanged)
    // The current book's title as the name field shows it; changes only when another book is shown.
    Q_PROPERTY(QString bookTitle READ bookTitle NOTIFY bookShownChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY documentChanged)
    // The page shown, 0-based, clamped to the book's pages.
    Q_PROPERTY(int pageNumber READ pageNumber NOTIFY documentChanged)
    // "Trang 2/5", or "Trang" without pages.
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY documentChanged)
    // The page image's address; "" without a page.
    Q_PROPERTY(QString pageImageUrl READ pageImageUrl NOTIFY documentChanged)
    // The shown page's section name; changes only when another page is shown.
    Q_PROPERTY(QString pageCategory READ pageCategory NOTIFY pageShownChanged)
    Q_PROPERTY(double pageWidth READ pageWidth NOTIFY documentChanged)
    Q_PROPERTY(double pageHeight READ pageHeight NOTIFY documentChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY documentChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY documentChanged)
    // The buttons of the page shown.
    Q_PROPERTY(BookHotspotListModel *hotspots READ hotspots CONSTANT)
    // Something a button can open exists; without it no button can be added.
    Q_PROPERTY(bool canAddHotspot READ canAddHotspot NOTIFY linkablesChanged)
    Q_PROPERTY(QString selectedHotspotId READ selectedHotspotId NOTIFY selectionChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    // The selected button's fields as texts: {label, color, x, y, angle}; changes only when another
    // button is selected or the button moves by a tap, never while a field is typed in.
    Q_PROPERTY(QVariantMap selectedFields READ selectedFields NOTIFY selectedFieldsChanged)
    Q_PROPERTY(bool selectedShown READ selectedShown NOTIFY selectionChanged)
    // What the selected button opens.
    Q_PROPERTY(SearchPickFieldState *linkField READ linkField CONSTANT)
public:
    using Clock = std::function<QDateTime()>;
    // `kind` "fnb" or "retail"; the clock makes ids and creation times.
    BookMenuPanelState(ApiService &api, AppShell &shell, const QString &kind, Clock clock = {},
                       QObject *parent = nullptr);

    QString kind() const { return BookMenu::kindText(m_kind); }
    bool hasDocument() const { return m_doc.has_value(); }
    bool busy() const { return m_busy; }
    QString blockingText() const;
    bool kindOn() const { return m_doc && m_doc->isOn(m_kind); }
    bool hasBook() const { return currentBookIndex() >= 0; }
    QVariantList bookOptions() const;
    QString currentBookId() const;
    QString bookTitle() const;
    int pageCount() const;
    int pageNumber() const;
    QString pageTitle() const;
    QString pageImageUrl() const;
    QString pageCategory() const;
    double pageWidth() const;
    double pageHeight() const;
    bool canGoBack() const { return pageNumber() >= 1; }
    bool canGoForward() const { return pageNumber() + 1 < pageCount(); }
    BookHotspotListModel *hotspots() { return &m_hotspots; }
    bool canAddHotspot() const { return !m_linkables.isEmpty(); }
    QString selectedHotspotId() const { return m_selectedHotspot.value_or(QString()); }
    bool hasSelection() const { return selectedHotspotIndex() >= 0; }
    QVariantMap selectedFields() const;
    // One of selectedFields ("" without a selection).
    Q_INVOKABLE QString selectedField(const QString &key) const { return selectedFields().value(key).toString(); }
    bool selectedShown() const;
    SearchPickFieldState *linkField() { return &m_linkField; }

    // For tests: the working document, the linkables, edits not saved.
    const std::optional<BookMenu::Document> &document() const { return m_doc; }
    const QList<SearchPickOption> &linkables() const { return m_linkables; }
    bool hasUnsavedEdits() const { return m_dirty; }
    // The name a button's row shows for its link id.
    QString linkName(const QString &linkId) const;

    // Book card.
    Q_INVOKABLE void save();
    Q_INVOKABLE void setKindOn(bool on);
    Q_INVOKABLE void chooseBook(const QString &bookId);
    Q_INVOKABLE void renameBook(const QString &title);
    // "Tạo quyển": a new book, not sent until the next save.
    Q_INVOKABLE void newBook();
    // "Tạo quyển mới" of the empty view: a new book, saved at once.
    Q_INVOKABLE void createFirstBook();
    Q_INVOKABLE void deleteBook();
    Q_INVOKABLE void importPubhtml5();

    // Page card.
    Q_INVOKABLE void addPage();
    Q_INVOKABLE void deletePage();
    Q_INVOKABLE void previousPage();
    Q_INVOKABLE void nextPage();
    Q_INVOKABLE void choosePage(int index);
    Q_INVOKABLE void setPageCategory(const QString &text);

    // Hotspots.
    // "Thêm nút": a button at the middle of the page shown.
    Q_INVOKABLE void addHotspot();
    // A tap at (px, py) in the page box of size (w, h), not on a button: adds a button there, or moves
    // the selected one there (to this page).
    Q_INVOKABLE void tapPage(double px, double py, double w, double h);
    Q_INVOKABLE void selectHotspot(const QString &id);
    Q_INVOKABLE void deleteHotspot();
    Q_INVOKABLE void setHotspotLabel(const QString &text);
    Q_INVOKABLE void setHotspotColor(const QString &text);
    // "x", "y" or "angle" from a typed text (a comma is a decimal mark; empty stores 0). Gives the
    // message to show under the field when the text is not a number (nothing is stored then), else "".
    Q_INVOKABLE QString setHotspotNumber(const QString &key, const QString &text);
    Q_INVOKABLE void setHotspotShown(bool shown);

signals:
    void documentChanged();
    void busyChanged();
    void blockingTextChanged();
    void bookShownChanged();
    void pageShownChanged();
    void linkablesChanged();
    void selectionChanged();
    void selectedFieldsChanged();

protected:
    QCoro::Task<> load() override;

private:
    QCoro::Task<> runSave(bool announce);
    // The save of a page upload or removal: no busy flag of its own; true when it landed.
    QCoro::Task<bool> saveDocument(RequestSlot::Ticket ticket, bool announce, bool ownsBusy);
    QCoro::Task<> runImport();
    QCoro::Task<> runAddPage();
    QCoro::Task<> runDeletePage();

    int currentBookIndex() const;
    int selectedHotspotIndex() const;
    // Edits allowed: a document, and no request running that will replace it.
    bool editable() const { return m_doc.has_value() && !m_busy; }
    void setBusy(bool busy);
    void markEdited();
    // A reply of the server becomes the working document, and the copy later edits are measured against.
    void takeReply(Json reply);
    // A save refused because the document changed since it was read: the server's copy with this
    // editor's edits laid on it becomes the working document, not saved yet, and the person is told.
    void rebase(const Json &current);
    void setPageIndex(int index);
    void setSelection(std::optional<QString> id);
    void addHotspotAt(double x, double y);
    // Everything shown from the document again; `shown` when another book or page may be on screen.
    void refresh(bool bookShown, bool pageShown);
    void refreshSelection();
    void toast(const QString &text, bool error = false);
    QString activeIdOf(const Json &doc) const;

    ApiService &m_api;
    AppShell &m_shell;
    BookMenu::Kind m_kind;
    Clock m_clock;
    RequestSlot m_loadSlot;
    RequestSlot m_opSlot;
    std::optional<BookMenu::Document> m_doc;
    // The server's copy the working document was made from (its "version" goes back with a save).
    Json m_base;
    QList<SearchPickOption> m_linkables;
    QString m_emptyReason;
    bool m_busy = false;
    bool m_dirty = false;
    std::optional<QString> m_selectedBook;
    int m_pageIndex = 0;
    std::optional<QString> m_selectedHotspot;
    BookHotspotListModel m_hotspots;
    SearchPickFieldState m_linkField;
};
