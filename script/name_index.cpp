/*
 * Keeps an open-addressing table of row numbers. The constructor hashes each row's name to a slot
 * and steps forward to the next free one, and find follows the same path until it reaches the name
 * or an empty slot.
 */
#include "script/name_index.h"

#include "foundation/string_helpers.h"

namespace {

inline unsigned char lowerAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

}  // namespace

NameIndex::NameIndex(NameOf nameOf) : nameOf_(nameOf) {
    for (int16_t& slot : slots_) slot = -1;
    // Stops at the first null name or at half the slots, so free slots (-1) always remain and
    // every probe in find ends.
    for (int row = 0; nameOf_(row) != nullptr && row < kSlots / 2; ++row) {
        if (find(nameOf_(row)) >= 0)
            continue;  // a later duplicate: the first row wins
        uint32_t slot = hash(nameOf_(row)) & (kSlots - 1);
        while (slots_[slot] >= 0) slot = (slot + 1) & (kSlots - 1);
        slots_[slot] = static_cast<int16_t>(row);
    }
}

uint32_t NameIndex::hash(const char* name) {
    uint32_t h = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        h = (h ^ lowerAscii(*p)) * 16777619u;
    return h;
}

int NameIndex::find(const char* name) const {
    uint32_t slot = hash(name) & (kSlots - 1);
    for (; slots_[slot] >= 0; slot = (slot + 1) & (kSlots - 1)) {
        if (equalsIgnoringCase(nameOf_(slots_[slot]), name))
            return slots_[slot];
    }
    return -1;
}
