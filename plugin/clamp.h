// The one way a wide intermediate value is brought back into a 32-bit range.
#pragma once
#include <climits>

// `value` held within low..high; callers form sums and products in 64 bits and narrow them
// here, so no 32-bit formula wraps on hand-edited or hostile input.
inline int ClampToInt(long long value, int low = INT_MIN, int high = INT_MAX) {
    if (value < low) {
        return low;
    }
    if (value > high) {
        return high;
    }
    return static_cast<int>(value);
}
