#pragma once
// "Tạo khu vực mới": one field for the new zone's name. "Tạo" and Enter end with the name trimmed ("" included;
// the caller stops there), "Hủy" with nothing.
#include "ui/dialog_host.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class ZoneNameDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
public:
    static constexpr QLatin1String kKey{"settings/zone-name"};

    explicit ZoneNameDialogState(QObject *parent = nullptr) : DialogState(parent) {}
    static DialogRequest<QString> request();

    QString name() const { return m_name; }
    Q_INVOKABLE void editName(const QString &name);
    void confirm() override { finish(m_name.trimmed()); }

signals:
    void nameChanged();

private:
    QString m_name;
};
