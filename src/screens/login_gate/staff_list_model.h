#pragma once
// The staff tiles of the sign-in grid, in the server's order: the avatar's letter, the name and the
// role's label of each person shown.
#include "models/pos_models.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class StaffListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, InitialRole, RoleLabelRole };
    Q_ENUM(Role)

    explicit StaffListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }
    const User &at(int row) const { return m_rows.at(row); }

    // Resets the model only when the people differ from those shown.
    void replaceAll(const QList<User> &rows);

    // The avatar's letter: the first character (grapheme) of the name, else of the user name, in upper
    // case; "?" when both are empty.
    static QString initialOf(const User &user);

signals:
    void countChanged();

private:
    QList<User> m_rows;
};
