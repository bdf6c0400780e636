#pragma once
// The tickets the board shows, in board order. Texts and colours that depend on the time are read
// at the model's clock; a tick refreshes only those roles.
#include "models/kds_models.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QtQml/qqmlregistration.h>

class KdsTicketListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the kitchen board's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        TicketIdRole = Qt::UserRole + 1,
        OrderLabelRole,    // "#3F9A2"
        TableLabelRole,    // "Trong nhà / A2", "—" when none
        TableZoneRole,     // "Trong nhà / ": what may be cut when the card is narrow
        TableCodeRole,     // "A2" (the whole label when it does not end with the code): always shown
        QtyTextRole,       // "2× "
        NameRole,
        CancelledRole,     // shows the "cancelled" badge
        ModsTextRole,      // "+ Size L, Trân châu", "" when none
        NoteRole,
        SlaTextRole,       // "⏱ SLA 12′"
        TimerTextRole,     // "12:30", "⚠ 15:02" when late
        LateRole,
        ProgressRole,      // 0..1
        ProgressColorRole,
        BorderColorRole,
        BorderWidthRole,
        CardColorRole,
        ActionRole,        // the status the button sends, "dismiss", or "" for no button
        ActionLabelRole,
        ActionColorRole,
        ActionTextColorRole,
    };
    Q_ENUM(Role)

    explicit KdsTicketListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }
    const QList<KdsTicket> &rows() const { return m_rows; }

    void replaceAll(const QList<KdsTicket> &rows, const QDateTime &now);
    // The clock moved on: timers, lateness and bars.
    void setNow(const QDateTime &now);
    // The language changed: every text.
    void refreshTexts();

signals:
    void countChanged();

private:
    QList<KdsTicket> m_rows;
    QDateTime m_now;
};
