#pragma once
// The two small questions of the count form: the paste dialog, which gives the pasted table's text
// (nothing when cancelled or blank), and the question before leaving unsaved counts, which gives
// "discard" or "save" (nothing: stay).
#include "models/kv_doc_line.h"
#include "ui/dialog_host.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class WarehouseStocktakePasteDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(KvEditableText *text READ text CONSTANT)
public:
    static constexpr QLatin1String kKey{"warehouse/stocktake-paste"};
    using DialogState::DialogState;
    static DialogRequest<QString> request();

    KvEditableText *text() { return &m_text; }
    // "Nhập vào phiếu": the text, or nothing when it is blank.
    Q_INVOKABLE void confirm() override;

private:
    KvEditableText m_text;
};

class WarehouseStocktakeLeaveDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
public:
    static constexpr QLatin1String kKey{"warehouse/stocktake-leave"};
    using DialogState::DialogState;
    static DialogRequest<QString> request();

    Q_INVOKABLE void discard() { finish(QStringLiteral("discard")); }
    Q_INVOKABLE void saveAndLeave() { finish(QStringLiteral("save")); }
};
