#pragma once
// The chooser of an OS printer field's arrow: the printers the agents report, one row each (its name,
// then its computer and whether it is ready or offline). Ends with the chosen printer's name.
#include "ui/dialog_host.h"
#include "utils/json.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class PrinterEditorChooserDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString title READ title CONSTANT)
    // [{name, detail, offline}]
    Q_PROPERTY(QVariantList rows READ rows CONSTANT)
public:
    static constexpr QLatin1String kKey{"settings/printer-chooser"};

    explicit PrinterEditorChooserDialogState(const Json &systemPrinters, QObject *parent = nullptr);
    static DialogRequest<QString> request(Json systemPrinters);

    QString title() const { return m_title; }
    QVariantList rows() const { return m_rows; }
    Q_INVOKABLE void choose(int row);

private:
    QString m_title;
    QVariantList m_rows;
};
