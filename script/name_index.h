// A fixed hash index over the names of a static table, so that looking a word up costs one hash
// instead of a walk over the table. Names match without regard to ASCII case and the index keeps
// the first row of each name, which is what a walk in table order would find.
#pragma once

#include <cstdint>

class NameIndex {
public:
    // nameOf gives the name of a row, null past the last row. Holds up to kSlots / 2 names.
    using NameOf = const char* (*)(int row);
    explicit NameIndex(NameOf nameOf);
    // Row of the first name equal to name, or -1.
    int find(const char* name) const;

    // The hash of a name, the same for every spelling of its letters' case.
    static uint32_t hash(const char* name);

private:
    static constexpr int kSlots = 1024;
    NameOf nameOf_;
    int16_t slots_[kSlots];
};
