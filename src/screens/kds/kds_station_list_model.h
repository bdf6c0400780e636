#pragma once
// The station bar: the five stations in order, each with its counts of tickets still to be made
// and of late ones, recounted at every tick.
#include "kds_rules.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QtQml/qqmlregistration.h>

class KdsStationListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the kitchen board's state")
public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        LabelRole,
        SelectedRole,
        ActiveCountRole,
        LateCountRole,
        LateTextRole, // "2 trễ", "" when none is late
    };
    Q_ENUM(Role)

    explicit KdsStationListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    KdsRules::Counts countsOf(const QString &key) const;
    // Recounts over these tickets at `now`; rows whose counts moved report it.
    void recount(const QList<KdsTicket> &tickets, const QDateTime &now);
    void setSelected(const QString &key);
    void refreshTexts();

private:
    struct Row
    {
        KdsRules::Station station;
        KdsRules::Counts counts;
    };
    QList<Row> m_rows;
    QString m_selected = QStringLiteral("all");
};
