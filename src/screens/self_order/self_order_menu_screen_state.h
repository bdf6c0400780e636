#pragma once
// Where the guests arrive after the check-in, or straight from the table selection when their table
// is resumed: for now the page that takes the flow's hand-off (table, language, customer, favourites,
// open order) and shows whom it was handed; the menu itself, the cart and payment come on it.
#include "models/self_order_models.h"
#include "self_order_kiosk.h"
#include "self_order_message_bar.h"
#include "self_order_staff_exit.h"
#include "self_order_strings.h"
#include "utils/json.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

class ApiService;
class AppShell;

class SelfOrderMenuScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(QString tableName READ tableName CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    // The checked-in customer's name, "" without one.
    Q_PROPERTY(QString customerName READ customerName CONSTANT)
    Q_PROPERTY(int favoriteCount READ favoriteCount CONSTANT)
    Q_PROPERTY(bool resumed READ resumed CONSTANT)
    Q_PROPERTY(SelfOrderStaffLogoState *staffLogo READ staffLogo CONSTANT)
    Q_PROPERTY(SelfOrderMessageBar *messageBar READ messageBar CONSTANT)
public:
    SelfOrderMenuScreenState(SelfOrderKiosk kiosk, const QVariantMap &args, AppShell &shell, QObject *parent = nullptr);
    ~SelfOrderMenuScreenState() override;

    QString tableName() const { return m_table.name; }
    QVariantMap texts() const { return m_lang.toVariantMap(); }
    QString customerName() const;
    int favoriteCount() const { return m_favorites.is_array() ? int(m_favorites.size()) : 0; }
    bool resumed() const { return m_order.is_object(); }
    SelfOrderStaffLogoState *staffLogo() const { return m_logo; }
    SelfOrderMessageBar *messageBar() { return &m_bar; }

    const SoTableModel &table() const { return m_table; }
    const SelfOrderLang &lang() const { return m_lang; }
    const Json &customer() const { return m_customer; }
    const Json &favorites() const { return m_favorites; }
    const Json &order() const { return m_order; }

private:
    SelfOrderKiosk m_kiosk;
    SoTableModel m_table;
    const SelfOrderLang &m_lang;
    Json m_customer;
    Json m_favorites;
    Json m_order;
    std::unique_ptr<ApiService> m_api;
    SelfOrderMessageBar m_bar;
    SelfOrderStaffLogoState *m_logo;
};
