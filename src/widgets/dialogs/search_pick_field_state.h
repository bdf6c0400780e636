#pragma once
// A compact field that shows the chosen entry of a long list and opens the search pick dialog when
// tapped. The form's state owns one per field, feeds it the value and the options, and hears `picked`:
//
//     m_supplier = new SearchPickFieldState(shell, t("Nhà cung cấp"), t("Tìm nhà cung cấp"), this);
//     m_supplier->setOptions(options);
//     connect(m_supplier, &SearchPickFieldState::picked, this, &PurchaseFormState::setSupplierId);
//
// and its view shows it with `SearchPickField { state: root.state.supplier }`.
#include "search_pick_list_model.h"
#include "ui/request_slot.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class AppShell;

class SearchPickFieldState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its form's state")
    // The chosen option's label; "" when the value is none or no option has it.
    Q_PROPERTY(QString label READ label NOTIFY labelChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)
public:
    SearchPickFieldState(AppShell &shell, QString title, QString hint, QObject *parent = nullptr);

    std::optional<QString> value() const { return m_value; }
    void setValue(std::optional<QString> value);
    const QList<SearchPickOption> &options() const { return m_options; }
    void setOptions(QList<SearchPickOption> options);

    QString label() const;
    QString title() const { return m_title; }
    QString hint() const { return m_hint; }

    // The tap: opens the dialog; a choice becomes the value and is reported by `picked`.
    Q_INVOKABLE void open();

signals:
    void labelChanged();
    // A choice, also when it is the value the field already had.
    void picked(const QString &value);

private:
    QCoro::Task<> pick();

    AppShell &m_shell;
    QString m_title;
    QString m_hint;
    std::optional<QString> m_value;
    QList<SearchPickOption> m_options;
    RequestSlot m_pickSlot;
};
