#pragma once
// The stock view's item side: which row is unfolded and its detail panel, the create button or menu,
// and the actions of the panel (edit, receive and issue, label printing, a purchase prefilled from a
// SKU). The dialogs do the writes; this object opens them with what was shown when the button was
// pressed, and reloads the warehouse after a dialog that changed something.
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class ApiServiceWarehouseApi;
class AppShell;
class AuthProvider;
class WarehouseScreenState;

class WarehouseSkuPanel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the warehouse screen's state")
    // The unfolded row's id, "" when none (FINAL: every stock row compares its id with it).
    Q_PROPERTY(QString expandedId READ expandedId NOTIFY expandedChanged FINAL)
    // The unfolded row's panel: name, groupLine, fields [{label, value}], image, emoji, retail.
    Q_PROPERTY(QVariantMap detail READ detail NOTIFY expandedChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY rightsChanged)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY rightsChanged)
    // [{key, label}]: one entry ("sku") in a retail warehouse, two ("ingredient", "supply") in a kitchen.
    Q_PROPERTY(QVariantList createMenu READ createMenu NOTIFY rightsChanged)
    // A dialog of the panel is open or its reload runs: the buttons wait.
    Q_PROPERTY(bool acting READ acting NOTIFY actingChanged)
public:
    WarehouseSkuPanel(ApiServiceWarehouseApi &api, AppShell &shell, WarehouseScreenState &screen, QObject *parent = nullptr);

    void setSession(AuthProvider *session);

    QString expandedId() const { return m_expandedId; }
    QVariantMap detail() const;
    bool canCreate() const;
    bool canEdit() const;
    QVariantList createMenu() const;
    bool acting() const { return m_acting; }

    // A tap on a row: unfolds it, or folds it when it is the unfolded one.
    Q_INVOKABLE void toggleRow(const QString &id);
    // "sku", "ingredient" or "supply".
    Q_INVOKABLE void create(const QString &key);
    // The unfolded row's actions.
    Q_INVOKABLE void edit();
    Q_INVOKABLE void receiveOrIssue(bool receive);
    Q_INVOKABLE void printLabel();
    Q_INVOKABLE void purchase();

    // The purchase receipt of the unfolded SKU (none without one); read by tests.
    std::optional<Json> purchaseDocument() const;

signals:
    void expandedChanged();
    void rightsChanged();
    void actingChanged();
    // An action ended (its dialog closed and any reload it waits for ran): for tests.
    void actionFinished();

private:
    QCoro::Task<> createSku();
    QCoro::Task<> addItem(QString itemType);
    QCoro::Task<> editRow(Json row);
    QCoro::Task<> move(Json row, bool receive);
    QCoro::Task<> label(Json row);
    std::optional<Json> expandedRow() const;
    bool has(const char *permission) const;
    bool begin();
    void end();

    ApiServiceWarehouseApi &m_api;
    AppShell &m_shell;
    WarehouseScreenState &m_screen;
    AuthProvider *m_session = nullptr;
    QString m_expandedId;
    bool m_acting = false;
    RequestSlot m_slot;
};
