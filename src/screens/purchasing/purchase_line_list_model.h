#pragma once
// The purchase form's line table: one row per line of the form, read from the line when its row is
// drawn, so a file of thousands of lines costs only the rows on screen. The form owns the lines and
// tells this model each change.
//
// A file's lines may come in hidden and be shown a few at a time (showMore): each row the table
// makes costs the UI thread a few ms, so a screen of them is made over several frames. Hidden rows
// are the tail of the list; row numbers count every line, shown or not, as the form's do.
#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class KvDocLine;

class PurchaseLineListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the purchase form's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        CodeRole = Qt::UserRole + 1,
        NameRole,
        UnmatchedRole, // no item of the warehouse yet: "Khớp mã" instead of the code
        WarningRole,   // the file's warning for the row, "" when none
        UnitRole,
        UnitsRole, // the units the line can be counted in
        QtyRole,   // the line's inputs (KvEditableText)
        CostRole,
        LotRole,
        MfgRole,
        ExpRole,
        TotalRole, // quantity times cost, as money
    };
    Q_ENUM(Role)

    explicit PurchaseLineListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_shown; }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return m_shown; }
    int hiddenCount() const { return int(m_lines.size()) - m_shown; }

    void replaceAll(QList<const KvDocLine *> lines);
    // Shown at once, unless rows are still hidden: then after them.
    void append(QList<const KvDocLine *> lines);
    void appendHidden(QList<const KvDocLine *> lines);
    // Up to `rows` more of the hidden rows shown; whether any stay hidden.
    bool showMore(int rows);
    void remove(int row);
    // The line at `row` is another one now (matched to an item).
    void replace(int row, const KvDocLine *line);
    // Rows `first`..`last` changed in place: their delegates stay (a field being typed in keeps its focus).
    void updateRows(int first, int last, const QList<int> &roles = {});
    int indexOf(const KvDocLine *line) const { return int(m_lines.indexOf(line)); }

signals:
    void countChanged();

private:
    QList<const KvDocLine *> m_lines;
    int m_shown = 0; // the first rows of m_lines, the ones the views know
};
