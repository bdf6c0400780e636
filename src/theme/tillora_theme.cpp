#include "theme/tillora_theme.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJSEngine>

#include <cmath>

TilloraTheme::TilloraTheme(QObject *parent) : QObject(parent) {}

TilloraTheme &TilloraTheme::light()
{
    static TilloraTheme *theme = new TilloraTheme(nullptr);
    return *theme;
}

TilloraTheme *TilloraTheme::create(QQmlEngine *, QJSEngine *)
{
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

bool TilloraTheme::loadFonts()
{
    static const char *const files[] = {
        ":/assets/fonts/BeVietnamPro_400Regular.ttf", ":/assets/fonts/BeVietnamPro_600SemiBold.ttf",
        ":/assets/fonts/BeVietnamPro_700Bold.ttf",    ":/assets/fonts/BeVietnamPro_800ExtraBold.ttf",
        ":/assets/fonts/JetBrainsMono-Regular.ttf",   ":/assets/fonts/JetBrainsMono-Bold.ttf",
        ":/assets/fonts/NotoColorEmoji.ttf",
    };
    bool all = true;
    for (const char *file : files) {
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) < 0) {
            qWarning("Could not load the font %s", file);
            all = false;
        }
    }
    QFont font(QString::fromLatin1(ThemeConst::fontFamily));
    // Emoji fall back to the colour font wherever the UI font has no glyph.
    font.setFamilies({QString::fromLatin1(ThemeConst::fontFamily), QString::fromLatin1(ThemeConst::emojiFontFamily)});
    QGuiApplication::setFont(font);
    return all;
}
