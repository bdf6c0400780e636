#pragma once
// The store's branches as the branches section lists them, in the server's order, display-ready.
#include "utils/json.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class SettingsBranchListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the branches panel's state")
public:
    enum Role {
        TitleRole = Qt::UserRole + 1, // name and code
        AddressRole,                  // "" for none
        FnbRole,
        RetailRole,
        KdsRole,
        OpenRole,                     // only true, 1 and "1" count as open
    };
    Q_ENUM(Role)

    explicit SettingsBranchListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void replaceAll(QList<Json> rows);
    // The branch map of a row; none out of range.
    std::optional<Json> branch(int row) const;

private:
    QList<Json> m_rows;
};
