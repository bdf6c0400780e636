#pragma once
// The warehouse feature "pricebook" ("Thiết lập giá"): every SKU with its stock, costs, VAT and sale
// price in one price book, filtered in a sidebar, and a dialog that changes one SKU's price: its own
// price in a named book, or in the general book ("default") the SKU's price, VAT and VAT mode.
//
// A load reads the book's rows and the book list together. Only the newest load is applied, so a quick
// change of books never shows one book's rows under another's name; a failed load keeps the book
// whose rows are shown; a book missing from a fresh list falls back to the general price and reads
// its rows. A price change is one request at a time and carries the row's version.
#include "ui/request_slot.h"
#include "utils/json.h"
#include "warehouse_price_book_rules.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>

class ApiServiceWarehouseApi;
class RequestKey;
class AppShell;
class MapRowsModel;
Q_MOC_INCLUDE("ui/map_rows_model.h")

class PriceBookPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the warehouse screen")
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    // A load has succeeded since the page opened.
    Q_PROPERTY(bool loaded READ loaded NOTIFY statusChanged)
    // The error view's text ("" when none), for before the first load.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY statusChanged)
    // skuId, code, name, stockText, stockOut, costText, lastInText, vatText, saleText, saleTone
    // ("bold", "grey" or "accent")
    Q_PROPERTY(MapRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString countText READ countText NOTIFY rowsChanged)
    Q_PROPERTY(QString currentBookId READ currentBookId NOTIFY rowsChanged)
    Q_PROPERTY(QString bookName READ bookName NOTIFY rowsChanged)
    // [{id, name, count (-1: none), current}]
    Q_PROPERTY(QVariantList bookOptions READ bookOptions NOTIFY rowsChanged)
    // [{value, label, count, selected}], "Tất cả" first.
    Q_PROPERTY(QVariantList categoryOptions READ categoryOptions NOTIFY filtersChanged)
    Q_PROPERTY(QString stockFilter READ stockFilter NOTIFY filtersChanged)
    Q_PROPERTY(QString priceCondition READ priceCondition NOTIFY filtersChanged)
    Q_PROPERTY(QString compareColumn READ compareColumn NOTIFY filtersChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY filtersChanged)
    Q_PROPERTY(bool anyFilter READ anyFilter NOTIFY filtersChanged)
    Q_PROPERTY(bool sidebarShown READ sidebarShown NOTIFY sidebarShownChanged)
    Q_PROPERTY(bool savingPrice READ savingPrice NOTIFY savingPriceChanged)
public:
    PriceBookPageState(ApiServiceWarehouseApi &warehouse, AppShell &shell, QObject *parent = nullptr);
    ~PriceBookPageState() override;

    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    QString errorMessage() const;
    QString errorText() const { return m_error; }
    MapRowsModel *rows() const { return m_rowsModel; }
    QString countText() const;
    QString currentBookId() const { return m_currentId; }
    QString bookName() const;
    QVariantList bookOptions() const;
    QVariantList categoryOptions() const;
    QString stockFilter() const { return m_filters.stock; }
    QString priceCondition() const { return m_filters.condition; }
    QString compareColumn() const { return m_filters.column; }
    QString searchText() const { return m_filters.search; }
    bool anyFilter() const { return m_filters.any(); }
    bool sidebarShown() const { return m_sidebarShown; }
    bool savingPrice() const { return m_savingPrice; }
    // The rows of the book shown, as the server sent them (tests).
    const QList<Json> &rowRecords() const { return m_rows; }
    const Json *rowById(const QString &id) const;

    // Where a screenshot starts: that book (the page still loads it like any other).
    void preset(const QString &bookId);
    // Loads once; the view calls it when shown.
    Q_INVOKABLE void start();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void chooseBook(const QString &id);
    Q_INVOKABLE void setSearchText(const QString &text);
    Q_INVOKABLE void toggleSidebar();
    Q_INVOKABLE void chooseCategory(const QString &category);
    Q_INVOKABLE void chooseStock(const QString &key);
    Q_INVOKABLE void setPriceCondition(const QString &key);
    Q_INVOKABLE void setCompareColumn(const QString &key);
    Q_INVOKABLE void clearFilters();
    // A line or its edit button: the price dialog for that SKU.
    Q_INVOKABLE void editPrice(const QString &skuId);

signals:
    void statusChanged();
    void rowsChanged();
    void filtersChanged();
    void sidebarShownChanged();
    void savingPriceChanged();
    // A load ended (applied, failed or dropped); a price save ended.
    void loadFinished();
    void priceSaved(bool ok);

private:
    QCoro::Task<> load(QString bookId);
    QCoro::Task<> doEditPrice(QString skuId);
    // The request key of one row's price (book and SKU), kept while its change is in doubt.
    std::shared_ptr<RequestKey> priceKey(const QString &slot);
    void rebuild();
    void setSavingPrice(bool on);

    ApiServiceWarehouseApi &m_warehouse;
    AppShell &m_shell;
    RequestSlot m_loadSlot, m_saveSlot;
    MapRowsModel *m_rowsModel;

    QList<Json> m_rows;
    QList<Json> m_books;
    // The book whose rows are shown.
    QString m_currentId = QStringLiteral("default");
    bool m_loading = true;
    bool m_loaded = false;
    bool m_started = false;
    QString m_error;
    PriceBookRules::Filters m_filters;
    bool m_sidebarShown = true;
    bool m_savingPrice = false;
    QHash<QString, std::shared_ptr<RequestKey>> m_priceKeys;
};
