// Fixed-size blocks for the parse-tree records. A large script's tree is millions of small
// nodes: taken one by one from the general heap they cost more time in the allocator (and more
// memory in its headers) than the scanning of the text itself. Blocks come from slabs that are
// kept for the process's life and go back to a free list when a node is deleted, so deleting a
// tree and parsing the next one reuses them.
//
// Builds with AddressSanitizer keep the general heap, so a node used after its delete is still
// caught there.
#pragma once

#include <atomic>
#include <cstddef>
#include <new>

namespace node_pool {

#if defined(__SANITIZE_ADDRESS__)
#define VANTOR_NODE_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTOR_NODE_POOL 0
#endif
#endif
#ifndef VANTOR_NODE_POOL
#define VANTOR_NODE_POOL 1
#endif

// Blocks of one size; one pool per record type.
class Pool {
public:
    // Blocks as large as the record, no more: the records need no more than a pointer's alignment.
    Pool(size_t recordSize, size_t alignment)
        : blockSize((recordSize + alignment - 1) / alignment * alignment) {}
    void* Take();
    void Give(void* block);

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    void refill();

    const size_t blockSize;
    FreeBlock* freeList = nullptr;
    // Parsing is single-threaded today; the lock keeps the lists whole should that change.
    std::atomic_flag busy = ATOMIC_FLAG_INIT;
};

Pool& paramPool();
Pool& statementPool();

}  // namespace node_pool
