#pragma once
// The rules of the document kit's views that are more than layout: the colour of a document's
// status, the widths of table header cells, the time the meta panel shows.
#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Completed statuses green, "confirmed" the accent, "cancelled" red, every other one (a document not
// completed yet) muted.
QColor kvStatusColor(const QString &status);

// Widths of a header row's cells in `available`: a cell with a width (>= 0) is that wide, the others
// share what is left in proportion to their flex, a flex of 0 or less counting as 1.
QList<double> kvHeaderCellWidths(const QList<double> &widths, const QList<int> &flexes, double available);

class KvKit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE static QColor statusColor(const QString &status) { return kvStatusColor(status); }
    Q_INVOKABLE static QList<double> headerCellWidths(const QList<double> &widths, const QList<int> &flexes,
                                                      double available)
    {
        return kvHeaderCellWidths(widths, flexes, available);
    }
    // A server time stamp as the store's date and time (kvDateTime).
    Q_INVOKABLE static QString dateTimeText(const QString &text);
    // The local date and time now, as the meta panel shows it (taken when the panel is built).
    Q_INVOKABLE static QString nowText();
};
