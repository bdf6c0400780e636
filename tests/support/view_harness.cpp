/*
 * Puts one view at a time into a real QQuickView and drives it with mouse and key events. load()
 * either makes a component the window's content or goes through the application's frame, where the
 * navigator opens pages and the dialog host opens dialogs. Components, dialogs and snippets leave
 * their item in m_item; for a page it stays null, so state() and item() ask the navigator.
 * Warnings from the engine's signal and from the message log gather in m_warnings until
 * takeWarnings() empties it.
 */
#include "view_harness.h"

#include "providers/root_scope.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "services/local_store.h"
#include "theme/tillora_theme.h"
#include "ui/app_shell.h"
#include "ui/quick_dialog_host.h"
#include "ui/screen_registry.h"
#include "ui/view_factory.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickView>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <QThread>

#include <algorithm>

namespace {
// Some engine faults reach only the message log, never the engine's warnings signal: a component
// that cannot be made (a view's footer or highlight in a file with bound components) logs
// "QQmlComponent: Component is not ready". The live harnesses collect those too.
QList<QStringList *> harnessWarningSinks;
// The handler that ours displaced: messages are passed on to it, and it is put back when the last
// harness goes.
QtMessageHandler harnessPreviousHandler = nullptr;

void harnessMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The sinks have no lock, so a message from another thread is only passed on, not collected.
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QQmlComponent:")) && QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        for (QStringList *sink : std::as_const(harnessWarningSinks))
            sink->append(message);
    }
    if (harnessPreviousHandler)
        harnessPreviousHandler(type, context, message);
}
} // namespace

ViewHarness::ViewHarness(const QString &serverUrl, QSize size)
{
    // Only the first live harness installs the handler. A second install would get our own handler
    // back as the previous one, and it would then call itself without end.
    if (harnessWarningSinks.isEmpty())
        harnessPreviousHandler = qInstallMessageHandler(harnessMessageHandler);
    // The address stays good because a harness cannot be copied; the destructor takes it out
    // again.
    harnessWarningSinks.append(&m_warnings);
    // The emoji font too: screenshots show it from their first frame.
    static const bool fonts = TilloraTheme::loadFonts() && TilloraTheme::emojiFontReady().result();
    // The static runs its initialiser once per process, so later harnesses skip the font loading.
    Q_UNUSED(fonts);
    // The session points the service at its default server when it loads its preferences.
    qputenv("TILLORA_DEFAULT_SERVER", serverUrl.toUtf8());
    if (serverUrl == kNoServer)
        m_quickRetries.emplace();

    m_view = std::make_unique<QQuickView>();
    // Lets imports find modules in the resources, such as those under qrc:/Tillora.
    m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(size);
    QObject::connect(m_view->engine(), &QQmlEngine::warnings, m_view.get(), [this](const QList<QQmlError> &warnings) {
        for (const auto &warning : warnings)
            m_warnings.append(warning.toString());
    });

    // The preferences lie in this harness's own temporary directory, so two harnesses never share
    // settings.
    m_store = std::make_unique<LocalStore>(m_home.filePath(QStringLiteral("preferences.json")));
    m_api = new ApiService(serverUrl, std::nullopt, std::nullopt);
    m_scope = new RootScope(m_api, m_store.get(), m_api);
    m_shell = new AppShell(m_view->engine(), m_scope, m_api);
}

ViewHarness::~ViewHarness()
{
    // The view first (its bindings read the shell), then the shell with its pages, then the session and
    // the service; the store after everything that reads it.
    m_view.reset();
    delete m_shell;
    // This one delete ends the service and the session; m_scope gets none of its own.
    delete m_api;
    // Kept until here so that warnings during teardown still have a list to go to, and removed
    // before m_warnings itself is destroyed.
    harnessWarningSinks.removeAll(&m_warnings);
    if (harnessWarningSinks.isEmpty())
        qInstallMessageHandler(harnessPreviousHandler);
}

QQuickWindow *ViewHarness::window() const { return m_view.get(); }

bool ViewHarness::load(const QString &key, const QVariantMap &args)
{
    m_lastError.clear();
    const ScreenEntry *entry = ScreenRegistry::find(key);
    if (!entry) {
        m_lastError = QStringLiteral("no view registered as %1").arg(key);
        return false;
    }
    if (entry->kind == ViewKind::Component) {
        QObject *state = entry->makeState ? entry->makeState(m_shell->context(), args) : nullptr;
        QQuickItem *item = createViewItem(*m_view->engine(), entry->view, state, &m_lastError);
        if (!item) {
            // Nothing owns the state until an item exists, so a failed creation has to delete it
            // here. On success the item becomes its parent.
            delete state;
            return false;
        }
        if (state)
            state->setParent(item);
        item->setParent(m_view.get());
        m_view->setContent(entry->view, nullptr, item);
        m_item = item;
        m_state = state;
    } else {
        // A frame that is already the root is kept, so loading several pages in turn builds it
        // once. After a component or a snippet took its place it is loaded again, on the same
        // shell.
        if (!m_view->rootObject() || m_view->rootObject()->objectName() != QLatin1String("appFrame")) {
            // Initial properties are applied while the root object is created, so they must be set
            // before the source.
            m_view->setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(m_shell)}});
            m_view->setSource(QUrl(QStringLiteral("qrc:/Tillora/Root/AppFrame.qml")));
            if (m_view->status() != QQuickView::Ready) {
                for (const auto &error : m_view->errors())
                    m_lastError += error.toString() + QLatin1Char('\n');
                return false;
            }
        }
        if (entry->kind == ViewKind::Page) {
            if (!m_shell->navigator().replaceAll(key, args)) {
                m_lastError = QStringLiteral("the navigator could not open %1 (see the log)").arg(key);
                return false;
            }
            // With both null, state() and item() follow the navigator, also when the test moves on
            // to another page.
            m_item = nullptr;
            m_state = nullptr;
        } else {
            const auto *dialogs = m_shell->quickDialogs();
            // ask() hands back no item here, so success is read from the count: with one dialog
            // open before, there must be two afterwards.
            const int before = dialogs ? int(dialogs->openDialogs().size()) : 0;
            DialogRequest<QVariant> request;
            request.key = key;
            const ScreenContext &context = m_shell->context();
            // `args` is captured by copy, so the request does not depend on load()'s parameter;
            // the context is a reference into the shell, which outlives this call.
            request.makeState = [entry, &context, args]() -> DialogState * {
                return qobject_cast<DialogState *>(entry->makeState ? entry->makeState(context, args) : nullptr);
            };
            launch(m_shell->dialogs().ask(std::move(request)));
            if (!dialogs || dialogs->openDialogs().size() <= before) {
                m_lastError = QStringLiteral("the dialog %1 did not open (see the log)").arg(key);
                return false;
            }
            m_item = dialogs->openDialogs().last();
            // Only a direct child counts, so a state deeper inside the dialog is not taken for the
            // dialog's own.
            m_state = m_item->findChild<DialogState *>(QString(), Qt::FindDirectChildrenOnly);
        }
    }
    m_view->show();
    if (!QTest::qWaitForWindowExposed(m_view.get())) {
        m_lastError = QStringLiteral("the window was not shown");
        return false;
    }
    return true;
}

bool ViewHarness::loadQml(const QByteArray &qml)
{
    m_lastError.clear();
    QQmlComponent component(m_view->engine());
    // The snippet has no file, so this URL is the base for its relative paths and the name its
    // warnings carry.
    component.setData(qml, QUrl(QStringLiteral("qrc:/test/Snippet.qml")));
    auto *item = qobject_cast<QQuickItem *>(component.create());
    if (!item) {
        m_lastError = component.errorString();
        return false;
    }
    item->setParent(m_view.get());
    m_view->setContent(QUrl(), nullptr, item);
    m_item = item;
    m_state = nullptr;
    m_view->show();
    if (!QTest::qWaitForWindowExposed(m_view.get())) {
        m_lastError = QStringLiteral("the window was not shown");
        return false;
    }
    return true;
}

QObject *ViewHarness::state() const
{
    // A loaded item without a state gives null, not the state of some page behind it. Once a
    // dialog's item is destroyed both pointers clear themselves, and the navigator answers again.
    if (m_state || m_item)
        return m_state;
    return m_shell->navigator().currentState();
}

QQuickItem *ViewHarness::item() const { return m_item ? m_item.data() : m_shell->navigator().currentItem(); }

// Depth first along the visual tree, a parent before its children: with duplicate names the first
// one met wins, and hidden items are found too.
QQuickItem *ViewHarness::findIn(QQuickItem *root, const QString &objectName)
{
    if (!root)
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findIn(child, objectName))
            return found;
    }
    return nullptr;
}

QQuickItem *ViewHarness::find(const QString &objectName) const { return findIn(m_view->contentItem(), objectName); }

namespace {
// Opacity has to be checked up the whole chain: an item keeps its own value of 1 inside a parent
// faded to 0.
bool shownAndEnabled(const QQuickItem *item)
{
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible() || !at->isEnabled() || at->opacity() <= 0)
            return false;
    }
    return true;
}
} // namespace

bool ViewHarness::click(const QString &objectName)
{
    // A person taps what the last frame shows: items that just appeared are placed by their rows and
    // columns at the next polish, and until then they lie where the row put nothing (a newly shown
    // button under its neighbour), so the press would reach another control.
    if (!QQuickTest::qWaitForPolish(m_view.get()))
        return false;
    QQuickItem *target = find(objectName);
    if (!target || !shownAndEnabled(target) || target->width() <= 0 || target->height() <= 0)
        return false;
    // Scene coordinates are window coordinates: an unscaled 100 x 40 item at (20, 10) is clicked
    // at (70, 30). True means the click was sent; an item lying on top may be the one that takes
    // it.
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
    return true;
}

bool ViewHarness::type(const QString &objectName, const QString &text)
{
    QQuickItem *target = find(objectName);
    if (!target || !shownAndEnabled(target))
        return false;
    // Matched by class name, as Qt keeps these classes in private headers; derived controls such
    // as TextField match too.
    const auto takesText = [](const QObject *item) {
        return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
    };
    QQuickItem *input = target;
    if (!takesText(input)) {
        const auto children = target->findChildren<QQuickItem *>();
        const auto it = std::find_if(children.begin(), children.end(), takesText);
        // Without a text input inside, the item itself gets the focus and the keys.
        input = it == children.end() ? target : *it;
    }
    input->forceActiveFocus();
    if (!input->hasActiveFocus())
        return false;
    // The first character typed replaces the selection; an empty `text` leaves the old content
    // standing, selected.
    QTest::keyClick(m_view.get(), Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : text) {
        // For ASCII letters and digits the Qt key code equals the upper-case character, so 'a' is
        // sent as Key_A (0x41). Others, such as 'ạ', go as an unknown key and arrive through the
        // event's text.
        const Qt::Key key = c.unicode() < 128 && c.isLetterOrNumber() ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, m_view.get(), key, QString(c), Qt::NoModifier);
    }
    return true;
}

bool ViewHarness::waitFor(QObject *object, const char *property, const QVariant &value, int timeoutMs)
{
    // A null object is never a match, so it waits out the whole timeout and gives false.
    return QTest::qWaitFor([&] { return object && object->property(property) == value; }, timeoutMs);
}

// Swaps the content only; the list's address, which the message handler holds, stays the same.
QStringList ViewHarness::takeWarnings() { return std::exchange(m_warnings, {}); }
