#pragma once
// The host's window channel "tillora/window": the application asks the native host to act on its
// frameless top-level window. The host serves it; the application reaches it through
// WindowChannel::current(), which is empty when no host serves it (tests, the screenshot tool).
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWindow>

#include <functional>
#include <optional>

// One reply of a method call: success with a value (none when invalid), an error, or "not implemented".
struct MethodReply {
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::Success;
    QVariant value;
    QString errorCode;
    QString errorMessage;

    static MethodReply success(QVariant value = {}) { return {Kind::Success, std::move(value), {}, {}}; }
    static MethodReply notImplemented() { return {Kind::NotImplemented, {}, {}, {}}; }
    static MethodReply error(QString code, QString message = {})
    {
        return {Kind::Error, {}, std::move(code), std::move(message)};
    }
};

class WindowChannel
{
public:
    static constexpr auto kName = "tillora/window";

    virtual ~WindowChannel() = default;
    // One call: a method name and at most one argument; answered exactly once.
    virtual MethodReply invokeMethod(const QString &method, const QVariant &argument = {}) = 0;

    static WindowChannel *current();
    static void setCurrent(WindowChannel *channel);
};

// What the host's handler acts on: the top-level window. Implemented on QWindow by the host and by
// fakes in tests, since moving and sizing need a window manager.
class NativeWindow
{
public:
    virtual ~NativeWindow() = default;
    virtual bool isMaximized() const = 0;
    virtual void minimize() = 0;
    virtual void showMaximized() = 0;
    virtual void restore() = 0;
    // Posts the close request; the window closes on the event loop after the reply.
    virtual void postClose() = 0;
    virtual void startSystemMove() = 0;
    virtual void startSystemResize(Qt::Edges edges) = 0;
};

// The host's side of the channel, bound to its window. Reads the window at every call; with no
// window every method (an unknown one included) answers success with no value and does nothing.
class WindowCallHandler : public WindowChannel
{
public:
    explicit WindowCallHandler(std::function<NativeWindow *()> window);
    MethodReply invokeMethod(const QString &method, const QVariant &argument = {}) override;

    // The eight edge names, exact and case-sensitive; anything else has none.
    static std::optional<Qt::Edges> edgesFor(const QString &name);

private:
    std::function<NativeWindow *()> m_window;
};

// NativeWindow over a QWindow.
class QtNativeWindow : public NativeWindow
{
public:
    explicit QtNativeWindow(QWindow *window) : m_window(window) {}
    QWindow *window() const { return m_window; }

    bool isMaximized() const override;
    void minimize() override;
    void showMaximized() override;
    void restore() override;
    void postClose() override;
    void startSystemMove() override;
    void startSystemResize(Qt::Edges edges) override;

private:
    QPointer<QWindow> m_window;
};
