#pragma once
// The bill pane of the POS screen: the open bill of the selected table with its header, the table's
// operations, a guest's call, the lines with their kitchen state, the totals and the bill's buttons;
// and the work on single lines: the edit sheet (quantity, note, price) and cancelling one line, a
// combo, or several lines picked in multi-cancel mode.
//
// Cancelling a line the kitchen already has needs "void" ("void.made" once the kitchen started
// it: preparing, ready, served), or else a manager's PIN, and asks for a reason; a line still
// waiting for confirmation and a line never saved are cancelled without a question.
#include "bill_line_list_model.h"
#include "ui/request_slot.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class ApiServicePosApi;
class AppShell;
class AuthProvider;
class PosProvider;

class BillPaneState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the POS screen")
    Q_PROPERTY(bool hasTable READ hasTable NOTIFY tableChanged)
    // Shown untranslated.
    Q_PROPERTY(QString noTableTitle READ noTableTitle CONSTANT)
    Q_PROPERTY(QString noTableHint READ noTableHint CONSTANT)
    Q_PROPERTY(QString tableTitle READ tableTitle NOTIFY tableChanged)
    Q_PROPERTY(QString stateLabel READ stateLabel NOTIFY tableChanged)
    Q_PROPERTY(QColor stateColor READ stateColor NOTIFY tableChanged)
    Q_PROPERTY(bool calling READ calling NOTIFY tableChanged)
    Q_PROPERTY(QString callText READ callText NOTIFY tableChanged)
    Q_PROPERTY(QString billNoText READ billNoText NOTIFY orderChanged)
    Q_PROPERTY(bool retailEnabled READ retailEnabled NOTIFY sessionChanged)
    Q_PROPERTY(bool hasLines READ hasLines NOTIFY linesChanged)
    Q_PROPERTY(bool hasSavedLines READ hasSavedLines NOTIFY linesChanged)
    Q_PROPERTY(bool hasPendingLines READ hasPendingLines NOTIFY linesChanged)
    Q_PROPERTY(BillLineListModel *lines READ lines CONSTANT)
    Q_PROPERTY(bool multiCancelMode READ multiCancelMode NOTIFY multiCancelChanged)
    Q_PROPERTY(QString multiCancelTip READ multiCancelTip NOTIFY multiCancelChanged)
    Q_PROPERTY(int selectionCount READ selectionCount NOTIFY multiCancelChanged)
    Q_PROPERTY(QString multiCancelText READ multiCancelText NOTIFY multiCancelChanged)
    Q_PROPERTY(QString customerText READ customerText NOTIFY orderChanged)
    Q_PROPERTY(QString voucherText READ voucherText NOTIFY orderChanged)
    Q_PROPERTY(bool hasVoucher READ hasVoucher NOTIFY orderChanged)
    Q_PROPERTY(QString subtotalText READ subtotalText NOTIFY totalsChanged)
    Q_PROPERTY(bool discountVisible READ discountVisible NOTIFY totalsChanged)
    Q_PROPERTY(QString discountLabel READ discountLabel NOTIFY totalsChanged)
    Q_PROPERTY(QString discountText READ discountText NOTIFY totalsChanged)
    Q_PROPERTY(bool vatVisible READ vatVisible NOTIFY totalsChanged)
    Q_PROPERTY(QString vatText READ vatText NOTIFY totalsChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY totalsChanged)
    // A save runs or a checkout is being opened: "Xác nhận", "% Giảm giá" and "In tạm tính" wait.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool openingCheckout READ openingCheckout NOTIFY busyChanged)
    Q_PROPERTY(QString payText READ payText NOTIFY totalsChanged)
    // Lines wait for confirmation: the pay button is red.
    Q_PROPERTY(bool payDanger READ payDanger NOTIFY linesChanged)
public:
    BillPaneState(PosProvider &pos, AuthProvider &session, ApiServicePosApi &api, AppShell &shell,
                  QObject *parent = nullptr);
    ~BillPaneState() override;

    bool hasTable() const;
    QString noTableTitle() const { return QStringLiteral("Chọn một bàn để xem bill"); }
    QString noTableHint() const { return QStringLiteral("Bàn đang trống sẽ hiện thao tác thêm món sau khi chọn"); }
    QString tableTitle() const;
    QString stateLabel() const;
    QColor stateColor() const;
    bool calling() const;
    QString callText() const;
    QString billNoText() const;
    bool retailEnabled() const;
    bool hasLines() const;
    bool hasSavedLines() const;
    bool hasPendingLines() const;
    BillLineListModel *lines() { return &m_lines; }
    bool multiCancelMode() const { return m_multiCancel; }
    QString multiCancelTip() const;
    int selectionCount() const { return int(m_selection.size()); }
    QString multiCancelText() const;
    QString customerText() const;
    QString voucherText() const;
    bool hasVoucher() const;
    QString subtotalText() const;
    bool discountVisible() const;
    QString discountLabel() const;
    QString discountText() const;
    bool vatVisible() const;
    QString vatText() const;
    QString totalText() const;
    bool busy() const;
    bool openingCheckout() const { return m_openingCheckout; }
    void setOpeningCheckout(bool opening);
    QString payText() const;
    bool payDanger() const { return hasPendingLines(); }

    // The reason sent when nobody types one, in the screen's language.
    static QString defaultReason();
    // A line the kitchen has started: preparing, ready or served.
    static bool isMade(const CartItem &line);
    // Saved and not waiting for confirmation.
    static bool needsAuthorisation(const CartItem &line);
    // A typed price: dots, commas and blanks removed, then a number not below 0; none otherwise.
    static std::optional<double> parsePrice(const QString &text);
    // An error's text for the user, its first "Exception: " removed.
    static QString cleanError(const QString &text);
    // The line is on its way to the server: it cannot be changed until the save has answered, or
    // the change would stay on the till only.
    bool lineSaving(const CartItem &line) const;

    QList<CartItemPtr> selection() const { return m_selection; }

    // ---- Commands of the pane (rows of `lines`)
    Q_INVOKABLE void closeBill() { emit closeRequested(); }
    Q_INVOKABLE void addFnb();
    Q_INVOKABLE void addRetail();
    Q_INVOKABLE void requestAction(const QString &action) { emit actionRequested(action); }
    Q_INVOKABLE void pickLineVoucher(int row);
    Q_INVOKABLE void resolveCall();
    Q_INVOKABLE void editLine(int row);
    // The × of a row: the whole combo for a combo line, else the line.
    Q_INVOKABLE void cancelLine(int row);
    Q_INVOKABLE void toggleMultiCancelMode();
    Q_INVOKABLE void toggleSelection(int row);
    Q_INVOKABLE void confirmMultiCancel();

    // ---- The flows, awaitable for tests
    QCoro::Task<> editCartItem(CartItemPtr line);
    QCoro::Task<> cancelItem(CartItemPtr line);
    QCoro::Task<> cancelComboGroup(CartItemPtr line);
    QCoro::Task<> runMultiCancel();
    QCoro::Task<> resolveStaffCall();
    // A manager's PIN (trimmed): nothing when the prompt is dismissed or another one is open.
    QCoro::Task<std::optional<QString>> askManagerPin(QString message);

signals:
    void tableChanged();
    void orderChanged();
    void sessionChanged();
    void linesChanged();
    void multiCancelChanged();
    void totalsChanged();
    void busyChanged();
    // For the screen and the bill's other actions: close the bill; add dishes (retail items when
    // `retail`) through the menu picker; one of "moveTable", "mergeTable", "splitBill",
    // "pickCustomer", "setDiscount", "pickOrderVoucher", "printPrebill", "sendKitchen",
    // "openCheckout"; a saved retail line's own promotion.
    void closeRequested();
    void addItemsRequested(bool retail, const QString &title);
    void actionRequested(const QString &action);
    void lineVoucherRequested(CartItemPtr line);

private:
    QCoro::Task<> applyNote(CartItemPtr line);
    QCoro::Task<> applyPrice(CartItemPtr line);
    QCoro::Task<QString> askReason(QString title, QString reason);
    // The PIN (when the session lacks the right) and the reason for cancelling `lines`; nothing when
    // the PIN prompt was dismissed or the pane has gone. Lines not sent to the kitchen need neither.
    struct CancelGrant
    {
        std::optional<QString> pin;
        QString reason;
    };
    QCoro::Task<std::optional<CancelGrant>> grantCancel(QList<CartItemPtr> lines, QString madeMessage,
                                                        QString sentMessage, QString reasonTitle);
    void toast(const QString &text, bool isError = false);
    void endMultiCancel();
    void forgetSelection();
    // After the cart was read again: the selection keeps the lines still on the bill (found by their
    // server id when the read replaced them) and drops the others.
    void keepSelectionOnCart();
    // True (and says so) when one of the lines is being saved.
    bool refuseWhileSaving(const QList<CartItemPtr> &lines);
    // Saved lines among `lines` but no open order to cancel them on: says so, sends nothing.
    bool refuseWithoutOrder(const QList<CartItemPtr> &lines, const QString &failedPrefix);
    // True when one of the lines is being cancelled already: a second press does nothing, so one
    // cancel reaches the server and the kitchen.
    bool cancelRuns(const QList<CartItemPtr> &lines) const;
    // Sends `request` (the cancel of `lines`, created by the caller right after this marked them as
    // being cancelled), says how it went, and reads the bill again when the server refused it.
    // True when the server asked for a manager's PIN (nothing shown then: the caller asks for it).
    QCoro::Task<bool> sendCancel(QList<CartItemPtr> lines, QCoro::Task<> request, QString done, QString failedPrefix);

    PosProvider &m_pos;
    AuthProvider &m_session;
    ApiServicePosApi &m_api;
    AppShell &m_shell;
    BillLineListModel m_lines;
    bool m_multiCancel = false;
    QList<CartItemPtr> m_selection; // in the order picked
    bool m_openingCheckout = false;
    QString m_tableId; // the bill the selection was made on
    QSet<const CartItem *> m_cancelling; // lines whose cancel has been sent and not answered yet
    RequestSlot m_lifetime;
    // Every flow holds a copy: false once the pane is gone, so nothing is applied or shown after.
    RequestSlot::Ticket m_alive;
};
