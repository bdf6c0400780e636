#include "book_turn_ticker.h"

#include <QAbstractAnimation>

namespace {

// An animation without an end whose every frame reports the time since it started.
class BookFrameAnimation : public QAbstractAnimation
{
public:
    int duration() const override { return -1; }
    BookTurnTicker::Frame frame;

protected:
    void updateCurrentTime(int currentTime) override
    {
        // A copy: the frame may stop or restart the ticker.
        const BookTurnTicker::Frame current = frame;
        if (current)
            current(currentTime);
    }
};

class BookAnimationTicker : public BookTurnTicker
{
public:
    void start(Frame frame) override
    {
        m_animation.stop();
        m_animation.frame = std::move(frame);
        m_animation.start();
    }
    void stop() override
    {
        m_animation.stop();
    }
    bool running() const override { return m_animation.state() == QAbstractAnimation::Running; }

private:
    BookFrameAnimation m_animation;
};

} // namespace

std::unique_ptr<BookTurnTicker> BookTurnTicker::animationTimer()
{
    return std::make_unique<BookAnimationTicker>();
}
