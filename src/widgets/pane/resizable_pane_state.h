#pragma once
// The width of a side pane that the user drags wider or narrower (the bill pane, the retail cart),
// remembered per pane id in the preferences file under "cart_width_<id>". The width in use is the
// stored one, or the initial one until a width is stored, kept between the minimum and a ceiling that
// leaves the neighbouring content at least 360.
#include "ui/request_slot.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class LocalStore;

class ResizablePaneState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // "fnb" for the table-service bill pane, "retail" for the retail cart.
    Q_PROPERTY(QString paneId READ paneId WRITE setPaneId NOTIFY paneIdChanged)
    Q_PROPERTY(double minimumWidth READ minimumWidth WRITE setMinimumWidth NOTIFY widthChanged)
    Q_PROPERTY(double maximumWidth READ maximumWidth WRITE setMaximumWidth NOTIFY widthChanged)
    Q_PROPERTY(double initialWidth READ initialWidth WRITE setInitialWidth NOTIFY widthChanged)
    // The width of the layout holding the pane and its neighbour.
    Q_PROPERTY(double availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY widthChanged)
    Q_PROPERTY(double ceiling READ ceiling NOTIFY widthChanged)
    Q_PROPERTY(double effectiveWidth READ effectiveWidth NOTIFY widthChanged)
    // At (or within 4 of) the ceiling: the toggle narrows the pane back to its initial width.
    Q_PROPERTY(bool atCeiling READ atCeiling NOTIFY widthChanged)
    Q_PROPERTY(QString toggleToolTip READ toggleToolTip NOTIFY toggleToolTipChanged)
    Q_PROPERTY(bool hovered READ hovered WRITE setHovered NOTIFY activeChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY activeChanged)
    // The handle is active while the pointer is over it or a drag is going on.
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
public:
    static constexpr double kNeighbourMin = 360;
    static constexpr double kToggleSlack = 4;

    // The application's preferences file.
    explicit ResizablePaneState(QObject *parent = nullptr);
    explicit ResizablePaneState(LocalStore &store, QObject *parent = nullptr);

    static QString keyFor(const QString &paneId) { return QStringLiteral("cart_width_") + paneId; }

    QString paneId() const { return m_paneId; }
    void setPaneId(const QString &paneId);
    double minimumWidth() const { return m_minimum; }
    void setMinimumWidth(double width);
    double maximumWidth() const { return m_maximum; }
    void setMaximumWidth(double width);
    double initialWidth() const { return m_initial; }
    void setInitialWidth(double width);
    double availableWidth() const { return m_available; }
    void setAvailableWidth(double width);

    double ceiling() const;
    double effectiveWidth() const;
    bool atCeiling() const { return effectiveWidth() >= ceiling() - kToggleSlack; }
    QString toggleToolTip() const;
    std::optional<double> storedWidth() const { return m_stored; }

    bool hovered() const { return m_hovered; }
    void setHovered(bool hovered);
    bool dragging() const { return m_dragging; }
    bool active() const { return m_hovered || m_dragging; }

    // Reads the stored width; the QML pane does it once it is complete.
    Q_INVOKABLE void restore();
    // Widest, or back to the initial width when already (nearly) at the widest; saved.
    Q_INVOKABLE void toggle();
    // Dragging the handle: each movement changes the width (to the left widens the pane); the width
    // is saved once, when the drag ends.
    Q_INVOKABLE void beginDrag();
    Q_INVOKABLE void dragBy(double dx);
    Q_INVOKABLE void endDrag();
    // Clamped into place; saved when `persist`.
    void setWidth(double width, bool persist = false);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void paneIdChanged();
    void widthChanged();
    void toggleToolTipChanged();
    void activeChanged();

private:
    QCoro::Task<> load(QString key);
    QCoro::Task<> save(QString key, QString value);
    void changed();

    LocalStore &m_store;
    QString m_paneId;
    double m_minimum = 360;
    double m_maximum = 720;
    double m_initial = 360;
    double m_available = 0;
    std::optional<double> m_stored;
    bool m_hovered = false;
    bool m_dragging = false;
    bool m_wasAtCeiling = false;
    RequestSlot m_loadSlot;
};
