#pragma once
// The transfer and internal-use form's line table: one row per line of the form, read from the line
// when its row is drawn, so that a file of thousands of lines costs only the rows on screen and
// lands as one insertion. The form owns the lines and tells this model each change.
//
// A file's lines may stay hidden and be shown a few at a time (showMore): each row the table makes
// costs the UI thread milliseconds, so a screen of them is made over several frames. Hidden lines are
// the tail of the form's; row numbers are the form's line numbers.
#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

class KvDocLine;

class WarehouseDocLineListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the transfer form's state")
public:
    enum Role {
        CodeRole = Qt::UserRole + 1,
        NameRole,
        UnitRole,
        StockTextRole,
        QtyRole,  // the line's quantity input (KvEditableText)
        OverRole, // the line takes more than the source holds (in base units)
    };
    Q_ENUM(Role)

    explicit WarehouseDocLineListModel(const std::vector<std::unique_ptr<KvDocLine>> &lines, QObject *parent = nullptr)
        : QAbstractListModel(parent), m_lines(lines)
    {
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The form's lines from `m_rows` on are new: one insertion for all of them.
    void appended();
    // The form's lines not shown yet; up to `rows` more of them shown.
    int hiddenCount() const { return int(m_lines.size()) - m_rows; }
    void showMore(int rows);
    // Called before the form erases line `row`, then removed() after.
    void removing(int row);
    void removed();
    // Quantities changed: the over-stock flags of every row.
    void quantitiesChanged();

private:
    const std::vector<std::unique_ptr<KvDocLine>> &m_lines;
    int m_rows = 0; // the first lines of the form, the ones the views know
    bool m_removingShown = false;
};
