#pragma once
// The printers screen's cards, display-ready.
#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

struct PrinterRow {
    QString printerId;
    QString title;      // label, else name
    QString tag;        // BILL, TEM, RUNNER, BAR or the kitchen's
    QString target;     // where it is
    QString tone;       // "ok", "warn" or "error"
    QString statusText;
    bool ready = false; // the test print is offered
    bool operator==(const PrinterRow &) const = default;
};

class PrinterListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its screen's state")
public:
    enum Role { PrinterIdRole = Qt::UserRole + 1, TitleRole, TagRole, TargetRole, ToneRole, StatusTextRole, ReadyRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void replaceAll(QList<PrinterRow> rows);
    const QList<PrinterRow> &rows() const { return m_rows; }

private:
    QList<PrinterRow> m_rows;
};
