#pragma once
// Whether the system is in dark app mode, and the frame of a window following it. The host window has
// no system frame here, so following means keeping the window's frame attribute in step.
#include <QObject>

#include <optional>

class QWindow;

class ColorSchemeSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // None when the system does not say.
    virtual std::optional<bool> dark() const = 0;

    // The platform's source: the application palette (its window colour) on every system.
    static ColorSchemeSource *system();

signals:
    void changed();
};

// Sets the window's dark-frame attribute; nothing changes when the source does not say.
void applyFrameTheme(QWindow *window, const ColorSchemeSource &source);
// Applies now and again whenever the source changes, for as long as the window lives.
void followColorScheme(QWindow *window, ColorSchemeSource *source);
