/*
 * Keeps one free list per record size. Take pops a block, carving a fresh 256 KiB slab into blocks
 * when the list is empty, and Give pushes one back; both run under the pool's spin lock. CParam
 * and CStatement send their operator new and delete here when VANTOR_NODE_POOL is set, and to the
 * general heap otherwise.
 */
#include "script/node_pool.h"

#include <cstdlib>

#include "script/records.h"

namespace node_pool {

namespace {

constexpr size_t kSlabBytes = 256 * 1024;

class Guard {
public:
    explicit Guard(std::atomic_flag& flag) : flag(flag) {
        // Spins until test_and_set finds the flag clear. The acquire here pairs with the release
        // in the destructor, so the next holder sees one holder's list changes.
        while (flag.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~Guard() { flag.clear(std::memory_order_release); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    std::atomic_flag& flag;
};

}  // namespace

void Pool::refill() {
    // For example, 48-byte blocks give 262144 / 48 = 5461 blocks; the few bytes left over are not
    // allocated.
    const size_t count = kSlabBytes / blockSize;
    char* slab = static_cast<char*>(malloc(count * blockSize));
    if (slab == nullptr)
        return;
    // Handed out from the slab's start, so a tree built in order lies in order in memory.
    for (size_t i = count; i-- > 0;) {
        FreeBlock* block = reinterpret_cast<FreeBlock*>(slab + i * blockSize);
        block->next = freeList;
        freeList = block;
    }
}

void* Pool::Take() {
    Guard guard(busy);
    if (freeList == nullptr)
        refill();
    // A null list after refill means malloc failed; the guard still clears the flag as the
    // exception unwinds.
    if (freeList == nullptr)
        throw std::bad_alloc();
    FreeBlock* block = freeList;
    freeList = block->next;
    return block;
}

void Pool::Give(void* block) {
    if (block == nullptr)
        return;
    Guard guard(busy);
    FreeBlock* freed = static_cast<FreeBlock*>(block);
    freed->next = freeList;
    freeList = freed;
}

// Never destroyed: nodes may be deleted by static destructors after main returns.
Pool& paramPool() {
    static Pool* pool = new Pool(sizeof(CParam), alignof(CParam));
    return *pool;
}

Pool& statementPool() {
    static Pool* pool = new Pool(sizeof(CStatement), alignof(CStatement));
    return *pool;
}

}  // namespace node_pool

#if VANTOR_NODE_POOL
void* CParam::operator new(size_t size) {
    // A block holds exactly one record, so any other size goes to the general heap. Sized delete
    // sends such a block back there.
    return size == sizeof(CParam) ? node_pool::paramPool().Take() : ::operator new(size);
}
void CParam::operator delete(void* block, size_t size) noexcept {
    if (size == sizeof(CParam))
        node_pool::paramPool().Give(block);
    else
        ::operator delete(block);
}
void* CStatement::operator new(size_t size) {
    return size == sizeof(CStatement) ? node_pool::statementPool().Take() : ::operator new(size);
}
void CStatement::operator delete(void* block, size_t size) noexcept {
    if (size == sizeof(CStatement))
        node_pool::statementPool().Give(block);
    else
        ::operator delete(block);
}
#else
void* CParam::operator new(size_t size) {
    return ::operator new(size);
}
void CParam::operator delete(void* block, size_t) noexcept {
    ::operator delete(block);
}
void* CStatement::operator new(size_t size) {
    return ::operator new(size);
}
void CStatement::operator delete(void* block, size_t) noexcept {
    ::operator delete(block);
}
#endif
