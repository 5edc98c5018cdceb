// The table's storage and its rows as data.
#include "glbinding/gl_function_table.h"

#include <cstring>

#include "glbinding/gl_loader.h"

namespace {

// Every slot starts as the stub, before any code of the runner runs.
GlFunctionTable deadTable() {
    // The table is filled in place before the stub goes in, so no slot of a fresh table is ever
    // left uninitialised.
    GlFunctionTable table;
    GlGenericFunction dead = asGenericFunction(&dglDeadFunction);
    for (const GlSlotInfo& slot : kGlSlots) {
        // Each slot is written as raw bytes at its row's offset, so one loop covers every slot
        // whatever its declared function type.
        std::memcpy(reinterpret_cast<char*>(&table) + slot.offset, &dead, sizeof(dead));
    }
    return table;
}

}  // namespace

// Rows come from the same .inc file as the members of GlFunctionTable, so row i describes the i-th
// slot; the static_assert below ties the row count to the table's size.
const GlSlotInfo kGlSlots[kGlSlotCount] = {
#define GL_SLOT(group, extension, name, type) \
    {GlSlotGroup::group, extension, #name, offsetof(GlFunctionTable, name)},
#include "glbinding/gl_function_table.inc"
#undef GL_SLOT
};

static_assert(sizeof(GlFunctionTable) == kGlSlotCount * sizeof(GlGenericFunction),
              "one pointer-sized slot per row");

GlFunctionTable gl = deadTable();

// The index must lie in 0..kGlSlotCount-1; it is not range-checked here.
GlGenericFunction glSlot(int index) {
    GlGenericFunction function;
    std::memcpy(&function, reinterpret_cast<const char*>(&gl) + kGlSlots[index].offset,
                sizeof(function));
    return function;
}

void setGlSlot(int index, GlGenericFunction function) {
    std::memcpy(reinterpret_cast<char*>(&gl) + kGlSlots[index].offset, &function, sizeof(function));
}

// Linear, case-sensitive exact match; the first row of that name wins.
int findGlSlot(const char* name) {
    for (int i = 0; i < kGlSlotCount; ++i) {
        if (std::strcmp(kGlSlots[i].name, name) == 0)
            return i;
    }
    return -1;
}
