/*
 * A list model whose content is swapped as a whole, never row by row; QML reads cells by role
 * name, and C++ can compare the current maps through rows() before deciding on a swap.
 */
#pragma once
// The cards of the promotion program list: one map of display-ready values per program.
#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class PromotionRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the promotions panel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit PromotionRowsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Resets the model even when the new rows equal the old ones.
    void replaceAll(QList<QVariantMap> rows);
    const QList<QVariantMap> &rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }

signals:
    void countChanged();

private:
    QList<QVariantMap> m_rows;
};
