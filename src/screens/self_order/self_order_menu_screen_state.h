#pragma once
// The page on which guests order at their table: the menu in their language by category with their
// favourites, the item detail for dishes with choices, the cart and the items already sent with their
// kitchen status, sending to the kitchen, calling staff and the way to payment. Held upright, with a
// picture-book menu published by the branch, the book takes the place of the grid and the cart opens
// as a sheet. Follows the table's order every 8 s and on the shared connection's events; a payment of
// this order lets an open payment page finish, else takes the kiosk back to the table's welcome page.
// Talks to the server through its own client.
#include "models/self_order_models.h"
#include "self_order_book_state.h"
#include "self_order_cart.h"
#include "self_order_item_detail.h"
#include "self_order_kiosk.h"
#include "self_order_message_bar.h"
#include "self_order_row_list_model.h"
#include "self_order_staff_exit.h"
#include "self_order_strings.h"
#include "services/save_guard.h"
#include "services/socket_service.h"
#include "ui/dialog_host.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QObject>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ApiService;
class AppShell;
class LocalStore;

class SelfOrderMenuScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(QString tableName READ tableName CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(QString flag READ flag CONSTANT)
    Q_PROPERTY(SelfOrderStaffLogoState *staffLogo READ staffLogo CONSTANT)
    Q_PROPERTY(SelfOrderMessageBar *messageBar READ messageBar CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The last menu load's failure, "" when none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY loadingChanged)
    // Categories: maps of key, label and selected; "all" first.
    Q_PROPERTY(QVariantList categories READ categories NOTIFY menuChanged)
    Q_PROPERTY(SelfOrderRowListModel *menu READ menuModel CONSTANT)
    Q_PROPERTY(SelfOrderRowListModel *favorites READ favoritesModel CONSTANT)
    // The favourites strip shows (only under "all").
    Q_PROPERTY(bool favoritesShown READ favoritesShown NOTIFY menuChanged)
    // Upright window: the picture book may take the place of the grid.
    Q_PROPERTY(bool portrait READ portrait WRITE setPortrait NOTIFY layoutChanged)
    Q_PROPERTY(bool bookMode READ bookMode NOTIFY layoutChanged)
    Q_PROPERTY(SelfOrderBookState *book READ book CONSTANT)

    Q_PROPERTY(SelfOrderRowListModel *cart READ cartModel CONSTANT)
    Q_PROPERTY(bool cartEmpty READ cartEmpty NOTIFY cartChanged)
    Q_PROPERTY(int cartCount READ cartCount NOTIFY cartChanged)
    // What was ordered plus what is about to be sent.
    Q_PROPERTY(QString totalText READ totalText NOTIFY cartChanged)
    // The book's cart button: "Giỏ hàng · đ…".
    Q_PROPERTY(QString cartButtonText READ cartButtonText NOTIFY cartChanged)
    Q_PROPERTY(SelfOrderRowListModel *sentItems READ sentItemsModel CONSTANT)
    Q_PROPERTY(QString sentTitle READ sentTitle NOTIFY cartChanged)
    Q_PROPERTY(bool hasOrder READ hasOrder NOTIFY cartChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY sendingChanged)
    Q_PROPERTY(bool canPay READ canPay NOTIFY sendingChanged)
    Q_PROPERTY(bool cartSheetOpen READ cartSheetOpen NOTIFY cartSheetOpenChanged)

    // The item detail panel.
    Q_PROPERTY(bool detailOpen READ detailOpen NOTIFY detailChanged)
    Q_PROPERTY(QString detailName READ detailName NOTIFY detailChanged)
    Q_PROPERTY(QString detailImageUrl READ detailImageUrl NOTIFY detailChanged)
    Q_PROPERTY(QString detailEmoji READ detailEmoji NOTIFY detailChanged)
    Q_PROPERTY(QString detailPriceText READ detailPriceText NOTIFY detailChanged)
    Q_PROPERTY(int detailQty READ detailQty NOTIFY detailChanged)
    Q_PROPERTY(QString detailAddText READ detailAddText NOTIFY detailChanged)
    // Groups: maps of key, name, hint, radio and options (maps of key, name, priceText, selected).
    Q_PROPERTY(QVariantList detailTopGroups READ detailTopGroups NOTIFY detailChanged)
    Q_PROPERTY(QVariantList detailBottomGroups READ detailBottomGroups NOTIFY detailChanged)
    // Add-ons: maps of key, name, priceText, selected.
    Q_PROPERTY(QVariantList detailAddons READ detailAddons NOTIFY detailChanged)
    // Information rows: maps of label and value.
    Q_PROPERTY(QVariantList detailInfoRows READ detailInfoRows NOTIFY detailChanged)
public:
    static constexpr int kRefreshMs = 8000;
    static constexpr int kTapSuppressMs = 300;
    static constexpr int kSentMs = 2000;
    static inline const QColor kGreen = QColor(0x49, 0xD1, 0x7F);
    using Clock = std::function<qint64()>; // milliseconds, monotonic

    SelfOrderMenuScreenState(SelfOrderKiosk kiosk, const QVariantMap &args, LocalStore &store, AppShell &shell,
                             SocketService &socket, Clock clock = {}, QObject *parent = nullptr);
    ~SelfOrderMenuScreenState() override;

    // Categories of a menu: every distinct non-empty one in order of first appearance.
    static QStringList categoriesOf(const QList<SoMenuItem> &menu);
    // The favourites' menu items: each favourite's id in turn, every item with it.
    static QList<SoMenuItem> favoriteItems(const Json &favorites, const QList<SoMenuItem> &menu);
    // The "all" choice: empty, which no category can be.
    static inline const QString kAllCategories;

    QString tableName() const { return m_table.name; }
    QVariantMap texts() const { return m_lang.toVariantMap(); }
    QString flag() const { return m_lang.flag; }
    SelfOrderStaffLogoState *staffLogo() const { return m_logo; }
    SelfOrderMessageBar *messageBar() { return &m_bar; }
    bool loading() const { return m_loading; }
    QString errorText() const { return m_error.value_or(QString()); }
    QVariantList categories() const;
    SelfOrderRowListModel *menuModel() { return &m_menuModel; }
    SelfOrderRowListModel *favoritesModel() { return &m_favModel; }
    bool favoritesShown() const { return m_category == kAllCategories && m_favModel.count() > 0; }
    bool portrait() const { return m_portrait; }
    void setPortrait(bool portrait);
    bool bookMode() const;
    SelfOrderBookState *book() { return &m_book; }

    SelfOrderRowListModel *cartModel() { return &m_cartModel; }
    bool cartEmpty() const { return m_cart.isEmpty(); }
    int cartCount() const { return int(m_cart.count()); }
    QString totalText() const { return selfOrderAmount(m_order.total + m_cart.total()); }
    QString cartButtonText() const { return m_lang.cartTitle + QStringLiteral(" · ") + totalText(); }
    SelfOrderRowListModel *sentItemsModel() { return &m_sentModel; }
    QString sentTitle() const;
    bool hasOrder() const { return !m_order.id.isEmpty(); }
    bool sending() const { return m_sending; }
    bool canSend() const { return !m_cart.isEmpty() && !m_sending; }
    bool canPay() const { return hasOrder() && !m_sending; }
    bool cartSheetOpen() const { return m_cartSheetOpen; }

    bool detailOpen() const { return m_detail.isOpen(); }
    QString detailName() const;
    QString detailImageUrl() const;
    QString detailEmoji() const;
    QString detailPriceText() const { return selfOrderAmount(m_detail.unitPrice()); }
    int detailQty() const { return int(m_detail.qty()); }
    QString detailAddText() const;
    QVariantList detailTopGroups() const { return detailGroups(true); }
    QVariantList detailBottomGroups() const { return detailGroups(false); }
    QVariantList detailAddons() const;
    QVariantList detailInfoRows() const;

    // A send whose outcome is unknown waits to go again as it was (tests).
    bool sendInDoubt() const { return m_inDoubt.has_value(); }
    QString sendRequestId() const { return m_sendKey.current(); }

    // For tests and the page's own work.
    const QList<SoMenuItem> &menuItems() const { return m_menu; }
    const SelfOrderCart &cartLines() const { return m_cart; }
    const SelfOrderOrderState &orderState() const { return m_order; }
    const SelfOrderItemDetail &detail() const { return m_detail; }
    QString category() const { return m_category; }
    bool isClosed() const { return m_closed; }
    const SelfOrderLang &lang() const { return m_lang; }

    // Once the view is up: the listener, the refresh timer and the menu load.
    Q_INVOKABLE void start();
    // The page goes: the timer stops, the listener goes, later replies change nothing.
    void close();

    Q_INVOKABLE void selectCategory(const QString &key);
    // A card of the grid or of the favourites strip (its index there).
    Q_INVOKABLE void showMenuItem(int index);
    Q_INVOKABLE void showFavorite(int index);
    void showItem(const SoMenuItem &item);
    // A picture-book button: one of the first item with this id, as a plain line.
    Q_INVOKABLE void addItemById(const QString &itemId);
    Q_INVOKABLE void toggleOption(const QString &groupKey, const QString &optionKey);
    Q_INVOKABLE void toggleAddon(const QString &addonKey);
    Q_INVOKABLE void setDetailQty(int qty);
    Q_INVOKABLE void addDetailItem();
    Q_INVOKABLE void closeDetail();

    Q_INVOKABLE void changeQty(int index, int qty);
    Q_INVOKABLE void editNote(int index);
    Q_INVOKABLE void editComboChildNote(int index, int child);
    Q_INVOKABLE void clearCart();
    Q_INVOKABLE void openCartSheet();
    Q_INVOKABLE void closeCartSheet();
    // The send and pay buttons (of the column or of the sheet, which they close).
    Q_INVOKABLE void sendOrder();
    Q_INVOKABLE void checkout();
    Q_INVOKABLE void callStaff();

    // A refresh tick (tests call it instead of waiting for the timer).
    void refreshOrder();
    void onSocketEvent(const QString &event, const Json &payload);

signals:
    void loadingChanged();
    void menuChanged();
    void layoutChanged();
    void cartChanged();
    void sendingChanged();
    void cartSheetOpenChanged();
    void detailChanged();
    // For tests: the menu load, a send, a refresh and a staff call ended (either way).
    void loadFinished();
    void sendFinished();
    void refreshFinished();
    void callFinished();

private:
    QCoro::Task<> load();
    QCoro::Task<> runSend();
    QCoro::Task<> runRefresh();
    QCoro::Task<> runCall();
    QCoro::Task<> runNote(int index, int child);
    // After a send whose reply was lost: the table's order when it holds lines of this request id.
    QCoro::Task<std::optional<Json>> readBackSent(QString requestId);
    void applyOrder(const Json &order, bool fromEvent = false);
    void setSending(bool sending);
    void setBookConfig(const Json &config);
    void rebuildMenu();
    void rebuildCart();
    void rebuildSent();
    QVariantList detailGroups(bool top) const;
    QString categoryLabel(const QString &category) const;

    SelfOrderKiosk m_kiosk;
    SoTableModel m_table;
    const SelfOrderLang &m_lang;
    Json m_customer;
    Json m_favorites;
    std::unique_ptr<ApiService> m_api;
    LocalStore &m_store;
    AppShell &m_shell;
    SocketService &m_socket;
    Clock m_clock;
    SelfOrderMessageBar m_bar;
    SelfOrderStaffLogoState *m_logo;
    SelfOrderBookState m_book;
    SelfOrderRowListModel m_menuModel;
    SelfOrderRowListModel m_favModel;
    SelfOrderRowListModel m_cartModel;
    SelfOrderRowListModel m_sentModel;
    QTimer m_refreshTimer;

    QList<SoMenuItem> m_menu;
    QList<SoMenuItem> m_filtered;
    QList<SoMenuItem> m_favoriteItems;
    SelfOrderCart m_cart;
    SelfOrderOrderState m_order;
    SelfOrderItemDetail m_detail;
    QString m_category = kAllCategories;
    Json m_bookConfig;
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_sending = false;
    // A send not answered yet, or whose reply was lost and not found on the server: the next press
    // sends exactly these lines again under the same request id.
    struct InDoubtSend
    {
        QList<SelfOrderCart::Sent> sent;
        Json items;
        std::optional<Json> customer;
    };
    std::optional<InDoubtSend> m_inDoubt;
    RequestKey m_sendKey{QStringLiteral("so_")};
    bool m_portrait = false;
    bool m_cartSheetOpen = false;
    bool m_started = false;
    bool m_closed = false;
    std::optional<QString> m_lastTapItemId;
    qint64 m_lastTapAt = 0;
    std::optional<SocketService::ListenerHandle> m_listener;
    RequestSlot m_loadSlot, m_sendSlot, m_refreshSlot, m_callSlot, m_noteSlot;
};

// The guest's note on a cart line or a combo component: at most 200 characters, trimmed on saving.
class SelfOrderNoteDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString note READ note NOTIFY noteChanged)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)
public:
    SelfOrderNoteDialogState(QString title, QString note, QObject *parent = nullptr);

    static DialogRequest<QString> request(const QString &title, const QString &note);
    QString title() const { return m_title; }
    QString note() const { return m_note; }
    int maxLength() const { return SelfOrderCart::kNoteMax; }

    Q_INVOKABLE void editNote(const QString &text);
    // "Lưu" and submitting from the keyboard: the text, trimmed.
    void confirm() override;

signals:
    void noteChanged();

private:
    QString m_title;
    QString m_note;
};
