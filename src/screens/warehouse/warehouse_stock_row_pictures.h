#pragma once
// The stock rows about to come into view, painted ahead on a worker thread. Paged a screen a frame,
// a dozen rows come into view each frame, and laying out and drawing their texts was most of the UI
// thread's frame. WarehouseStockRowsAhead watches the list: from its position and direction of travel
// it reads the texts of the rows beyond those made and hands them to a worker, which paints them
// with the cells' own code (paintWarehouseStockCells) into pictures kept by exactly what they show
// and where. A row's cells that find a picture for their shown state and target copy it; any other
// row paints itself as before, so a row never shows another's texts, and nothing waits for the worker.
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

#include <condition_variable>
#include <memory>
#include <mutex>

class QAbstractItemModel;
class QQuickItem;
class QThread;

// Where a row's cells are painted: what a picture painted elsewhere must match to be copied in as it is.
struct WarehouseStockCellsTarget {
    QSize pixels;
    qreal dpr = 1;
    QImage::Format format = QImage::Format_Invalid;
    QTransform transform;
    QPainter::RenderHints hints;
    // What the device is filled with before the cells paint.
    QColor fill;
    bool operator==(const WarehouseStockCellsTarget &) const = default;
    // That of `painter` now; invalid when it paints on neither an image nor a 32-bit pixmap.
    static WarehouseStockCellsTarget of(QPainter &painter, const QColor &fill);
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
    // Drops what is wanted and painted (GUI thread).
    void drop();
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
    bool m_painting = false;
    Key m_paintingKey;
    QHash<Key, QImage> m_ready;
    QList<Key> m_readyOrder;
    int m_keep = 0;
    bool m_stopping = false;
    QThread *m_worker = nullptr;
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

    QPointer<QQuickItem> m_list;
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
