#pragma once
// The purchase document list of one kind (receipts or returns): the server's documents for the
// search text, filtered here by status, time and creator; the suppliers' debt over the receipts; one
// document unfolded with its lines, totals and the buttons its status offers; the supplier payment,
// the return prefilled from a received receipt, the purchase form and the export of the list.
//
// Only the reply to the newest search is applied. An action acts once, on the document as it was
// shown when pressed: one action at a time (the buttons stay disabled until it ends), the version
// shown goes with it (a document changed meanwhile on another device is refused and read again),
// and every press goes under a request key. After a lost reply the list reads the server again, and
// the next press first repeats the one in doubt under its key: pressed again alike, that is all; on
// another document, it then goes; on the same document seen before the earlier landed, it is not
// sent and the person is told what landed. A payment or a completion is never done twice.
#include "purchase_doc_rules.h"
#include "services/save_guard.h"
#include "ui/load_status.h"
#include "ui/map_rows_model.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ApiServicePurchaseApi;
class AppShell;

class PurchaseDocListState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its host")
    Q_PROPERTY(LoadStatus::Value status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    // "Không tải được dữ liệu (…)" while no load has succeeded.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY statusChanged)
    Q_PROPERTY(bool isReturn READ isReturn CONSTANT)
    Q_PROPERTY(bool showFilters READ showFilters NOTIFY showFiltersChanged)
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    // The sidebar: {key, label, checked} per status; {key, label, selected} per time range; {value,
    // label, selected} per creator, "Tất cả" first.
    Q_PROPERTY(QVariantList statusOptions READ statusOptions NOTIFY filtersChanged)
    Q_PROPERTY(QVariantList rangeOptions READ rangeOptions NOTIFY filtersChanged)
    Q_PROPERTY(QVariantList creatorOptions READ creatorOptions NOTIFY filtersChanged)
    // The debt banner (receipts): shown when something is owed; the total; the first three suppliers.
    Q_PROPERTY(bool debtShown READ debtShown NOTIFY summaryChanged)
    Q_PROPERTY(QString debtText READ debtText NOTIFY summaryChanged)
    Q_PROPERTY(QStringList debtSuppliers READ debtSuppliers NOTIFY summaryChanged)
    // The listed documents: docId, code, timeText, supplierText, totalText, vatText, vatShown,
    // statusLabel, statusColor.
    Q_PROPERTY(MapRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString expandedId READ expandedId NOTIFY detailChanged)
    // The unfolded document: code, statusLabel, statusColor, creatorText, note, lines [{itemId, name,
    // lotText, qtyText, receivedText, costText, totalText}], totals [{label, value, emphasis, warn}],
    // actions [{key, label, style, icon}].
    Q_PROPERTY(QVariantMap detail READ detail NOTIFY detailChanged)
    // The action in flight ("" when none): every button waits for it.
    Q_PROPERTY(QString actingKey READ actingKey NOTIFY actingChanged)
    Q_PROPERTY(bool acting READ acting NOTIFY actingChanged)
public:
    using Clock = std::function<QDateTime()>;
    // Opens the purchase form with {mode, warehouses, currentWarehouseId, existing}; true when the
    // form saved (the list then closes its detail and reloads).
    using FormOpener = std::function<QCoro::Task<bool>(QVariantMap request)>;
    // Where to save the export (title, suggested name); none when cancelled. The kit's KvSavePathAsk.
    using SaveAsk = std::function<QCoro::Task<std::optional<QString>>(QString title, QString suggestedName)>;

    PurchaseDocListState(ApiServicePurchaseApi &purchase, AppShell &shell, PurchaseDocMode mode,
                         QVariantList warehouses = {}, QString currentWarehouseId = {}, QObject *parent = nullptr);
    ~PurchaseDocListState() override;

    LoadStatus::Value status() const { return m_status; }
    QString errorText() const { return m_error.value_or(QString()); }
    QString errorMessage() const;
    bool isReturn() const { return m_mode == PurchaseDocMode::purchaseReturn; }
    PurchaseDocMode mode() const { return m_mode; }
    bool showFilters() const { return m_showFilters; }
    QString query() const { return m_query; }
    QVariantList statusOptions() const;
    QVariantList rangeOptions() const;
    QVariantList creatorOptions() const;
    bool debtShown() const;
    QString debtText() const;
    QStringList debtSuppliers() const;
    MapRowsModel *rows() { return &m_rows; }
    QString expandedId() const { return m_expandedId; }
    QVariantMap detail() const;
    QString actingKey() const { return m_actingKey; }
    bool acting() const { return !m_actingKey.isEmpty(); }

    // For tests and the export: the documents loaded and those the filters let through.
    const QList<Json> &docs() const { return m_docs; }
    const QList<Json> &filtered() const { return m_filtered; }
    QStringList statuses() const { return m_statuses; }
    void setClock(Clock clock);
    void setSaveAsk(SaveAsk ask) { m_saveAsk = std::move(ask); }
    void setFormOpener(FormOpener opener) { m_formOpener = std::move(opener); }
    // The host's warehouses and current warehouse changed: the next form gets them.
    void setWarehouses(QVariantList warehouses, QString currentWarehouseId)
    {
        m_warehouses = std::move(warehouses);
        m_currentWarehouseId = std::move(currentWarehouseId);
    }
    const QString &currentWarehouseId() const { return m_currentWarehouseId; }

    // The first load (once; the view calls it when shown).
    Q_INVOKABLE void start();
    // The retry, the pull on the list.
    Q_INVOKABLE void reload();
    // Every change loads at once.
    Q_INVOKABLE void setQuery(const QString &text);
    Q_INVOKABLE void toggleFilters();
    // The last ticked status stays ticked.
    Q_INVOKABLE void setStatusChecked(const QString &key, bool checked);
    // "custom" asks for the dates (also when already chosen); a dismissal changes nothing.
    Q_INVOKABLE void chooseRange(const QString &key);
    Q_INVOKABLE void chooseCreator(const QString &creator);
    Q_INVOKABLE void toggleRow(const QString &id);
    // A button of the unfolded document's detail, by its key.
    Q_INVOKABLE void act(const QString &key);
    // The toolbar's create button: a new document of this list's kind.
    Q_INVOKABLE void createNew();
    Q_INVOKABLE void exportList();

signals:
    void statusChanged();
    void showFiltersChanged();
    void queryChanged();
    void filtersChanged();
    void summaryChanged();
    void detailChanged();
    void actingChanged();
    // A load ended (applied, failed or dropped for a newer one); an action or export ended.
    void loadFinished();
    void actionFinished();
    void exportFinished();
    // The form was asked for (the request as the opener gets it).
    void formRequested(const QVariantMap &request);

private:
    QCoro::Task<> load();
    using SendAction = std::function<QCoro::Task<Json>(Json body, QString requestKey)>;
    QCoro::Task<> runAction(QString key, Json doc);
    QCoro::Task<> pay(Json doc);
    // Sends one press's action through the list's request key; `success` is the source text said after it.
    QCoro::Task<> sendPressed(RequestSlot::Ticket ticket, Json doc, QString verb, Json body, SendAction send, QString success);
    QCoro::Task<> openForm(std::optional<Json> existing, PurchaseDocMode mode);
    QCoro::Task<> pickCustomRange();
    QCoro::Task<> exportRows();
    const Json *findDoc(const QString &id) const;
    void refilter();
    void setStatus(LoadStatus::Value status);
    void setActing(const QString &key);
    void actionDone(const QString &message);

    ApiServicePurchaseApi &m_purchase;
    AppShell &m_shell;
    PurchaseDocMode m_mode;
    QVariantList m_warehouses;
    QString m_currentWarehouseId;
    Clock m_clock;
    SaveAsk m_saveAsk;
    FormOpener m_formOpener;

    QList<Json> m_docs;
    QList<Json> m_filtered;
    Json m_summary = Json::object();
    LoadStatus::Value m_status = LoadStatus::Idle;
    bool m_loaded = false;
    bool m_started = false;
    std::optional<QString> m_error;
    bool m_showFilters = true;
    QString m_query;
    QStringList m_statuses;
    QString m_range = QStringLiteral("month");
    std::optional<PurchaseDateRange> m_customRange;
    QString m_creator;
    QString m_expandedId;
    QString m_actingKey;
    std::shared_ptr<RequestKey> m_actionKey = std::make_shared<RequestKey>(QStringLiteral("pa_"));

    MapRowsModel m_rows;
    RequestSlot m_loadSlot;
    RequestSlot m_actSlot;
    RequestSlot m_pickSlot;
    RequestSlot m_exportSlot;
    RequestSlot m_formSlot;
};
