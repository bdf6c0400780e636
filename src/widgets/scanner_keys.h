#pragma once
// A barcode scanner types into whatever has the focus. After a dialog closes the focus rests on the
// button that opened it (or nowhere), and the scan would go nowhere: while no text field is being
// edited and the focus is inside `scope` (the item's parent unless set) or nowhere, keys that come at a
// scanner's pace (a few ms apart) and end in Enter are handed to the field that takes scans, and that
// Enter presses nothing else. Keys typed at a person's pace, and keys inside a dialog, are left alone.
// Where two listen at once, the one made last takes the scan.
#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class ScannerKeys : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *scope READ scope WRITE setScope NOTIFY scopeChanged)
public:
    // Keys further apart than this are a person typing.
    static constexpr qint64 kScannerGapMs = 50;
    // A code is at least this long.
    static constexpr int kMinCode = 4;

    explicit ScannerKeys(QQuickItem *parent = nullptr);
    ~ScannerKeys() override;

    QQuickItem *scope() const { return m_scope; }
    void setScope(QQuickItem *scope);

signals:
    // A code typed by the scanner, without its Enter.
    void scanned(const QString &code);
    void scopeChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The focus is in the scope (or nowhere) and not in a text field.
    bool listening() const;
    void watch(QQuickWindow *window);

    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_scope;
    QString m_code;
    QElapsedTimer m_sinceKey; // for keys without a time stamp
    ulong m_lastStamp = 0;
};
