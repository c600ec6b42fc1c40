#pragma once

// The object through which the engine takes the accompaniment music while it plays.
class IAccompany
{
public:
    virtual ~IAccompany() = default;
    // One music transfer; 0 when it succeeded, -1 when it did not.
    virtual int accompany(int a, int b) = 0;
};
