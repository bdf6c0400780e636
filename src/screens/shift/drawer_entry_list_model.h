#pragma once
// The cash drawer entries of the open shift as the shift dialog lists them, and the payouts that a
// reimbursement may settle, with the ones chosen.
#include "utils/json.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class DrawerEntryListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the shift dialog's state")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { ExpenseRole = Qt::UserRole + 1, TitleRole, DetailRole, MetaRole };

    explicit DrawerEntryListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The object elements of the drawer reply's "entries", in order.
    void replaceAll(const QList<Json> &entries);
    const QList<Json> &entries() const { return m_entries; }

signals:
    void countChanged();

private:
    QList<Json> m_entries;
};

class ReimbursableListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the reimbursement dialog's state")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, WhenRole, OutstandingRole, ChosenRole };

    explicit ReimbursableListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void replaceAll(const QList<Json> &payouts);
    const QList<Json> &payouts() const { return m_payouts; }
    // Ids in the order they were chosen.
    void setChosen(const QStringList &ids);
    QString idAt(int row) const;

signals:
    void countChanged();

private:
    QList<Json> m_payouts;
    QStringList m_chosen;
};
