#pragma once
// Operations on a whole table: clearing a stuck table (held card), refunding and clearing one whose
// bill already took money (under a manager's PIN), moving the bill to a free table, merging it into
// a table in use, and splitting lines off into a checkout of their own.
//
// Each ends in one toast that says how it went; a step that finds the screen closed stops silently.
// One move, merge or split runs at a time. When one of them fails after its request went out (refused,
// or its answer lost), the bill is read back from the server: the floor, then the table's bill where
// it now is.
#include "models/pos_models.h"
#include "ui/request_slot.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

class ApiServicePosApi;
class AppShell;
class BillActions;
class PosProvider;
class PosScreenState;

class TableOperations : public QObject
{
    Q_OBJECT
public:
    TableOperations(PosScreenState &screen, PosProvider &pos, ApiServicePosApi &api, AppShell &shell,
                    BillActions &billActions, QObject *parent = nullptr);
    ~TableOperations() override;

    // The bill pane's "moveTable", "mergeTable" and "splitBill"; false for any other name.
    bool run(const QString &action);
    // A held card: the floor's table with that id.
    void resetTable(const QString &tableId);

    // ---- The flows, awaitable for tests
    QCoro::Task<> confirmResetTable(TableModel table);
    QCoro::Task<> refundAndResetTable(TableModel table, QString serverMessage);
    QCoro::Task<> moveTable();
    QCoro::Task<> mergeTable();
    QCoro::Task<> splitBill();

    // The reason the server gives when the table's bill already took money.
    static bool isPaymentRecorded(const QString &errorText);

private:
    QCoro::Task<> moveOrMerge(bool merge);
    // Reads the floor and reopens the bill of `table` where it is now: still on the table (the same
    // order read again, its unsaved lines kept), or on `targetId` after a move or merge that went
    // through. Nothing when another table was opened meanwhile.
    QCoro::Task<> readBack(TableModel table, QString targetId);
    void toast(const QString &text, bool isError = false);
    bool open() const;

    PosScreenState &m_screen;
    PosProvider &m_pos;
    ApiServicePosApi &m_api;
    AppShell &m_shell;
    BillActions &m_billActions;
    bool m_running = false; // a move, merge or split
    RequestSlot m_lifetime;
    RequestSlot::Ticket m_alive;
};
