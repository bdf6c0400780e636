#pragma once
// The brand mark with a bright band sweeping across it: the logo (or, when it cannot be loaded, the
// product name) painted through a left-to-right gradient of white at 40 %, white, white at 40 %, with
// stops at phase - 0.3, phase, phase + 0.3. Only the mark's own pixels are touched.
#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class ShimmerMark : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal phase READ phase WRITE setPhase NOTIFY phaseChanged)
    Q_PROPERTY(bool logoLoaded READ logoLoaded NOTIFY sourceChanged)
    Q_PROPERTY(QString fallbackText MEMBER m_fallbackText NOTIFY sourceChanged)
public:
    explicit ShimmerMark(QQuickItem *parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    qreal phase() const { return m_phase; }
    void setPhase(qreal phase);
    bool logoLoaded() const { return !m_logo.isNull(); }

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void phaseChanged();

private:
    void updateImplicitSize();

    QUrl m_source;
    QImage m_logo;
    qreal m_phase = 0;
    QString m_fallbackText = QStringLiteral("Tillora");
};
