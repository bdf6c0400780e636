#pragma once
// The state of the side sheet of the component gallery (scripts/shot frame/side-sheet): a staff form
// with its actions, or without any. Confirming ends it with true.
#include "ui/dialog_host.h"

#include <QtQml/qqmlregistration.h>

class SideSheetSampleState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(bool withActions READ withActions CONSTANT)
    Q_PROPERTY(double sheetWidth READ sheetWidth CONSTANT)
public:
    static constexpr QLatin1String kKey{"frame/side-sheet"};

    explicit SideSheetSampleState(bool withActions = true, double sheetWidth = 480, QObject *parent = nullptr)
        : DialogState(parent), m_withActions(withActions), m_sheetWidth(sheetWidth)
    {
    }
    static DialogRequest<bool> request(bool withActions = true, double sheetWidth = 480)
    {
        return {QString(kKey), [withActions, sheetWidth] { return new SideSheetSampleState(withActions, sheetWidth); }};
    }

    bool withActions() const { return m_withActions; }
    double sheetWidth() const { return m_sheetWidth; }

private:
    bool m_withActions;
    double m_sheetWidth;
};
