#pragma once
// One kind of request of an object (a load, a save). A coroutine takes a ticket first and returns
// after every co_await where the ticket is false: its owner is gone, or a newer request of the same
// kind started (only the newest reply is applied).
//
//     const auto ticket = m_loadSlot.begin(this);
//     auto rows = co_await m_api.getBranches();
//     if (!ticket) co_return;
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>

class RequestSlot
{
public:
    class Ticket
    {
    public:
        explicit operator bool() const { return m_owner && *m_generation == m_mine; }

    private:
        friend class RequestSlot;
        Ticket(const QObject *owner, std::shared_ptr<std::uint64_t> generation)
            : m_owner(owner), m_generation(std::move(generation)), m_mine(*m_generation)
        {
        }
        QPointer<const QObject> m_owner;
        std::shared_ptr<std::uint64_t> m_generation;
        std::uint64_t m_mine;
    };

    RequestSlot() = default;
    RequestSlot(const RequestSlot &) = delete;
    RequestSlot &operator=(const RequestSlot &) = delete;
    // The slot goes with its owner, before the owner's QObject part clears its guards.
    ~RequestSlot() { ++*m_generation; }

    // Starts a request; every ticket handed out before turns false.
    [[nodiscard]] Ticket begin(const QObject *owner)
    {
        ++*m_generation;
        return Ticket(owner, m_generation);
    }
    // Drops the request in flight, if any, without starting another.
    void cancel() { ++*m_generation; }

private:
    std::shared_ptr<std::uint64_t> m_generation = std::make_shared<std::uint64_t>(0);
};
