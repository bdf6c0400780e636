#pragma once
// The turn logic of the page-flip book: which page shows, how far the current page has swung, and
// what a drag, a release and a jump do. Dragging left turns forward, right turns back; a release past
// 0.35, or a flick faster than 320 px/s past 0.08, completes the turn, anything less springs back; both
// finish with a 340 ms ease-out. The view draws what this state says and forwards its gestures.
#include "book_page_controller.h"
#include "book_turn_ticker.h"

#include <QMatrix4x4>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>


class BookPageViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The book: a map with `pages` (each with `src`), `hotspots`, `pageWidth` and `pageHeight`.
    Q_PROPERTY(QVariantMap book READ book WRITE setBook NOTIFY bookChanged)
    // The server address that relative page sources are joined to.
    Q_PROPERTY(QString baseUrl READ baseUrl WRITE setBaseUrl NOTIFY bookChanged)
    // The hotspot key whose value names the item ("sku_id" for the catalogue).
    Q_PROPERTY(QString idKey READ idKey WRITE setIdKey NOTIFY bookChanged)
    Q_PROPERTY(BookPageController *controller READ controller WRITE setController NOTIFY controllerChanged)
    // The room the view has; the page box is fitted into it.
    Q_PROPERTY(double viewWidth READ viewWidth WRITE setViewWidth NOTIFY boxChanged)
    Q_PROPERTY(double viewHeight READ viewHeight WRITE setViewHeight NOTIFY boxChanged)
    Q_PROPERTY(QRectF pageBox READ pageBox NOTIFY boxChanged)

    Q_PROPERTY(int pageCount READ pageCount NOTIFY bookChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QUrl currentSource READ currentSource NOTIFY currentIndexChanged)
    // "3 / 12"; empty for a book without pages.
    Q_PROPERTY(QString counterText READ counterText NOTIFY currentIndexChanged)
    // Hotspots of the current page: maps of xPercent, yPercent and itemId.
    Q_PROPERTY(QVariantList hotspots READ hotspots NOTIFY currentIndexChanged)

    Q_PROPERTY(double progress READ progress NOTIFY turnChanged)
    Q_PROPERTY(bool forward READ forward NOTIFY turnChanged)
    Q_PROPERTY(bool directionLocked READ directionLocked NOTIFY turnChanged)
    // The page beneath the turning one: -1 when the turn leads past the first or the last page.
    Q_PROPERTY(int neighbourIndex READ neighbourIndex NOTIFY turnChanged)
    Q_PROPERTY(QUrl neighbourSource READ neighbourSource NOTIFY turnChanged)
    Q_PROPERTY(double neighbourOpacity READ neighbourOpacity NOTIFY turnChanged)
    // The turning page: a swing about its left edge (forward) or right edge (back), in perspective.
    Q_PROPERTY(double turnAngle READ turnAngle NOTIFY turnChanged)
    Q_PROPERTY(QMatrix4x4 pageTransform READ pageTransform NOTIFY turnChanged)
    // The owner's overlay shows only while the page lies (almost) flat.
    Q_PROPERTY(bool overlayShown READ overlayShown NOTIFY turnChanged)
    Q_PROPERTY(bool turning READ turning NOTIFY turnChanged)
public:
    static constexpr int kTurnMs = 340;
    static constexpr double kCompleteAbove = 0.35;
    static constexpr double kFlingVelocity = 320;
    static constexpr double kFlingFrom = 0.08;
    static constexpr double kLockDistance = 0.5;
    static constexpr double kPerspective = 0.0014;
    static constexpr double kDefaultRatio = 1.5;

    explicit BookPageViewState(QObject *parent = nullptr);
    explicit BookPageViewState(std::unique_ptr<BookTurnTicker> ticker, QObject *parent = nullptr);
    ~BookPageViewState() override;

    // The page's `src` as an address: absolute http(s) sources as they are, others joined to the base.
    static QString pageUrl(const QString &baseUrl, const QString &src);
    // Height over width from the book, 1.5 unless both are positive numbers.
    static double pageRatio(const QVariantMap &book);
    // The page box centred in a view of this size, 8 clear on every side.
    static QRectF fitPageBox(QSizeF view, double ratio);

    QVariantMap book() const { return m_book; }
    void setBook(const QVariantMap &book);
    QString baseUrl() const { return m_baseUrl; }
    void setBaseUrl(const QString &baseUrl);
    QString idKey() const { return m_idKey; }
    void setIdKey(const QString &idKey);
    BookPageController *controller() const { return m_controller; }
    void setController(BookPageController *controller);
    double viewWidth() const { return m_view.width(); }
    void setViewWidth(double width);
    double viewHeight() const { return m_view.height(); }
    void setViewHeight(double height);
    QRectF pageBox() const;

    int pageCount() const { return int(m_pages.size()); }
    int currentIndex() const { return m_current; }
    QUrl currentSource() const { return sourceOf(m_current); }
    QString counterText() const;
    QVariantList hotspots() const;

    double progress() const { return m_progress; }
    bool forward() const { return m_forward; }
    bool directionLocked() const { return m_locked; }
    int neighbourIndex() const;
    QUrl neighbourSource() const { return sourceOf(neighbourIndex()); }
    double neighbourOpacity() const;
    double turnAngle() const;
    QMatrix4x4 pageTransform() const;
    bool overlayShown() const { return m_progress <= 0.02; }
    bool turning() const { return m_ticker->running(); }
    std::optional<int> target() const { return m_target; }

    // A pan on the page box: its start, each horizontal movement (with the box's width), its release.
    Q_INVOKABLE void startDrag();
    Q_INVOKABLE void updateDrag(double dx, double boxWidth);
    Q_INVOKABLE void endDrag(double velocityX);

signals:
    void bookChanged();
    void controllerChanged();
    void boxChanged();
    void currentIndexChanged();
    void turnChanged();
    // After a completed turn and after a jump through the controller.
    void pageChanged(int index);

private:
    QUrl sourceOf(int index) const;
    void setProgress(double progress);
    void animateTo(double to);
    void frame(int elapsedMs);
    void finishTurn();
    void takeControllerRequest();

    std::unique_ptr<BookTurnTicker> m_ticker;
    QVariantMap m_book;
    QVariantList m_pages;
    QVariantList m_allHotspots;
    double m_ratio = kDefaultRatio;
    QString m_baseUrl;
    QString m_idKey;
    QPointer<BookPageController> m_controller;
    QMetaObject::Connection m_controllerConnection;
    QSizeF m_view;

    int m_current = 0;
    double m_progress = 0;
    bool m_forward = true;
    bool m_locked = false;
    std::optional<int> m_target;
    double m_animFrom = 0;
    double m_animTo = 0;
};
