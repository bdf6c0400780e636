#pragma once
// The printers screen's job lines, display-ready.
#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

struct PrintJobRow {
    QString jobId;
    QString title;       // the type's label
    QString subtitle;    // printer, and the creation time
    QString statusLabel;
    QString statusTone;  // "amber", "accent", "green", "red" or "grey"
    bool canReprint = true; // the user may run the job again (a drawer job needs the drawer right)
    bool operator==(const PrintJobRow &) const = default;
};

class PrintJobListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its screen's state")
public:
    enum Role { JobIdRole = Qt::UserRole + 1, TitleRole, SubtitleRole, StatusLabelRole, StatusToneRole, CanReprintRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void replaceAll(QList<PrintJobRow> rows);
    const QList<PrintJobRow> &rows() const { return m_rows; }

private:
    QList<PrintJobRow> m_rows;
};
