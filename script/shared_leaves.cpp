// The leaves that the trees of one parse share: one node for each kind and value of operand
// that stands below an operator. A parameter's root keeps a node of its own, since it carries
// the link to the next parameter.
#include <cstring>
#include <initializer_list>
#include <new>

#include "script/name_index.h"
#include "script/parser.h"

namespace {

uint32_t mix(uint64_t bits) {
    bits ^= bits >> 33;
    bits *= 0xff51afd7ed558ccdull;
    bits ^= bits >> 33;
    return uint32_t(bits);
}

// A leaf that can stand for every leaf of its kind and value: a number, a text or a variable
// reference with nothing below it and nothing formatted into it yet.
bool isShareable(const CParam* node) {
    if (node->op != kOpNone || node->left != nullptr || node->right != nullptr ||
        node->next != nullptr || node->textBuffer != nullptr)
        return false;
    switch (node->kind) {
        case kParamInt:
        case kParamFloat:
        case kParamVariable:
            return true;
        case kParamText:
            return node->value.s != nullptr;
        default:
            return false;
    }
}

uint32_t leafHash(const CParam* leaf) {
    switch (leaf->kind) {
        case kParamInt:
            return mix(uint64_t(uint32_t(leaf->value.i)) * 4 + kParamInt);
        case kParamText:
            // Case matters in texts; the name hash folds it, which only costs a compare.
            return NameIndex::hash(leaf->value.s) * 4 + kParamText;
        case kParamFloat: {
            uint64_t bits;
            memcpy(&bits, &leaf->value.f, sizeof bits);
            return mix(bits) * 4 + kParamFloat;
        }
        default:
            return mix(reinterpret_cast<uintptr_t>(leaf->value.var)) * 4 + kParamVariable;
    }
}

// Same kind and the same value bit for bit (so 0.0 and -0.0 stay apart).
bool sameLeaf(const CParam* a, const CParam* b) {
    if (a->kind != b->kind)
        return false;
    switch (a->kind) {
        case kParamInt:
            return a->value.i == b->value.i;
        case kParamText:
            return strcmp(a->value.s, b->value.s) == 0;
        case kParamFloat:
            return memcmp(&a->value.f, &b->value.f, sizeof(double)) == 0;
        default:
            return a->value.var == b->value.var;
    }
}

}  // namespace

CParam* CParser::sharedLeafFor(CParam* leaf) {
    if (sharedLeafCount * 2 + 2 > sharedLeafSlots) {
        // Twice the slots, the shared leaves entered again; without memory, share no more.
        const unsigned slots = sharedLeafSlots == 0 ? 256 : sharedLeafSlots * 2;
        CParam** grown = new (std::nothrow) CParam*[slots]();
        if (grown == nullptr)
            return leaf;
        for (unsigned i = 0; i < sharedLeafSlots; ++i) {
            if (CParam* held = sharedLeaves[i]) {
                unsigned slot = leafHash(held) & (slots - 1);
                while (grown[slot] != nullptr) slot = (slot + 1) & (slots - 1);
                grown[slot] = held;
            }
        }
        delete[] sharedLeaves;
        sharedLeaves = grown;
        sharedLeafSlots = slots;
    }
    const unsigned mask = sharedLeafSlots - 1;
    for (unsigned slot = leafHash(leaf) & mask;; slot = (slot + 1) & mask) {
        CParam* held = sharedLeaves[slot];
        if (held == nullptr) {
            leaf->sharedLeaf = 1;
            sharedLeaves[slot] = leaf;
            ++sharedLeafCount;
            return leaf;
        }
        if (sameLeaf(held, leaf))
            return held;
    }
}

void CParser::shareLeaves(CParam* tree) {
    if (tree == nullptr || tree->op == kOpNone)
        return;
    for (CParam** child : {&tree->left, &tree->right}) {
        CParam* node = *child;
        if (node == nullptr || node->sharedLeaf)
            continue;
        if (!isShareable(node)) {
            shareLeaves(node);
            continue;
        }
        CParam* shared = sharedLeafFor(node);
        if (shared != node) {
            *child = shared;
            delete node;
        }
    }
}

void CParser::destroySharedLeaves() {
    for (unsigned i = 0; i < sharedLeafSlots; ++i) {
        if (CParam* leaf = sharedLeaves[i]) {
            leaf->sharedLeaf = 0;
            destroyRecord(leaf);
        }
    }
    delete[] sharedLeaves;
    sharedLeaves = nullptr;
    sharedLeafSlots = 0;
    sharedLeafCount = 0;
}
