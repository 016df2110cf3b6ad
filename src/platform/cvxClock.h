#pragma once

#include <QDateTime>

#include <functional>
#include <utility>

// "Now", for code whose result carries the date or time. Made empty it is the system's clock; a
// caller that must know the answer in advance hands in its own.
class cvxClock
{
public:
    cvxClock() = default;
    explicit cvxClock(std::function<QDateTime()> now)
        : m_now(std::move(now))
    {
    }

    [[nodiscard]] QDateTime now() const { return m_now ? m_now() : QDateTime::currentDateTime(); }
    [[nodiscard]] QDate today() const { return now().date(); }

private:
    std::function<QDateTime()> m_now;
};
