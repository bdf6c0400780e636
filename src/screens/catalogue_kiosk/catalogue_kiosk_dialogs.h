#pragma once
// The catalogue kiosk's dialogs: the staff exit's password, the choice of a payment method, a notice
// with one button (staff are on their way, thanks for paying) and the shopper's customer.
#include "ui/dialog_host.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace CatalogueKioskKeys {
inline const QString kScreen = QStringLiteral("retail_catalogue");
inline const QString kExitDialog = QStringLiteral("retail_catalogue/exit");
inline const QString kMethodDialog = QStringLiteral("retail_catalogue/method");
inline const QString kNoticeDialog = QStringLiteral("retail_catalogue/notice");
inline const QString kCustomerDialog = QStringLiteral("retail_catalogue/customer");
} // namespace CatalogueKioskKeys

// "Thoát màn hình khách": the staff password, hidden; ends with what the field holds.
class CatalogueExitDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
public:
    using DialogState::DialogState;
    static DialogRequest<QString> request();

    Q_INVOKABLE void editPin(const QString &text) { m_pin = text; }
    void confirm() override;

private:
    QString m_pin;
};

// "Chọn hình thức thanh toán": one row per offered method, in order; ends with the chosen key.
class CatalogueMethodDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    // Maps of key, label and icon ("" for none).
    Q_PROPERTY(QVariantList rows READ rows CONSTANT)
public:
    explicit CatalogueMethodDialogState(QStringList keys, QObject *parent = nullptr);
    static DialogRequest<QString> request(QStringList keys);

    QVariantList rows() const { return m_rows; }
    Q_INVOKABLE void choose(const QString &key) { finish(key); }

private:
    QVariantList m_rows;
};

// A notice with one button that closes it.
class CatalogueNoticeDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString buttonLabel READ buttonLabel CONSTANT)
    Q_PROPERTY(bool success READ success CONSTANT)
public:
    CatalogueNoticeDialogState(QString title, QString message, QString buttonLabel, bool success,
                               QObject *parent = nullptr);
    static DialogRequest<bool> request(QString title, QString message, QString buttonLabel, bool success = false);

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    QString buttonLabel() const { return m_buttonLabel; }
    bool success() const { return m_success; }

private:
    QString m_title;
    QString m_message;
    QString m_buttonLabel;
    bool m_success;
};

// The shopper's customer: a phone number (found exactly) and, when the number is new, a name for a new
// customer; nothing else of a customer is asked or shown. Ends with {"phone", "name"} (the name ""
// for a search), or {"none": true} for "Bán cho người tiêu dùng".
class CatalogueCustomerDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString phone READ phone NOTIFY editedChanged)
    Q_PROPERTY(QString name READ name NOTIFY editedChanged)
    // The number was looked up and is new: the name field shows, the button creates.
    Q_PROPERTY(bool askName READ askName CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
public:
    CatalogueCustomerDialogState(QString phone, bool askName, QString message, QObject *parent = nullptr);
    static DialogRequest<QVariantMap> request(QString phone = {}, bool askName = false, QString message = {});

    QString phone() const { return m_phone; }
    QString name() const { return m_name; }
    bool askName() const { return m_askName; }
    QString message() const { return m_message; }

    Q_INVOKABLE void editPhone(const QString &text);
    Q_INVOKABLE void editName(const QString &text);
    Q_INVOKABLE void chooseNone();
    void confirm() override;

signals:
    void editedChanged();

private:
    QString m_phone;
    QString m_name;
    bool m_askName;
    QString m_message;
};
