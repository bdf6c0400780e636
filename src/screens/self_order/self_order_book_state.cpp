/*
 * Holds a book's pages and hotspots plus the current page and drag progress, and computes the rest
 * (neighbour, sources, opacity, transform, page box) on each read. Because nothing derived is
 * stored, a method that changes a field must emit the signals of the properties depending on it. A
 * drag runs through startDrag(), updateDrag() and endDrag(), and arrow turns are ignored while it
 * is under way. The view's size gives the page box, which in turn scales the hotspots.
 */
#include "self_order_book_state.h"

#include "models/self_order_models.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Text is not parsed here: a missing key or a value that is not a JSON number gives the fallback.
double selfOrderBookNumber(const Json &map, const char *key, double fallback)
{
    const auto it = map.find(key);
    if (it == map.end() || !it->is_number())
        return fallback;
    return it->get<double>();
}

} // namespace

SelfOrderBookState::SelfOrderBookState(QObject *parent) : QObject(parent) {}

QString SelfOrderBookState::pageUrl(const QString &server, const QString &src)
{
    if (src.startsWith(QLatin1String("http://")) || src.startsWith(QLatin1String("https://")))
        return src;
    QString base = server;
    if (base.endsWith(u'/'))
        base.chop(1);
    // No slash is inserted, so a relative source has to bring its own leading one.
    return base + src;
}

void SelfOrderBookState::setBook(const Json &book, const QString &server)
{
    m_server = server;
    // Both lists start empty, so a book that is not an object clears the previous one.
    m_pages = Json::array();
    m_hotspots = Json::array();
    if (book.is_object()) {
        if (const auto pages = book.find("pages"); pages != book.end() && pages->is_array()) {
            for (const Json &p : *pages) {
                if (p.is_object())
                    m_pages.push_back(p);
            }
        }
        if (const auto spots = book.find("hotspots"); spots != book.end() && spots->is_array()) {
            for (const Json &h : *spots) {
                if (!h.is_object())
                    continue;
                // Only a literal false hides a hotspot; a missing or mistyped "enabled" keeps it.
                const auto enabled = h.find("enabled");
                if (enabled != h.end() && enabled->is_boolean() && !enabled->get<bool>())
                    continue;
                m_hotspots.push_back(h);
            }
        }
    }
    // The current page survives a reload if it still exists, else the last one is shown: index 4
    // in a book of 3 pages becomes 2, and an empty book gives 0.
    if (m_page >= pageCount())
        m_page = std::max(pageCount() - 1, 0);
    emit bookChanged();
    emit turnChanged();
    emit hotspotsChanged();
}

void SelfOrderBookState::reset()
{
    m_page = 0;
    m_drag = 0;
    m_forward = true;
    emit turnChanged();
    emit hotspotsChanged();
}

int SelfOrderBookState::neighbourIndex() const
{
    const int index = m_forward ? m_page + 1 : m_page - 1;
    // The -1 past either end makes sourceOf() return an empty source and keeps endDrag() from
    // turning.
    return index >= 0 && index < pageCount() ? index : -1;
}

QString SelfOrderBookState::sourceOf(int index) const
{
    if (index < 0 || index >= pageCount())
        return {};
    const Json &p = m_pages[size_t(index)];
    const auto src = p.find("src");
    return pageUrl(m_server, src == p.end() ? QString() : soText(*src));
}

double SelfOrderBookState::neighbourOpacity() const { return std::clamp(m_drag, 0.08, 1.0); }

// A full drag swings the page by 0.72 of a half turn, about 130 degrees; half a drag gives about
// 65.
double SelfOrderBookState::angle() const { return (m_forward ? -1.0 : 1.0) * m_drag * std::numbers::pi * 0.72; }

QMatrix4x4 SelfOrderBookState::pageTransform() const
{
    // Perspective, then the swing about the vertical axis, pivoting on the right edge (forward) or
    // the left edge (back) of the page.
    const double pivot = m_forward ? pageWidth() : 0;
    QMatrix4x4 perspective;
    // Makes w = 1 + 0.001 z, so depth produced by the rotation scales the point. It has to be
    // multiplied in front of the rotation, because a flat page has no depth before it.
    perspective(3, 2) = float(kPerspective);
    QMatrix4x4 rotation;
    rotation.rotate(float(angle() * 180.0 / std::numbers::pi), 0, 1, 0);
    QMatrix4x4 out;
    // The matrices apply to a point from last to first: the pivot edge moves to x = 0, the page
    // swings, then the edge moves back.
    out.translate(float(pivot), 0);
    out *= perspective * rotation;
    out.translate(float(-pivot), 0);
    return out;
}

void SelfOrderBookState::setViewWidth(double width)
{
    if (width == m_viewWidth)
        return;
    m_viewWidth = width;
    emit boxChanged();
    // Hotspot positions are in page box units and the forward pivot is the page width, so both
    // depend on the view's size.
    emit hotspotsChanged();
    emit turnChanged();
}

void SelfOrderBookState::setViewHeight(double height)
{
    if (height == m_viewHeight)
        return;
    m_viewHeight = height;
    emit boxChanged();
    emit hotspotsChanged();
    emit turnChanged();
}

// Fits the page into the view less a margin: a view of 800 x 1000 gives min(776, 720) = 720 wide
// and min(980, 1080) = 980 high. The floor of 0 covers a view not yet sized.
double SelfOrderBookState::pageWidth() const { return std::max(0.0, std::min(m_viewWidth - 24, 0.72 * m_viewHeight)); }

double SelfOrderBookState::pageHeight() const { return std::max(0.0, std::min(m_viewHeight - 20, 1.5 * pageWidth())); }

QVariantList SelfOrderBookState::hotspots() const
{
    QVariantList out;
    const double w = pageWidth();
    const double h = pageHeight();
    for (const Json &spot : m_hotspots) {
        const auto page = spot.find("page");
        // Hotspot pages count from 0, like m_page; a decimal number is truncated before comparing.
        if (page == spot.end() || !page->is_number() || qint64(page->get<double>()) != m_page)
            continue;
        const auto item = spot.find("menu_item_id");
        const QString itemId = item == spot.end() ? QString() : soText(*item);
        const ItemLabel label = m_labels.value(itemId);
        // Positions are percentages of the page box, 50 (the middle) by default: x = 25 on a 720
        // wide page gives 180. An item without a label still gets its button, with empty texts.
        out.append(QVariantMap{{QStringLiteral("x"), selfOrderBookNumber(spot, "x", 50) / 100.0 * w},
                               {QStringLiteral("y"), selfOrderBookNumber(spot, "y", 50) / 100.0 * h},
                               {QStringLiteral("itemId"), itemId},
                               {QStringLiteral("name"), label.name},
                               {QStringLiteral("priceText"), label.priceText}});
    }
    return out;
}

QString SelfOrderBookState::pageText() const
{
    return pageCount() > 0 ? QString::number(m_page + 1) + QStringLiteral(" / ") + QString::number(pageCount()) : QString();
}

void SelfOrderBookState::setItemLabels(QHash<QString, ItemLabel> labels)
{
    m_labels = std::move(labels);
    emit hotspotsChanged();
}

void SelfOrderBookState::turnBy(int delta)
{
    // The inner max keeps the upper bound at 0 for an empty book, as std::clamp needs bounds in
    // order.
    const int target = std::clamp(m_page + delta, 0, std::max(0, pageCount() - 1));
    if (target == m_page || m_drag > 0)
        return;
    m_page = target;
    emit turnChanged();
    emit hotspotsChanged();
}

void SelfOrderBookState::startDrag(double x)
{
    m_forward = x > pageWidth() / 2;
    // Slightly above 0, so that the drag counts as begun and turnBy() is blocked before the first
    // movement.
    m_drag = 0.01;
    emit turnChanged();
}

void SelfOrderBookState::updateDrag(double dx)
{
    const double width = pageWidth();
    if (width <= 0)
        return;
    // Movement towards the pivot's opposite side counts as progress, moving back undoes it. On a
    // 720 wide page, 252 to the left in a forward drag gives 0.01 + 0.35 = 0.36, just enough to
    // turn.
    const double motion = m_forward ? -dx : dx;
    m_drag = std::clamp(m_drag + motion / width, 0.0, 1.0);
    emit turnChanged();
}

void SelfOrderBookState::endDrag()
{
    // Read before m_page changes, since it is relative to that page. At either end it is -1, and
    // even a full drag falls back.
    const int neighbour = neighbourIndex();
    const bool turned = m_drag > kTurnAbove && neighbour >= 0;
    if (turned)
        m_page = neighbour;
    m_drag = 0;
    emit turnChanged();
    if (turned)
        emit hotspotsChanged();
}
