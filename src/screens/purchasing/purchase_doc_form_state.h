#pragma once
// The purchase receipt or return form: the warehouse, the supplier (or a place bought from by name),
// the invoice number, VAT and the lines; saved as a draft ("Lưu tạm") or saved and completed
// ("Hoàn thành"). Opened empty, on a draft, or prefilled (a return from a receipt, one item to buy).
//
// A save acts once: the buttons wait while it runs, and every write goes through RequestKey::write under
// the document's keys, which stay with the document (a form opened again on it finds them) while one is
// in doubt. After a lost reply the next press first repeats that write: a draft that did land is then
// rewritten with what was typed since (its id, version and line ids from what landed), a completion
// that did land closes the form and says so when the lines changed since (a received document takes no
// more changes). The draft's id and version are kept after the first save (a failed completion then
// retries that draft, never a second one). A save refused because another person saved the draft since
// takes their changes in where this person changed nothing, line by line, and names the places both
// changed. Items made from a sheet's row and quick suppliers go under keys of their own, settled before
// the next such press. Only the newest reference load (warehouse change) is applied.
#include "models/kv_doc_line.h"
#include "purchase_doc_rules.h"
#include "purchase_import_rules.h"
#include "purchase_line_list_model.h"
#include "services/save_guard.h"
#include "ui/dialog_host.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ApiServiceContactsApi;
class ApiServiceDocumentsApi;
struct KvSpreadsheetData;
class ApiServicePurchaseApi;
class ApiServiceWarehouseApi;
class AppShell;
class KvExcelEmptyImportState;
class KvItemSearchFieldState;
struct PurchaseDocWrites;

// Opens the form as a page over the caller; true when it closed after a save.
QCoro::Task<bool> openPurchaseForm(AppShell &shell, QVariantMap request);

// Hears the quantity and cost edits of lines made on a worker, connected there (thousands of
// connections cost the UI thread milliseconds); the form that takes the lines takes it as a child.
class PurchaseLinesWatch : public QObject
{
public:
    std::function<void(const KvDocLine *)> edited;
};

class PurchaseDocFormState : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("screens/warehouse/kv_item_search_field_state.h")
    Q_MOC_INCLUDE("screens/warehouse/kv_excel_empty_import_state.h")
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(bool isReturn READ isReturn CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    // The signed-in person, "—" without one.
    Q_PROPERTY(QString userName READ userName CONSTANT)
    // {value, label} per warehouse.
    Q_PROPERTY(QVariantList warehouseOptions READ warehouseOptions CONSTANT)
    Q_PROPERTY(QString warehouseId READ warehouseId NOTIFY warehouseChanged)
    // The warehouse is fixed while the form has lines.
    Q_PROPERTY(bool warehouseLocked READ warehouseLocked NOTIFY linesChanged)
    // {value, label}: the manual purchase first, then the suppliers.
    Q_PROPERTY(QVariantList supplierOptions READ supplierOptions NOTIFY suppliersChanged)
    Q_PROPERTY(QString supplierId READ supplierId NOTIFY suppliersChanged)
    Q_PROPERTY(KvEditableText *manualSupplier READ manualSupplier CONSTANT)
    Q_PROPERTY(KvEditableText *note READ note CONSTANT)
    Q_PROPERTY(KvEditableText *invoiceNo READ invoiceNo CONSTANT)
    Q_PROPERTY(KvEditableText *vatText READ vatText CONSTANT)
    Q_PROPERTY(bool vatOn READ vatOn NOTIFY totalsChanged)
    Q_PROPERTY(KvItemSearchFieldState *search READ search CONSTANT)
    // The line area without lines: the template link and the file button.
    Q_PROPERTY(KvExcelEmptyImportState *emptyImport READ emptyImport CONSTANT)
    // The line table's rows.
    Q_PROPERTY(PurchaseLineListModel *lineRows READ lineRows CONSTANT)
    Q_PROPERTY(QString countLabel READ countLabel NOTIFY totalsChanged)
    Q_PROPERTY(QString subtotalText READ subtotalText NOTIFY totalsChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY totalsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // A file is being read into the lines: the file button waits and the warehouse stays.
    Q_PROPERTY(bool importing READ importing NOTIFY importingChanged)
public:
    static constexpr QLatin1String kKey{"purchase/form"};

    // `request`: {mode ("purchaseIn"|"purchaseReturn"), warehouses, currentWarehouseId, existing}.
    PurchaseDocFormState(ApiServicePurchaseApi &purchase, ApiServiceWarehouseApi &warehouse,
                         ApiServiceContactsApi &contacts, ApiServiceDocumentsApi &documents, AppShell &shell, const QVariantMap &request,
                         QObject *parent = nullptr);
    ~PurchaseDocFormState() override;

    bool isReturn() const { return m_mode == PurchaseDocMode::purchaseReturn; }
    QString title() const;
    QString userName() const { return m_userName.isEmpty() ? QStringLiteral("—") : m_userName; }
    void setUserName(const QString &name) { m_userName = name; }
    QVariantList warehouseOptions() const;
    QString warehouseId() const { return m_warehouseId.value_or(QString()); }
    bool warehouseLocked() const { return !m_lines.empty(); }
    QVariantList supplierOptions() const;
    QString supplierId() const { return m_supplierId.value_or(QString()); }
    KvEditableText *manualSupplier() { return &m_manualSupplier; }
    KvEditableText *note() { return &m_note; }
    KvEditableText *invoiceNo() { return &m_invoiceNo; }
    KvEditableText *vatText() { return &m_vatText; }
    bool vatOn() const { return m_vatOn; }
    KvItemSearchFieldState *search() { return m_search; }
    KvExcelEmptyImportState *emptyImport() { return m_emptyImport; }
    PurchaseLineListModel *lineRows() { return &m_lineRows; }
    // For tests: each row of the table as a map of its roles.
    QVariantList lines() const;
    QString countLabel() const;
    QString subtotalText() const;
    QString totalText() const;
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    bool importing() const { return m_importing; }
    // The lines' stock type: "sku" in a retail warehouse, else "inventory".
    QString stockType() const;

    // For tests: the lines, the items and suppliers loaded, the draft's id once saved.
    const std::vector<std::unique_ptr<KvDocLine>> &docLines() const { return m_lines; }
    const Json &items() const;
    QString savedId() const { return m_docId; }
    bool dirty() const;
    // The body a save sends now (what the checks let through).
    Json body() const;
    // The places of the document in the person's words, for a clash with another person's save.
    static const QHash<QString, QString> &fieldLabels();
    // d/m/yyyy as yyyy-mm-dd; anything else unchanged.
    static QString normalizeDate(const QString &text);
    // A stored date as the line's cell shows it: the other way from normalizeDate.
    static QString typedDate(const QString &stored);

    // The references (suppliers, the warehouse's items), then the prefill; once, when shown.
    Q_INVOKABLE void start();
    Q_INVOKABLE void chooseWarehouse(const QString &id);
    Q_INVOKABLE void chooseSupplier(const QString &id);
    Q_INVOKABLE void setVatOn(bool on);
    // An item handed over by the search field (also what it calls on a pick).
    void addItem(const Json &item);
    Q_INVOKABLE void selectUnit(int row, const QString &unit);
    // The line's unit button: the next of the item's units (base unit first, then its packs), round.
    Q_INVOKABLE void cycleUnit(int row);
    Q_INVOKABLE void removeLine(int row);
    // Any input of a line or the VAT changed: the totals follow.
    Q_INVOKABLE void refreshTotals();
    Q_INVOKABLE void saveDraft();
    Q_INVOKABLE void complete();
    // "Chọn file dữ liệu": a spreadsheet of the supplier's lines (archived first, once per form).
    // Nothing while an import runs.
    Q_INVOKABLE void importFile();
    // The import of a file already read: archived, then its rows read, matched and made into lines on
    // a worker thread and handed over at once: matched codes merge by item, batch and expiry
    // (quantity-weighted cost), into the lines the form has too; the others become unmatched lines.
    QCoro::Task<> importData(KvSpreadsheetData data);
    // The rows made into lines on the worker, handed over: gives the closing message and whether it
    // is an error. The new lines' quantity and cost were connected to `watch` where they were made;
    // the form takes it.
    std::pair<QString, bool> applyImportPlan(PurchaseImportPlan &plan, std::unique_ptr<PurchaseLinesWatch> watch);
    // "Thêm nhà cung cấp mới": name, phone and company asked, the new supplier chosen.
    Q_INVOKABLE void quickCreateSupplier();
    // "Khớp mã" on an unmatched line: an item of the warehouse chosen in the matching dialog, or one
    // created from the imported row; "Bỏ qua" leaves the line red.
    Q_INVOKABLE void matchLine(int row);
    // The back arrow: closes at once when nothing changed, else asks (stay, draft, discard).
    Q_INVOKABLE void leave();

signals:
    void warehouseChanged();
    void linesChanged();
    void suppliersChanged();
    void totalsChanged();
    void loadingChanged();
    void savingChanged();
    void importingChanged();
    void loadFinished();
    void saveFinished();
    // The form closes: true after a successful save (the caller reloads). Once.
    void finished(bool saved);

private:
    QCoro::Task<> loadRefs();
    QCoro::Task<> pickAndImport();
    QCoro::Task<> runImport(KvSpreadsheetData data);
    // The lines an import added come into the table a few per frame.
    QCoro::Task<> revealRows();
    QCoro::Task<> resolveLine(const KvDocLine *line);
    QCoro::Task<> createSupplier();
    QCoro::Task<std::optional<Json>> createFromRow(Json row, QString rowId);
    // A new item exists on the server: it joins the form, with its price-book prices from the row.
    QCoro::Task<> itemCreated(Json item, Json row, bool retail);
    // The form's document in the shape the server keeps it, every line under its row id (the server's,
    // or the form's own "~n" until saved): what merges compare.
    Json content() const;
    // With the document's id and version, as a save sends it.
    Json withDocId(Json content) const;
    // A document from the server in the form's shape.
    Json shapeOf(const Json &doc) const;
    QString rowIdOf(const KvDocLine *line) const;
    KvDocLine *lineByRowId(const QString &id) const;
    std::unique_ptr<KvDocLine> lineFrom(const Json &line) const;
    // The merged document into the form: only the places that differ from what it shows are touched.
    void takeIn(const Json &merged);
    // The lines sent under the form's own ids take the ids the server gave them (same order).
    void takeLineIds(const Json &sentLines, const Json &gotLines);
    void adoptSaved(const Json &reply);
    KeyedWrite saveWrite(Json content) const;
    // An earlier save of this document landed: this press goes as an edit of what it made.
    std::optional<KeyedWrite> rebaseSave(const Json &earlier, const Json &reply);
    void mergeStale(const Json &current);
    bool writesInDoubt() const;
    QString docKey() const;
    void replaceLine(const KvDocLine *old, const Json &item);
    QCoro::Task<bool> save(bool completing);
    QCoro::Task<> saveAndClose(bool completing);
    QCoro::Task<> askLeave();
    void prefill();
    void appendLine(std::unique_ptr<KvDocLine> line);
    // The line's quantity and cost feed the totals.
    void watchLine(const KvDocLine *line);
    bool isRetailWh() const;
    double subtotal() const;
    QString stateSig() const;
    std::optional<QString> checkFor(bool completing) const;
    void setLoading(bool on);
    void setSaving(bool on);
    void setImporting(bool on);
    // A line's quantity or cost was typed: its total and the form's totals follow.
    void lineEdited(const KvDocLine *line);
    void close(bool saved);
    void toast(const QString &message, bool error = true);

    ApiServicePurchaseApi &m_purchase;
    ApiServiceWarehouseApi &m_warehouse;
    ApiServiceContactsApi &m_contacts;
    ApiServiceDocumentsApi &m_documents;
    AppShell &m_shell;
    PurchaseDocMode m_mode;
    Json m_warehouses = Json::array();
    Json m_existing; // null when new
    std::optional<QString> m_warehouseId;
    std::optional<QString> m_supplierId;
    KvEditableText m_manualSupplier, m_note, m_invoiceNo, m_vatText;
    bool m_vatOn = false;
    bool m_holdTotals = false; // while an import applies its rows
    mutable std::optional<double> m_subtotal; // subtotal() until the next change
    KvItemSearchFieldState *m_search = nullptr;
    KvExcelEmptyImportState *m_emptyImport = nullptr;
    // Each item's id and its first place in the search field's items (which the form reads its items
    // from): a line finds its item without a walk of tens of thousands.
    QHash<QString, qsizetype> m_itemAt;
    Json m_suppliers = Json::array();
    std::vector<std::unique_ptr<KvDocLine>> m_lines;
    PurchaseLineListModel m_lineRows; // m_lines as the table shows them
    bool m_loading = false;
    bool m_saving = false;
    bool m_importing = false;
    bool m_started = false;
    bool m_prefilled = false;
    bool m_closed = false;
    QString m_savedSig;
    QString m_userName;

    // The draft on the server once saved (from `existing` or the first save of this form), the version
    // it is at and the document as then (for merges); its keys.
    QString m_docId;
    QString m_code;
    Json m_version;
    Json m_base;
    std::shared_ptr<PurchaseDocWrites> m_writes;
    mutable QHash<const KvDocLine *, QString> m_rowIds;
    qint64 m_serial;

    RequestSlot m_refsSlot;
    RequestSlot m_saveSlot;
    RequestSlot m_leaveSlot;
    RequestSlot m_matchSlot;
    RequestSlot m_supplierSlot;
    std::shared_ptr<QSet<QString>> m_importedIds;
    RequestKey m_archiveKey{QStringLiteral("pu_")};
    // The quick supplier and the item made from a row (with the row and its line, until settled).
    std::shared_ptr<RequestKey> m_supplierKey;
    std::shared_ptr<RequestKey> m_newItemKey;
    struct NewItemSent {
        QString rowId;
        Json row;
        bool retail = true;
    };
    std::optional<NewItemSent> m_newItemSent;
};

// Leaving a form with unsaved work: stay, save a draft, or drop the document ("stay", "draft",
// "discard"; dismissed: stay).
class PurchaseLeaveDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
public:
    static constexpr QLatin1String kKey{"purchase/leave"};
    explicit PurchaseLeaveDialogState(QObject *parent = nullptr);
    static DialogRequest<QString> request();
    Q_INVOKABLE void choose(const QString &choice);
};

// Matching an imported row whose code found no item: one of the proposed items, a new item made from
// the row (offered only when the row has a name), or skipping the row. No cancel: the answer is the
// chosen value ("__new__", "__skip__" or an item id).
class PurchaseMatchDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString rowTitle READ rowTitle CONSTANT)
    // {value, label}
    Q_PROPERTY(QVariantList options READ options CONSTANT)
    Q_PROPERTY(QString chosen READ chosen NOTIFY chosenChanged)
public:
    static constexpr QLatin1String kKey{"purchase/match"};
    PurchaseMatchDialogState(QString rowTitle, QVariantList options, QObject *parent = nullptr);
    static DialogRequest<QString> request(const Json &row, const Json &items);
    QString rowTitle() const { return m_rowTitle; }
    QVariantList options() const { return m_options; }
    QString chosen() const { return m_chosen; }
    Q_INVOKABLE void choose(const QString &value);
    void confirm() override;

signals:
    void chosenChanged();

private:
    QString m_rowTitle;
    QVariantList m_options;
    QString m_chosen;
};

// "Thêm nhà cung cấp": the name (required by the form), phone and company, as {name, phone, company}
// after "Tạo NCC"; nothing after "Hủy".
class PurchaseSupplierDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(KvEditableText *name READ name CONSTANT)
    Q_PROPERTY(KvEditableText *phone READ phone CONSTANT)
    Q_PROPERTY(KvEditableText *company READ company CONSTANT)
public:
    static constexpr QLatin1String kKey{"purchase/supplier"};
    explicit PurchaseSupplierDialogState(QObject *parent = nullptr);
    static DialogRequest<QVariantMap> request();
    KvEditableText *name() { return &m_name; }
    KvEditableText *phone() { return &m_phone; }
    KvEditableText *company() { return &m_company; }
    void confirm() override;

private:
    KvEditableText m_name, m_phone, m_company;
};
