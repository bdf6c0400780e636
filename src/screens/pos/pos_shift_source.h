#pragma once
// What the POS screen needs of the branch's cash shift: whether one is open (the top bar's shift
// button) and a reload (at start and after real-time events). The order state's own shift members
// stand behind it when they are there; until then a reader of the server's current shift.
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class ApiServicePosApi;

class PosShiftSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool hasOpenShift() const = 0;
    // Not awaited by the screen; never fails.
    virtual QCoro::Task<> loadShift() = 0;

signals:
    void changed();
};

// Reads GET /api/shifts/current; a failed read keeps what was known.
class ServerShiftSource : public PosShiftSource
{
    Q_OBJECT
public:
    explicit ServerShiftSource(ApiServicePosApi &api, QObject *parent = nullptr);
    bool hasOpenShift() const override { return m_open; }
    QCoro::Task<> loadShift() override;

private:
    ApiServicePosApi &m_api;
    bool m_open = false;
    quint64 m_seq = 0;
};
