#pragma once
// A property's setter: stores the value and emits its change signal, only when the value differs.
template <class Owner, class T>
void setAndNotify(Owner *owner, T &field, const T &value, void (Owner::*changed)())
{
    if (field == value)
        return;
    field = value;
    emit(owner->*changed)();
}
