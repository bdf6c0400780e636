#pragma once
// The staff accounts of the panel, in the server's order, display-ready.
#include "utils/json.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class StaffUserListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the staff panel's state")
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        UsernameRole,   // "@lan"
        LetterRole,     // the avatar's letter
        AvatarUrlRole,  // "" for none
        RoleLabelRole,
        ActiveRole,
        CustomizedRole,
        DeletableRole,  // every account but the owner's
    };
    Q_ENUM(Role)

    explicit StaffUserListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // `roles`: the store's roles, whose labels name the roles it made.
    void replaceAll(QList<Json> rows, QString baseUrl, QList<Json> roles = {});
    // The account map of a row; none out of range.
    std::optional<Json> account(int row) const;
    const QList<Json> &rows() const { return m_rows; }

private:
    QList<Json> m_rows;
    QString m_baseUrl;
    QList<Json> m_roles;
};
