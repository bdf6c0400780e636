#pragma once
// The return of goods from one paid retail bill: the lines that can still be returned, a quantity per
// line, back into stock or written off for stock items, a reason and a refund method. A refusal for
// lack of authority asks for a manager PIN, gets a one-time approval and posts again with it. Ends with
// true once the return is recorded, false on "Hủy", nothing when closed another way. One submission
// at a time; every attempt from one dialog carries the same idempotency key.
//
//     auto asked = showReturnDialog(m_shell, m_api.retail(), orderId, billLines, lockedBillPin);
//     const std::optional<bool> returned = co_await asked;
//     if (!ticket || !returned || !*returned) co_return;
//     reload();
#include "services/save_guard.h"
#include "return_rules.h"
#include "ui/dialog_host.h"
#include "ui/load_status.h"
#include "ui/request_slot.h"

#include <QAbstractListModel>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppShell;
class ApiServiceRetailApi;

class ReturnLineListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its dialog state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        SummaryRole, // "Đã bán 3 · Đã trả 2 · Còn 1 · 25.000đ"
        QuantityRole,
        CanDecreaseRole,
        CanIncreaseRole,
        HasStockItemRole,
        DamagedRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }

    void replaceAll(QList<ReturnLine> rows);
    void updateRow(int row, const ReturnLine &line);
    void refreshTexts();
    const QList<ReturnLine> &rows() const { return m_rows; }

signals:
    void countChanged();

private:
    QList<ReturnLine> m_rows;
};

class ReturnDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(LoadStatus::Value status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(ReturnLineListModel *lines READ lines CONSTANT)
    Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY reasonChanged)
    // "original", "cash", "bank" or "card".
    Q_PROPERTY(QString refundMethod READ refundMethod WRITE setRefundMethod NOTIFY refundMethodChanged)
    // [{value, label}] of the drop-down, labels in the current language.
    Q_PROPERTY(QVariantList refundMethods READ refundMethods NOTIFY textsChanged)
    Q_PROPERTY(int refundMethodIndex READ refundMethodIndex NOTIFY refundMethodChanged)
    Q_PROPERTY(QString refundTotalText READ refundTotalText NOTIFY refundTotalChanged)
    // "Trả hàng <total>".
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY refundTotalChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY canConfirmChanged)
public:
    static constexpr QLatin1String kKey{"sales/return"};

    // `billLines`: the bill's lines as the sales history holds them. `securityPin`: the manager PIN the
    // history asked for a bill of a closed shift, "" when none. Starts loading the earlier returns.
    ReturnDialogState(ApiServiceRetailApi &api, AppShell &shell, QString orderId, Json billLines,
                      QString securityPin = {}, QObject *parent = nullptr);
    static DialogRequest<bool> request(ApiServiceRetailApi &api, AppShell &shell, QString orderId, Json billLines,
                                       QString securityPin = {});

    LoadStatus::Value status() const { return m_status; }
    QString errorText() const { return m_error; }
    ReturnLineListModel *lines() { return &m_lines; }
    QString reason() const { return m_reason; }
    void setReason(const QString &text);
    QString refundMethod() const { return m_refundMethod; }
    // Anything but the four methods sets "original".
    void setRefundMethod(const QString &method);
    QVariantList refundMethods() const;
    int refundMethodIndex() const;
    qint64 refundTotal() const { return ReturnRules::refundTotal(m_lines.rows()); }
    QString refundTotalText() const { return ReturnRules::money(refundTotal()); }
    QString confirmText() const;
    bool submitting() const { return m_submitting; }
    bool canConfirm() const;
    // The key the last send carried: the same for a retry of the same rows and for the resend after an
    // approval; a new one when the rows change ("" before the first send).
    QString idempotencyKey() const { return m_key.current(); }

    // "Thử lại": loads the earlier returns again.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void decrease(int row);
    Q_INVOKABLE void increase(int row);
    // "restock" or "damaged", for a line with a stock item.
    Q_INVOKABLE void setDisposition(int row, const QString &disposition);
    // "Trả hàng": posts the return.
    void confirm() override;
    // "Hủy": ends with false (not while a submission runs).
    Q_INVOKABLE void decline();

signals:
    void statusChanged();
    void errorTextChanged();
    void reasonChanged();
    void refundMethodChanged();
    void textsChanged();
    void refundTotalChanged();
    void submittingChanged();
    void canConfirmChanged();

private:
    QCoro::Task<> load();
    QCoro::Task<> submit();
    void setStatus(LoadStatus::Value status);
    void setError(const QString &error);
    void setSubmitting(bool submitting);
    void editLine(int row, const std::function<bool(ReturnLine &)> &change);

    ApiServiceRetailApi &m_api;
    AppShell &m_shell;
    const QString m_orderId;
    const Json m_billLines;
    const QString m_securityPin; // never logged, never shown
    RequestKey m_key{QStringLiteral("ret_")};
    // The key of a send whose reply never came: read back before other rows are sent.
    QString m_doubt;
    ReturnLineListModel m_lines;
    LoadStatus::Value m_status = LoadStatus::Loading;
    QString m_error;
    QString m_reason = QStringLiteral("Trả hàng / hoàn hàng");
    QString m_refundMethod = QStringLiteral("original");
    bool m_submitting = false;
    bool m_canConfirm = false;
    RequestSlot m_loadSlot;
    RequestSlot m_submitSlot;
};

// Shows the dialog: true when a return was recorded, false when the user cancelled, nothing when it
// was closed another way.
QCoro::Task<std::optional<bool>> showReturnDialog(AppShell &shell, ApiServiceRetailApi &api, QString orderId,
                                                  Json billLines, QString securityPin = {});
