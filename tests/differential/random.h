// The generator's random numbers: a splitmix64 sequence, so a seed gives the same scripts on
// every machine and with every standard library (the library's distributions may differ).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace differential {

class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}

    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 to n - 1 (0 when n is 0).
    int below(int n) { return n <= 0 ? 0 : int(next() % uint64_t(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(double p) { return double(next() >> 11) * (1.0 / 9007199254740992.0) < p; }
    double uniform(double low, double high) {
        return low + (high - low) * (double(next() >> 11) * (1.0 / 9007199254740992.0));
    }
    // A value of the range rounded to the step, so it stays short in the script.
    double stepped(double low, double high, double step) {
        const int steps = int((high - low) / step + 0.5);
        return low + step * below(steps + 1);
    }
    template <class T>
    const T& pick(const std::vector<T>& values) {
        return values[size_t(below(int(values.size())))];
    }
    template <class T>
    T pick(std::initializer_list<T> values) {
        return values.begin()[below(int(values.size()))];
    }
    template <class T, size_t N>
    const T& pick(const T (&values)[N]) {
        return values[size_t(below(int(N)))];
    }

private:
    uint64_t state_;
};

}  // namespace differential
