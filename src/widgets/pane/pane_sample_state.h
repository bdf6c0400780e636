#pragma once
// The resizable pane of the component gallery (scripts/shot pane/sample): idle, or with its handle
// active as under the pointer (pane/sample:active).
#include <QObject>
#include <QtQml/qqmlregistration.h>

class PaneSampleState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(bool handleActive READ handleActive CONSTANT)
public:
    explicit PaneSampleState(bool handleActive, QObject *parent = nullptr)
        : QObject(parent), m_handleActive(handleActive)
    {
    }
    bool handleActive() const { return m_handleActive; }

private:
    bool m_handleActive;
};
