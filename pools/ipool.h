// IPool: the base of plain objects that the typed pool (pools/pool.h) hands out and takes back.
// The pool drives four hooks: Init once when it makes the object, Reset each time it hands the
// object out, Recycle when the object goes back into a queue, OnDestroy when the pool refuses
// it (its queue is full, or the object is queued already). The pool also keeps inPool, so an
// object freed twice is never queued twice.
#pragma once

#include "data/conditionable.h"

class IPool : public Conditionable {
public:
    void SetInPool(bool b) { inPool = b; }
    bool GetInPool() const { return inPool; }

    virtual void Init() = 0;
    virtual void Reset() = 0;
    virtual void Recycle() = 0;
    virtual void OnDestroy() = 0;

protected:
    IPool() = default;

    bool inPool = false;  // true while the object sits in a pool queue
};
