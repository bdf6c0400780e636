#include "theme/tillora_theme.h"
#include "theme/emoji_tile.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <QJSEngine>
#include <QPromise>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QResource>
#include <QThreadPool>

#include "utils/log_categories.h"

#include <algorithm>
#include <cmath>
#include <iterator>

TilloraTheme::TilloraTheme(QObject *parent) : QObject(parent) {}

TilloraTheme &TilloraTheme::light()
{
    static TilloraTheme *theme = new TilloraTheme(nullptr);
    return *theme;
}

namespace {

const QString kBundledImages = QStringLiteral("tillora");

// The bundled pictures, read as the PNG files they are. Given a path, the toolkit's reader asks every
// image-format plugin whether it reads the format, and so loads each plugin and what it links (the
// SVG, JPEG and PDF libraries) for one small logo.
class BundledImageProvider final : public QQuickImageProvider
{
public:
    BundledImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

    QImage requestImage(const QString &id, QSize *size, const QSize &requested) override
    {
        QImage image = id == QLatin1String("logo") ? TilloraTheme::logoImage(requested) : QImage();
        if (size)
            *size = image.size();
        return image;
    }
};

// Pictures of emoji tiles already drawn; one list shows few distinct emoji, so the cap is only a guard.
struct EmojiTiles {
    QMutex lock;
    QHash<QString, QImage> images;
};

EmojiTiles &emojiTiles()
{
    static EmojiTiles tiles;
    return tiles;
}

} // namespace

QUrl TilloraTheme::logo()
{
    return QUrl(QStringLiteral("image://%1/logo").arg(kBundledImages));
}

QImage TilloraTheme::logoImage(const QSize &requested)
{
    QImageReader reader(QStringLiteral(":/assets/brand/TilloraLogo.png"), "png");
    reader.setAutoDetectImageFormat(false);
    const QSize natural = reader.size();
    if (natural.isValid() && (requested.width() > 0 || requested.height() > 0)) {
        const double byWidth = requested.width() > 0 ? double(requested.width()) / natural.width() : 1e9;
        const double byHeight = requested.height() > 0 ? double(requested.height()) / natural.height() : 1e9;
        const double ratio = std::min(byWidth, byHeight);
        reader.setScaledSize(QSize(std::max(1, qRound(natural.width() * ratio)), std::max(1, qRound(natural.height() * ratio))));
    }
    return reader.read();
}

QImage emojiTileImage(const QString &emoji, int side, int radius, int pixelSize)
{
    side = std::clamp(side, 1, 512);
    const QString key = QStringLiteral("%1/%2/%3/").arg(side).arg(radius).arg(pixelSize) + emoji;
    EmojiTiles &tiles = emojiTiles();
    {
        QMutexLocker locked(&tiles.lock);
        if (const auto it = tiles.images.constFind(key); it != tiles.images.cend())
            return *it;
    }
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(ThemeConst::fieldFill));
    painter.drawRoundedRect(QRectF(0, 0, side, side), radius, radius);
    if (!emoji.isEmpty()) {
        // Laid out and placed as a text item centred on the square would be.
        QFont font(QString::fromLatin1(ThemeConst::fontFamily));
        font.setPixelSize(std::max(1, pixelSize));
        QTextLayout layout(emoji, font);
        QTextOption option;
        option.setUseDesignMetrics(true);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(1e6);
        layout.endLayout();
        painter.setPen(QColor(ThemeConst::text));
        const qreal width = std::ceil(line.naturalTextWidth());
        const qreal height = std::ceil(line.height());
        // A centred text item draws its colour glyph one pixel left of its box's centre; the view test
        // compares the two pixel for pixel.
        layout.draw(&painter, QPointF(std::round((side - width) / 2) - 1, std::round((side - height) / 2)));
    }
    painter.end();
    QMutexLocker locked(&tiles.lock);
    if (tiles.images.size() < 2048)
        tiles.images.insert(key, image);
    return image;
}

TilloraTheme *TilloraTheme::create(QQmlEngine *engine, QJSEngine *)
{
    // Every engine that shows the logo reads the theme first, through its `logo`.
    if (engine && !engine->imageProvider(kBundledImages))
        engine->addImageProvider(kBundledImages, new BundledImageProvider);
    TilloraTheme *theme = &light();
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

void TilloraTheme::setLowEnd(bool lowEnd)
{
    if (m_lowEnd == lowEnd)
        return;
    m_lowEnd = lowEnd;
    emit lowEndChanged();
}

double TilloraTheme::dialogWidth(double windowWidth, double preferred)
{
    const double cap = windowWidth - ThemeConst::dialogWindowMargin;
    if (std::isnan(cap) || cap <= 0)
        return preferred;
    return std::min(preferred, cap);
}

double TilloraTheme::dialogMaxHeight(double windowHeight, double bottomMargin)
{
    return std::max(0.0, windowHeight - ThemeConst::chromeStripHeight - bottomMargin);
}

double TilloraTheme::dialogTop(double windowHeight, double cardHeight)
{
    return std::max<double>(ThemeConst::chromeStripHeight, (windowHeight - cardHeight) / 2);
}

QFont TilloraTheme::font(TextStyle style) const
{
    const int sizes[] = {m_displayLarge,  m_displayMedium,  m_displaySmall, m_headlineLarge, m_headlineMedium,
                         m_headlineSmall, m_titleLarge,     m_titleMedium,  m_titleSmall,    m_bodyLarge,
                         m_bodyMedium,    m_bodySmall,      m_labelLarge,   m_labelMedium,   m_labelSmall};
    const int index = std::clamp(int(style), 0, int(std::size(sizes)) - 1);
    QFont font(m_fontFamily);
    font.setPixelSize(sizes[index]);
    const bool strong = (style >= TitleLarge && style <= TitleSmall) || style >= LabelLarge;
    font.setWeight(strong ? QFont::DemiBold : QFont::Normal);
    return font;
}

QFont TilloraTheme::monoFont(int pixelSize) const
{
    QFont font(m_monoFontFamily);
    font.setPixelSize(std::max(1, pixelSize));
    return font;
}

namespace {

QFuture<bool> &themeEmojiFont()
{
    static QFuture<bool> ready;
    return ready;
}

// Whether loadFonts() registered the later faces itself (the UI thread's only).
bool &laterFacesRegistered()
{
    static bool registered = false;
    return registered;
}

} // namespace

int TilloraTheme::registerFont(const QString &path)
{
    // A font the resource holds uncompressed registers in place: given its path, the font database
    // would read a private copy onto the heap (11 MB for the emoji font) and keep it for the whole run,
    // every page of it resident, beside the resource's own pages. In place, only the pages the font
    // engine reads come in. The resource lives as long as the library that holds it.
    const QResource resource(path);
    if (useResourceInPlace && resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression
        && resource.size() > 0) {
        return QFontDatabase::addApplicationFontFromData(
            QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size()));
    }
    return QFontDatabase::addApplicationFont(path);
}

namespace {

// The faces the first page of a start (branch selection, or the splash before it) draws with: the UI
// font's regular, semi-bold and bold.
const char *const kFirstPageFaces[] = {
    ":/assets/fonts/BeVietnamPro_400Regular.ttf",
    ":/assets/fonts/BeVietnamPro_600SemiBold.ttf",
    ":/assets/fonts/BeVietnamPro_700Bold.ttf",
};
// Faces only later pages use. Registering a face reads most of its file (its character map and
// glyphs), so each is resident memory and start-up time the first page does not need.
const char *const kLaterFaces[] = {
    ":/assets/fonts/BeVietnamPro_800ExtraBold.ttf",
    ":/assets/fonts/JetBrainsMono-Regular.ttf",
    ":/assets/fonts/JetBrainsMono-Bold.ttf",
};

template <std::size_t N>
bool registerFaces(const char *const (&files)[N])
{
    bool all = true;
    for (const char *file : files) {
        if (TilloraTheme::registerFont(QString::fromLatin1(file)) < 0) {
            qCWarning(lcUi, "Could not load the font %s", file);
            all = false;
        }
    }
    return all;
}

} // namespace

bool TilloraTheme::loadFonts(bool withEmoji, bool withLaterFaces)
{
    bool loaded = registerFaces(kFirstPageFaces);
    if (withLaterFaces) {
        loaded = registerFaces(kLaterFaces) && loaded;
        laterFacesRegistered() = true;
    }
    if (withEmoji)
        loadLaterFonts();
    QFont font(QString::fromLatin1(ThemeConst::fontFamily));
    // Emoji fall back to the colour font wherever the UI font has no glyph.
    font.setFamilies({QString::fromLatin1(ThemeConst::fontFamily), QString::fromLatin1(ThemeConst::emojiFontFamily)});
    QGuiApplication::setFont(font);
    return loaded;
}

void TilloraTheme::loadLaterFonts()
{
    startLaterFonts(!laterFacesRegistered());
    laterFacesRegistered() = true;
}

void TilloraTheme::startLaterFonts(bool withLaterFaces)
{
    // The font database is thread-safe; no page before the sign-in uses these faces or emoji, and
    // the sign-in comes long after this is done.
    if (!themeEmojiFont().isCanceled() && themeEmojiFont().isStarted())
        return;
    auto promise = std::make_shared<QPromise<bool>>();
    themeEmojiFont() = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, withLaterFaces] {
        const bool faces = !withLaterFaces || registerFaces(kLaterFaces);
        static const char *const emoji = ":/assets/fonts/NotoColorEmoji.ttf";
        const bool loaded = registerFont(QString::fromLatin1(emoji)) >= 0;
        if (!loaded)
            qCWarning(lcUi, "Could not load the font %s", emoji);
        promise->addResult(loaded && faces);
        promise->finish();
    });
}

QFuture<bool> TilloraTheme::emojiFontReady()
{
    return themeEmojiFont();
}
