#pragma once
// The list of one kind of stock document (transfers or internal use) of every warehouse of the
// branch: a client-side search over code, id, note and reason, one row unfolded at a time with its
// detail read from the server (a reply for a row folded meanwhile is dropped), and the form of a new
// document, which reloads the list after a save.
#include "ui/load_status.h"
#include "ui/map_rows_model.h"
#include "ui/request_slot.h"
#include "utils/json.h"
#include "warehouse_doc_rules.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class ApiServiceDocumentsApi;
class ApiServiceWarehouseApi;
class AppShell;
class ScreenContext;
class WarehouseDocFormPageState;
class WarehouseScreenState;
Q_MOC_INCLUDE("warehouse_doc_form_page_state.h")

class WarehouseDocPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the warehouse screen")
    Q_PROPERTY(LoadStatus::Value status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    // "Không tải được phiếu (…)" while no load has succeeded, "" otherwise.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY statusChanged)
    Q_PROPERTY(bool transfer READ transfer CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString codeLabel READ codeLabel NOTIFY textsChanged)
    Q_PROPERTY(QString emptyHint READ emptyHint NOTIFY textsChanged)
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    // Rows: docId, codeText, timeText, fromText, toText, linesText, valueText, createdBy, expanded.
    Q_PROPERTY(MapRowsModel *documents READ documents CONSTANT)
    Q_PROPERTY(QString expandedId READ expandedId NOTIFY expandedChanged)
    // The unfolded document: still loading (or failed), its note line and its lines
    // {name, lot, expiry, qty, cost}.
    Q_PROPERTY(bool detailLoading READ detailLoading NOTIFY detailChanged)
    Q_PROPERTY(bool detailShown READ detailShown NOTIFY detailChanged)
    Q_PROPERTY(QString detailNote READ detailNote NOTIFY detailChanged)
    Q_PROPERTY(QVariantList detailLines READ detailLines NOTIFY detailChanged)
    // The form of a new document while it is open.
    Q_PROPERTY(WarehouseDocFormPageState *form READ form NOTIFY formChanged)
public:
    WarehouseDocPageState(ApiServiceWarehouseApi &warehouse, ApiServiceDocumentsApi &documents, AppShell &shell,
                          QString userName, WhDocType kind, QList<Json> warehouses, QString currentWarehouseId,
                          QObject *parent = nullptr);
    ~WarehouseDocPageState() override;

    LoadStatus::Value status() const { return m_status; }
    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    QString errorText() const { return m_error.value_or(QString()); }
    QString errorMessage() const;
    bool transfer() const { return m_kind == WhDocType::transfer; }
    WhDocType kind() const { return m_kind; }
    QString title() const;
    QString codeLabel() const;
    QString emptyHint() const;
    QString query() const { return m_query; }
    MapRowsModel *documents() { return &m_rows; }
    QString expandedId() const { return m_expandedId.value_or(QString()); }
    bool detailLoading() const { return m_detailLoading; }
    bool detailShown() const { return m_detail.has_value() && !m_detailLoading; }
    QString detailNote() const;
    QVariantList detailLines() const;
    WarehouseDocFormPageState *form() const;

    // Read by tests.
    const QList<Json> &documentRecords() const { return m_docs; }
    const std::optional<Json> &detail() const { return m_detail; }

    // The list again (first load, pull to refresh, retry).
    Q_INVOKABLE void load();
    Q_INVOKABLE void setQuery(const QString &query);
    // Unfolds the document with this id, or folds it when it is the unfolded one.
    Q_INVOKABLE void toggleExpand(const QString &id);
    Q_INVOKABLE void openForm();
    // The warehouse screen's list and current warehouse, handed on to the next form.
    void setContext(QList<Json> warehouses, QString currentWarehouseId);
    // Screenshots: a new form as soon as the warehouses are known, with these codes entered.
    void presetForm(QStringList codes);

signals:
    void statusChanged();
    void textsChanged();
    void queryChanged();
    void expandedChanged();
    void detailChanged();
    void formChanged();
    // For tests: a list load or a detail read ended (applied, failed or dropped).
    void loadFinished();
    void detailFinished();

private:
    QCoro::Task<> doLoad();
    QCoro::Task<> readDetail(QString id);
    void formClosed(bool saved);
    void rebuildRows();

    ApiServiceWarehouseApi &m_warehouse;
    ApiServiceDocumentsApi &m_documentsApi;
    AppShell &m_shell;
    QString m_userName;
    WhDocType m_kind;
    QList<Json> m_warehouses;
    QString m_currentId;
    QStringList m_presetCodes;

    QList<Json> m_docs;
    bool m_loading = true;
    bool m_loaded = false;
    LoadStatus::Value m_status = LoadStatus::Idle;
    std::optional<QString> m_error;
    QString m_query;
    std::optional<QString> m_expandedId;
    std::optional<Json> m_detail;
    bool m_detailLoading = false;
    MapRowsModel m_rows;
    QPointer<WarehouseDocFormPageState> m_form;
    RequestSlot m_loadSlot;
    RequestSlot m_detailSlot;
};

// Lets the warehouse screen show these pages with the session's services.
void installWarehouseDocPages(WarehouseScreenState &state, const ScreenContext &context);
