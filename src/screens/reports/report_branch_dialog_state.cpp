/*
 * Holds the branch choice of a report while its dialog is open. The request copies the caller's
 * branches and selection into a new state, the two setters change those copies and signal the view
 * to read the rows again, and confirm hands the result to the dialog's finish. Nothing here writes
 * back to the caller, which applies the answer itself.
 */
#include "report_branch_dialog_state.h"

ReportBranchDialogState::ReportBranchDialogState(QList<ReportBranch> branches, QString defaultBranchId, bool all,
                                                 QStringList ids, QObject *parent)
    : DialogState(parent), m_branches(std::move(branches)), m_defaultBranchId(std::move(defaultBranchId)), m_all(all),
      m_ids(std::move(ids))
{
}

DialogRequest<QVariantMap> ReportBranchDialogState::request(QList<ReportBranch> branches, QString defaultBranchId,
                                                            bool all, QStringList ids)
{
    DialogRequest<QVariantMap> out;
    out.key = kKey;
    // The lambda captures copies, so the state can be built after the caller's own lists have
    // changed or gone.
    out.makeState = [branches, defaultBranchId, all, ids]() -> DialogState * {
        return new ReportBranchDialogState(branches, defaultBranchId, all, ids);
    };
    return out;
}

QVariantList ReportBranchDialogState::rows() const
{
    QVariantList out;
    for (const ReportBranch &b : m_branches) {
        out.append(QVariantMap{{QStringLiteral("id"), b.id},
                               {QStringLiteral("name"), b.name},
                               {QStringLiteral("code"), b.code},
                               {QStringLiteral("checked"), m_all || m_ids.contains(b.id)},
                               {QStringLiteral("enabled"), !m_all}});
    }
    return out;
}

void ReportBranchDialogState::setAll(bool checked)
{
    if (checked == m_all)
        return;
    m_all = checked;
    // Ids already ticked keep their place and missing ones are appended: with branches sala and q1
    // and only q1 ticked, the ids become q1, sala, and both stay ticked once "all" is unticked.
    if (checked) {
        for (const ReportBranch &b : m_branches) {
            if (!m_ids.contains(b.id))
                m_ids.append(b.id);
        }
    }
    emit choiceChanged();
}

void ReportBranchDialogState::setBranch(const QString &id, bool checked)
{
    if (m_all)
        return;
    // Ticking an id already in the list falls to the last branch: no duplicate and no signal.
    if (checked && !m_ids.contains(id))
        m_ids.append(id);
    else if (!checked)
        m_ids.removeAll(id);
    else
        return;
    emit choiceChanged();
}

void ReportBranchDialogState::confirm()
{
    QStringList ids;
    if (m_all) {
        for (const ReportBranch &b : m_branches)
            ids.append(b.id);
    } else {
        ids = m_ids.isEmpty() ? QStringList{m_defaultBranchId} : m_ids;
    }
    finish(QVariantMap{{QStringLiteral("all"), m_all}, {QStringLiteral("ids"), ids}});
}
