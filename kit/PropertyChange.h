#pragma once
// The compare-first step of a property setter: stores value and returns true
// only when it differs from the stored one.
template <typename T>
bool ChangeProperty(T& stored, const T& value)
{
    if (stored == value)
        return false;
    stored = value;
    return true;
}
