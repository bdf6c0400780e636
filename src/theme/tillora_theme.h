#pragma once
// The application's one light theme: brand colour, font, card, button and field styles, and the
// low-end switch that removes page-transition animations and ink splashes on slow machines.
#include <QColor>
#include <QFont>
#include <QFuture>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QImage;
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

// The UI kit's own colours and sizes (controls in src/widgets read nothing else).
inline constexpr QRgb textMuted = 0x677084;
inline constexpr QRgb errorBright = 0xFF6B6B;
inline constexpr QRgb toastBackground = 0x1A2230;
inline constexpr QRgb toastBodyText = 0xD0D6E0;
inline constexpr QRgb primaryContainer = 0xE3F4F8;
inline constexpr QRgb success = 0x15803D; // money coming in
inline constexpr QRgb info = 0x1D4ED8;    // a counted amount
inline constexpr QRgb windowMinimize = 0xD97706;
inline constexpr QRgb windowMinimizeHover = 0xFFBD2E;
inline constexpr QRgb windowMaximize = 0x16A34A;
inline constexpr QRgb windowMaximizeHover = 0x27C93F;
inline constexpr QRgb windowClose = 0xE81123;
inline constexpr QRgb scrim = 0x661A2230;       // ARGB: the page dimmed behind a dialog
inline constexpr QRgb hoverTint = 0x140891B2;   // ARGB: primary at 8 %
inline constexpr QRgb pressedTint = 0x290891B2; // ARGB: primary at 16 %
inline constexpr int spacingXs = 4;
inline constexpr int spacingS = 8;
inline constexpr int spacingM = 12;
inline constexpr int spacingL = 16;
inline constexpr int spacingXl = 24;
inline constexpr int spacingXxl = 32;
inline constexpr int iconSize = 20;
inline constexpr int iconButtonSize = 40;
inline constexpr int chipHeight = 28;
// The least height (and width) of what a finger presses on the touch terminals.
inline constexpr int touchTarget = 44;
inline constexpr int dialogRadius = 16;
inline constexpr int toastRadius = 12;
inline constexpr int toastMaxWidth = 560;
inline constexpr int chromeStripHeight = 62;
inline constexpr int windowButtonsWidth = 146;
inline constexpr double disabledOpacity = 0.45;
// The entry screens: the light red of inline error boxes, the digits of the PIN pad.
inline constexpr QRgb errorContainer = 0xFDECEC;
inline constexpr int pinKeyTextSize = 25;
// Dense rows of the module frame: top-bar buttons, chart and stat labels.
inline constexpr int denseTextSize = 13;
// Small captions: chart axes, the top bar's second lines.
inline constexpr int captionTextSize = 10;
inline constexpr int topBarTitleSize = 17;
inline constexpr int panelTitleSize = 15;
inline constexpr int sheetTitleSize = 20;
inline constexpr int kpiValueSize = 26;
// Emoji glyphs of launcher tiles and the module placeholder.
inline constexpr int moduleGlyphSize = 64;
inline constexpr int placeholderGlyphSize = 56;

// The screen frame kit: module top bar, side sheet, management panels and charts.
inline constexpr QRgb liveGreen = 0x3FE08F;       // the live badge, the active top-bar button's tint
inline constexpr QRgb activeGreenText = 0x047857; // text of the active top-bar button
inline constexpr QRgb topBarButtonText = 0x1A2230;
inline constexpr QRgb textFaint = 0xA0A8B6;       // chart labels and empty texts
inline constexpr QRgb chartStub = 0xDCE1E7;       // the stub of a bar with no value
inline constexpr QRgb trackFill = 0xEEF1F4;       // bar tracks, the segmented switch's ground
inline constexpr QRgb cardShadow = 0x141A2230;    // ARGB: the soft shadow of cards and panels
inline constexpr QRgb sheetBarrier = 0x6B000000;  // ARGB: black at 42 % behind a side sheet
inline constexpr QRgb sheetShadow = 0x33000000;   // ARGB: the side sheet's shadow at its edge
inline constexpr QRgb pageShade = 0x000000;       // the page-flip book's shading and counter pill
inline constexpr QRgb rankGold = 0xFFC24D;
inline constexpr QRgb rankSilver = 0xB8C2D0;
inline constexpr QRgb rankBronze = 0xE0A878;
inline constexpr QRgb rankOther = 0xE8EBEF;
// Sales dashboard bars beside the state colours: bank transfers, the retail channel and other keys;
// online payments.
inline constexpr QRgb chartCyan = 0x34D2EE;
inline constexpr QRgb chartCoral = 0xFF8F70;

// Table service: the states of tables and of bill lines.
inline constexpr QRgb stateTeal = 0x0891B2;
inline constexpr QRgb stateRed = 0xFF6B6B;
inline constexpr QRgb statePurple = 0xB58CFF;
inline constexpr QRgb stateAmber = 0xFFC24D;
// Amber text on white (amounts still due, waiting notes): readable where stateAmber is too light.
inline constexpr QRgb amberText = 0xB45309;
inline constexpr QRgb stateGrey = 0x9AA3B2;
inline constexpr QRgb stateSlate = 0x677084;
inline constexpr QRgb stateGreen = 0x16A34A;
inline constexpr QRgb stateMint = 0x3FE08F;
inline constexpr QRgb stateBlue = 0x5EA3FF;
inline constexpr QRgb stateIdleBorder = 0xE7EAEE;
inline constexpr QRgb pillMutedFill = 0xE8EBEF;
inline constexpr QRgb warningContainer = 0xFFF4E0; // a note that asks attention, not an error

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

    Q_PROPERTY(QColor textMuted MEMBER m_textMuted CONSTANT)
    Q_PROPERTY(QColor errorBright MEMBER m_errorBright CONSTANT)
    Q_PROPERTY(QColor toastBackground MEMBER m_toastBackground CONSTANT)
    Q_PROPERTY(QColor toastBodyText MEMBER m_toastBodyText CONSTANT)
    Q_PROPERTY(QColor primaryContainer MEMBER m_primaryContainer CONSTANT)
    Q_PROPERTY(QColor success MEMBER m_success CONSTANT)
    Q_PROPERTY(QColor info MEMBER m_info CONSTANT)
    Q_PROPERTY(QColor windowMinimize MEMBER m_windowMinimize CONSTANT)
    Q_PROPERTY(QColor windowMinimizeHover MEMBER m_windowMinimizeHover CONSTANT)
    Q_PROPERTY(QColor windowMaximize MEMBER m_windowMaximize CONSTANT)
    Q_PROPERTY(QColor windowMaximizeHover MEMBER m_windowMaximizeHover CONSTANT)
    Q_PROPERTY(QColor windowClose MEMBER m_windowClose CONSTANT)
    Q_PROPERTY(QColor scrim MEMBER m_scrim CONSTANT)
    Q_PROPERTY(QColor hoverTint MEMBER m_hoverTint CONSTANT)
    Q_PROPERTY(QColor pressedTint MEMBER m_pressedTint CONSTANT)
    Q_PROPERTY(int spacingXs MEMBER m_spacingXs CONSTANT)
    Q_PROPERTY(int spacingS MEMBER m_spacingS CONSTANT)
    Q_PROPERTY(int spacingM MEMBER m_spacingM CONSTANT)
    Q_PROPERTY(int spacingL MEMBER m_spacingL CONSTANT)
    Q_PROPERTY(int spacingXl MEMBER m_spacingXl CONSTANT)
    Q_PROPERTY(int spacingXxl MEMBER m_spacingXxl CONSTANT)
    Q_PROPERTY(int iconSize MEMBER m_iconSize CONSTANT)
    Q_PROPERTY(int iconButtonSize MEMBER m_iconButtonSize CONSTANT)
    Q_PROPERTY(int chipHeight MEMBER m_chipHeight CONSTANT)
    Q_PROPERTY(int touchTarget MEMBER m_touchTarget CONSTANT)
    Q_PROPERTY(int dialogRadius MEMBER m_dialogRadius CONSTANT)
    Q_PROPERTY(int toastRadius MEMBER m_toastRadius CONSTANT)
    Q_PROPERTY(int toastMaxWidth MEMBER m_toastMaxWidth CONSTANT)
    // The top strip that moves the window, and the corner of it that the window buttons take.
    Q_PROPERTY(int chromeStripHeight MEMBER m_chromeStripHeight CONSTANT)
    Q_PROPERTY(int windowButtonsWidth MEMBER m_windowButtonsWidth CONSTANT)
    Q_PROPERTY(double disabledOpacity MEMBER m_disabledOpacity CONSTANT)
    Q_PROPERTY(QColor errorContainer MEMBER m_errorContainer CONSTANT)
    Q_PROPERTY(int pinKeyTextSize MEMBER m_pinKeyTextSize CONSTANT)
    Q_PROPERTY(int denseTextSize MEMBER m_denseTextSize CONSTANT)
    Q_PROPERTY(int captionTextSize MEMBER m_captionTextSize CONSTANT)
    Q_PROPERTY(int topBarTitleSize MEMBER m_topBarTitleSize CONSTANT)
    Q_PROPERTY(int panelTitleSize MEMBER m_panelTitleSize CONSTANT)
    Q_PROPERTY(int sheetTitleSize MEMBER m_sheetTitleSize CONSTANT)
    Q_PROPERTY(int kpiValueSize MEMBER m_kpiValueSize CONSTANT)
    Q_PROPERTY(int moduleGlyphSize MEMBER m_moduleGlyphSize CONSTANT)
    Q_PROPERTY(int placeholderGlyphSize MEMBER m_placeholderGlyphSize CONSTANT)

    // The screen frame kit.
    Q_PROPERTY(QColor liveGreen MEMBER m_liveGreen CONSTANT)
    Q_PROPERTY(QColor activeGreenText MEMBER m_activeGreenText CONSTANT)
    Q_PROPERTY(QColor topBarButtonText MEMBER m_topBarButtonText CONSTANT)
    Q_PROPERTY(QColor textFaint MEMBER m_textFaint CONSTANT)
    Q_PROPERTY(QColor chartStub MEMBER m_chartStub CONSTANT)
    Q_PROPERTY(QColor trackFill MEMBER m_trackFill CONSTANT)
    Q_PROPERTY(QColor cardShadow MEMBER m_cardShadow CONSTANT)
    Q_PROPERTY(QColor sheetBarrier MEMBER m_sheetBarrier CONSTANT)
    Q_PROPERTY(QColor sheetShadow MEMBER m_sheetShadow CONSTANT)
    Q_PROPERTY(QColor pageShade MEMBER m_pageShade CONSTANT)

    // Table service: the states of tables and of bill lines.
    Q_PROPERTY(QColor stateTeal MEMBER m_stateTeal CONSTANT)
    Q_PROPERTY(QColor stateRed MEMBER m_stateRed CONSTANT)
    Q_PROPERTY(QColor statePurple MEMBER m_statePurple CONSTANT)
    Q_PROPERTY(QColor stateAmber MEMBER m_stateAmber CONSTANT)
    Q_PROPERTY(QColor amberText MEMBER m_amberText CONSTANT)
    Q_PROPERTY(QColor stateSlate MEMBER m_stateSlate CONSTANT)
    Q_PROPERTY(QColor pillMutedFill MEMBER m_pillMutedFill CONSTANT)
    Q_PROPERTY(QColor warningContainer MEMBER m_warningContainer CONSTANT)

    // The brand logo, for an Image's source.
    Q_PROPERTY(QUrl logo READ logo CONSTANT)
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
    // The text styles, largest first: `font: TilloraTheme.font(TilloraTheme.TitleLarge)`.
    enum TextStyle {
        DisplayLarge, DisplayMedium, DisplaySmall,
        HeadlineLarge, HeadlineMedium, HeadlineSmall,
        TitleLarge, TitleMedium, TitleSmall,
        BodyLarge, BodyMedium, BodySmall,
        LabelLarge, LabelMedium, LabelSmall,
    };
    Q_ENUM(TextStyle)

    // No default: QML must take the process-wide instance from create(), not make its own.
    explicit TilloraTheme(QObject *parent);
    // The main window's theme (it follows the low-end flag); the customer display keeps the default.
    static TilloraTheme &light();
    // Also gives the engine the bundled pictures that `logo` names.
    static TilloraTheme *create(QQmlEngine *engine, QJSEngine *);

    // Registers the bundled fonts and makes the UI font the application's default. Needs a
    // QGuiApplication; returns false when a UI font could not be loaded. The colour emoji font (11 MB,
    // tens of milliseconds to register) registers on a worker thread: emojiFontReady() tells when.
    // With `withEmoji` false the emoji wait for loadLaterFonts() (the start-up calls it after the first
    // frame); with `withLaterFaces` false so do the faces the start's first page does not use
    // (extra-bold, monospaced), which then register on that worker thread before the emoji.
    static bool loadFonts(bool withEmoji = true, bool withLaterFaces = true);
    static void loadLaterFonts();
    // Finished once the emoji font, and the faces loadLaterFonts() registers, are registered (true) or
    // one could not be (false); waitable from the UI thread in tests and tools that need them.
    static QFuture<bool> emojiFontReady();
    // Registers one font file (a resource path or a file); its id, -1 when it cannot be read.
    static int registerFont(const QString &path);
    // Fonts stored uncompressed in the resources register without a copy (the benchmark turns it off
    // to weigh it).
    static inline bool useResourceInPlace = true;

    // The preferred width, capped at the window's width less 32; the preferred width itself when that
    // cap is not positive or not a number.
    Q_INVOKABLE static double dialogWidth(double windowWidth, double preferred);
    // Dialog cards stay below the top strip, where the window buttons lie above everything: the
    // tallest card leaves the strip above it and `bottomMargin` below (never below 0), and a card is
    // centred in the window when that clears the strip, otherwise placed just under it.
    Q_INVOKABLE static double dialogMaxHeight(double windowHeight, double bottomMargin);
    Q_INVOKABLE static double dialogTop(double windowHeight, double cardHeight);

    // The UI font at the style's size and weight (titles and labels semi-bold, the rest regular).
    Q_INVOKABLE QFont font(TextStyle style) const;
    // The monospaced font (clocks, PIN keys) at a pixel size.
    Q_INVOKABLE QFont monoFont(int pixelSize) const;

    // A line icon's outline by name (SVG path syntax on a 24-unit grid); "" for an unknown name.
    Q_INVOKABLE static QString iconPath(const QString &name);

    static QUrl logo();
    // The logo read as the PNG it is; a requested width or height scales it whole, both fit it inside.
    static QImage logoImage(const QSize &requested = {});

    bool lowEnd() const { return m_lowEnd; }
    void setLowEnd(bool lowEnd);
    int pageTransitionDuration() const { return m_lowEnd ? 0 : ThemeConst::pageTransitionMs; }
    bool inkSplash() const { return !m_lowEnd; }

signals:
    void lowEndChanged();

private:
    // Registers on a worker thread the emoji font, and first the later faces when `withLaterFaces`.
    static void startLaterFonts(bool withLaterFaces);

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

    QColor m_textMuted{ThemeConst::textMuted};
    QColor m_errorBright{ThemeConst::errorBright};
    QColor m_toastBackground{ThemeConst::toastBackground};
    QColor m_toastBodyText{ThemeConst::toastBodyText};
    QColor m_primaryContainer{ThemeConst::primaryContainer};
    QColor m_success{ThemeConst::success};
    QColor m_info{ThemeConst::info};
    QColor m_windowMinimize{ThemeConst::windowMinimize};
    QColor m_windowMinimizeHover{ThemeConst::windowMinimizeHover};
    QColor m_windowMaximize{ThemeConst::windowMaximize};
    QColor m_windowMaximizeHover{ThemeConst::windowMaximizeHover};
    QColor m_windowClose{ThemeConst::windowClose};
    QColor m_scrim{QColor::fromRgba(ThemeConst::scrim)};
    QColor m_hoverTint{QColor::fromRgba(ThemeConst::hoverTint)};
    QColor m_pressedTint{QColor::fromRgba(ThemeConst::pressedTint)};
    int m_spacingXs = ThemeConst::spacingXs;
    int m_spacingS = ThemeConst::spacingS;
    int m_spacingM = ThemeConst::spacingM;
    int m_spacingL = ThemeConst::spacingL;
    int m_spacingXl = ThemeConst::spacingXl;
    int m_spacingXxl = ThemeConst::spacingXxl;
    int m_iconSize = ThemeConst::iconSize;
    int m_iconButtonSize = ThemeConst::iconButtonSize;
    int m_chipHeight = ThemeConst::chipHeight;
    int m_touchTarget = ThemeConst::touchTarget;
    int m_dialogRadius = ThemeConst::dialogRadius;
    int m_toastRadius = ThemeConst::toastRadius;
    int m_toastMaxWidth = ThemeConst::toastMaxWidth;
    int m_chromeStripHeight = ThemeConst::chromeStripHeight;
    int m_windowButtonsWidth = ThemeConst::windowButtonsWidth;
    double m_disabledOpacity = ThemeConst::disabledOpacity;
    QColor m_errorContainer{ThemeConst::errorContainer};
    int m_pinKeyTextSize = ThemeConst::pinKeyTextSize;
    int m_denseTextSize = ThemeConst::denseTextSize;
    int m_captionTextSize = ThemeConst::captionTextSize;
    int m_topBarTitleSize = ThemeConst::topBarTitleSize;
    int m_panelTitleSize = ThemeConst::panelTitleSize;
    int m_sheetTitleSize = ThemeConst::sheetTitleSize;
    int m_kpiValueSize = ThemeConst::kpiValueSize;
    int m_moduleGlyphSize = ThemeConst::moduleGlyphSize;
    int m_placeholderGlyphSize = ThemeConst::placeholderGlyphSize;

    QColor m_liveGreen{ThemeConst::liveGreen};
    QColor m_activeGreenText{ThemeConst::activeGreenText};
    QColor m_topBarButtonText{ThemeConst::topBarButtonText};
    QColor m_textFaint{ThemeConst::textFaint};
    QColor m_chartStub{ThemeConst::chartStub};
    QColor m_trackFill{ThemeConst::trackFill};
    QColor m_cardShadow{QColor::fromRgba(ThemeConst::cardShadow)};
    QColor m_sheetBarrier{QColor::fromRgba(ThemeConst::sheetBarrier)};
    QColor m_sheetShadow{QColor::fromRgba(ThemeConst::sheetShadow)};
    QColor m_pageShade{ThemeConst::pageShade};

    QColor m_stateTeal{ThemeConst::stateTeal};
    QColor m_stateRed{ThemeConst::stateRed};
    QColor m_statePurple{ThemeConst::statePurple};
    QColor m_stateAmber{ThemeConst::stateAmber};
    QColor m_amberText{ThemeConst::amberText};
    QColor m_stateSlate{ThemeConst::stateSlate};
    QColor m_pillMutedFill{ThemeConst::pillMutedFill};
    QColor m_warningContainer{ThemeConst::warningContainer};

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
