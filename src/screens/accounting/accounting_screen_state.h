/*
 * Joins the module top bar and the operations panel in one object that QML reads through two
 * constant properties, so neither is swapped after construction.
 */
#pragma once
// The accounting module: the module top bar above the operations panel.
#include "operations_panel_state.h"
#include "widgets/frame/tillora_module_top_bar_state.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class AccountingScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(TilloraModuleTopBarState *topBar READ topBar CONSTANT)
    Q_PROPERTY(OperationsPanelState *panel READ panel CONSTANT)
public:
    AccountingScreenState(ApiService &api, AppShell &shell, TilloraModuleTopBarState *topBar, QObject *parent = nullptr)
        : QObject(parent), m_topBar(topBar), m_panel(new OperationsPanelState(api, shell, this))
    {
        // A bar that comes without a parent is adopted and is then deleted with this screen; one
        // that has an owner stays with it. A null bar is accepted.
        if (m_topBar && !m_topBar->parent())
            m_topBar->setParent(this);
    }
    TilloraModuleTopBarState *topBar() const { return m_topBar; }
    OperationsPanelState *panel() const { return m_panel; }

private:
    TilloraModuleTopBarState *m_topBar = nullptr;
    OperationsPanelState *m_panel = nullptr;
};
