#pragma once
// The sales history dialog: the branch's sold bills, 200 a page, filtered by channel and by a search
// (280 ms after the last keystroke, at once on Enter), beside the selected bill's receipt with its
// after-sale actions: reprint, copy, e-invoice lookup, VAT invoice, refund or return. Changing a bill
// of a closed shift asks for a manager PIN first. The table-service screen and the retail counter
// open the same dialog through show().
//
// Only the receipt of the bill selected now is shown: a receipt load that a newer one overtook is
// dropped. A refund runs one at a time. Results that arrive after the dialog closed change nothing.
#include "sales_history_list_model.h"
#include "ui/dialog_host.h"
#include "ui/request_slot.h"
#include "utils/debouncer.h"
#include "utils/json.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ApiService;
class AppShell;
class AuthProvider;

// What the caller and the platform bring; every member may stay empty.
struct SalesHistoryHooks
{
    // A bill was changed from the dialog (refund or return recorded, VAT invoice issued).
    std::function<void()> onChanged;
    // The retail counter takes a retail bill's return into a tab of its own: the order id and the
    // receipt's lines. The dialog then closes.
    std::function<void(const QString &orderId, const QList<Json> &lines)> onOpenReturnTab;
    // The return dialog of a retail bill: true when a return was recorded. `pin` is the manager PIN
    // given for a bill of a closed shift, none otherwise.
    std::function<QCoro::Task<bool>(QString orderId, QList<Json> lines, std::optional<QString> pin)> showReturnDialog;
    // The search's clock and timers (tests move time by hand).
    Debouncer::Clock clock;
    Debouncer::TimerFactory timers;
    // The clipboard and the system's default handler of addresses.
    std::function<void(const QString &text)> copyText;
    std::function<bool(const QUrl &url)> openUrl;
};

class SalesHistoryDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SalesHistoryDialogState::request")
    // ---- The list side
    Q_PROPERTY(SalesHistoryListModel *bills READ bills CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY listStateChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY listStateChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY listStateChanged)
    // "Không tải được lịch sử (<message>)" after a failed load; "" otherwise.
    Q_PROPERTY(QString listError READ listError NOTIFY listStateChanged)
    // {key, label} of the channel filter, and the chosen one's row.
    Q_PROPERTY(QVariantList channels READ channels NOTIFY channelsChanged)
    Q_PROPERTY(int channelIndex READ channelIndex NOTIFY channelsChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY selectionChanged)
    // The selected bill's row in the list, -1 for none (the list keeps it in view).
    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY selectionChanged)
    // ---- The receipt side
    Q_PROPERTY(bool receiptLoading READ receiptLoading NOTIFY receiptChanged)
    Q_PROPERTY(QString receiptError READ receiptError NOTIFY receiptChanged)
    Q_PROPERTY(bool hasReceipt READ hasReceipt NOTIFY receiptChanged)
    // The server's printable text; the paper shows it when it is not blank, else the card is shown.
    Q_PROPERTY(QString receiptText READ receiptText NOTIFY receiptChanged)
    Q_PROPERTY(bool showPaper READ showPaper NOTIFY receiptChanged)
    Q_PROPERTY(QVariantMap card READ card NOTIFY receiptChanged)
    // The pane's header: "#<bill no>", the status badge, closed shift, e-invoice issued.
    Q_PROPERTY(QString headerNumber READ headerNumber NOTIFY receiptChanged)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY receiptChanged)
    Q_PROPERTY(bool statusVoid READ statusVoid NOTIFY receiptChanged)
    Q_PROPERTY(bool locked READ locked NOTIFY receiptChanged)
    Q_PROPERTY(bool invoiced READ invoiced NOTIFY receiptChanged)
    // The bank-transfer references to reconcile, as texts.
    Q_PROPERTY(QStringList references READ references NOTIFY receiptChanged)
    Q_PROPERTY(bool canRefund READ canRefund NOTIFY receiptChanged)
    Q_PROPERTY(bool canIssueInvoice READ canIssueInvoice NOTIFY receiptChanged)
    Q_PROPERTY(bool hasLookup READ hasLookup NOTIFY receiptChanged)
    Q_PROPERTY(bool printing READ printing NOTIFY printingChanged)
    Q_PROPERTY(bool refunding READ refunding NOTIFY refundingChanged)
public:
    static constexpr QLatin1String kKey{"sales-history/history"};
    static constexpr int kPageSize = 200;
    static constexpr std::chrono::milliseconds kSearchDelay{280};

    SalesHistoryDialogState(ApiService &api, AuthProvider &session, AppShell &shell, SalesHistoryHooks hooks = {},
                            QObject *parent = nullptr);
    ~SalesHistoryDialogState() override;

    static DialogRequest<bool> request(ApiService &api, AuthProvider &session, AppShell &shell,
                                       SalesHistoryHooks hooks = {});
    // Shows the dialog and completes when it closes.
    static QCoro::Task<> show(AppShell &shell, ApiService &api, AuthProvider &session, SalesHistoryHooks hooks = {});

    SalesHistoryListModel *bills() const { return m_bills; }
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    bool hasMore() const { return m_hasMore; }
    QString listError() const;
    QVariantList channels() const;
    int channelIndex() const { return m_channelIndex; }
    QString channelKey() const;
    QString searchText() const { return m_search; }
    bool hasSelection() const { return m_selected.has_value(); }
    QString selectedId() const;
    int selectedRow() const;
    int page() const { return m_page; }

    bool receiptLoading() const { return m_receiptLoading; }
    QString receiptError() const;
    bool hasReceipt() const { return m_receipt.has_value(); }
    const std::optional<Json> &receipt() const { return m_receipt; }
    QString receiptText() const { return m_receiptText; }
    bool showPaper() const { return !m_receiptText.trimmed().isEmpty(); }
    QVariantMap card() const;
    QString headerNumber() const;
    QString statusLabel() const;
    bool statusVoid() const;
    bool locked() const;
    bool invoiced() const;
    QStringList references() const;
    bool canRefund() const;
    bool canIssueInvoice() const;
    bool hasLookup() const { return !lookupUrl().isEmpty(); }
    QString lookupUrl() const;
    bool printing() const { return m_printing; }
    bool refunding() const { return m_refunding; }
    // The order the actions act on: the receipt's order id, else the selected bill's id.
    QString orderId() const;

    // Opening: page 1, keeping the bill chosen before (screenshots choose one).
    void start(const QString &selectId = {});

    // The reload button: page 1, keeping the selected bill when it is still there.
    Q_INVOKABLE void reload();
    // The retry of a failed list, Enter in the search, a new channel: page 1, its first bill selected.
    Q_INVOKABLE void retryList();
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void chooseChannel(int index);
    Q_INVOKABLE void editSearch(const QString &text);
    Q_INVOKABLE void submitSearch();
    Q_INVOKABLE void select(int row);
    Q_INVOKABLE void retryReceipt();

    Q_INVOKABLE void printReceipt();
    Q_INVOKABLE void copyReceipt();
    Q_INVOKABLE void copyReference(const QString &reference);
    Q_INVOKABLE void openLookup();
    // "Trả hàng": the reason, then the refund (or, for a retail bill, the return).
    Q_INVOKABLE void refund();
    // "Xuất hóa đơn VAT": the buyer, then the invoice.
    Q_INVOKABLE void issueInvoice();

    // The steps behind the buttons, awaitable for tests.
    QCoro::Task<> load(bool append = false, bool keepSelection = true);
    QCoro::Task<> loadReceipt(QString orderId);
    QCoro::Task<> deleteBill(QString reason);
    QCoro::Task<> issueInvoiceFor(QVariantMap customer);

signals:
    void listStateChanged();
    void channelsChanged();
    void searchTextChanged();
    void selectionChanged();
    void receiptChanged();
    void printingChanged();
    void refundingChanged();

private:
    QCoro::Task<> runPrint();
    QCoro::Task<> runRefund(QString id, QString selection, Json receipt);
    QCoro::Task<> runInvoice(QString id, QString selection, Json receipt);
    // The refund or return, the invoice of the bill captured at the tap (refunding is set by the caller).
    QCoro::Task<> refundBill(QString id, QString selection, Json receipt, QString reason);
    QCoro::Task<> invoiceBill(QString id, QString selection, Json receipt, QVariantMap customer);
    // The bill with this order id, selected as `selection`, is still the one shown; otherwise says so.
    bool stillShows(const QString &id, const QString &selection);
    // The manager PIN for a locked bill; "" for another bill; none when the prompt was cancelled.
    QCoro::Task<std::optional<QString>> pinIfLocked(Json receipt);
    void setSelected(std::optional<Json> row);
    void clearReceipt();
    void setPrinting(bool printing);
    void setRefunding(bool refunding);
    void toast(const QString &text, bool isError = false);
    void stop();

    ApiService &m_api;
    AuthProvider &m_session;
    AppShell &m_shell;
    SalesHistoryHooks m_hooks;
    SalesHistoryListModel *m_bills;
    Debouncer m_searchDebouncer;

    QString m_search;
    int m_channelIndex = 0;
    std::optional<Json> m_selected;
    bool m_loading = true;
    bool m_loadingMore = false;
    bool m_hasMore = true;
    int m_page = 1;
    QString m_listError;

    std::optional<Json> m_receipt;
    QString m_receiptText;
    bool m_receiptLoading = false;
    QString m_receiptError;
    bool m_printing = false;
    bool m_refunding = false;
    bool m_invoicing = false; // the VAT invoice dialog is open or its request runs
    // Order id -> refund key, kept until the server has answered that bill's refund.
    QHash<QString, QString> m_refundKeys;
    bool m_closed = false;

    // What was typed for the bill shown: kept across reloads of the same bill.
    QString m_draftBill;
    QString m_refundReason;
    QVariantMap m_invoiceDraft;

    RequestSlot m_listSlot;
    RequestSlot m_receiptSlot;
    RequestSlot m_printSlot;
    RequestSlot m_refundSlot;
    RequestSlot m_invoiceSlot;
};
