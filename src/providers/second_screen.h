#pragma once
// The customer-display window of the main process: a second process of the same program, started with
// "--customer-display" and reached over the loopback bridge.
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <qcoro/qcorotask.h>

#include <memory>

#include "providers/customer_display_controller.h"

class SecondScreen : public QObject
{
    Q_OBJECT
public:
    static SecondScreen &instance();

    // Starts the display process (or finds the running one) and follows the controller. Throws when
    // the process can be neither started nor reached.
    QCoro::Task<> open(CustomerDisplayController *controller);
    // Stops following and ends the display process this process started. Never throws.
    QCoro::Task<> close();

    CustomerDisplayController *following() const { return m_controller; }

private:
    SecondScreen() = default;

    QPointer<CustomerDisplayController> m_controller;
    std::unique_ptr<QProcess> m_process;
    bool m_opening = false;
};

// True when the system reports more than one monitor.
bool hasSecondMonitor();

// Display process only: serves the loopback bridge on 127.0.0.1 (`CustomerDisplayBridge::port`). True once
// it listens; false when the address cannot be bound (another display process holds it).
QCoro::Task<bool> startCustomerDisplayProcessBridge();

namespace CustomerDisplayBridge {
inline quint16 port = 47831;
// Closes this process's bridge (tests).
void _stop();
} // namespace CustomerDisplayBridge
