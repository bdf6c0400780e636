#pragma once
// Loads registered views offscreen the way the application shows them: a window holding the shell's
// frame (window chrome, page stack, dialog layer, banner) with a real navigator, dialog host and
// messenger, and the session objects on a preferences file of their own.
//
//     ViewHarness view(sandbox::baseUrl());
//     QVERIFY2(view.load(QStringLiteral("branch-select")), qPrintable(view.lastError()));
//     QTRY_VERIFY(view.find(QStringLiteral("branchTile_0")));
//     QVERIFY(view.click(QStringLiteral("reloadButton")));
//     QVERIFY(view.takeWarnings().isEmpty());
#include "support/quick_retries.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>
#include <optional>

class ApiService;
class AppShell;
class LocalStore;
class QQuickView;
class RootScope;

class ViewHarness
{
public:
    static inline const QString kNoServer = QStringLiteral("http://127.0.0.1:9");

    // `serverUrl`: the server the states talk to (sandbox::baseUrl() in integration tests; it also
    // becomes the session's default server). The default address refuses connections at once, and
    // while such a harness lives the reads try again without their pauses: nothing will answer them.
    explicit ViewHarness(const QString &serverUrl = kNoServer, QSize size = QSize(1280, 800));
    ~ViewHarness();
    ViewHarness(const ViewHarness &) = delete;
    ViewHarness &operator=(const ViewHarness &) = delete;

    // Opens a page as the only page, shows a dialog over the frame (with its sample state from the
    // registry), or makes a component the window's content. False, with the reason in lastError(),
    // when the key is unknown or the view cannot be made.
    bool load(const QString &key, const QVariantMap &args = {});
    // Makes a QML snippet the window's content (tests of the shared controls).
    bool loadQml(const QByteArray &qml);

    QQuickWindow *window() const;
    AppShell &shell() const { return *m_shell; }
    RootScope &scope() const { return *m_scope; }
    ApiService &api() const { return *m_api; }
    // The loaded view's state and item (the top page's after navigation).
    QObject *state() const;
    template<class T>
    T *stateAs() const
    {
        return qobject_cast<T *>(state());
    }
    QQuickItem *item() const;

    // An item by objectName anywhere in the window (pages, dialogs, banner); null when none.
    QQuickItem *find(const QString &objectName) const;
    // Clicks the centre of a visible, enabled item once it is in place; false when there is none.
    bool click(const QString &objectName);
    // Gives the item (or the first text input inside it) the focus, selects what it holds and types `text`.
    bool type(const QString &objectName, const QString &text);
    // Waits until `object`'s property equals `value`; false after the timeout.
    static bool waitFor(QObject *object, const char *property, const QVariant &value, int timeoutMs = 5000);
    // The QML warnings since the harness was made or since the last call.
    QStringList takeWarnings();
    QString lastError() const { return m_lastError; }

    static QQuickItem *findIn(QQuickItem *root, const QString &objectName);

private:
    QTemporaryDir m_home;
    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<LocalStore> m_store;
    ApiService *m_api = nullptr;
    RootScope *m_scope = nullptr;
    AppShell *m_shell = nullptr;
    QPointer<QQuickItem> m_item;
    QPointer<QObject> m_state;
    QStringList m_warnings;
    QString m_lastError;
    std::optional<QuickRetries> m_quickRetries;
};
