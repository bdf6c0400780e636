/*
 * Turns one audit entry into the texts its dialog shows and passes a wish to decrypt on to the
 * tab. The tab's row state, when there is one, carries the decryption: its changed signal runs
 * rebuild, which derives the shown fields anew from the row and any decrypted text, then announces
 * them together.
 */
#include "audit_detail_dialog_state.h"

#include "audit_log_tab_state.h"
#include "l10n.h"
#include "ui/language.h"
#include "utils/json_read.h"

namespace R = ActivityLogRules;

AuditDetailDialogState::AuditDetailDialogState(AuditLogTabState *tab, R::Entry entry, QObject *parent)
    : DialogState(parent), m_tab(tab), m_entry(std::move(entry))
{
    // An entry with an empty key gets no row state, so it has no decryption to follow.
    if (m_tab)
        m_row = m_tab->rowState(m_entry.key());
    if (m_row)
        connect(m_row, &ActivityRowState::changed, this, &AuditDetailDialogState::rebuild);
    onLanguageChanged(this, [this] { rebuild(); });
    rebuild();
}

DialogRequest<bool> AuditDetailDialogState::request(AuditLogTabState *tab, R::Entry entry)
{
    QPointer<AuditLogTabState> owner(tab);
    return {QString(kKey), [owner, entry]() -> DialogState * { return new AuditDetailDialogState(owner, entry); }};
}

bool AuditDetailDialogState::decrypting() const { return m_row && (m_row->decrypting || m_row->asking); }

void AuditDetailDialogState::decrypt()
{
    if (m_tab && !decrypting())
        m_tab->decrypt(m_entry.key());
}

void AuditDetailDialogState::rebuild()
{
    const Json &row = *m_entry.row;
    const bool decrypted = m_row && m_row->decrypted;
    // Decrypted text wins over the entry's own detail, which stays as the server sent it.
    const QString text = decrypted ? *m_row->decrypted : R::textOf(at(row, "detail"));
    m_encrypted = R::isEncrypted(at(row, "detail")) && !decrypted;
    // An empty object stands in while encrypted, so ciphertext reaches neither title nor lines.
    const Json detail = m_encrypted ? Json::object() : R::detailMap(text);
    m_title = R::summaryFor(R::textOf(at(row, "action")), detail, R::textOf(at(row, "actor"))).title;
    m_lines.clear();
    for (const R::Line &line : R::auditDetailLines(detail))
        m_lines.append(QVariantMap{{QStringLiteral("label"), line.label}, {QStringLiteral("value"), line.value}});
    m_stack = m_encrypted ? QString() : R::auditStack(detail);
    m_emptyText = !m_encrypted && m_lines.isEmpty() ? t(QStringLiteral("Không có chi tiết bổ sung")) : QString();
    emit contentChanged();
}
