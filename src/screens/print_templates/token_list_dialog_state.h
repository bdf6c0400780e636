#pragma once
// "Danh sách dữ liệu (token)": the tokens the server fills for the kind edited, group by group.
// Nothing is inserted from it; its one action closes it.
#include "ui/dialog_host.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class TokenListDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    // [{title (source text), line}]
    Q_PROPERTY(QVariantList groups READ groups CONSTANT)
public:
    static constexpr QLatin1String kKey{"print-templates/token-list"};

    explicit TokenListDialogState(QVariantList groups, QObject *parent = nullptr)
        : DialogState(parent), m_groups(std::move(groups))
    {
    }
    static DialogRequest<bool> request(QVariantList groups)
    {
        DialogRequest<bool> out;
        out.key = kKey;
        out.makeState = [groups]() -> DialogState * { return new TokenListDialogState(groups); };
        return out;
    }

    QVariantList groups() const { return m_groups; }

private:
    QVariantList m_groups;
};
