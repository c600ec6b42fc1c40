#pragma once

#include "zelui/edBase.h"

#include <array>
#include <cstddef>
#include <memory>
#include <unordered_set>

// Lets elements with equal bytes share one copy of them: a tree of many items of one kind holds each picture,
// layout and badge digit once, and each item only what is its own. Bytes no element holds any more are let go
// of as the pool grows.
class edBasePool
{
public:
    // Points the element at the pool's copy of its bytes, adding them when they are new.
    void share(edBase &element);
    // Number of distinct byte records held.
    std::size_t size() const { return m_blocks.size(); }

private:
    using BlockPtr = std::shared_ptr<edBase::Block>;
    struct Hash
    {
        std::size_t operator()(const BlockPtr &block) const;
    };
    struct Equal
    {
        bool operator()(const BlockPtr &a, const BlockPtr &b) const { return *a == *b; }
    };

    void prune();

    // A block shared lately and the pool's copy of it, by the block's address.
    struct Recent
    {
        BlockPtr from;
        BlockPtr to;
    };

    std::unordered_set<BlockPtr, Hash, Equal, PagePoolAllocator<BlockPtr>> m_blocks;
    // Elements copied from one template hold the same block: its address finds the pool's copy without its
    // bytes being hashed. Holding the block keeps it from being written (its holders copy first) or reused.
    static constexpr int kRecentBits = 8;
    std::array<Recent, std::size_t(1) << kRecentBits> m_recent;
    std::size_t m_pruneAt = 1024;
};
