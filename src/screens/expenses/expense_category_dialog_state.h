#pragma once
// "Danh mục mới": one name field; "Tạo" gives the name trimmed, "Hủy" nothing.
#include "ui/dialog_host.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class ExpenseCategoryDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
public:
    static constexpr QLatin1String kKey{"expenses/category"};

    using DialogState::DialogState;
    static DialogRequest<QString> request();

    QString name() const { return m_name; }
    void setName(const QString &text);
    void confirm() override;

signals:
    void nameChanged();

private:
    QString m_name;
};
