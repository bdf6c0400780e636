#pragma once
// Labels of online orders. The three marketplaces that issue their own waybill ("shopee", "lazada",
// "tiktokshop", exactly so) get it downloaded through the server as a PDF and opened with the
// machine's viewer; every other order gets the store's own shipping label, printed by the server after
// staff choose its size and number of copies in a small dialog. A print goes through the order list's
// label key (OnlineOrderWrites): "In" pressed again after a lost reply, or in the dialog opened again
// for the same order, repeats that very print under its key, so the server never prints it twice; a
// second press for a waybill still being fetched does nothing.
#include "ui/dialog_host.h"
#include "ui/dialog_state.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>

class AppMessenger;
class AppShell;
class OnlineOrderWrites;

// "waybill-" + provider + "-" + code + ".pdf", each part a plain file name: path separators and
// characters Windows refuses become "_", so the file stays in its folder.
QString onlineWaybillFileName(const QString &provider, const QString &code);

// The one way an online order's label is printed. Never fails towards the caller: every failure ends
// in an error toast, shown only while `caller` is still alive (the download, the file and its opening
// still happen).
QCoro::Task<> printOrderLabel(std::shared_ptr<OnlineOrderWrites> writes, AppShell &shell, Json order,
                              QPointer<QObject> caller);

class OnlineOrdersLabelDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString sizeHeading READ sizeHeading NOTIFY textsChanged)
    Q_PROPERTY(QString copiesHeading READ copiesHeading NOTIFY textsChanged)
    Q_PROPERTY(QString closeLabel READ closeLabel NOTIFY textsChanged)
    Q_PROPERTY(QString printLabel READ printLabel NOTIFY textsChanged)
    // {value, label, selected} per size, "100x150" first.
    Q_PROPERTY(QVariantList sizes READ sizes NOTIFY choiceChanged)
    Q_PROPERTY(QString size READ size NOTIFY choiceChanged)
    Q_PROPERTY(int copies READ copies NOTIFY choiceChanged)
    Q_PROPERTY(bool canLess READ canLess NOTIFY choiceChanged)
    Q_PROPERTY(bool canMore READ canMore NOTIFY choiceChanged)
    // The print request is on its way: "In" waits for it, so one press prints once.
    Q_PROPERTY(bool printing READ printing NOTIFY printingChanged)
public:
    static constexpr QLatin1String kKey{"online/orders-label"};
    static constexpr int kMaxCopies = 5;

    // `messenger` null: failures are not shown (a dialog without its window).
    OnlineOrdersLabelDialogState(std::shared_ptr<OnlineOrderWrites> writes, AppMessenger *messenger, QString orderId,
                                 QObject *parent = nullptr);
    // Ends with what was printed, in words, once the server took the print; nothing when closed.
    static DialogRequest<QString> request(std::shared_ptr<OnlineOrderWrites> writes, AppMessenger &messenger,
                                          QString orderId);

    QString title() const;
    QString sizeHeading() const;
    QString copiesHeading() const;
    QString closeLabel() const;
    QString printLabel() const;
    QVariantList sizes() const;
    QString size() const { return m_size; }
    int copies() const { return m_copies; }
    bool canLess() const { return m_copies > 1; }
    bool canMore() const { return m_copies < kMaxCopies; }
    bool printing() const { return m_printing; }

    Q_INVOKABLE void chooseSize(const QString &size);
    Q_INVOKABLE void less();
    Q_INVOKABLE void more();
    // "In": sends the print; the dialog closes on success and stays with its choices on a failure.
    Q_INVOKABLE void print();
    void confirm() override { print(); }

signals:
    void textsChanged();
    void choiceChanged();
    void printingChanged();

private:
    QCoro::Task<> send();

    std::shared_ptr<OnlineOrderWrites> m_writes;
    QPointer<AppMessenger> m_messenger;
    QString m_orderId;
    QString m_size = QStringLiteral("100x150");
    int m_copies = 1;
    bool m_printing = false;
    RequestSlot m_printSlot;
};
