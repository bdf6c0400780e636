/*
 * Turns drag movements into a progress from 0 to 1, from which the angle, matrix, neighbour and
 * opacity are computed whenever they are read. A release hands the progress to the ticker, whose
 * frames carry it to 0 or 1; a completed turn moves the current index only at its end. Each
 * gesture must begin with startDrag, which drops the direction lock and the target left by the one
 * before. A controller request skips the animation and lands at once. Setters emit the signal of
 * every property that depends on the changed value, so one change may raise several.
 */
#include "book_page_view_state.h"

#include "book_page_controller.h"

#include <QMetaType>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A JSON number (not a text, not a boolean), or nothing.
std::optional<double> bookNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

bool bookIsMap(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantMap;
}

// Entries that are not maps are dropped, so page indices count the maps alone: a list of map,
// text, map has pages 0 and 1. Anything but a list gives an empty result.
QVariantList bookMaps(const QVariant &list)
{
    QVariantList maps;
    if (list.typeId() != QMetaType::QVariantList)
        return maps;
    for (const QVariant &entry : list.toList()) {
        if (bookIsMap(entry))
            maps.append(entry);
    }
    return maps;
}

} // namespace

BookPageViewState::BookPageViewState(QObject *parent)
    : BookPageViewState(BookTurnTicker::animationTimer(), parent)
{
}

BookPageViewState::BookPageViewState(std::unique_ptr<BookTurnTicker> ticker, QObject *parent)
    : QObject(parent), m_ticker(std::move(ticker))
{
}

BookPageViewState::~BookPageViewState()
{
    // The view goes: no frame may reach a half-destroyed state.
    m_ticker->stop();
}

QString BookPageViewState::pageUrl(const QString &baseUrl, const QString &src)
{
    // Without this check a page that has no picture would get the bare server address as its
    // source.
    if (src.isEmpty())
        return {};
    if (src.startsWith(QLatin1String("http://")) || src.startsWith(QLatin1String("https://")))
        return src;
    QString base = baseUrl;
    if (base.endsWith(u'/'))
        base.chop(1);
    // Exactly one slash between the address and the path, whether or not the path starts with one.
    return src.startsWith(u'/') ? base + src : base + u'/' + src;
}

double BookPageViewState::pageRatio(const QVariantMap &book)
{
    const auto width = bookNumber(book.value(QStringLiteral("pageWidth")));
    const auto height = bookNumber(book.value(QStringLiteral("pageHeight")));
    // Both must be positive, as fitPageBox divides by the ratio. A page of 800 by 1100 gives
    // 1.375.
    if (width && height && *width > 0 && *height > 0)
        return *height / *width;
    return kDefaultRatio;
}

QRectF BookPageViewState::fitPageBox(QSizeF view, double ratio)
{
    // The 16 is the margin of 8 on both sides; the floor of 1 keeps the box size positive before
    // the view has a real size.
    const double roomWidth = std::max(view.width() - 16, 1.0);
    const double roomHeight = std::max(view.height() - 16, 1.0);
    // The tighter side decides. A view of 816 by 616 with ratio 1.5 leaves 800 by 600, so the
    // width is min(800, 400) = 400, the height 600, and the box starts at (208, 8).
    const double width = std::min(roomWidth, roomHeight / ratio);
    const double height = width * ratio;
    return QRectF((view.width() - width) / 2, (view.height() - height) / 2, width, height);
}

void BookPageViewState::setBook(const QVariantMap &book)
{
    m_book = book;
    m_pages = bookMaps(book.value(QStringLiteral("pages")));
    m_allHotspots.clear();
    for (const QVariant &entry : bookMaps(book.value(QStringLiteral("hotspots")))) {
        const QVariant enabled = entry.toMap().value(QStringLiteral("enabled"));
        // Only a real boolean false hides a hotspot; a missing key or the text "false" leaves it
        // shown.
        if (enabled.typeId() == QMetaType::Bool && !enabled.toBool())
            continue;
        m_allHotspots.append(entry);
    }
    m_ratio = pageRatio(book);
    // A smaller book: its last page, without telling the owner (the owner changed the book).
    if (m_current >= pageCount())
        m_current = std::max(pageCount() - 1, 0);
    emit bookChanged();
    emit boxChanged();
    emit currentIndexChanged();
    emit turnChanged();
}

void BookPageViewState::setBaseUrl(const QString &baseUrl)
{
    if (baseUrl == m_baseUrl)
        return;
    m_baseUrl = baseUrl;
    // The page sources are announced by the index and turn signals, so bookChanged alone would
    // leave the old addresses on screen.
    emit bookChanged();
    emit currentIndexChanged();
    emit turnChanged();
}

void BookPageViewState::setIdKey(const QString &idKey)
{
    if (idKey == m_idKey)
        return;
    m_idKey = idKey;
    emit bookChanged();
    // The hotspots carry the item ids and are announced by this signal.
    emit currentIndexChanged();
}

void BookPageViewState::setController(BookPageController *controller)
{
    if (controller == m_controller)
        return;
    disconnect(m_controllerConnection);
    m_controller = controller;
    if (controller)
        m_controllerConnection =
            connect(controller, &BookPageController::changed, this, &BookPageViewState::takeControllerRequest);
    emit controllerChanged();
}

void BookPageViewState::setViewWidth(double width)
{
    // qFuzzyCompare has a relative tolerance that vanishes near 0; adding 1 to both sides keeps it
    // usable there.
    if (qFuzzyCompare(width + 1, m_view.width() + 1))
        return;
    m_view.setWidth(width);
    emit boxChanged();
}

void BookPageViewState::setViewHeight(double height)
{
    if (qFuzzyCompare(height + 1, m_view.height() + 1))
        return;
    m_view.setHeight(height);
    emit boxChanged();
}

QRectF BookPageViewState::pageBox() const { return fitPageBox(m_view, m_ratio); }

QString BookPageViewState::counterText() const
{
    if (m_pages.isEmpty())
        return {};
    return QStringLiteral("%1 / %2").arg(m_current + 1).arg(pageCount());
}

QVariantList BookPageViewState::hotspots() const
{
    QVariantList shown;
    for (const QVariant &entry : m_allHotspots) {
        const QVariantMap hotspot = entry.toMap();
        const auto page = bookNumber(hotspot.value(QStringLiteral("page")));
        // A fractional page is cut to its whole part, so 2.7 belongs to index 2. A hotspot without
        // a numeric page is never shown.
        if (!page || !std::isfinite(*page) || std::trunc(*page) != m_current)
            continue;
        const QVariant id = m_idKey.isEmpty() ? QVariant() : hotspot.value(m_idKey);
        shown.append(QVariantMap{
            {QStringLiteral("xPercent"), bookNumber(hotspot.value(QStringLiteral("x"))).value_or(50)},
            {QStringLiteral("yPercent"), bookNumber(hotspot.value(QStringLiteral("y"))).value_or(50)},
            {QStringLiteral("itemId"), id.isNull() ? QString() : id.toString()},
        });
    }
    return shown;
}

QUrl BookPageViewState::sourceOf(int index) const
{
    // Also covers the -1 of neighbourIndex and index 0 of a book without pages: both give an empty
    // address.
    if (index < 0 || index >= pageCount())
        return {};
    const QString src = m_pages.at(index).toMap().value(QStringLiteral("src")).toString();
    return QUrl(pageUrl(m_baseUrl, src));
}

int BookPageViewState::neighbourIndex() const
{
    const int index = m_current + (m_forward ? 1 : -1);
    return index >= 0 && index < pageCount() ? index : -1;
}

double BookPageViewState::neighbourOpacity() const { return std::clamp(m_progress, 0.08, 1.0); }

double BookPageViewState::turnAngle() const
{
    // A full turn ends at 0.72 of a half circle, about 130 degrees, so the page stands edge-on at
    // a progress near 0.69. The sign makes the free edge go into the screen in both directions.
    return (m_forward ? -1.0 : 1.0) * m_progress * std::numbers::pi * 0.72;
}

QMatrix4x4 BookPageViewState::pageTransform() const
{
    const QRectF box = pageBox();
    const double angle = turnAngle();
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Perspective: depth divides the page's points, so the far edge of the page shrinks.
    QMatrix4x4 perspective;
    // Adds depth times kPerspective to the divisor w, which is 1 for a point at depth 0.
    perspective(3, 2) = float(kPerspective);
    // A turn about the vertical axis, the far side going into the screen.
    const QMatrix4x4 rotation(float(c), 0, float(s), 0, //
                              0, 1, 0, 0,               //
                              float(-s), 0, float(c), 0, //
                              0, 0, 0, 1);
    const QPointF pivot(m_forward ? 0.0 : box.width(), box.height() / 2);
    QMatrix4x4 toPivot;
    toPivot.translate(float(pivot.x()), float(pivot.y()));
    QMatrix4x4 fromPivot;
    fromPivot.translate(float(-pivot.x()), float(-pivot.y()));
    // The rightmost factor applies first: the pivot moves to the origin, the page turns,
    // perspective divides, and the pivot moves back. Forward at progress 0.25 the angle is -32.4
    // degrees; the free edge of a page 400 wide gets depth 214 and w 1.3, so it lands about 260
    // from the pivot instead of 400.
    QMatrix4x4 matrix = toPivot * perspective * rotation * fromPivot;
    // Flat items have no depth: drop it so the renderer never clips the page against its depth range.
    matrix(2, 0) = 0;
    matrix(2, 1) = 0;
    matrix(2, 2) = 1;
    matrix(2, 3) = 0;
    // The w row is left as computed, so the page keeps its perspective although its depth is gone.
    return matrix;
}

void BookPageViewState::setProgress(double progress)
{
    m_progress = progress;
    emit turnChanged();
}

void BookPageViewState::startDrag()
{
    // A turn still landing is abandoned with its target: a later spring-back must not land on it.
    m_ticker->stop();
    m_target.reset();
    m_locked = false;
    setProgress(0);
}

void BookPageViewState::updateDrag(double dx, double boxWidth)
{
    if (!m_locked) {
        // Smaller steps are ignored, not added up. The first step that reaches the distance fixes
        // the direction until the next startDrag and already counts as movement.
        if (std::abs(dx) < kLockDistance)
            return;
        m_locked = true;
        m_forward = dx < 0;
    }
    if (boxWidth <= 0)
        return;
    // Movement against the locked direction lowers the progress but never flips the turn. In a box
    // 400 wide, locked forward, a dx of -40 adds 0.1 and a following +60 brings it back to 0.
    const double step = (m_forward ? -dx : dx) / boxWidth;
    setProgress(std::clamp(m_progress + step, 0.0, 1.0));
}

void BookPageViewState::endDrag(double velocityX)
{
    // No direction was ever fixed, so the page has not moved and there is nothing to animate.
    if (!m_locked)
        return;
    const int target = neighbourIndex();
    const bool fling = std::abs(velocityX) > kFlingVelocity && m_progress > kFlingFrom;
    // Past the first or last page there is no target, so the page springs back however far it was
    // pulled. Elsewhere a release at 0.2 with 500 px/s completes, while one at 0.05 with the same
    // speed does not.
    const bool completes = target >= 0 && (m_progress > kCompleteAbove || fling);
    if (completes)
        m_target = target;
    animateTo(completes ? 1.0 : 0.0);
}

void BookPageViewState::animateTo(double to)
{
    m_animFrom = m_progress;
    m_animTo = to;
    m_ticker->start([this](int elapsedMs) { frame(elapsedMs); });
    // Announces `turning`, which has changed although the progress has not.
    emit turnChanged();
}

void BookPageViewState::frame(int elapsedMs)
{
    const double t = std::clamp(double(elapsedMs) / kTurnMs, 0.0, 1.0);
    // Halfway, at 170 ms, eased is 1 - 0.125 = 0.875, so a turn released at 0.4 stands at 0.4 +
    // 0.6 * 0.875 = 0.925.
    const double eased = 1 - std::pow(1 - t, 3); // ease-out cubic
    if (t < 1) {
        setProgress(m_animFrom + (m_animTo - m_animFrom) * eased);
        return;
    }
    // Stopped before the last signals, so listeners already read `turning` as false.
    m_ticker->stop();
    setProgress(m_animTo);
    finishTurn();
}

void BookPageViewState::finishTurn()
{
    // Without a target this was a spring-back: the page stays and no page signal goes out. With
    // one, the index moves before setProgress signals, so whoever reads the neighbour then gets
    // that of the new page.
    const std::optional<int> reached = m_target;
    if (reached)
        m_current = *reached;
    m_target.reset();
    setProgress(0);
    if (reached) {
        emit currentIndexChanged();
        emit pageChanged(*reached);
    }
}

void BookPageViewState::takeControllerRequest()
{
    if (!m_controller)
        return;
    const std::optional<int> requested = m_controller->requestedPage();
    if (!requested)
        return;
    // Cleared before any signal, so a new request made by a pageChanged listener is not wiped.
    m_controller->takeRequest();
    if (m_pages.isEmpty())
        return; // dropped: there is no page to show
    m_ticker->stop();
    // With 12 pages a request for 99 shows index 11 and one for -3 shows index 0.
    m_current = std::clamp(*requested, 0, pageCount() - 1);
    m_target.reset();
    m_locked = false;
    setProgress(0);
    emit currentIndexChanged();
    emit pageChanged(m_current);
}
