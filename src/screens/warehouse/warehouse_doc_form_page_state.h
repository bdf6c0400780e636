#pragma once
// The form of one new transfer or internal-use document, saved in one step. The source warehouse
// (locked once a line exists) decides the items offered and the lines' stock type; lines come from
// the item search, the scanner or a spreadsheet. A line counted in a pack unit ("thùng" of 24) moves
// factor × quantity base units. The save goes through RequestKey::write: while a save is in doubt the
// next press first sends that very document again under its key; if it landed, only a document of
// what the corrected form still misses goes (there is no update route), or nothing and the person is
// told what landed. A double press or a lost reply never moves stock twice. Leaving a changed form asks
// first.
#include "kv_excel.h"
#include "kv_excel_empty_import_state.h"
#include "kv_item_search_field_state.h"
#include "models/kv_doc_line.h"
#include "services/save_guard.h"
#include "ui/request_slot.h"
#include "utils/json.h"
#include "warehouse_doc_line_list_model.h"
#include "warehouse_doc_rules.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class ApiServiceDocumentsApi;
class ApiServiceWarehouseApi;
class AppShell;

class WarehouseDocFormPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the document list")
    Q_PROPERTY(bool transfer READ transfer CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString codeLabel READ codeLabel NOTIFY textsChanged)
    Q_PROPERTY(QString sourceLabel READ sourceLabel NOTIFY textsChanged)
    Q_PROPERTY(QString qtyHeader READ qtyHeader NOTIFY textsChanged)
    Q_PROPERTY(QString hintText READ hintText NOTIFY textsChanged)
    Q_PROPERTY(QString userName READ userName CONSTANT)
    // {id, name} per warehouse; the targets leave the source out.
    Q_PROPERTY(QVariantList sourceOptions READ sourceOptions NOTIFY warehousesChanged)
    Q_PROPERTY(QVariantList targetOptions READ targetOptions NOTIFY warehousesChanged)
    Q_PROPERTY(QString fromWarehouseId READ fromWarehouseId NOTIFY warehousesChanged)
    Q_PROPERTY(QString toWarehouseId READ toWarehouseId NOTIFY warehousesChanged)
    Q_PROPERTY(bool sourceLocked READ sourceLocked NOTIFY linesChanged)
    Q_PROPERTY(KvItemSearchFieldState *search READ search CONSTANT)
    Q_PROPERTY(KvExcelEmptyImportState *emptyImport READ emptyImport CONSTANT)
    Q_PROPERTY(KvEditableText *note READ note CONSTANT)
    // Per line: code, name, unit, stockText, qty (the editable text). Changes when lines come or go.
    Q_PROPERTY(QVariantList lines READ lines NOTIFY linesChanged)
    // Per line, whether its quantity (in base units) is above the stock; follows every keystroke.
    Q_PROPERTY(QVariantList overStock READ overStock NOTIFY quantitiesChanged)
    // The lines as the table shows them: a model, so that a long file lands as one insertion.
    Q_PROPERTY(WarehouseDocLineListModel *lineRows READ lineRows CONSTANT)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY linesChanged)
    Q_PROPERTY(QString totalQtyText READ totalQtyText NOTIFY quantitiesChanged)
    Q_PROPERTY(bool loadingItems READ loadingItems NOTIFY loadingItemsChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // A save whose outcome is unknown: the next press sends it again first; the lines may be corrected.
    Q_PROPERTY(bool inDoubt READ inDoubt NOTIFY savingChanged)
    Q_PROPERTY(bool importing READ importing NOTIFY importingChanged)
    Q_PROPERTY(bool dirty READ dirty NOTIFY dirtyChanged)
public:
    WarehouseDocFormPageState(ApiServiceWarehouseApi &warehouse, ApiServiceDocumentsApi &documents, AppShell &shell,
                              QString userName, WhDocType kind, QList<Json> warehouses, QString currentWarehouseId,
                              QObject *parent = nullptr);
    ~WarehouseDocFormPageState() override;

    bool transfer() const { return m_kind == WhDocType::transfer; }
    QString title() const;
    QString codeLabel() const;
    QString sourceLabel() const;
    QString qtyHeader() const;
    QString hintText() const;
    QString userName() const { return m_userName; }
    QVariantList sourceOptions() const;
    QVariantList targetOptions() const;
    QString fromWarehouseId() const { return m_from.value_or(QString()); }
    QString toWarehouseId() const { return m_to.value_or(QString()); }
    bool sourceLocked() const { return !m_lines.empty(); }
    KvItemSearchFieldState *search() { return &m_search; }
    KvExcelEmptyImportState *emptyImport() { return &m_emptyImport; }
    KvEditableText *note() { return &m_note; }
    QVariantList lines() const;
    WarehouseDocLineListModel *lineRows() { return &m_lineRows; }
    QVariantList overStock() const;
    int lineCount() const { return int(m_lines.size()); }
    QString totalQtyText() const;
    bool loadingItems() const { return m_loadingItems; }
    bool saving() const { return m_saving; }
    bool inDoubt() const { return m_pending.has_value(); }
    bool importing() const { return m_importing; }
    // Another number of lines is a change: no signature of thousands of lines made to see it.
    bool dirty() const { return m_lines.size() != m_initialLineCount || signature() != m_initialSig; }

    // Read by tests.
    bool retailSource() const;
    const Json &items() const { return m_search.items(); }
    const KvDocLine &line(int index) const { return *m_lines.at(size_t(index)); }
    // The form's state as one structured text: source, target, trimmed note, and per line the
    // item's id, the quantity and the batch as typed.
    QString signature() const;
    // The body a save sends now (its lines in base units); none with the refusal's text.
    std::optional<Json> saveBody(QString *refusal = nullptr) const;

    Q_INVOKABLE void chooseSource(const QString &id);
    Q_INVOKABLE void chooseTarget(const QString &id);
    Q_INVOKABLE void removeLine(int index);
    Q_INVOKABLE void save();
    // The back arrow and Escape: leaves at once when nothing changed, else asks.
    Q_INVOKABLE void leave();
    // The window is being closed over a changed form: asks, and windowCloseApproved() lets it close.
    Q_INVOKABLE void leaveForWindowClose();
    // Whether the window must not close now: a save runs, or the form changed and leaving it was not
    // agreed to.
    Q_INVOKABLE bool holdsWindowClose() const { return !m_leaveAgreed && (m_saving || dirty()); }
    // "Chọn file dữ liệu": picks a spreadsheet and adds its rows.
    Q_INVOKABLE void importFile();
    // The same for a spreadsheet already read (the picker's part done).
    void importData(KvSpreadsheetData data);
    // Screenshots: the codes entered in the search box once the items are there.
    void enterWhenLoaded(QStringList codes);

signals:
    void textsChanged();
    void warehousesChanged();
    void linesChanged();
    void quantitiesChanged();
    void loadingItemsChanged();
    void savingChanged();
    void importingChanged();
    void dirtyChanged();
    // The form is done: `saved` after a successful save, or when the person left while a save was in
    // doubt (it may have been carried out); false when the person left otherwise.
    void closed(bool saved);
    void windowCloseApproved();
    // For tests: an item read, a save or an import ended (applied, failed or dropped).
    void itemsFinished();
    void saveFinished();
    void importFinished();

private:
    QCoro::Task<> loadItems();
    QCoro::Task<> doSave();
    QCoro::Task<> askLeave(bool forWindow);
    QCoro::Task<> doImport(std::optional<KvSpreadsheetData> given);
    // The lines of one file, added as one change.
    // `watch` hears their edits (connected where they were made) and `baseQty` is their base units' sum.
    void addImportedLines(std::vector<std::unique_ptr<KvDocLine>> lines, std::unique_ptr<QObject> watch, double baseQty,
                          int blankRows);
    // The lines' base units, summed once per change (totalQtyText).
    double totalQty() const;
    // Shows a file's hidden lines in the table over frames.
    QCoro::Task<> revealRows();
    void addLine(const Json &item, JsonNumber qty, KvDocLineOptions options = {});
    void lineEdited();
    void setSaving(bool on);
    void toast(const QString &text, bool isError);
    void refreshDirty();

    ApiServiceWarehouseApi &m_warehouse;
    ApiServiceDocumentsApi &m_documents;
    AppShell &m_shell;
    QString m_userName;
    WhDocType m_kind;
    QList<Json> m_warehouses;
    std::optional<QString> m_from;
    std::optional<QString> m_to;
    std::vector<std::unique_ptr<KvDocLine>> m_lines;
    WarehouseDocLineListModel m_lineRows; // after m_lines, which it reads
    KvEditableText m_note;
    KvItemSearchFieldState m_search;
    KvExcelEmptyImportState m_emptyImport;
    bool m_loadingItems = false;
    bool m_saving = false;
    bool m_importing = false;
    bool m_dirty = false;
    bool m_leaveAgreed = false;
    QString m_initialSig;
    size_t m_initialLineCount = 0;
    mutable std::optional<double> m_totalQty; // none: to be summed again
    std::shared_ptr<QSet<QString>> m_importedIds = std::make_shared<QSet<QString>>();
    // Held by pointer: a press keeps its key while it runs, whatever becomes of the form.
    std::shared_ptr<RequestKey> m_saveKey = std::make_shared<RequestKey>(QStringLiteral("whdoc_"));
    RequestKey m_archiveKey{QStringLiteral("whimp_")};
    // The body of a save whose outcome is unknown: sent again, as it was, by the next press.
    std::optional<Json> m_pending;
    // What the presses of this form that landed moved, by "stock_type|item_id", the last such body and
    // the codes of their documents: a later press only tops them up.
    Json m_landed = Json::object();
    std::optional<Json> m_landedBody;
    QStringList m_landedCodes;
    QStringList m_enterCodes;
    RequestSlot m_itemsSlot;
    RequestSlot m_saveSlot;
    RequestSlot m_leaveSlot;
    RequestSlot m_importSlot;
};
