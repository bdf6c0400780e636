/*
 * Builds a fixed five-page catalogue in the map layout the book view reads, and remembers the last
 * item picked from it.
 */
#include "book_sample_state.h"

// The book is built from baseUrl before the text is moved away: members initialise in the order
// they are declared, so m_book must stay declared ahead of m_baseUrl.
BookSampleState::BookSampleState(QString baseUrl, double heldProgress, QObject *parent)
    : QObject(parent), m_book(sampleBook(!baseUrl.isEmpty())), m_baseUrl(std::move(baseUrl)),
      m_heldProgress(heldProgress)
{
}

QVariantMap BookSampleState::sampleBook(bool withPictures)
{
    const QStringList skus{QStringLiteral("sku-cf-hat-250"), QStringLiteral("sku-tra-sen-hop"),
                           QStringLiteral("sku-banh-pia"), QStringLiteral("sku-keo-dua"),
                           QStringLiteral("sku-hat-dieu")};
    QVariantList pages;
    QVariantList hotspots;
    for (int i = 0; i < skus.size(); ++i) {
        const QString src = withPictures ? QStringLiteral("/assets/skus/%1.png").arg(skus.at(i)) : QString();
        // One page per product, in list order, so i is also the page index its hotspots name.
        pages.append(QVariantMap{{QStringLiteral("src"), src}});
        hotspots.append(QVariantMap{{QStringLiteral("page"), i}, {QStringLiteral("x"), 30}, {QStringLiteral("y"), 70},
                                    {QStringLiteral("sku_id"), skus.at(i)}});
        // The second hotspot names the next product and wraps around: on page 4 it is (4 + 1) % 5
        // = 0, the first one.
        hotspots.append(QVariantMap{{QStringLiteral("page"), i}, {QStringLiteral("x"), 72}, {QStringLiteral("y"), 28},
                                    {QStringLiteral("sku_id"), skus.at((i + 1) % skus.size())}});
    }
    // Hidden by the book's editor: never shown.
    hotspots.append(QVariantMap{{QStringLiteral("page"), 0}, {QStringLiteral("x"), 50}, {QStringLiteral("y"), 50},
                                {QStringLiteral("enabled"), false}, {QStringLiteral("sku_id"), skus.first()}});
    return {
        {QStringLiteral("pages"), pages},
        {QStringLiteral("hotspots"), hotspots},
        {QStringLiteral("pageWidth"), 800},
        {QStringLiteral("pageHeight"), 1100},
    };
}

void BookSampleState::pickItem(const QString &itemId)
{
    // Signals even when the same item is picked twice.
    m_lastItem = itemId;
    emit lastItemChanged();
}
