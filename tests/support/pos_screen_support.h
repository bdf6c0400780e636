#pragma once
// Small parts of the POS screen tests: openers that never open a pending confirmation, and a log of
// every toast shown.
#include "providers/session_services.h"
#include "ui/app_messenger.h"

#include <QObject>
#include <QStringList>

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
