#pragma once
// The item picker that takes the floor map's place while the cashier adds to the open bill. Menu
// form: the restaurant menu paged from the server, category chips, search. Retail form: the stock
// items of the "fnb_retail" channel, search, barcode entry (Enter) and combo chips. Every pick goes
// into the cart and the order is saved at once.
//
// Pages of 40 load as the grid nears its end (200 px). Typing refreshes 300 ms after the last key
// (at most 2 s after the first); a refresh supersedes a load still running, so the newest search
// and category always win. A menu search whose first page is empty, or whose page fails, falls back
// to the whole menu searched here (first 40 matches). Page failures show nothing.
#include "menu_tile_list_model.h"
#include "models/pos_models.h"
#include "models/retail_models.h"
#include "ui/request_slot.h"
#include "utils/debouncer.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class ApiService;
class AppShell;
class AuthProvider;
class PosProvider;

// Clocks and timers of the search debouncer, replaceable by tests.
struct MenuPickerTiming
{
    Debouncer::Clock clock;
    Debouncer::TimerFactory timers;
};

class MenuPickerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the POS screen")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool retail READ retail CONSTANT)
    // The search text as typed.
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    // No tiles and no load running: "Không tìm thấy món".
    Q_PROPERTY(bool showEmpty READ showEmpty NOTIFY showEmptyChanged)
    Q_PROPERTY(MenuTileListModel *tiles READ tiles CONSTANT)
    // Menu form: the category chips, "Tất cả" first; retail form: the combo chips.
    // Entries {"label", "selected", "combo"}.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY textsChanged)
    Q_PROPERTY(QString backToolTip READ backToolTip NOTIFY textsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY textsChanged)
public:
    static constexpr double kLoadAhead = 200;

    MenuPickerState(PosProvider &pos, AuthProvider &session, ApiService &api, AppShell &shell, bool retail,
                    QString title, MenuPickerTiming timing = {}, QObject *parent = nullptr);
    ~MenuPickerState() override;

    QString title() const { return m_title; }
    bool retail() const { return m_retail; }
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    bool loading() const { return m_loading; }
    bool hasMore() const { return m_hasMore; }
    bool showEmpty() const { return m_tiles.rowCount() == 0 && !m_loading; }
    MenuTileListModel *tiles() { return &m_tiles; }
    QVariantList chips() const;
    QString searchHint() const;
    QString backToolTip() const;
    QString emptyText() const;
    const std::optional<QString> &categoryId() const { return m_categoryId; }
    int page() const { return m_page; }
    bool isClosed() const { return m_closed; }

    // The first page again (the panel's start, a new search, a category).
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void loadNextPage();
    // The grid's scroll position and its largest: the next page loads within 200 px of the end.
    Q_INVOKABLE void scrolled(double position, double maxExtent);
    Q_INVOKABLE void tapChip(int index);
    // A tap on a tile.
    Q_INVOKABLE void pick(int row);
    // Enter in the search field (retail form).
    Q_INVOKABLE void submitSearch();
    // The back arrow: asks the screen to close the picker.
    Q_INVOKABLE void back();
    // The picker goes: pending searches are dropped, answers that arrive later are ignored.
    void close();

    QCoro::Task<> loadPage(bool isRefresh);
    // The dish into the cart (through the option dialog when it has options), then the order saved.
    QCoro::Task<bool> addMenuItem(MenuItem item);
    // Saves the order; false after the toast said why not.
    QCoro::Task<bool> saveDraftOrder();
    QCoro::Task<> submitRetailSearch();
    QCoro::Task<> tryBarcodeAdd(QString text);
    QCoro::Task<> openComboPicker(RetailVoucher voucher);

signals:
    void queryChanged();
    void loadingChanged();
    void hasMoreChanged();
    void showEmptyChanged();
    void chipsChanged();
    void textsChanged();
    // The search field takes the focus again.
    void focusSearchRequested();
    void closeRequested();
    // One load ended and its tiles are shown (also when it failed).
    void pageLoaded();

private:
    void setLoading(bool loading);
    void setHasMore(bool hasMore);
    void afterEnterAdd();

    PosProvider &m_pos;
    AuthProvider &m_session;
    ApiService &m_api;
    AppShell &m_shell;
    const bool m_retail;
    const QString m_title;
    Debouncer m_debouncer;
    MenuTileListModel m_tiles;
    RequestSlot m_loadSlot;

    QString m_query;
    int m_page = 1;
    bool m_hasMore = true;
    bool m_loading = false;
    std::optional<QString> m_categoryId;
    bool m_closed = false;
    bool m_wasEmpty = true;
};
