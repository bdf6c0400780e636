#pragma once
// A barcode scanner types into whatever has the focus. After a dialog closes the focus rests on the
// button that opened it, and the scan would go nowhere: while no text field is being edited, keys that
// come at a scanner's pace (a few ms apart) and end in Enter are handed to the product search, and that
// Enter presses nothing else. Keys typed at a person's pace, and keys inside a dialog, are left alone.
#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class RetailScannerKeys : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
public:
    // Keys further apart than this are a person typing.
    static constexpr qint64 kScannerGapMs = 50;
    // A code is at least this long.
    static constexpr int kMinCode = 4;

    explicit RetailScannerKeys(QQuickItem *parent = nullptr);
    ~RetailScannerKeys() override;

signals:
    // A code typed by the scanner, without its Enter.
    void scanned(const QString &code);

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The focus is on this screen (or nowhere) and not in a text field.
    bool listening() const;
    void watch(QQuickWindow *window);

    QPointer<QQuickWindow> m_window;
    QString m_code;
    QElapsedTimer m_sinceKey; // for keys without a time stamp
    ulong m_lastStamp = 0;
};
