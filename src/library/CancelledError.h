#pragma once

#include <QException>

// Thrown by work that noticed its cancellation token set: the caller has moved
// on and wants nothing back. A QException, so it crosses a QFuture intact.
class CancelledError : public QException {
public:
    const char* what() const noexcept override { return "cancelled"; }
    void raise() const override { throw *this; }
    CancelledError* clone() const override { return new CancelledError(*this); }
};
