#pragma once
// "Chọn chi nhánh": the report centre's branches, on copies of its all-branches flag and chosen ids.
// Ticking "Tất cả chi nhánh" ticks (and locks) every branch; unticking it leaves the ids as they were.
// "Áp dụng" answers {all, ids}: every branch id when all is set, else the ticked ids (in the order they
// were ticked), or [default branch id] when none is ticked.
#include "models/management_models.h"
#include "ui/dialog_host.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class ReportBranchDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(bool allChecked READ allChecked NOTIFY choiceChanged)
    // {id, name, code, checked, enabled}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY choiceChanged)
public:
    static constexpr QLatin1String kKey{"reports/branches"};

    ReportBranchDialogState(QList<ReportBranch> branches, QString defaultBranchId, bool all, QStringList ids,
                            QObject *parent = nullptr);
    // Answers {"all": bool, "ids": QStringList}.
    static DialogRequest<QVariantMap> request(QList<ReportBranch> branches, QString defaultBranchId, bool all,
                                              QStringList ids);

    bool allChecked() const { return m_all; }
    QVariantList rows() const;
    QStringList ids() const { return m_ids; }

    Q_INVOKABLE void setAll(bool checked);
    Q_INVOKABLE void setBranch(const QString &id, bool checked);
    void confirm() override;

signals:
    void choiceChanged();

private:
    QList<ReportBranch> m_branches;
    QString m_defaultBranchId;
    bool m_all;
    QStringList m_ids;
};
