#pragma once
// The rows of one list of the notification settings (events, matrix rows, staff tiles), each a map
// of display-ready values under fixed role names. A refresh that keeps the same rows in the same
// order changes only the rows whose values changed, so open drop-downs and the scroll position stay.
#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class NotificationRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the notification settings panel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    // `roles`: the role names, in lowerCamel; `idRole`: the one that tells rows apart.
    NotificationRowsModel(QStringList roles, QString idRole, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void replaceAll(QList<QVariantMap> rows);
    const QList<QVariantMap> &rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    // The value of `role` in row `row`; invalid out of range.
    QVariant value(int row, const QString &role) const;

signals:
    void countChanged();

private:
    QStringList m_roles;
    QString m_idRole;
    QList<QVariantMap> m_rows;
};
