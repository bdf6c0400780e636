#pragma once
// The bills of the sales history as loaded so far, page after page, as the server sent them; one of
// them may be the selected one.
#include "utils/json.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class SalesHistoryListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sales history's state")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        BillIdRole = Qt::UserRole + 1,
        NumberRole,
        TotalRole,
        ChannelRole,
        DateRole,
        ItemsLineRole,
        BadgesRole,
        SelectedRole,
    };

    explicit SalesHistoryListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void replaceAll(const QList<Json> &rows);
    void append(const QList<Json> &rows);
    const QList<Json> &rows() const { return m_rows; }
    // Marks the row with this id (the first such row) as selected; "" marks none.
    void setSelectedId(const QString &id);
    // The language changed: every row's texts again.
    void refreshTexts();

signals:
    void countChanged();

private:
    QList<Json> m_rows;
    QString m_selectedId;
};
