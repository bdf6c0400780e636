#pragma once
// The guests' phone check-in: a number of 8 to 12 digits checks them in as loyalty members (new or
// returning) and brings back their favourite dishes; they may skip it. Either way the menu follows,
// with the customer or without. The number is never logged.
#include "models/self_order_models.h"
#include "self_order_kiosk.h"
#include "self_order_message_bar.h"
#include "self_order_staff_exit.h"
#include "self_order_strings.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>

class ApiService;
class AppShell;

class SelfOrderPhoneScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(QString tableName READ tableName CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    // The field's text as kept: digits only, at most 12.
    Q_PROPERTY(QString phone READ phone NOTIFY phoneChanged)
    Q_PROPERTY(int maxDigits READ maxDigits CONSTANT)
    // A check-in is on its way: the buttons wait and Enter does nothing.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(SelfOrderStaffLogoState *staffLogo READ staffLogo CONSTANT)
    Q_PROPERTY(SelfOrderMessageBar *messageBar READ messageBar CONSTANT)
public:
    static constexpr int kMinDigits = 8;
    static constexpr int kMaxDigits = 12;
    static constexpr int kGreetingMs = 2000;

    SelfOrderPhoneScreenState(SelfOrderKiosk kiosk, SoTableModel table, QString languageCode, AppShell &shell,
                              SelfOrderStaffLogoState::Clock clock = {}, QObject *parent = nullptr);
    ~SelfOrderPhoneScreenState() override;

    // What the field keeps of a typed or pasted text: its digits, at most twelve.
    static QString keptDigits(const QString &text);
    // The message of a check-in reply: the returning member's greeting with their points, else the
    // new-member message (also for the placeholder names of unnamed customers).
    static QString greeting(const SelfOrderLang &lang, const Json &reply);

    QString tableName() const { return m_table.name; }
    QVariantMap texts() const { return m_lang.toVariantMap(); }
    QString phone() const { return m_phone; }
    int maxDigits() const { return kMaxDigits; }
    bool busy() const { return m_busy; }
    SelfOrderStaffLogoState *staffLogo() const { return m_logo; }
    SelfOrderMessageBar *messageBar() { return &m_bar; }

    Q_INVOKABLE void editPhone(const QString &text);
    // The continue button and Enter in the field.
    Q_INVOKABLE void checkIn();
    // "Bỏ qua & Gọi món": the menu without a customer, nothing sent.
    Q_INVOKABLE void skip();

signals:
    void phoneChanged();
    void busyChanged();
    // A check-in ended, either way (tests).
    void checkInFinished();

private:
    QCoro::Task<> runCheckIn(QString phone);
    struct Notice
    {
        QString text;
        QColor color;
    };
    void openMenu(const Json &customer, const Json &favorites, const Notice &notice = {});
    void setBusy(bool busy);

    SelfOrderKiosk m_kiosk;
    SoTableModel m_table;
    const SelfOrderLang &m_lang;
    std::unique_ptr<ApiService> m_api;
    AppShell &m_shell;
    SelfOrderMessageBar m_bar;
    SelfOrderStaffLogoState *m_logo;
    QString m_phone;
    bool m_busy = false;
    RequestSlot m_slot;
};
