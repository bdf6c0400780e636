#pragma once
// The launcher's module groups in display order: each row a group's key, its upper-case title and its
// tiles (a short list of {key, label, icon}).
#include "services/module_launcher.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

class LauncherGroupListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the launcher")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { KeyRole = Qt::UserRole + 1, TitleRole, TilesRole };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void replaceAll(QList<LauncherGroup> groups);
    const QList<LauncherGroup> &groups() const { return m_groups; }

signals:
    void countChanged();

private:
    QList<LauncherGroup> m_groups;
};
