#pragma once
// The report centre ("Trung tâm báo cáo"), pushed by the management screen: the module top bar whose
// brand goes back to it, and the report tab. Nothing of it is kept once the screen closes.
#include "widgets/frame/tillora_module_top_bar_state.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ApiServiceManagementApi;
class AppShell;
class ReportsTabState;

class ReportsScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(TilloraModuleTopBarState *topBar READ topBar CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY languageChanged)
    Q_PROPERTY(ReportsTabState *tab READ tab CONSTANT)
public:
    ReportsScreenState(ApiServiceManagementApi &api, AppShell &shell, TilloraModuleTopBarState *topBar = nullptr,
                       QObject *parent = nullptr);

    TilloraModuleTopBarState *topBar() const { return m_topBar; }
    QString title() const;
    ReportsTabState *tab() const { return m_tab; }

    // Once the first frame is up: the catalogue's first load.
    Q_INVOKABLE void start();
    Q_INVOKABLE void close();

signals:
    void languageChanged();

private:
    AppShell &m_shell;
    TilloraModuleTopBarState *m_topBar;
    ReportsTabState *m_tab;
    bool m_started = false;
};
