#pragma once
// The placeholder of a document form without lines: its template link saves the template of the
// form's kind where the user chooses and confirms it; its button is the form's own import.
#include "kv_excel.h"
#include "ui/request_slot.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class AppMessenger;

class KvExcelEmptyImportState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the form that shows it")
    Q_PROPERTY(bool savingTemplate READ savingTemplate NOTIFY savingTemplateChanged)
public:
    // `ask`: where to save; the system's save dialog when none is given.
    KvExcelEmptyImportState(ApiServiceWarehouseApi &warehouse, AppMessenger &messenger, KvTemplateKind kind,
                            KvSavePathAsk ask = {}, QObject *parent = nullptr);

    bool savingTemplate() const { return m_saving; }
    // The template link; a second press while the first runs does nothing.
    Q_INVOKABLE void saveTemplate();

signals:
    void savingTemplateChanged();
    void templateSaved();

private:
    QCoro::Task<> doSaveTemplate();
    void setSaving(bool saving);

    ApiServiceWarehouseApi &m_warehouse;
    AppMessenger &m_messenger;
    KvTemplateKind m_kind;
    KvSavePathAsk m_ask;
    RequestSlot m_saveSlot;
    bool m_saving = false;
};
