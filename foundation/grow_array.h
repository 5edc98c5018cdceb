// GrowArray: the runner's one container, an array that grows on demand by a policy its owner
// chooses, and whose indexed access extends the array instead of failing.
//
// The block is always allocated (a new array holds a block of zero elements), so data is never
// null while the array lives. Elements are default-constructed in a new block and assigned
// from the old one, so records with their own assignment (embedded operand records and the like)
// are carried over correctly; for plain types that is a plain copy. Nothing that an element
// points to is ever deleted: owners of pointer arrays delete their objects themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

enum GrowPolicy : unsigned {
    kGrowExact = 0,
    kGrowOneMore = 1,
    kGrowHalf = 2,
    kGrowDouble = 3,
};

template <typename T>
class GrowArray {
public:
    T* data;
    unsigned count;
    unsigned capacity;
    unsigned flag;
    unsigned policy;

    GrowArray() : data(new T[0]), count(0), capacity(0), flag(1), policy(kGrowExact) {}
    ~GrowArray() {
        delete[] data;
        data = nullptr;
    }
    GrowArray(const GrowArray&) = delete;
    GrowArray& operator=(const GrowArray&) = delete;

    // Adds n elements at the end; they hold default values until the caller writes them.
    // 0 on success; 1 when the size would not fit or the block cannot be allocated, in which
    // case the array is unchanged.
    int Grow(unsigned n) {
        uint64_t wanted = uint64_t(count) + n;
        if (wanted > kMaxElements)
            return 1;
        if (wanted < capacity) {
            count = unsigned(wanted);
            return 0;
        }
        uint64_t newCapacity = capacityFor(wanted);
        T* block = new (std::nothrow) T[size_t(newCapacity)];
        if (block == nullptr)
            return 1;
        for (unsigned i = 0; i < count; ++i) block[i] = data[i];
        delete[] data;
        data = block;
        capacity = unsigned(newCapacity);
        count = unsigned(wanted);
        return 0;
    }

    // Place of element index, growing the array to index + 1 elements when it is shorter.
    // Null for a negative index or when the growth fails; the array is then unchanged.
    T* At(long long index) {
        if (index < 0)
            return nullptr;
        if (uint64_t(index) >= count) {
            uint64_t missing = uint64_t(index) + 1 - count;
            if (missing > kMaxElements || Grow(unsigned(missing)) != 0)
                return nullptr;
        }
        return &data[index];
    }

    // Appends one element; 0 on success, 1 when the array cannot grow.
    int Append(const T& value) {
        if (Grow(1) != 0)
            return 1;
        data[count - 1] = value;
        return 0;
    }

private:
    // Counts stay 32-bit and a block's byte size must fit in size_t.
    static constexpr uint64_t kMaxElements =
        (SIZE_MAX / sizeof(T) < UINT32_MAX) ? SIZE_MAX / sizeof(T) : UINT32_MAX;

    // The capacity that the policy gives for a new count; never below the count itself and
    // never above what an array can hold (the policy's extra room is dropped rather than the
    // growth refused).
    uint64_t capacityFor(uint64_t wanted) const {
        uint64_t result = wanted;
        switch (policy) {
            case kGrowOneMore:
                result = wanted + 1;
                break;
            case kGrowHalf:
                result = wanted + wanted / 2;
                break;
            case kGrowDouble:
                result = wanted * 2;
                break;
            default:  // kGrowExact, and any value no owner should store
                break;
        }
        return result > kMaxElements ? wanted : result;
    }
};
