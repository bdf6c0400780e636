#pragma once
// The buttons of the page shown in the picture-book editor, in document order: what the page preview
// draws (position in the page box, turn, fill, faded or not) and what the list beside it reads.
#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

struct BookHotspotRow {
    QString id;
    // The list's line: name, "  ·  x ", x with one decimal, "% y ", y with one decimal, "%".
    QString rowText;
    // Percent of the page box, clamped to 0 .. 100: where the pill's anchor is drawn.
    double drawnX = 50;
    double drawnY = 50;
    // Degrees, clockwise.
    double angle = 0;
    QColor color;
    bool shown = true;
    bool selected = false;
    bool operator==(const BookHotspotRow &) const = default;
};

class BookHotspotListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the picture-book editor's state")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        HotspotIdRole = Qt::UserRole + 1,
        RowTextRole,
        DrawnXRole,
        DrawnYRole,
        AngleRole,
        FillRole,
        ShownRole,
        SelectedRole,
    };

    explicit BookHotspotListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Rows whose ids are the same as before change in place, so the pills keep their items.
    void replaceAll(QList<BookHotspotRow> rows);
    const QList<BookHotspotRow> &rows() const { return m_rows; }

signals:
    void countChanged();

private:
    QList<BookHotspotRow> m_rows;
};
