#pragma once
// Parts of the POS screen tests: openers that never open a pending confirmation, a log of every
// toast shown, and a POS screen on a signed-in sandbox session.
#include "bill_actions.h"
#include "pos_screen_state.h"
#include "providers/pos_provider.h"
#include "services/session_services.h"
#include "screens/checkout/checkout_dialog_state.h"
#include "services/socket_service.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_messenger.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <memory>
#include <optional>

// Takes every opener and never opens it: the screens under test do not open a pending confirmation.
class IdleConfirmOpeners : public PendingConfirmOpeners
{
public:
    quint64 setPendingConfirmOpener(Opener) override { return 1; }
    void releasePendingConfirmOpener(quint64) override {}
};

// Every toast shown, in order.
class ToastLog : public QObject
{
public:
    explicit ToastLog(AppMessenger &messenger) : m_messenger(messenger)
    {
        connect(&messenger, &AppMessenger::serialChanged, this, [this] { texts << m_messenger.title(); });
    }
    QStringList texts;

private:
    AppMessenger &m_messenger;
};

// A POS screen on a signed-in sandbox session. Its checkout is scripted: each one records its
// arguments and answers m_checkoutAnswer from the event loop, as a dialog does.
class PosScreenSession : public SandboxSignIn
{
protected:
    std::unique_ptr<SocketService> m_socket;
    IdleConfirmOpeners m_openers;
    std::unique_ptr<PosScreenState> m_screen;
    std::unique_ptr<ToastLog> m_toasts;
    QList<CheckoutArgs> m_checkouts;
    std::optional<Json> m_checkoutAnswer;

    PosProvider &pos() { return *m_scope->pos(); }
    QStringList toasts() const { return m_toasts->texts; }

    void closePosScreen()
    {
        m_toasts.reset();
        m_screen.reset();
        m_socket.reset();
        releaseSignIn();
    }

    // A fresh sign-in (a new home) and a new screen on it.
    void openPosScreen()
    {
        closePosScreen();
        signInAtSandbox();
        m_socket = std::make_unique<SocketService>();
        m_screen = std::make_unique<PosScreenState>(pos(), *m_scope->auth(), *m_api, *m_shell, *m_socket, m_openers);
        m_toasts = std::make_unique<ToastLog>(m_shell->messenger());
        m_checkouts.clear();
        m_checkoutAnswer.reset();
        m_screen->billActions()->setCheckoutShower([this](CheckoutArgs args) -> QCoro::Task<std::optional<Json>> {
            m_checkouts.append(args);
            auto tick = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await tick;
            std::optional<Json> answer = m_checkoutAnswer;
            co_return answer;
        });
    }
};
