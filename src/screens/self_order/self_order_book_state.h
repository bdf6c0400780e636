#pragma once
// The guests' picture-book menu, one page at a time: a drag anywhere on the view swings the page about
// its right edge (forward, started right of half the page's width) or its left edge (back) in
// perspective while the neighbour page fades in beneath; a release past 0.35 turns exactly one page,
// anything less leaves it, and the page settles at once; arrows turn a page too, beside "n / N". Round
// buttons on the pictures, each with its dish's name and price, add the dish.
#include "utils/json.h"

#include <QHash>
#include <QMatrix4x4>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class SelfOrderBookState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the menu page's state")
    Q_PROPERTY(int pageCount READ pageCount NOTIFY bookChanged)
    Q_PROPERTY(int page READ page NOTIFY turnChanged)
    Q_PROPERTY(double drag READ drag NOTIFY turnChanged)
    Q_PROPERTY(bool forward READ forward NOTIFY turnChanged)
    Q_PROPERTY(int neighbourIndex READ neighbourIndex NOTIFY turnChanged)
    Q_PROPERTY(QString currentSource READ currentSource NOTIFY turnChanged)
    Q_PROPERTY(QString neighbourSource READ neighbourSource NOTIFY turnChanged)
    Q_PROPERTY(double neighbourOpacity READ neighbourOpacity NOTIFY turnChanged)
    Q_PROPERTY(QMatrix4x4 pageTransform READ pageTransform NOTIFY turnChanged)
    // The room the view has, set by the view; the page box is centred in it.
    Q_PROPERTY(double viewWidth READ viewWidth WRITE setViewWidth NOTIFY boxChanged)
    Q_PROPERTY(double viewHeight READ viewHeight WRITE setViewHeight NOTIFY boxChanged)
    Q_PROPERTY(double pageWidth READ pageWidth NOTIFY boxChanged)
    Q_PROPERTY(double pageHeight READ pageHeight NOTIFY boxChanged)
    // The current page's buttons: maps of x, y (the button's centre in the page box), itemId, and the
    // dish's name and priceText ("" for a dish the menu does not have).
    Q_PROPERTY(QVariantList hotspots READ hotspots NOTIFY hotspotsChanged)
    // "n / N" of the page shown.
    Q_PROPERTY(QString pageText READ pageText NOTIFY turnChanged)
    Q_PROPERTY(bool canTurnBack READ canTurnBack NOTIFY turnChanged)
    Q_PROPERTY(bool canTurnForward READ canTurnForward NOTIFY turnChanged)
public:
    static constexpr double kTurnAbove = 0.35;
    static constexpr double kPerspective = 0.001;

    explicit SelfOrderBookState(QObject *parent = nullptr);

    // A page picture's address: absolute http(s) as it is, else the server (one trailing "/" removed)
    // followed directly by the source.
    static QString pageUrl(const QString &server, const QString &src);

    // The book map (its "pages" and "hotspots") and the server for relative pictures.
    void setBook(const Json &book, const QString &server);
    // The view is shown anew: first page, no drag.
    void reset();

    int pageCount() const { return int(m_pages.size()); }
    int page() const { return m_page; }
    double drag() const { return m_drag; }
    bool forward() const { return m_forward; }
    int neighbourIndex() const;
    QString currentSource() const { return sourceOf(m_page); }
    QString neighbourSource() const { return sourceOf(neighbourIndex()); }
    double neighbourOpacity() const;
    // Radians about the vertical axis: negative while turning forward.
    double angle() const;
    QMatrix4x4 pageTransform() const;
    double viewWidth() const { return m_viewWidth; }
    void setViewWidth(double width);
    double viewHeight() const { return m_viewHeight; }
    void setViewHeight(double height);
    double pageWidth() const;
    double pageHeight() const;
    QVariantList hotspots() const;
    QString pageText() const;
    bool canTurnBack() const { return m_page > 0; }
    bool canTurnForward() const { return m_page + 1 < pageCount(); }
    // The dishes' names and price texts by menu item id, for the buttons.
    struct ItemLabel
    {
        QString name;
        QString priceText;
    };
    void setItemLabels(QHash<QString, ItemLabel> labels);

    // An arrow: one page back (-1) or forward (+1), never past either end.
    Q_INVOKABLE void turnBy(int delta);

    // A pan: its start (x from the view's left edge), each horizontal movement, its end.
    Q_INVOKABLE void startDrag(double x);
    Q_INVOKABLE void updateDrag(double dx);
    Q_INVOKABLE void endDrag();

signals:
    void bookChanged();
    void turnChanged();
    void boxChanged();
    void hotspotsChanged();

private:
    QString sourceOf(int index) const;

    Json m_pages = Json::array();
    Json m_hotspots = Json::array();
    QHash<QString, ItemLabel> m_labels;
    QString m_server;
    int m_page = 0;
    double m_drag = 0;
    bool m_forward = true;
    double m_viewWidth = 0;
    double m_viewHeight = 0;
};
