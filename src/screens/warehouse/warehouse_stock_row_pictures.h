#pragma once
// The stock rows about to come into view, painted ahead on a worker thread. Paged a screen a frame,
// a dozen rows come into view each frame, and laying out and drawing their texts was most of the UI
// thread's frame. WarehouseStockRowsAhead watches the list: from its position and direction of travel
// it reads the texts of the rows beyond those made and hands them to a worker, which paints them
// with the cells' own code (paintWarehouseStockCells) into pictures kept by exactly what they show
// and where. A row's cells that find a picture for their shown state and target show it; any other
// row paints itself as before, so a row never shows another's texts, and nothing waits for the worker.
// The rows painted in place share a budget of the frame: a list filled at once (its first screen, a
// search) makes a screen and its margin of rows in one frame, and painting them all would hold the
// UI thread for a few frames' time. The rows past the budget show their background and are painted
// first by the worker, or in place in the frames that follow, whichever comes first.
#include "warehouse_stock_row_cells.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QTransform>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

class QAbstractItemModel;
class QQuickItem;
class QThread;

// The picture a row's cells show: what one painted elsewhere must match to be shown as it is.
struct WarehouseStockCellsTarget {
    QSize pixels;
    qreal dpr = 1;
    QImage::Format format = QImage::Format_Invalid;
    QTransform transform;
    QPainter::RenderHints hints;
    // What the device is filled with before the cells paint.
    QColor fill;
    bool operator==(const WarehouseStockCellsTarget &) const = default;
    bool isValid() const { return format != QImage::Format_Invalid && !pixels.isEmpty(); }
};

// The pictures painted ahead and the worker that paints them; shared by the list on screen and its rows.
class WarehouseStockRowPictures
{
public:
    struct Key {
        WarehouseStockCellsShown shown;
        WarehouseStockCellsTarget target;
        bool operator==(const Key &) const = default;
    };

    WarehouseStockRowPictures();
    ~WarehouseStockRowPictures();
    WarehouseStockRowPictures(const WarehouseStockRowPictures &) = delete;
    WarehouseStockRowPictures &operator=(const WarehouseStockRowPictures &) = delete;

    // Those of the stock list on screen; none while no list looks ahead.
    static std::shared_ptr<WarehouseStockRowPictures> current();
    static std::shared_ptr<WarehouseStockRowPictures> shared();

    // The picture painted for exactly `shown` on `target`, taken out; null when there is none ready,
    // or when the worker holds the pictures this instant (never waited for).
    QImage take(const WarehouseStockCellsShown &shown, const WarehouseStockCellsTarget &target);
    // A row was drawn with this layout, width and target: the rows ahead are painted for them.
    void noteDrawn(const WarehouseStockCellsShown &shown, const WarehouseStockCellsTarget &target);
    // The last row's layout and target, and a count that changes with them and when the pictures are dropped.
    const Key &drawn() const { return m_drawn; }
    int drawnGeneration() const { return m_drawnGeneration; }

    // The rows to paint, nearest first, in place of those asked before; keeps about `keep` pictures.
    // False when the worker held the list this instant (ask again).
    bool want(QList<Key> rows, int keep);
    // A row past the frame's budget: painted before the rows ahead, and kept until taken (or dropped).
    void wantFirst(const Key &key);
    // Drops what is wanted and painted (GUI thread).
    void drop();

    // The frame's budget for painting rows in place, counted on the thread that syncs the scene
    // from frameStarted() on; at least one row a frame is painted in place, so the rows always fill.
    static constexpr std::chrono::nanoseconds defaultFrameBudget = std::chrono::milliseconds(4);
    static void setFrameBudget(std::chrono::nanoseconds budget);
    // The scene is about to be synchronised: a new budget (the thread that syncs).
    void frameStarted() { m_spentNs.store(0, std::memory_order_relaxed); m_framed.store(true, std::memory_order_relaxed); }
    // Whether a row may yet be painted in place this frame, and what painting one took.
    bool inBudget() const;
    void spend(qint64 ns) { m_spentNs.fetch_add(ns, std::memory_order_relaxed); }
    // Whether nothing wanted is left to paint (tests).
    bool idle();
    // How many pictures are ready (tests).
    int readyCount();

    // The picture of `key` as the cells' node would paint it.
    static QImage paint(const Key &key);

private:
    void work();

    std::mutex m_lock;
    std::condition_variable m_wake;
    QList<Key> m_wanted;
    // The rows past a frame's budget, and their pictures, which no row ahead evicts.
    QList<Key> m_first;
    QHash<Key, QImage> m_readyFirst;
    QList<Key> m_readyFirstOrder;
    bool m_painting = false;
    Key m_paintingKey;
    QHash<Key, QImage> m_ready;
    QList<Key> m_readyOrder;
    int m_keep = 0;
    bool m_stopping = false;
    QThread *m_worker = nullptr;
    std::atomic<qint64> m_spentNs = 0;
    std::atomic<bool> m_framed = false;
    // GUI thread only (or the render thread while the GUI thread waits).
    Key m_drawn;
    int m_drawnGeneration = 0;
};

size_t qHash(const WarehouseStockRowPictures::Key &key, size_t seed = 0);

// Watches the stock list and has the rows beyond those it made painted ahead in its direction of travel.
class WarehouseStockRowsAhead : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The list view of stock rows.
    Q_PROPERTY(QQuickItem *list READ list WRITE setList NOTIFY listChanged FINAL)
public:
    explicit WarehouseStockRowsAhead(QObject *parent = nullptr);
    ~WarehouseStockRowsAhead() override;

    QQuickItem *list() const { return m_list; }
    void setList(QQuickItem *list);

    // How many screens ahead of the rows made are painted.
    static constexpr int screensAhead = 2;

signals:
    void listChanged();

private slots:
    void look();
    void readModel();

private:
    void forget();
    void watchWindow();

    QPointer<QQuickItem> m_list;
    QMetaObject::Connection m_frames;
    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_listWatch;
    QList<QMetaObject::Connection> m_modelWatch;
    std::shared_ptr<WarehouseStockRowPictures> m_pictures;
    QList<int> m_roles;
    qreal m_lastY = 0;
    int m_direction = 1;
    int m_generation = -1;
    // The rows wanted now by index, in the order of travel, and whether the worker has them.
    QList<std::pair<int, WarehouseStockRowPictures::Key>> m_window;
    bool m_sent = true;
    QTimer m_retry;
};
