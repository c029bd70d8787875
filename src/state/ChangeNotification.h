#pragma once

#include <QtGlobal>

#include <utility>

// The stores' setter rule: store the value and emit the property's change
// signal only when it differs from the old one, so views re-render per real change.
template <typename Owner, typename T>
void assignIfChanged(Owner& owner, T& field, T value, void (Owner::*changed)())
{
    if (field == value)
        return;
    field = std::move(value);
    Q_EMIT(owner.*changed)();
}
