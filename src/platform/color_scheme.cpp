/*
 * Reads dark mode from the application palette and mirrors it into a window property. The palette
 * source watches the application's events and emits changed, on which followColorScheme applies
 * the property again.
 */
#include "platform/color_scheme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QWindow>

#include <optional>

namespace {

class PaletteColorScheme : public ColorSchemeSource
{
public:
    PaletteColorScheme()
    {
        if (qApp)
            qApp->installEventFilter(this);
    }
    std::optional<bool> dark() const override
    {
        if (!qApp)
            return std::nullopt;
        // Lightness runs from 0 to 255, so the middle divides light from dark.
        return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
            emit changed();
        // Only watches: returning true would keep the event from the application.
        return false;
    }
};

} // namespace

ColorSchemeSource *ColorSchemeSource::system()
{
    // The event filter is installed in the constructor alone, so the first call has to come after
    // the application object exists for changes to be noticed.
    static auto *source = new PaletteColorScheme;
    return source;
}

void applyFrameTheme(QWindow *window, const ColorSchemeSource &source)
{
    if (!window)
        return;
    if (const auto dark = source.dark())
        window->setProperty("tilloraDarkFrame", *dark);
}

void followColorScheme(QWindow *window, ColorSchemeSource *source)
{
    if (!window || !source)
        return;
    applyFrameTheme(window, *source);
    QPointer<QWindow> w(window);
    QObject::connect(source, &ColorSchemeSource::changed, window, [w, source] {
        if (w)
            applyFrameTheme(w, *source);
    });
}
