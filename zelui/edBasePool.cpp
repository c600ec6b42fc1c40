#include "zelui/edBasePool.h"

#include <algorithm>
#include <functional>
#include <string_view>

std::size_t edBasePool::Hash::operator()(const BlockPtr &block) const
{
    return std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char *>(block->data()), block->size()));
}

void edBasePool::share(edBase &element)
{
    const auto found = m_blocks.find(element.m_block);
    if (found != m_blocks.end()) {
        element.m_block = *found;
        return;
    }
    if (m_blocks.size() >= m_pruneAt)
        prune();
    m_blocks.insert(element.m_block);
}

void edBasePool::prune()
{
    for (auto at = m_blocks.begin(); at != m_blocks.end();)
        at = at->use_count() == 1 ? m_blocks.erase(at) : std::next(at);
    m_pruneAt = std::max<std::size_t>(1024, 2 * m_blocks.size());
}
