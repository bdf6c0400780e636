#pragma once
// The table-service state, shared from the root for the whole run. Empty at construction; no server
// call is made until a screen asks.
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ApiService;

class PosProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the root")
public:
    explicit PosProvider(ApiService *api, QObject *parent = nullptr);
    ApiService *api() const;

signals:
    void changed();

private:
    QPointer<ApiService> m_api;
};
