#pragma once
// The count form over the whole window: one warehouse, its items (SKUs of a retail warehouse,
// inventory items otherwise), the count lines added by search, by a pasted table or by a file, the
// note, and two ways to save: "Lưu tạm" keeps a draft, "Hoàn thành" saves and balances the stock.
//
// Saves never double and never lose a count (RequestKey::write):
// - a save whose reply was lost is sent again first, as it was and under its key; a create that landed
//   makes the press an update of the draft it made, at the version it left;
// - the id and version of the saved count are kept, so a retry after a failed approval (or a second
//   "Lưu tạm") updates that count instead of creating another; a save made from an older version than
//   the server's is refused, the person told, and their counts kept;
// - the balance carries the version it was decided on and its own key: one whose answer was lost is
//   sent again first, and once it landed the count is final and the person is told;
// - a draft is filled only from a catalogue that loaded; a failed load says why with a retry, and the
//   form refuses to save until the draft's lines are in. A draft line whose item is no longer in the
//   warehouse is kept as it was saved (marked), so its count is never dropped silently.
// The form ends with true after a save (also when it is left after a save whose approval failed).
#include "models/kv_doc_line.h"
#include "services/save_guard.h"
#include "ui/dialog_host.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class ApiServiceDocumentsApi;
class ApiServiceWarehouseApi;
class AppShell;
class KvExcelEmptyImportState;
class KvItemSearchFieldState;
struct KvSpreadsheetData;

// One count line as the form's table shows it; the three inputs are the line's own.
class WarehouseStocktakeLine : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the count form")
    Q_PROPERTY(QString code READ code CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString unit READ unit CONSTANT)
    Q_PROPERTY(QString stockText READ stockText CONSTANT)
    // The draft's item is no longer among the warehouse's items: saved as it was, without a difference.
    Q_PROPERTY(bool unknown READ unknown CONSTANT)
    Q_PROPERTY(KvEditableText *counted READ counted CONSTANT)
    Q_PROPERTY(KvEditableText *lot READ lot CONSTANT)
    Q_PROPERTY(KvEditableText *exp READ exp CONSTANT)
    // Against the item's stock, or a batch line's against the batch: "+3", "-2", "0", or "—" for none;
    // kind "none", "zero", "up" or "down".
    Q_PROPERTY(QString deltaText READ deltaText NOTIFY deltaChanged)
    Q_PROPERTY(QString deltaKind READ deltaKind NOTIFY deltaChanged)
public:
    // `lotHeld`: the warehouse's batch quantities by whStocktakeLotKey, shared with the form.
    WarehouseStocktakeLine(const Json &item, QString stockType, std::optional<JsonNumber> counted, QString lot,
                           QString exp, bool unknown, std::shared_ptr<const QHash<QString, double>> lotHeld,
                           QObject *parent = nullptr);
    ~WarehouseStocktakeLine() override;

    const Json &item() const { return m_line.item(); }
    QString stockType() const { return m_line.stockType(); }
    QString code() const;
    QString name() const { return m_line.name(); }
    QString unit() const;
    QString stockText() const;
    bool unknown() const { return m_unknown; }
    KvEditableText *counted() const { return m_line.qty(); }
    KvEditableText *lot() const { return m_line.lot(); }
    KvEditableText *exp() const { return m_line.exp(); }
    std::optional<double> delta() const;
    double stock() const { return m_line.stock().toDouble(); }
    double lotHeld() const;
    QString deltaText() const;
    QString deltaKind() const;

signals:
    void deltaChanged();

private:
    KvDocLine m_line;
    bool m_unknown;
    std::shared_ptr<const QHash<QString, double>> m_lotHeld;
};

class StocktakeFormPageState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString warehouseId READ warehouseId NOTIFY warehouseChanged)
    // {id, name} per warehouse of the screen, in its order.
    Q_PROPERTY(QVariantList warehouseOptions READ warehouseOptions CONSTANT)
    // The warehouse can be changed only while the form has no line (and never for a draft).
    Q_PROPERTY(bool warehouseLocked READ warehouseLocked NOTIFY linesChanged)
    Q_PROPERTY(bool loadingItems READ loadingItems NOTIFY itemsChanged)
    // The last item load failed: "Không tải được hàng hóa của kho (…)" with a retry.
    Q_PROPERTY(QString itemsError READ itemsError NOTIFY itemsChanged)
    Q_PROPERTY(KvItemSearchFieldState *search READ search CONSTANT)
    // The table without lines: the template link and the file button.
    Q_PROPERTY(KvExcelEmptyImportState *emptyImport READ emptyImport CONSTANT)
    Q_PROPERTY(QVariantList lines READ lines NOTIFY linesChanged)
    Q_PROPERTY(KvEditableText *note READ note CONSTANT)
    Q_PROPERTY(QString totalCountedText READ totalCountedText NOTIFY totalsChanged)
    // What "Hoàn thành" books on the stock (whStocktakeBookedTotal).
    Q_PROPERTY(QString totalDeltaText READ totalDeltaText NOTIFY totalsChanged)
    Q_PROPERTY(QString totalDeltaKind READ totalDeltaKind NOTIFY totalsChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(bool importing READ importing NOTIFY importingChanged)
    Q_PROPERTY(QString userName READ userName CONSTANT)
    // The draft's code once the server gave one ("" for a new count).
    Q_PROPERTY(QString codeText READ codeText NOTIFY savedChanged)
public:
    static constexpr QLatin1String kKey{"warehouse/stocktake-form"};
    static constexpr QLatin1String kSourceScreen{"Kho — Nhập kiểm kho"};

    struct Args {
        QList<Json> warehouses;
        QString currentId;
        std::optional<Json> existing; // the draft's detail as the list loaded it
        QString userName;
    };

    StocktakeFormPageState(ApiServiceWarehouseApi &warehouse, ApiServiceDocumentsApi &documents, AppShell &shell,
                                Args args, QObject *parent = nullptr);
    ~StocktakeFormPageState() override;

    static DialogRequest<bool> request(ApiServiceWarehouseApi &warehouse, ApiServiceDocumentsApi &documents,
                                       AppShell &shell, Args args);

    QString warehouseId() const { return m_warehouseId.value_or(QString()); }
    QVariantList warehouseOptions() const;
    bool warehouseLocked() const { return !m_lines.empty() || m_existing.has_value(); }
    bool loadingItems() const { return m_loadingItems; }
    QString itemsError() const { return m_itemsError; }
    KvItemSearchFieldState *search() { return m_search.get(); }
    KvExcelEmptyImportState *emptyImport() { return m_emptyImport.get(); }
    QVariantList lines() const;
    KvEditableText *note() { return &m_note; }
    QString totalCountedText() const;
    QString totalDeltaText() const;
    QString totalDeltaKind() const;
    double bookedTotal() const;
    bool saving() const { return m_saving; }
    bool importing() const { return m_importing; }
    QString userName() const { return m_userName; }
    QString codeText() const { return m_savedCode; }
    // For tests.
    bool isRetail() const;
    bool dirty() const;
    const std::vector<std::unique_ptr<WarehouseStocktakeLine>> &lineObjects() const { return m_lines; }
    QString savedId() const { return m_savedId; }

    // Loads the warehouse's items and fills a draft's lines (once; the form calls it when shown).
    Q_INVOKABLE void start();
    Q_INVOKABLE void retryItems();
    Q_INVOKABLE void chooseWarehouse(const QString &id);
    Q_INVOKABLE void removeLine(int index);
    Q_INVOKABLE void importFromPaste();
    Q_INVOKABLE void importFromFile();
    Q_INVOKABLE void saveDraft();
    Q_INVOKABLE void complete();
    // Leaving: at once when nothing changed, else after the three-way question; never while saving.
    Q_INVOKABLE void requestClose();
    // Escape and the frame's close: the same as requestClose.
    Q_INVOKABLE void confirm() override;

    // A pasted table, as the paste dialog hands it over.
    void applyPaste(const QString &text);
    // A file's bytes, as if picked (tests and the picker both end here).
    void importFileBytes(QByteArray bytes, QString fileName);

signals:
    void warehouseChanged();
    void itemsChanged();
    void linesChanged();
    void totalsChanged();
    void savingChanged();
    void importingChanged();
    void savedChanged();
    // For tests: the item load, an import or a save ended.
    void itemsFinished();
    void importFinished();
    void saveFinished();

private:
    QCoro::Task<> loadItems();
    QCoro::Task<> doPaste();
    // The picked file (no bytes) or the given one, read off the UI thread, then imported.
    QCoro::Task<> readThenImport(std::optional<QByteArray> bytes, QString fileName);
    void fileFailed(const QString &message);
    QCoro::Task<> importData(KvSpreadsheetData data);
    QCoro::Task<> save(bool complete);
    QCoro::Task<> doClose();
    // `byId`: where each of the draft's items is among the items.
    void prefill(const Json &detail, const QHash<QString, qsizetype> &byId);
    void addLine(const Json &item, std::optional<JsonNumber> counted, QString lot, QString exp, bool unknown = false);
    void addImported(const QList<QStringList> &rows);
    QString signature() const;
    void setSaving(bool on);
    void setImporting(bool on);
    void toast(const QString &text, bool error);

    ApiServiceWarehouseApi &m_warehouse;
    ApiServiceDocumentsApi &m_documents;
    AppShell &m_shell;
    QList<Json> m_warehouses;
    std::optional<Json> m_existing;
    QString m_userName;

    std::optional<QString> m_warehouseId;
    // The warehouse's batches as last loaded, read by every line.
    std::shared_ptr<QHash<QString, double>> m_lotHeld = std::make_shared<QHash<QString, double>>();
    std::unique_ptr<KvItemSearchFieldState> m_search;
    std::unique_ptr<KvExcelEmptyImportState> m_emptyImport;
    std::vector<std::unique_ptr<WarehouseStocktakeLine>> m_lines;
    KvEditableText m_note;
    bool m_started = false;
    bool m_loadingItems = false;
    QString m_itemsError;
    bool m_prefillPending = false;
    bool m_saving = false;
    bool m_importing = false;
    bool m_closing = false;
    QString m_initialSig;
    std::shared_ptr<QSet<QString>> m_importedFileIds = std::make_shared<QSet<QString>>();

    // What the server holds of this count.
    QString m_savedId;
    Json m_savedVersion;
    QString m_savedCode;
    Json m_readLines = Json::array(); // the lines of the copy this form last read or saved
    bool m_savedOnce = false;
    // Held by pointer: a press keeps its keys while it runs.
    std::shared_ptr<RequestKey> m_saveKey;
    std::shared_ptr<RequestKey> m_approveKey;
    // The balance whose answer was lost, sent again first by the next press.
    std::optional<KeyedWrite> m_pendingApprove;
    // The count as last saved, to tell whether the form changed after a balance that landed.
    Json m_savedBody;
    std::unique_ptr<RequestKey> m_archiveKey;

    RequestSlot m_itemsSlot;
    RequestSlot m_saveSlot;
    RequestSlot m_importSlot;
    RequestSlot m_closeSlot;
};
