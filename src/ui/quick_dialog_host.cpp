/*
 * Shows a dialog as a coroutine: show() looks up the key, builds the state and its item, places
 * the item on the layer and suspends on a DialogOutcome until the state finishes or is destroyed.
 * Since the item owns the state, deleting the item, by this host or along with the layer, also
 * ends the wait with nothing. The open list holds guarded pointers, so an item deleted elsewhere
 * reads as null.
 */
#include "ui/quick_dialog_host.h"

#include "ui/screen_registry.h"
#include "ui/view_factory.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include <coroutine>
#include <memory>

namespace {

// Completes once: with the dialog's result, or with nothing when its state goes away first. The
// awaiting coroutine resumes from the event loop, never inside the view's call that ended the dialog.
class DialogOutcome
{
public:
    explicit DialogOutcome(DialogState *state) : m_shared(std::make_shared<Shared>())
    {
        // The connections share this block instead of pointing at the DialogOutcome, so a signal
        // that arrives after the coroutine frame is gone still writes to live memory.
        auto shared = m_shared;
        QObject::connect(state, &DialogState::finished, state, [shared](const QVariant &result) {
            complete(shared, result.isValid() ? std::optional<QVariant>(result) : std::nullopt);
        });
        QObject::connect(state, &QObject::destroyed, [shared] { complete(shared, std::nullopt); });
    }

    bool await_ready() const noexcept { return m_shared->done; }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { m_shared->waiter = waiter; }
    std::optional<QVariant> await_resume() { return m_shared->value; }

private:
    struct Shared {
        bool done = false;
        std::optional<QVariant> value;
        std::coroutine_handle<> waiter;
    };

    static void complete(const std::shared_ptr<Shared> &shared, std::optional<QVariant> value)
    {
        // The first outcome wins: the state's destruction after finished() also lands here and
        // must not resume the waiter twice.
        if (shared->done)
            return;
        shared->done = true;
        shared->value = std::move(value);
        const auto waiter = std::exchange(shared->waiter, {});
        if (!waiter)
            return;
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        else
            waiter.resume();
    }

    std::shared_ptr<Shared> m_shared;
};

} // namespace

QuickDialogHost::QuickDialogHost(QQmlEngine *engine, QObject *parent) : QObject(parent), m_engine(engine) {}

QuickDialogHost::~QuickDialogHost()
{
    // Deleting an item completes its DialogOutcome, but while an application exists the coroutine
    // resumes later from the event loop, so m_open does not change under this loop.
    for (const auto &item : std::as_const(m_open))
        delete item.data();
}

QList<QQuickItem *> QuickDialogHost::openDialogs() const
{
    QList<QQuickItem *> out;
    for (const auto &item : m_open) {
        if (item)
            out.append(item);
    }
    return out;
}

QCoro::Task<std::optional<QVariant>> QuickDialogHost::show(QString key, std::function<DialogState *()> makeState)
{
    const ScreenEntry *entry = ScreenRegistry::find(key);
    if (!entry || entry->kind != ViewKind::Dialog || !makeState) {
        qCWarning(lcUi) << "no dialog registered as" << key;
        co_return std::nullopt;
    }
    if (!m_engine || !m_layer) {
        qCWarning(lcUi) << "dialog" << key << "asked for while no view shows dialogs";
        co_return std::nullopt;
    }
    DialogState *state = makeState();
    if (!state)
        co_return std::nullopt;
    QQuickItem *item = createViewItem(*m_engine, entry->view, state);
    if (!item) {
        delete state;
        co_return std::nullopt;
    }
    // The state goes with its item; the item with the layer, or with this host.
    state->setParent(item);
    item->setParent(m_layer);
    item->setParentItem(m_layer);
    item->setSize(m_layer->size());
    m_open.append(item);

    // Both the host and the item may be destroyed during the wait, so the code after it reaches
    // them through these guards only.
    QPointer<QuickDialogHost> self(this);
    QPointer<QQuickItem> shown(item);
    DialogOutcome outcome(state);
    std::optional<QVariant> result = co_await outcome;
    if (shown)
        shown->deleteLater();
    // deleteLater() leaves the pointer set for now, so the entry still matches; if the item is
    // already gone, shown is null and the cleared entries are dropped.
    if (self)
        self->m_open.removeAll(shown);
    co_return result;
}
