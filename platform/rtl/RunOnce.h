#pragma once
// The run-once guard of a unit's start-up and shut-down. Start-ups may nest (the program's
// list and a test fixture both run it); only the first start-up and the shut-down that
// balances it do the work, and a shut-down without a start-up does nothing.
class TRunOnce {
public:
    // True when this is the first start-up: do the unit's work.
    bool Start() { return count_++ == 0; }
    // True when this shut-down balances the first start-up: undo the unit's work.
    bool Stop() { return count_ > 0 && --count_ == 0; }

private:
    int count_ = 0;
};
