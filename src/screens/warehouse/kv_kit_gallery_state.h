#pragma once
// The document kit shown on its own (scripts/shot warehouse/kit): a stocktake-like list frame with
// its filters, and a document form whose item search runs over the warehouse's real items and whose
// lines are the kit's document lines. Sample texts are not translated.
#include "kv_item_search_field_state.h"
#include "models/kv_doc_line.h"
#include "ui/load_status.h"
#include "ui/request_slot.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <qcoro/qcorotask.h>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

class ApiServiceWarehouseApi;
class AppMessenger;

class KvKitGalleryState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(LoadStatus::Value status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(KvItemSearchFieldState *search READ search CONSTANT)
    Q_PROPERTY(KvEditableText *note READ note CONSTANT)
    // Per line: code, name, unit, units, qty and cost (editable texts), total, base (the quantity in
    // base units, "" for a base-unit line), warning.
    Q_PROPERTY(QVariantList lines READ lines NOTIFY linesChanged)
    Q_PROPERTY(QString totalQtyText READ totalQtyText NOTIFY linesChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY linesChanged)
    Q_PROPERTY(QString statusFilter READ statusFilter NOTIFY filtersChanged)
    Q_PROPERTY(QStringList kindFilter READ kindFilter NOTIFY filtersChanged)
    Q_PROPERTY(bool transferTicked READ transferTicked NOTIFY filtersChanged)
    Q_PROPERTY(bool internalUseTicked READ internalUseTicked NOTIFY filtersChanged)
    Q_PROPERTY(bool hasFilter READ hasFilter NOTIFY filtersChanged)
    Q_PROPERTY(bool filtersVisible READ filtersVisible NOTIFY filtersVisibleChanged)
public:
    KvKitGalleryState(ApiServiceWarehouseApi &warehouse, AppMessenger &messenger, QString warehouseId,
                      QObject *parent = nullptr);
    ~KvKitGalleryState() override;

    LoadStatus::Value status() const { return m_status; }
    QString errorText() const { return m_errorText; }
    KvItemSearchFieldState *search() { return &m_search; }
    KvEditableText *note() { return &m_note; }
    QVariantList lines() const;
    QString totalQtyText() const;
    QString totalText() const;
    QString statusFilter() const { return m_statusFilter; }
    QStringList kindFilter() const { return m_kindFilter; }
    bool transferTicked() const { return m_kindFilter.contains(QStringLiteral("transfer")); }
    bool internalUseTicked() const { return m_kindFilter.contains(QStringLiteral("internal_use")); }
    bool hasFilter() const { return m_statusFilter != u"all" || !m_kindFilter.isEmpty(); }
    bool filtersVisible() const { return m_filtersVisible; }

    // Loads the warehouse's items into the search; `then` codes are entered one by one once loaded
    // and `query` typed after them (the screenshot's set-up).
    void start(QStringList enterCodes = {}, QString query = {});
    Q_INVOKABLE void reload();
    Q_INVOKABLE void chooseStatus(const QString &status);
    Q_INVOKABLE void tickKind(const QString &kind, bool ticked);
    Q_INVOKABLE void clearFilters();
    Q_INVOKABLE void toggleFilters();
    Q_INVOKABLE void selectUnit(int line, const QString &unit);
    Q_INVOKABLE void removeLine(int line);

signals:
    void statusChanged();
    void errorTextChanged();
    void linesChanged();
    void filtersChanged();
    void filtersVisibleChanged();

private:
    QCoro::Task<> load();
    void addLine(const Json &item);
    void setStatus(LoadStatus::Value status);
    void setErrorText(const QString &text);

    ApiServiceWarehouseApi &m_warehouse;
    QString m_warehouseId;
    KvItemSearchFieldState m_search;
    KvEditableText m_note;
    std::vector<std::unique_ptr<KvDocLine>> m_lines;
    LoadStatus::Value m_status = LoadStatus::Idle;
    QString m_errorText;
    QString m_statusFilter = QStringLiteral("all");
    QStringList m_kindFilter;
    bool m_filtersVisible = true;
    QStringList m_enterCodes;
    QString m_query;
    RequestSlot m_loadSlot;
};
