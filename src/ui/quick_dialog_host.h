#pragma once
// The dialog host of the running application: each dialog's item is made from its registry entry with
// its state and placed on the overlay layer of the shell's view, above the pages.
#include "ui/dialog_host.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

class QQmlEngine;

class QuickDialogHost : public QObject, public DialogHost
{
    Q_OBJECT
public:
    explicit QuickDialogHost(QQmlEngine *engine, QObject *parent = nullptr);
    // Open dialogs close with nothing.
    ~QuickDialogHost() override;

    // The layer dialogs are placed on; until there is one, requests complete with nothing.
    void setLayer(QQuickItem *layer) { m_layer = layer; }
    QQuickItem *layer() const { return m_layer; }
    // Open dialogs, oldest first.
    QList<QQuickItem *> openDialogs() const;

protected:
    QCoro::Task<std::optional<QVariant>> show(QString key, std::function<DialogState *()> makeState) override;

private:
    QPointer<QQmlEngine> m_engine;
    QPointer<QQuickItem> m_layer;
    QList<QPointer<QQuickItem>> m_open;
};
