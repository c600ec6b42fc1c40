#include "zelui/edBasePool.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

std::size_t edBasePool::Hash::operator()(const BlockPtr &block) const
{
    // Eight bytes a step: the records are hashed for every element an item brings.
    static_assert(edBase::kSize % 8 == 0, "the record is whole words");
    std::uint64_t hash = 0x9E3779B97F4A7C15ull;
    for (int at = 0; at < edBase::kSize; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, block->data() + at, sizeof word);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
    }
    return std::size_t(hash);
}

void edBasePool::share(edBase &element)
{
    const auto address = reinterpret_cast<std::uintptr_t>(element.m_block.get());
    Recent &recent = m_recent[(address * 0x9E3779B97F4A7C15ull) >> (64 - kRecentBits)];
    if (recent.from == element.m_block) {
        element.m_block = recent.to;
        return;
    }
    const auto found = m_blocks.find(element.m_block);
    if (found == m_blocks.end()) {
        // New bytes are most often an item's own: they are not remembered, so they evict no template's.
        if (m_blocks.size() >= m_pruneAt)
            prune();
        m_blocks.insert(element.m_block);
        return;
    }
    recent = { element.m_block, *found };
    element.m_block = *found;
}

void edBasePool::prune()
{
    for (auto at = m_blocks.begin(); at != m_blocks.end();)
        at = at->use_count() == 1 ? m_blocks.erase(at) : std::next(at);
    m_pruneAt = std::max<std::size_t>(1024, 2 * m_blocks.size());
}
