#pragma once
// Choosing one entry of a long list (menu items, SKUs, suppliers) by typing part of its name. An
// option's value is what the caller gets back (it may be empty: a "none" entry); its label is shown.
#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

struct SearchPickOption {
    QString value;
    QString label;
    bool operator==(const SearchPickOption &) const = default;
};

// The chosen option: the first whose value is `current`; none when `current` is none or matches nothing.
std::optional<SearchPickOption> searchPickChosen(const QList<SearchPickOption> &options,
                                                 const std::optional<QString> &current);

// The rows of the pick dialog: the options whose label matches the query, in their order.
class SearchPickListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its dialog state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { LabelRole = Qt::UserRole + 1, ValueRole, CurrentRole };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }

    // `current` marks every row with that value (two options may share one).
    void replaceAll(QList<SearchPickOption> rows, std::optional<QString> current);
    const SearchPickOption &at(int row) const { return m_rows.at(row); }

signals:
    void countChanged();

private:
    QList<SearchPickOption> m_rows;
    std::optional<QString> m_current;
};
