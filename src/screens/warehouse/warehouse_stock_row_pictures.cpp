/*
 * Paints list rows into images on a worker thread and hands each finished image out once. The
 * look-ahead object reads the model for rows beyond the view, combines their texts with the last
 * drawn layout and target into keys, and passes these to want(). The worker paints them into a
 * store from which take() moves them out; rows queued by wantFirst() go ahead of them and have a
 * store of their own. Queues, stores and the painting flag are shared under m_lock, while the last
 * drawn state is kept without it. No row is read ahead until noteDrawn() has recorded a valid
 * target.
 */
#include "warehouse_stock_row_pictures.h"

#include <QAbstractItemModel>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Only an estimate for turning a height into a number of rows; rows of another height change how
// many are painted ahead, not which picture a row gets.
constexpr qreal aheadRowHeight = 56;
// Pictures of rows past a budget that no row took (it showed another item by then) are let go beyond this.
constexpr qsizetype keepFirst = 256;

std::atomic<qint64> &frameBudgetNs()
{
    // One budget for the whole process, in nanoseconds: the default of 4 ms is stored as
    // 4,000,000.
    static std::atomic<qint64> budget = std::chrono::nanoseconds(WarehouseStockRowPictures::defaultFrameBudget).count();
    return budget;
}

std::weak_ptr<WarehouseStockRowPictures> &currentPictures()
{
    // Weak, so this does not keep the pictures alive: they go with their last holder, and lock()
    // gives null from then on.
    static std::weak_ptr<WarehouseStockRowPictures> pictures;
    return pictures;
}

} // namespace

size_t qHash(const WarehouseStockRowPictures::Key &key, size_t seed)
{
    // Only the code, name, stock text and two widths are hashed. Rows that differ in price alone
    // share a hash and are told apart by the key's operator==, which compares everything. value()
    // gives an empty string for a short list, so a key without texts can be hashed too.
    const QList<QString> &texts = key.shown.texts;
    return qHashMulti(seed, texts.value(0), texts.value(1), texts.value(7), key.shown.width, key.target.pixels.width());
}

WarehouseStockRowPictures::WarehouseStockRowPictures()
{
    m_worker = QThread::create([this] { work(); });
    m_worker->setObjectName(QStringLiteral("stock rows ahead"));
    // It only uses what the UI thread leaves: a till of two cores keeps its UI thread's core to itself.
    m_worker->start(QThread::IdlePriority);
}

WarehouseStockRowPictures::~WarehouseStockRowPictures()
{
    {
        // Set under the lock so that the worker cannot check its condition, miss the change and
        // then sleep through the notification.
        std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    // At most the row being painted is left to finish.
    m_worker->wait();
    delete m_worker;
}

std::shared_ptr<WarehouseStockRowPictures> WarehouseStockRowPictures::current()
{
    return currentPictures().lock();
}

std::shared_ptr<WarehouseStockRowPictures> WarehouseStockRowPictures::shared()
{
    auto pictures = currentPictures().lock();
    if (!pictures) {
        // Made on the first call, and again by the first call after the last holder let go.
        pictures = std::make_shared<WarehouseStockRowPictures>();
        currentPictures() = pictures;
    }
    return pictures;
}

QImage WarehouseStockRowPictures::take(const WarehouseStockCellsShown &shown, const WarehouseStockCellsTarget &target)
{
    if (!target.isValid())
        return {};
    // A busy lock looks like a miss to the caller. The stores are read only once the lock is held,
    // and the key is not built while both are empty.
    std::unique_lock lock(m_lock, std::try_to_lock);
    if (!lock || (m_ready.isEmpty() && m_readyFirst.isEmpty()))
        return {};
    const Key key{shown, target};
    if (const auto first = m_readyFirst.find(key); first != m_readyFirst.end()) {
        QImage image = std::move(*first);
        m_readyFirst.erase(first);
        // The order list must lose the key along with the store. A key left behind would count
        // towards the limit and push out pictures that are still there.
        m_readyFirstOrder.removeOne(key);
        return image;
    }
    const auto it = m_ready.find(key);
    if (it == m_ready.end())
        return {};
    QImage image = std::move(*it);
    m_ready.erase(it);
    m_readyOrder.removeOne(key);
    return image;
}

void WarehouseStockRowPictures::noteDrawn(const WarehouseStockCellsShown &shown, const WarehouseStockCellsTarget &target)
{
    // The unfolded row is one of a kind: the rows ahead are painted folded.
    if (shown.layout.expanded || !target.isValid())
        return;
    // Texts, flags and emoji are not compared, as they differ from row to row. The generation
    // moves only when the layout, width or target does, which makes look() rebuild its keys.
    if (m_drawn.shown.layout == shown.layout && m_drawn.shown.width == shown.width && m_drawn.target == target)
        return;
    m_drawn.shown.layout = shown.layout;
    m_drawn.shown.width = shown.width;
    m_drawn.target = target;
    ++m_drawnGeneration;
}

bool WarehouseStockRowPictures::want(QList<Key> rows, int keep)
{
    std::unique_lock lock(m_lock, std::try_to_lock);
    if (!lock)
        return false;
    // Rows already painted or being painted are not queued twice. The rest replace the whole
    // queue, so rows scrolled past are no longer painted.
    rows.removeIf([&](const Key &key) { return m_ready.contains(key) || (m_painting && key == m_paintingKey); });
    m_wanted = std::move(rows);
    m_keep = keep;
    lock.unlock();
    m_wake.notify_one();
    return true;
}

void WarehouseStockRowPictures::wantFirst(const Key &key)
{
    {
        // Waits for the lock, unlike want(): the worker does not hold it while painting. A row
        // being painted as one ahead is not queued again, since take() searches that store too.
        std::lock_guard lock(m_lock);
        if (m_readyFirst.contains(key) || m_first.contains(key) || (m_painting && key == m_paintingKey))
            return;
        m_first.append(key);
    }
    m_wake.notify_one();
}

void WarehouseStockRowPictures::setFrameBudget(std::chrono::nanoseconds budget)
{
    frameBudgetNs().store(budget.count(), std::memory_order_relaxed);
}

bool WarehouseStockRowPictures::inBudget() const
{
    // Before the first frameStarted() there is no limit. After it the time spent is checked before
    // a row, not predicted: with 3.9 of 4 ms spent one more row is let through, and the frame may
    // run over by that row.
    return !m_framed.load(std::memory_order_relaxed)
           || m_spentNs.load(std::memory_order_relaxed) < frameBudgetNs().load(std::memory_order_relaxed);
}

void WarehouseStockRowPictures::drop()
{
    // What was asked is asked again.
    ++m_drawnGeneration;
    // Declared before the lock guard, so destroyed after it: the images are freed once the lock is
    // released. A row being painted right now is not cancelled and still lands in its store
    // afterwards.
    QHash<Key, QImage> dropped;
    QHash<Key, QImage> droppedFirst;
    std::lock_guard lock(m_lock);
    m_wanted.clear();
    m_first.clear();
    std::swap(dropped, m_ready);
    std::swap(droppedFirst, m_readyFirst);
    m_readyOrder.clear();
    m_readyFirstOrder.clear();
}

bool WarehouseStockRowPictures::idle()
{
    std::lock_guard lock(m_lock);
    // The worker takes a key off its queue before painting it, so empty queues alone would report
    // idle with a row still in progress.
    return m_wanted.isEmpty() && m_first.isEmpty() && !m_painting;
}

int WarehouseStockRowPictures::readyCount()
{
    std::lock_guard lock(m_lock);
    return int(m_ready.size() + m_readyFirst.size());
}

QImage WarehouseStockRowPictures::paint(const Key &key)
{
    const WarehouseStockCellsTarget &target = key.target;
    // Uses nothing but the key, so the worker can run it without the lock. A new QImage has
    // undefined contents, hence the fill before any drawing.
    QImage image(target.pixels, target.format);
    image.setDevicePixelRatio(target.dpr);
    image.fill(target.fill);
    QPainter painter(&image);
    // Clears the hints a new painter starts with, so that exactly the target's hints apply.
    painter.setRenderHints(painter.renderHints(), false);
    painter.setRenderHints(target.hints);
    painter.setWorldTransform(target.transform);
    paintWarehouseStockCells(&painter, key.shown);
    // Ended before the return, so that no painter is still open on the image when it is handed
    // over.
    painter.end();
    return image;
}

void WarehouseStockRowPictures::work()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        // The condition is checked before sleeping and after each wake-up, so a notification sent
        // while the worker was painting is not lost.
        m_wake.wait(lock, [&] { return m_stopping || !m_wanted.isEmpty() || !m_first.isEmpty(); });
        if (m_stopping)
            return;
        // The rows past a budget first, from the last: the UI thread paints them from the first on.
        const bool first = !m_first.isEmpty();
        const Key key = first ? m_first.takeLast() : m_wanted.takeFirst();
        // Each queue is checked against its own store only. Skipping goes back to the wait with
        // the lock still held, as the wait requires.
        if (first ? m_readyFirst.contains(key) : m_ready.contains(key))
            continue;
        // Set together with the key before unlocking, so that want() and wantFirst() can see which
        // row has left the queue but is not in a store yet.
        m_painting = true;
        m_paintingKey = key;
        lock.unlock();
        QImage image = paint(key);
        QList<QImage> evicted;
        lock.lock();
        m_painting = false;
        if (first) {
            m_readyFirst.insert(key, std::move(image));
            m_readyFirstOrder.append(key);
            // The oldest picture goes first: the 257th pushes out the first one painted.
            while (m_readyFirstOrder.size() > keepFirst)
                evicted.append(m_readyFirst.take(m_readyFirstOrder.takeFirst()));
        } else {
            m_ready.insert(key, std::move(image));
            m_readyOrder.append(key);
            // At least one is kept, otherwise a limit of 0 would throw away the picture just
            // painted.
            while (m_readyOrder.size() > std::max(m_keep, 1))
                evicted.append(m_ready.take(m_readyOrder.takeFirst()));
        }
        // Freed without the lock held.
        lock.unlock();
        evicted.clear();
        lock.lock();
    }
}

// ---- the look-ahead

WarehouseStockRowsAhead::WarehouseStockRowsAhead(QObject *parent)
    : QObject(parent), m_pictures(WarehouseStockRowPictures::shared())
{
    m_retry.setSingleShot(true);
    // Fires once, when control is back in the event loop, rather than calling look() again from
    // within itself.
    m_retry.setInterval(0);
    connect(&m_retry, &QTimer::timeout, this, &WarehouseStockRowsAhead::look);
}

WarehouseStockRowsAhead::~WarehouseStockRowsAhead()
{
    // Other holders may keep the shared object alive, so its images are freed here and not left to
    // its destructor.
    m_pictures->drop();
}

void WarehouseStockRowsAhead::setList(QQuickItem *list)
{
    if (m_list == list)
        return;
    for (const auto &c : std::as_const(m_listWatch))
        disconnect(c);
    m_listWatch.clear();
    m_list = list;
    forget();
    if (list) {
        // Connected by name because these signals belong to the list type and not to QQuickItem;
        // look() and readModel() have to stay slots for this.
        m_listWatch << connect(list, SIGNAL(contentYChanged()), this, SLOT(look()));
        m_listWatch << connect(list, SIGNAL(modelChanged()), this, SLOT(readModel()));
        m_listWatch << connect(list, &QQuickItem::visibleChanged, this, [this] {
            // A list out of sight keeps no pictures.
            if (!m_list->isVisible()) {
                m_pictures->drop();
                forget();
            }
        });
        m_listWatch << connect(list, &QQuickItem::windowChanged, this, &WarehouseStockRowsAhead::watchWindow);
        // Without the starting position, a list at 500 that moves up to 450 would be compared with
        // an older value such as 0 and taken to move down.
        m_lastY = list->property("contentY").toReal();
    }
    watchWindow();
    readModel();
    emit listChanged();
}

void WarehouseStockRowsAhead::watchWindow()
{
    disconnect(m_frames);
    // The lambda holds its own reference to the pictures and does not touch this object, as it may
    // run on the render thread. A queued call would reset the budget too late for the frame.
    if (QQuickWindow *window = m_list ? m_list->window() : nullptr) {
        // Emitted on the thread that syncs (the render thread with a threaded loop) while the GUI thread waits.
        m_frames = connect(window, &QQuickWindow::beforeSynchronizing, this,
                           [pictures = m_pictures] { pictures->frameStarted(); }, Qt::DirectConnection);
    }
}

void WarehouseStockRowsAhead::readModel()
{
    // A model that is not a QAbstractItemModel, such as a number or a script array, gives null
    // here and turns the look-ahead off.
    auto *model = m_list ? qobject_cast<QAbstractItemModel *>(m_list->property("model").value<QObject *>()) : nullptr;
    if (m_model == model)
        return;
    for (const auto &c : std::as_const(m_modelWatch))
        disconnect(c);
    m_modelWatch.clear();
    m_model = model;
    m_roles.clear();
    forget();
    if (!model)
        return;
    // The cells' texts in the order they draw them, then the signs and the emoji.
    const QHash<int, QByteArray> names = model->roleNames();
    // look() relies on these positions: 0 to 8 are texts, 9 and 10 the flags, 11 the emoji. The
    // hash's key() finds a role by its name and gives -1 for a missing one; a single missing role
    // turns the look-ahead off for this model.
    for (const char *name : {"code", "name", "barcode", "brand", "preTaxText", "vatText", "priceText", "stockText",
                             "createdText", "low", "out", "emoji"})
        m_roles << names.key(name, -1);
    if (m_roles.contains(-1)) {
        m_roles.clear();
        return;
    }
    // Rows read ahead under other contents are let go (their pictures would only miss).
    m_modelWatch << connect(model, &QAbstractItemModel::modelReset, this, &WarehouseStockRowsAhead::forget);
    m_modelWatch << connect(model, &QAbstractItemModel::layoutChanged, this, &WarehouseStockRowsAhead::forget);
    m_modelWatch << connect(model, &QAbstractItemModel::rowsInserted, this, &WarehouseStockRowsAhead::forget);
    m_modelWatch << connect(model, &QAbstractItemModel::rowsRemoved, this, &WarehouseStockRowsAhead::forget);
    m_modelWatch << connect(model, &QAbstractItemModel::dataChanged, this, &WarehouseStockRowsAhead::forget);
}

void WarehouseStockRowsAhead::forget()
{
    // Keys already handed to the worker stay there until the next want() replaces them. The next
    // look() finds the window empty and reads its rows again.
    m_window.clear();
    m_sent = true;
}

void WarehouseStockRowsAhead::look()
{
    if (!m_list)
        return;
    const qreal y = m_list->property("contentY").toReal();
    // An unchanged position, as on a retry, keeps the last direction. On a turn the window is
    // cleared, since its rows lie on the other side of the view.
    const int direction = y > m_lastY ? 1 : y < m_lastY ? -1 : m_direction;
    m_lastY = y;
    if (direction != m_direction) {
        m_direction = direction;
        m_window.clear();
    }
    if (!m_model || m_roles.isEmpty() || !m_list->isVisible())
        return;
    const WarehouseStockRowPictures::Key &drawn = m_pictures->drawn();
    if (!drawn.target.isValid())
        return;
    if (m_generation != m_pictures->drawnGeneration()) {
        m_generation = m_pictures->drawnGeneration();
        m_window.clear();
    }

    // The rows beyond the view, a couple of screens of them: the next frames show them. Those in the
    // list's margin are included: a row made there may still be painted only as it comes into view.
    const int count = m_model->rowCount();
    const qreal height = m_list->height();
    // With a height of 560 this is ceil(2 * 560 / 56) + 1 = 21 rows.
    const int ahead = int(std::ceil(screensAhead * height / aheadRowHeight)) + 1;
    const auto indexAt = [&](qreal at) {
        int index = -1;
        QMetaObject::invokeMethod(m_list, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, 0), Q_ARG(qreal, at));
        return index;
    };
    int from = 0;
    int to = 0;
    if (direction > 0) {
        // The last pixel row in view. If row 19 is there, of 30 rows, the half-open range is 20 to
        // 30, cut from 41 by the count; with the last row in view it is empty.
        const int last = indexAt(y + height - 1);
        if (last < 0)
            return;
        from = last + 1;
        to = std::min(count, from + ahead);
    } else {
        const int first = indexAt(y);
        if (first < 0)
            return;
        to = first;
        from = std::max(0, to - ahead);
    }
    const qsizetype before = m_window.size();
    // Rows still in range keep their keys, so scrolling by one row reads only the row that is new.
    m_window.removeIf([&](const auto &row) { return row.first < from || row.first >= to; });
    bool changed = m_window.size() != before;
    const auto has = [&](int index) {
        return std::any_of(m_window.cbegin(), m_window.cend(), [&](const auto &row) { return row.first == index; });
    };
    for (int step = 0; step < to - from; ++step) {
        const int index = direction > 0 ? from + step : to - 1 - step;
        if (has(index))
            continue;
        const QModelIndex at = m_model->index(index, 0);
        // Takes layout, width and target from the last drawn row; texts, flags and emoji are then
        // replaced by this row's own.
        WarehouseStockRowPictures::Key key = drawn;
        key.shown.texts.clear();
        key.shown.texts.reserve(9);
        for (int i = 0; i < 9; ++i)
            key.shown.texts << at.data(m_roles.at(i)).toString();
        key.shown.low = at.data(m_roles.at(9)).toBool();
        key.shown.out = at.data(m_roles.at(10)).toBool();
        key.shown.emoji = at.data(m_roles.at(11)).toString();
        m_window.append({index, std::move(key)});
        changed = true;
    }
    if (!changed && m_sent)
        return;
    // Nearest first in the direction of travel.
    std::sort(m_window.begin(), m_window.end(),
              [&](const auto &a, const auto &b) { return direction > 0 ? a.first < b.first : a.first > b.first; });
    // Copies, as the window stays here to compare with next time. A full window of 21 rows at
    // height 560 asks to keep 21 + 10 + 2 = 33 pictures.
    QList<WarehouseStockRowPictures::Key> keys;
    keys.reserve(m_window.size());
    for (const auto &row : std::as_const(m_window))
        keys << row.second;
    // Room for what is wanted and a screen more that the rows have yet to take.
    m_sent = m_pictures->want(std::move(keys), int(m_window.size()) + int(height / aheadRowHeight) + 2);
    // The worker held the list this instant: asked again once the events waiting are handled.
    if (!m_sent)
        m_retry.start();
}
