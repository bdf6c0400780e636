#pragma once
// The count fields of a cash count, one row per banknote value. Typed counts are kept by value, so a
// banknote that leaves the list and comes back finds its count again; only the listed values count.
#include "shift_rules.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QtQml/qqmlregistration.h>

class CashCountListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its dialog's state")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { DenominationRole = Qt::UserRole + 1, LabelRole, CountRole };

    explicit CashCountListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // New values start at "0"; the model resets only when the list differs.
    void setDenominations(const QList<qint64> &denominations);
    const QList<qint64> &denominations() const { return m_denominations; }

    // The user's edit of a row: reported through countEdited.
    Q_INVOKABLE void setCount(int row, const QString &text);
    // A field tapped while it holds exactly "0" is emptied; that is not an edit.
    Q_INVOKABLE void clearZero(int row);
    QString countText(qint64 denomination) const { return m_texts.value(denomination); }

    ShiftRules::CashCount cashCount() const;

signals:
    void countChanged();
    void countEdited(qint64 denomination);
    void totalsChanged();

private:
    QList<qint64> m_denominations;
    QHash<qint64, QString> m_texts;
};
