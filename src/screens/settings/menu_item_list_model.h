#pragma once
// The rows of the menu panel's list: the listed items in the server's order, each with what its row
// shows and whether an action of it is in flight.
#include "models/management_models.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QtQml/qqmlregistration.h>

struct MenuItemRow {
    AdminMenuItem item;
    QString categoryName; // "" when the category is unknown
    QString stationName;
    QString imageUrl;     // "" for no picture
    bool busy = false;
};

class MenuItemListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the menu panel's state")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        ItemIdRole = Qt::UserRole + 1,
        NameRole,
        ImageUrlRole,
        HiddenRole,
        OffScheduleRole,
        // Category (and " · " when there is one), price, " · ", station.
        DetailRole,
        // The code, "—" when empty.
        CodeRole,
        UpdatedAtRole,
        AvailableRole,
        DineInRole,
        TakeawayRole,
        BusyRole,
    };

    explicit MenuItemListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void replaceAll(QList<MenuItemRow> rows);
    // The busy mark of the row of this item, if listed.
    void setBusy(const QString &itemId, bool busy);
    const QList<MenuItemRow> &rows() const { return m_rows; }

signals:
    void countChanged();

private:
    QList<MenuItemRow> m_rows;
};
