// Where the statements and tree nodes of one parse come from. A large script's tree is millions
// of small records: taken one by one from the general heap they cost more time in the allocator
// (and more memory in its headers) than the scanning of the text itself, and as many frees again
// when the parse is destroyed. The arena hands them out of large chunks that belong to the
// parser and go back to the heap all at once with it; a record deleted before then goes to a
// free list of its size and is handed out again.
//
// Builds with AddressSanitizer keep the general heap (no arena is ever active), so a record used
// after its delete is still caught there.
#pragma once

#include <atomic>
#include <cstddef>

#include "foundation/grow_array.h"

#if defined(__SANITIZE_ADDRESS__)
#define VANTOR_PARSE_ARENA 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTOR_PARSE_ARENA 0
#endif
#endif
#ifndef VANTOR_PARSE_ARENA
#define VANTOR_PARSE_ARENA 1
#endif

class ParseArena {
public:
    ParseArena() = default;
    // Frees every chunk; the records in them must have been destroyed (or need no destructor).
    ~ParseArena();
    ParseArena(const ParseArena&) = delete;
    ParseArena& operator=(const ParseArena&) = delete;

    // A block of size bytes at pointer alignment (a double's too), or null without memory.
    void* Take(size_t size);
    // Gives a block of this arena back, for a later Take of the same size.
    void Give(void* block, size_t size);

    // The allocation of a parse record: from the active arena, else (or without memory there)
    // from the general heap; and its release to the arena that holds it, or to the heap.
    static void* NewRecord(size_t size);
    static void DeleteRecord(void* block, size_t size) noexcept;

    // The arena whose chunk holds block, or null (a block of the general heap).
    static ParseArena* Owner(const void* block);
    // The arena that records made now come from: the parse in progress, or null.
    static ParseArena* Active();

    // Makes an arena the active one while it lives (none in sanitizer builds).
    class Scope {
    public:
        explicit Scope(ParseArena* arena);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ParseArena* previous;
    };

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    // Free lists by block size: the parse has two record sizes.
    static constexpr int kSizeClasses = 4;
    size_t freeSizes[kSizeClasses] = {};
    FreeBlock* freeLists[kSizeClasses] = {};

    GrowArray<char*> chunks;
    char* chunkStart = nullptr;
    char* bump = nullptr;
    char* chunkEnd = nullptr;
    size_t nextChunkBytes = 64 * 1024;

    bool newChunk(size_t atLeast);
};
