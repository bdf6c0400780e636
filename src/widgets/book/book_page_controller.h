#pragma once
// Lets the owner of a page-flip book jump to a page (the catalogue's category bar): the request is
// stored and every listening view shows that page. No bounds are checked here; the view clamps.
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class BookPageController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The page asked for, or null when none is waiting.
    Q_PROPERTY(QVariant requestedPage READ requestedPageValue NOTIFY changed)
public:
    explicit BookPageController(QObject *parent = nullptr);

    std::optional<int> requestedPage() const { return m_requested; }
    QVariant requestedPageValue() const;

    // Stores the request and notifies the listeners.
    Q_INVOKABLE void moTrang(int page);
    // A view took the request: cleared without notifying anybody.
    void takeRequest() { m_requested.reset(); }

signals:
    void changed();

private:
    std::optional<int> m_requested;
};
