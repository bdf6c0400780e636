/*
 * Runs one template save at a time: saveTemplate() raises the saving flag and launches the
 * coroutine, which awaits the writing, lowers the flag and turns the outcome into a toast.
 */
#include "kv_excel_empty_import_state.h"

#include "l10n.h"
#include "services/launch.h"
#include "ui/app_messenger.h"

KvExcelEmptyImportState::KvExcelEmptyImportState(ApiServiceWarehouseApi &warehouse, AppMessenger &messenger,
                                                 KvTemplateKind kind, KvSavePathAsk ask, QObject *parent)
    : QObject(parent), m_warehouse(warehouse), m_messenger(messenger), m_kind(kind),
      m_ask(ask ? std::move(ask) : kvSaveDialog())
{
}

void KvExcelEmptyImportState::saveTemplate()
{
    if (m_saving)
        return;
    setSaving(true);
    launch(doSaveTemplate());
}

QCoro::Task<> KvExcelEmptyImportState::doSaveTemplate()
{
    const auto ticket = m_saveSlot.begin(this);
    // The outcome is kept in locals, so after the await no member is touched until the ticket has
    // been checked.
    std::optional<QString> written;
    QString failure;
    try {
        auto saving = kvSaveTemplate(m_warehouse, m_kind, m_ask);
        written = co_await saving;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!ticket)
        co_return;
    setSaving(false);
    // A cancelled dialog leaves both failure and written empty, so it ends with no toast and no
    // signal.
    if (!failure.isEmpty()) {
        m_messenger.toast(failure, true);
    } else if (written) {
        m_messenger.toast(t(QStringLiteral("Đã lưu file mẫu vào %1")).arg(*written));
        emit templateSaved();
    }
}

void KvExcelEmptyImportState::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingTemplateChanged();
}
