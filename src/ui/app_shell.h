#pragma once
// What a state needs of the window around it: the navigator, the dialogs and the messenger. Made once
// per window by the start-up (and by the view harness and the screenshot tool); states take it as
// `AppShell &`. Built without an engine (state tests) its navigator only records, and its dialogs
// answer nothing until a test installs a scripted host.
#include "ui/app_messenger.h"
#include "ui/app_navigator.h"
#include "ui/dialog_host.h"
#include "ui/screen_context.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQmlEngine;
class QQuickItem;
class QuickDialogHost;
class RootScope;

class AppShell : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the start-up")
    Q_PROPERTY(AppNavigator *navigator READ navigatorObject CONSTANT)
    Q_PROPERTY(AppMessenger *messenger READ messengerObject CONSTANT)
public:
    // `scope` null: no session objects for the states (the display role, state tests).
    explicit AppShell(QQmlEngine *engine = nullptr, RootScope *scope = nullptr, QObject *parent = nullptr);
    ~AppShell() override;

    AppNavigator &navigator() { return *m_navigator; }
    DialogHost &dialogs() { return *m_dialogs; }
    AppMessenger &messenger() { return *m_messenger; }
    const ScreenContext &context() const { return m_context; }
    QQmlEngine *engine() const;

    // Tests answer dialogs with a scripted host.
    void setDialogHost(std::unique_ptr<DialogHost> host);
    // The running host while no other was set (null after setDialogHost).
    QuickDialogHost *quickDialogs() const { return m_quickDialogs; }

    // Called by the shell's view with the layer that dialogs are placed on.
    Q_INVOKABLE void attachDialogLayer(QQuickItem *layer);

private:
    AppNavigator *navigatorObject() const { return m_navigator; }
    AppMessenger *messengerObject() const { return m_messenger; }

    QPointer<QQmlEngine> m_engine;
    ScreenContext m_context;
    AppMessenger *m_messenger;
    AppNavigator *m_navigator;
    std::unique_ptr<DialogHost> m_dialogs;
    QuickDialogHost *m_quickDialogs = nullptr;
};
