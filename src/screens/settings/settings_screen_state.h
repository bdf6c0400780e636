#pragma once
// The settings module's page: the module top bar above the navigator. Once its first frame is up the
// customer display goes idle (the manager works here, no sale is shown).
#include "settings_tab_state.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include "widgets/frame/tillora_module_top_bar_state.h"

class SettingsScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(TilloraModuleTopBarState *topBar READ topBar CONSTANT)
    Q_PROPERTY(SettingsTabState *tab READ tab CONSTANT)
public:
    // Adopts `tab` and `topBar`. `idleDisplay` puts the customer display in its idle view.
    SettingsScreenState(SettingsTabState *tab, TilloraModuleTopBarState *topBar, std::function<void()> idleDisplay,
                        QObject *parent = nullptr);

    TilloraModuleTopBarState *topBar() const { return m_topBar; }
    SettingsTabState *tab() const { return m_tab; }

    // The view's first frame has been drawn; only the first call counts.
    Q_INVOKABLE void firstFrameShown();
    bool displayIdled() const { return m_idled; }

signals:
    void customerDisplayIdled();

private:
    SettingsTabState *m_tab;
    TilloraModuleTopBarState *m_topBar;
    std::function<void()> m_idleDisplay;
    bool m_idled = false;
};
