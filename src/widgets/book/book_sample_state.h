#pragma once
// The page-flip book of the component gallery (scripts/shot book/sample): a catalogue of the
// sandbox's product pictures with hotspots, at rest or caught mid-turn.
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class BookSampleState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(QVariantMap book READ book CONSTANT)
    Q_PROPERTY(QString baseUrl READ baseUrl CONSTANT)
    // How far the first page is held turned (0: at rest).
    Q_PROPERTY(double heldProgress READ heldProgress CONSTANT)
    Q_PROPERTY(QString lastItem READ lastItem NOTIFY lastItemChanged)
public:
    // Without a server address the pages have no pictures (placeholders, nothing loaded).
    BookSampleState(QString baseUrl, double heldProgress, QObject *parent = nullptr);

    static QVariantMap sampleBook(bool withPictures);

    QVariantMap book() const { return m_book; }
    QString baseUrl() const { return m_baseUrl; }
    double heldProgress() const { return m_heldProgress; }
    QString lastItem() const { return m_lastItem; }
    Q_INVOKABLE void pickItem(const QString &itemId);

signals:
    void lastItemChanged();

private:
    QVariantMap m_book;
    QString m_baseUrl;
    double m_heldProgress;
    QString m_lastItem;
};
