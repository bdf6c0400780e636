/*
 * Sizes a frameless window from the primary screen, then loads QML views into it, each replacing
 * the last. Construction leaves it hidden; showView makes it visible. The print service is the
 * current print channel from construction until destruction, unless replaced.
 */
#include "host_window.h"

#include "first_show.h"

#include "platform/color_scheme.h"
#include "platform/single_instance.h"
#include "utils/log_categories.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QScreen>

HostWindow::HostWindow(const QString &title, QWindow *parent)
    : QQuickView(parent), m_native(this), m_channel([this] { return &m_native; })
{
    setFlags(flags() | Qt::FramelessWindowHint | Qt::Window);
    setTitle(title);
    setResizeMode(QQuickView::SizeRootObjectToView);
    QQuickView::engine()->addImportPath(QStringLiteral("qrc:/"));
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no primary screen, this gets nullopt and the ratio below becomes 1.0.
    setGeometry(initialWindowRect(screen ? std::optional<QSize>(screen->availableGeometry().size()) : std::nullopt));
    setMinimumSize(minimumWindowSize(screen ? screen->devicePixelRatio() : 1.0));
    followColorScheme(this, ColorSchemeSource::system());
    m_print = std::make_unique<PrintService>(std::make_shared<PdfViewerPresenter>());
    PrintChannel::setCurrent(m_print.get());
}

HostWindow::~HostWindow()
{
    // Withdraws the pointer before m_print frees the service; a different current channel stays.
    if (PrintChannel::current() == m_print.get())
        PrintChannel::setCurrent(nullptr);
}

void HostWindow::showView(const QUrl &source, const QVariantMap &properties)
{
    // Must precede setSource, which applies these while creating the root object.
    setInitialProperties(properties);
    setSource(source);
    if (status() == QQuickView::Error) {
        for (const auto &e : errors())
            qCWarning(lcPlatform).noquote() << e.toString();
    }
    m_hasView = true;
    // A later view leaves a visible window's size and state alone.
    if (!isVisible())
        showFirstTime(this);
}
