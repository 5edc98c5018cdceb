#include "script/parse_arena.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr size_t kAlignment = alignof(double) > alignof(void*) ? alignof(double) : alignof(void*);
constexpr size_t kLargestChunk = 1024 * 1024;

// Every chunk of every live arena, sorted by address, so that a delete can tell an arena's block
// from one of the general heap. Parsing is single-threaded today; the lock keeps the list whole
// should that change.
struct ChunkRange {
    uintptr_t start;
    uintptr_t end;
    ParseArena* arena;
};

class Registry {
public:
    // False when the list cannot grow: the chunk must then not be used.
    bool Add(uintptr_t start, uintptr_t end, ParseArena* arena);
    void RemoveArena(ParseArena* arena);
    ParseArena* Find(uintptr_t address);

private:
    GrowArray<ChunkRange> ranges;
    // The range found last: deletes come in runs from one chunk.
    unsigned lastHit = 0;
    std::atomic_flag busy = ATOMIC_FLAG_INIT;
    friend Registry& registry();
};

class Guard {
public:
    explicit Guard(std::atomic_flag& flag) : flag(flag) {
        while (flag.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~Guard() { flag.clear(std::memory_order_release); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    std::atomic_flag& flag;
};

// Never destroyed: records may be deleted by static destructors after main returns.
Registry& registry() {
    static Registry* chunks = [] {
        Registry* made = new Registry;
        made->ranges.policy = kGrowDouble;
        return made;
    }();
    return *chunks;
}

bool Registry::Add(uintptr_t start, uintptr_t end, ParseArena* arena) {
    Guard guard(busy);
    unsigned at = ranges.count;
    if (ranges.Grow(1) != 0)
        return false;
    while (at > 0 && ranges.data[at - 1].start > start) {
        ranges.data[at] = ranges.data[at - 1];
        --at;
    }
    ranges.data[at] = ChunkRange{start, end, arena};
    return true;
}

void Registry::RemoveArena(ParseArena* arena) {
    Guard guard(busy);
    unsigned kept = 0;
    for (unsigned i = 0; i < ranges.count; ++i) {
        if (ranges.data[i].arena != arena)
            ranges.data[kept++] = ranges.data[i];
    }
    ranges.count = kept;
    lastHit = 0;
}

ParseArena* Registry::Find(uintptr_t address) {
    Guard guard(busy);
    if (ranges.count == 0)
        return nullptr;
    if (lastHit < ranges.count && address >= ranges.data[lastHit].start &&
        address < ranges.data[lastHit].end)
        return ranges.data[lastHit].arena;
    // The last range that starts at or below the address.
    unsigned low = 0, high = ranges.count;
    while (low < high) {
        unsigned middle = low + (high - low) / 2;
        if (ranges.data[middle].start <= address)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == 0 || address >= ranges.data[low - 1].end)
        return nullptr;
    lastHit = low - 1;
    return ranges.data[low - 1].arena;
}

// One parse at a time, on one thread: the runner parses before it runs, tests one after another.
ParseArena* activeArena = nullptr;

size_t rounded(size_t size) {
    return (size + kAlignment - 1) / kAlignment * kAlignment;
}

}  // namespace

ParseArena::~ParseArena() {
    if (chunks.count > 0)
        registry().RemoveArena(this);
    for (unsigned i = 0; i < chunks.count; ++i) free(chunks.data[i]);
}

bool ParseArena::newChunk(size_t atLeast) {
    size_t bytes = nextChunkBytes;
    while (bytes < atLeast) bytes *= 2;
    char* chunk = static_cast<char*>(malloc(bytes));
    if (chunk == nullptr)
        return false;
    if (chunks.Append(chunk) != 0) {
        free(chunk);
        return false;
    }
    // A chunk that a delete could not tell from the heap's blocks would be freed block by block.
    if (!registry().Add(uintptr_t(chunk), uintptr_t(chunk + bytes), this)) {
        --chunks.count;
        free(chunk);
        return false;
    }
    chunkStart = chunk;
    bump = chunk;
    chunkEnd = chunk + bytes;
    if (nextChunkBytes < kLargestChunk)
        nextChunkBytes *= 2;
    return true;
}

void* ParseArena::Take(size_t size) {
    size = rounded(size);
    for (int i = 0; i < kSizeClasses && freeSizes[i] != 0; ++i) {
        if (freeSizes[i] == size && freeLists[i] != nullptr) {
            FreeBlock* block = freeLists[i];
            freeLists[i] = block->next;
            return block;
        }
    }
    if (size_t(chunkEnd - bump) < size && !newChunk(size))
        return nullptr;
    void* block = bump;
    bump += size;
    return block;
}

void ParseArena::Give(void* block, size_t size) {
    size = rounded(size);
    for (int i = 0; i < kSizeClasses; ++i) {
        if (freeSizes[i] == 0)
            freeSizes[i] = size;
        if (freeSizes[i] == size) {
            FreeBlock* freed = static_cast<FreeBlock*>(block);
            freed->next = freeLists[i];
            freeLists[i] = freed;
            return;
        }
    }
    // A fifth size: the block stays unused until the arena goes.
}

ParseArena* ParseArena::Owner(const void* block) {
    // Sanitizer builds never make a chunk, so every block is the heap's there.
    ParseArena* active = activeArena;
    const uintptr_t address = uintptr_t(block);
    if (active != nullptr && address >= uintptr_t(active->chunkStart) &&
        address < uintptr_t(active->chunkEnd))
        return active;
    return registry().Find(address);
}

void* ParseArena::NewRecord(size_t size) {
    if (activeArena != nullptr) {
        if (void* block = activeArena->Take(size))
            return block;
    }
    return ::operator new(size);
}

void ParseArena::DeleteRecord(void* block, size_t size) noexcept {
    if (ParseArena* arena = Owner(block))
        arena->Give(block, size);
    else
        ::operator delete(block);
}

ParseArena* ParseArena::Active() {
    return activeArena;
}

ParseArena::Scope::Scope(ParseArena* arena) : previous(activeArena) {
#if VANTOR_PARSE_ARENA
    activeArena = arena;
#else
    (void)arena;
#endif
}

ParseArena::Scope::~Scope() {
#if VANTOR_PARSE_ARENA
    activeArena = previous;
#endif
}
