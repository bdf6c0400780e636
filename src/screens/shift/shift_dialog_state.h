#pragma once
// The shift dialog: with no shift open, the opening count by banknote and "Mở ca"; with a shift open,
// the shift's and the business day's report, the drawer's payouts and reimbursements, the closing
// count and "Kết ca" (which signs the user out, keeping the branch). Both selling screens open it
// through show(), one dialog at a time. Everything it shows follows the provider's shift members.
#include "cash_count_list_model.h"
#include "drawer_entry_list_model.h"
#include "ui/dialog_host.h"
#include "ui/request_slot.h"

#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class AppShell;
class AuthProvider;
class PosProvider;

class ShiftDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ShiftDialogState::show")
    Q_PROPERTY(bool shiftOpen READ shiftOpen NOTIFY shiftOpenChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY subtitleChanged)
    // {key, label} of the offered shift labels, and the selected one's row.
    Q_PROPERTY(QVariantList shiftLabels READ shiftLabels NOTIFY shiftLabelsChanged)
    Q_PROPERTY(int selectedLabel READ selectedLabel NOTIFY selectedLabelChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY totalTextChanged)
    Q_PROPERTY(CashCountListModel *counts READ counts CONSTANT)
    // The shift report: {label, value, tone} with tone "", "expense", "reimbursement" or "emphasis".
    Q_PROPERTY(QVariantList reportRows READ reportRows NOTIFY reportRowsChanged)
    // Per payment method: {label, value}; empty when the report lists none.
    Q_PROPERTY(QVariantList methodRows READ methodRows NOTIFY methodRowsChanged)
    // The business day so far: {label, value, tone}.
    Q_PROPERTY(QVariantList dayRows READ dayRows NOTIFY dayRowsChanged)
    Q_PROPERTY(DrawerEntryListModel *entries READ entries CONSTANT)
    // An open or close request runs.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The close confirmation is showing.
    Q_PROPERTY(bool confirming READ confirming NOTIFY confirmingChanged)
public:
    static constexpr QLatin1String kKey{"shift/shift-dialog"};

    ShiftDialogState(PosProvider &pos, AuthProvider &session, AppShell &shell, QObject *parent = nullptr);

    static DialogRequest<bool> request(PosProvider &pos, AuthProvider &session, AppShell &shell);
    // Shows the dialog and completes when it closes. While one shown this way is open, a further call
    // shows nothing and completes when that one closes.
    static QCoro::Task<> show(AppShell &shell, PosProvider &pos, AuthProvider &session);

    bool shiftOpen() const { return m_shiftOpen; }
    QString subtitle() const { return m_subtitle; }
    QVariantList shiftLabels() const { return m_labels; }
    int selectedLabel() const { return m_selectedLabel; }
    QString shiftKey() const { return m_shiftKey; }
    QString totalText() const { return m_totalText; }
    CashCountListModel *counts() const { return m_counts; }
    QVariantList reportRows() const { return m_reportRows; }
    QVariantList methodRows() const { return m_methodRows; }
    QVariantList dayRows() const { return m_dayRows; }
    DrawerEntryListModel *entries() const { return m_entries; }
    bool busy() const { return m_busy; }
    bool confirming() const { return m_confirming; }

    Q_INVOKABLE void chooseLabel(int row);
    Q_INVOKABLE void editCount(int row, const QString &text);
    Q_INVOKABLE void tapCount(int row);
    Q_INVOKABLE void openShift();
    Q_INVOKABLE void closeShift();
    // "Đóng", Escape and a tap outside: ends the dialog, unless an open or close runs.
    Q_INVOKABLE void leave();
    Q_INVOKABLE void recordPayout();
    Q_INVOKABLE void recordReimbursement();

signals:
    void shiftOpenChanged();
    void subtitleChanged();
    void shiftLabelsChanged();
    void selectedLabelChanged();
    void totalTextChanged();
    void reportRowsChanged();
    void methodRowsChanged();
    void dayRowsChanged();
    void busyChanged();
    void confirmingChanged();

private:
    QCoro::Task<> start();
    QCoro::Task<> reloadEntries();
    QCoro::Task<> submitOpen();
    QCoro::Task<> submitClose();
    QCoro::Task<> recordDrawerEntry(bool payout);
    // Ends the dialog after a close, tells so and signs out keeping the branch.
    QCoro::Task<> endAfterClose(QString message);

    void rebuild();
    void syncShiftKey();
    void updateTotal();
    void setBusy(bool busy);
    void setConfirming(bool confirming);

    PosProvider &m_pos;
    AuthProvider &m_session;
    AppShell &m_shell;
    CashCountListModel *m_counts;
    DrawerEntryListModel *m_entries;
    QSet<qint64> m_manualDenominations;
    QString m_shiftKey;

    bool m_shiftOpen = false;
    QString m_subtitle;
    QVariantList m_labels;
    int m_selectedLabel = -1;
    QString m_totalText;
    QVariantList m_reportRows;
    QVariantList m_methodRows;
    QVariantList m_dayRows;
    bool m_busy = false;
    bool m_confirming = false;

    RequestSlot m_startSlot;
    RequestSlot m_entriesSlot;
    RequestSlot m_submitSlot;
    RequestSlot m_drawerSlot;
};
