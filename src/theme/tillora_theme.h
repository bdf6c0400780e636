#pragma once
// The application's one light theme: brand colour, font, card, button and field styles, and the
// low-end switch that removes page-transition animations and ink splashes on slow machines.
#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace ThemeConst {
inline constexpr QRgb seed = 0x0891B2;
inline constexpr QRgb primary = 0x0891B2;
inline constexpr QRgb onPrimary = 0xFFFFFF;
inline constexpr QRgb surface = 0xFFFFFF;
inline constexpr QRgb pageBackground = 0xF7F8FA;
inline constexpr QRgb text = 0x1A2230;
inline constexpr QRgb cardBorder = 0xE7EAEE;
inline constexpr QRgb outlinedButtonBorder = 0xD3D8DF;
inline constexpr QRgb fieldFill = 0xF3F5F7;
inline constexpr QRgb fieldBorder = 0xE7EAEE;
inline constexpr QRgb fieldBorderFocused = 0x0891B2;
inline constexpr QRgb error = 0xBA1A1A;

inline constexpr int cardRadius = 14;
inline constexpr int cardBorderWidth = 1;
inline constexpr int buttonMinHeight = 42;
inline constexpr int buttonRadius = 8;
inline constexpr int buttonTextSize = 13;
inline constexpr int buttonTextWeight = 700;
inline constexpr int fieldPaddingH = 12;
inline constexpr int fieldPaddingV = 11;
inline constexpr int fieldRadius = 8;
inline constexpr int fieldBorderWidth = 1;
inline constexpr int pageTransitionMs = 250;
inline constexpr int dialogWindowMargin = 32;

inline constexpr auto fontFamily = "Be Vietnam Pro";
inline constexpr auto monoFontFamily = "JetBrains Mono";
inline constexpr auto emojiFontFamily = "Noto Color Emoji";
} // namespace ThemeConst

class TilloraTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool lowEnd READ lowEnd WRITE setLowEnd NOTIFY lowEndChanged)
    // Page transitions: 0 ms in low-end mode, so a new page shows at once.
    Q_PROPERTY(int pageTransitionDuration READ pageTransitionDuration NOTIFY lowEndChanged)
    Q_PROPERTY(bool inkSplash READ inkSplash NOTIFY lowEndChanged)

    Q_PROPERTY(QColor seed MEMBER m_seed CONSTANT)
    Q_PROPERTY(QColor primary MEMBER m_primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER m_onPrimary CONSTANT)
    Q_PROPERTY(QColor surface MEMBER m_surface CONSTANT)
    Q_PROPERTY(QColor pageBackground MEMBER m_pageBackground CONSTANT)
    Q_PROPERTY(QColor text MEMBER m_text CONSTANT)
    Q_PROPERTY(QColor error MEMBER m_error CONSTANT)
    Q_PROPERTY(QColor cardColor MEMBER m_surface CONSTANT)
    Q_PROPERTY(QColor cardBorder MEMBER m_cardBorder CONSTANT)
    Q_PROPERTY(QColor outlinedButtonBorder MEMBER m_outlinedButtonBorder CONSTANT)
    Q_PROPERTY(QColor fieldFill MEMBER m_fieldFill CONSTANT)
    Q_PROPERTY(QColor fieldBorder MEMBER m_fieldBorder CONSTANT)
    Q_PROPERTY(QColor fieldBorderFocused MEMBER m_fieldBorderFocused CONSTANT)

    Q_PROPERTY(int cardRadius MEMBER m_cardRadius CONSTANT)
    Q_PROPERTY(int cardBorderWidth MEMBER m_cardBorderWidth CONSTANT)
    Q_PROPERTY(int buttonMinHeight MEMBER m_buttonMinHeight CONSTANT)
    Q_PROPERTY(int buttonRadius MEMBER m_buttonRadius CONSTANT)
    Q_PROPERTY(int buttonTextSize MEMBER m_buttonTextSize CONSTANT)
    Q_PROPERTY(int buttonTextWeight MEMBER m_buttonTextWeight CONSTANT)
    Q_PROPERTY(int fieldPaddingH MEMBER m_fieldPaddingH CONSTANT)
    Q_PROPERTY(int fieldPaddingV MEMBER m_fieldPaddingV CONSTANT)
    Q_PROPERTY(int fieldRadius MEMBER m_fieldRadius CONSTANT)
    Q_PROPERTY(int fieldBorderWidth MEMBER m_fieldBorderWidth CONSTANT)

    Q_PROPERTY(QString fontFamily MEMBER m_fontFamily CONSTANT)
    Q_PROPERTY(QString monoFontFamily MEMBER m_monoFontFamily CONSTANT)
    // Pixel sizes of the text styles, largest first.
    Q_PROPERTY(int displayLarge MEMBER m_displayLarge CONSTANT)
    Q_PROPERTY(int displayMedium MEMBER m_displayMedium CONSTANT)
    Q_PROPERTY(int displaySmall MEMBER m_displaySmall CONSTANT)
    Q_PROPERTY(int headlineLarge MEMBER m_headlineLarge CONSTANT)
    Q_PROPERTY(int headlineMedium MEMBER m_headlineMedium CONSTANT)
    Q_PROPERTY(int headlineSmall MEMBER m_headlineSmall CONSTANT)
    Q_PROPERTY(int titleLarge MEMBER m_titleLarge CONSTANT)
    Q_PROPERTY(int titleMedium MEMBER m_titleMedium CONSTANT)
    Q_PROPERTY(int titleSmall MEMBER m_titleSmall CONSTANT)
    Q_PROPERTY(int bodyLarge MEMBER m_bodyLarge CONSTANT)
    Q_PROPERTY(int bodyMedium MEMBER m_bodyMedium CONSTANT)
    Q_PROPERTY(int bodySmall MEMBER m_bodySmall CONSTANT)
    Q_PROPERTY(int labelLarge MEMBER m_labelLarge CONSTANT)
    Q_PROPERTY(int labelMedium MEMBER m_labelMedium CONSTANT)
    Q_PROPERTY(int labelSmall MEMBER m_labelSmall CONSTANT)

public:
    // No default: QML must take the process-wide instance from create(), not make its own.
    explicit TilloraTheme(QObject *parent);
    // The main window's theme (it follows the low-end flag); the customer display keeps the default.
    static TilloraTheme &light();
    static TilloraTheme *create(QQmlEngine *, QJSEngine *);

    // Registers the bundled fonts and makes the UI font the application's default. Needs a
    // QGuiApplication; returns false when a font could not be loaded.
    static bool loadFonts();

    // The preferred width, capped at the window's width less 32; the preferred width itself when that
    // cap is not positive or not a number.
    Q_INVOKABLE static double dialogWidth(double windowWidth, double preferred);

    bool lowEnd() const { return m_lowEnd; }
    void setLowEnd(bool lowEnd);
    int pageTransitionDuration() const { return m_lowEnd ? 0 : ThemeConst::pageTransitionMs; }
    bool inkSplash() const { return !m_lowEnd; }

signals:
    void lowEndChanged();

private:
    bool m_lowEnd = false;

    QColor m_seed{ThemeConst::seed};
    QColor m_primary{ThemeConst::primary};
    QColor m_onPrimary{ThemeConst::onPrimary};
    QColor m_surface{ThemeConst::surface};
    QColor m_pageBackground{ThemeConst::pageBackground};
    QColor m_text{ThemeConst::text};
    QColor m_error{ThemeConst::error};
    QColor m_cardBorder{ThemeConst::cardBorder};
    QColor m_outlinedButtonBorder{ThemeConst::outlinedButtonBorder};
    QColor m_fieldFill{ThemeConst::fieldFill};
    QColor m_fieldBorder{ThemeConst::fieldBorder};
    QColor m_fieldBorderFocused{ThemeConst::fieldBorderFocused};

    int m_cardRadius = ThemeConst::cardRadius;
    int m_cardBorderWidth = ThemeConst::cardBorderWidth;
    int m_buttonMinHeight = ThemeConst::buttonMinHeight;
    int m_buttonRadius = ThemeConst::buttonRadius;
    int m_buttonTextSize = ThemeConst::buttonTextSize;
    int m_buttonTextWeight = ThemeConst::buttonTextWeight;
    int m_fieldPaddingH = ThemeConst::fieldPaddingH;
    int m_fieldPaddingV = ThemeConst::fieldPaddingV;
    int m_fieldRadius = ThemeConst::fieldRadius;
    int m_fieldBorderWidth = ThemeConst::fieldBorderWidth;

    QString m_fontFamily = QString::fromLatin1(ThemeConst::fontFamily);
    QString m_monoFontFamily = QString::fromLatin1(ThemeConst::monoFontFamily);
    int m_displayLarge = 57;
    int m_displayMedium = 45;
    int m_displaySmall = 36;
    int m_headlineLarge = 32;
    int m_headlineMedium = 28;
    int m_headlineSmall = 24;
    int m_titleLarge = 22;
    int m_titleMedium = 16;
    int m_titleSmall = 14;
    int m_bodyLarge = 16;
    int m_bodyMedium = 14;
    int m_bodySmall = 12;
    int m_labelLarge = 14;
    int m_labelMedium = 12;
    int m_labelSmall = 11;
};
