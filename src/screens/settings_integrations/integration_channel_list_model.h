#pragma once
// The channel list of the integrations panel: one row per catalogue entry, in catalogue order.
#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

struct IntegrationChannelRow {
    QString key;
    QString name; // translated
    QString emoji;
    QString logo; // a qrc URL, empty when the bundle has no image
    bool connected = false;
    bool selected = false;
    bool operator==(const IntegrationChannelRow &) const = default;
};

class IntegrationChannelListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the integrations panel")
public:
    enum Role { KeyRole = Qt::UserRole + 1, NameRole, EmojiRole, LogoRole, ConnectedRole, SelectedRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Same keys in the same order: only the rows that changed are told.
    void replaceAll(QList<IntegrationChannelRow> rows);
    const QList<IntegrationChannelRow> &rows() const { return m_rows; }

private:
    QList<IntegrationChannelRow> m_rows;
};
