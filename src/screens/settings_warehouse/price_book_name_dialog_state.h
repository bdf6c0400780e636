#pragma once
// "Tạo bảng giá" / "Đổi tên bảng giá": one name field. Ends with the name trimmed ("" included), or
// nothing when cancelled.
#include "ui/dialog_host.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class PriceBookNameDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    // Vietnamese source texts; the view translates them.
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
public:
    static constexpr QLatin1String kKey{"settings/price-book-name"};

    PriceBookNameDialogState(QString title, QString name, QObject *parent = nullptr);
    static DialogRequest<QString> request(QString title, QString name);

    QString title() const { return m_title; }
    QString name() const { return m_name; }
    Q_INVOKABLE void editName(const QString &name);
    void confirm() override;

signals:
    void nameChanged();

private:
    QString m_title;
    QString m_name;
};
