#pragma once
// The kiosk menu page's lists (menu cards, favourites, cart lines, sent items): rows of display-ready
// values under the role names the model is made with, replaced whole on every change.
#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class SelfOrderRowListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the menu page's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit SelfOrderRowListModel(QList<QByteArray> roles, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<QVariantMap> &rows() const { return m_rows; }
    void replaceAll(QList<QVariantMap> rows);

signals:
    void countChanged();

private:
    QList<QByteArray> m_roles;
    QList<QVariantMap> m_rows;
};
