#pragma once
// The guests' first page: a greeting and the five kiosk languages, Vietnamese first. The chosen
// language travels with the guests to the phone check-in; it is not stored here.
#include "models/self_order_models.h"
#include "self_order_kiosk.h"
#include "self_order_message_bar.h"
#include "self_order_staff_exit.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

class ApiService;
class AppShell;

class SelfOrderWelcomeScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(QString tableName READ tableName CONSTANT)
    // Every text of the chosen language by field name.
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY languageChanged)
    Q_PROPERTY(int languageIndex READ languageIndex NOTIFY languageChanged)
    // The tiles: [{code, flag, label}] in kiosk order.
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
    Q_PROPERTY(SelfOrderStaffLogoState *staffLogo READ staffLogo CONSTANT)
    Q_PROPERTY(SelfOrderMessageBar *messageBar READ messageBar CONSTANT)
public:
    SelfOrderWelcomeScreenState(SelfOrderKiosk kiosk, SoTableModel table, AppShell &shell,
                                SelfOrderStaffLogoState::Clock clock = {}, QObject *parent = nullptr);
    ~SelfOrderWelcomeScreenState() override;

    QString tableName() const { return m_table.name; }
    QVariantMap texts() const;
    int languageIndex() const { return m_index; }
    QVariantList languages() const;
    SelfOrderStaffLogoState *staffLogo() const { return m_logo; }
    SelfOrderMessageBar *messageBar() { return &m_bar; }

    // A tile (the view switches the texts while they are faded out); the selected one does nothing.
    Q_INVOKABLE void selectLanguage(int index);
    // "Tiếp tục →": the phone check-in in the chosen language.
    Q_INVOKABLE void proceed();

signals:
    void languageChanged();

private:
    SelfOrderKiosk m_kiosk;
    SoTableModel m_table;
    std::unique_ptr<ApiService> m_api;
    AppShell &m_shell;
    SelfOrderMessageBar m_bar;
    SelfOrderStaffLogoState *m_logo;
    int m_index = 0;
};
