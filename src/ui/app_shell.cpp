/*
 * Builds a window's context, messenger, navigator and dialog host, and takes them down in a fixed
 * order.
 */
#include "ui/app_shell.h"

#include "providers/root_scope.h"
#include "ui/quick_dialog_host.h"

#include <QQmlEngine>

AppShell::AppShell(QQmlEngine *engine, RootScope *scope, QObject *parent)
    : QObject(parent),
      m_engine(engine),
      m_context(scope, *this),
      m_messenger(new AppMessenger(this)),
      m_navigator(new AppNavigator(m_context, engine, this))
{
    auto quick = std::make_unique<QuickDialogHost>(engine);
    m_quickDialogs = quick.get();
    m_dialogs = std::move(quick);
    // Comes last, when every member the scope could reach through the shell is set.
    if (scope)
        scope->attachShell(*this);
}

AppShell::~AppShell()
{
    // Dialogs close (with nothing) before the pages that await them.
    m_dialogs.reset();
    // Left to the QObject parent, it would be deleted after m_context, which it holds by
    // reference.
    delete m_navigator;
}

QQmlEngine *AppShell::engine() const { return m_engine; }

void AppShell::setDialogHost(std::unique_ptr<DialogHost> host)
{
    if (!host)
        return;
    // Points into the host that the next line destroys; once null, attachDialogLayer() does
    // nothing.
    m_quickDialogs = nullptr;
    m_dialogs = std::move(host);
}

void AppShell::attachDialogLayer(QQuickItem *layer)
{
    if (m_quickDialogs)
        m_quickDialogs->setLayer(layer);
}
