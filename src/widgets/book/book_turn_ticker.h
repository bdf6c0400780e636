#pragma once
// The frames of a page turn: once started, calls the frame function with the milliseconds since the
// start on every animation frame until stopped. The view uses Qt's animation timer (in step with the
// window's frames); tests advance a ticker of their own by hand.
#include <functional>
#include <memory>

class BookTurnTicker
{
public:
    using Frame = std::function<void(int elapsedMs)>;
    virtual ~BookTurnTicker() = default;
    virtual void start(Frame frame) = 0;
    virtual void stop() = 0;
    virtual bool running() const = 0;

    // Driven by Qt's animation timer.
    static std::unique_ptr<BookTurnTicker> animationTimer();
};
