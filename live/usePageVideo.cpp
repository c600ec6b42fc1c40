#include "live/usePageVideo.h"

#include "app/CPlatformConfig.h"

namespace {

// The group whose video is always shown in the page.
constexpr uint64_t kPageVideoGroup = (uint64_t(90) << 32) | 798u;

} // namespace

bool usePageVideo(uint64_t groupId)
{
    return groupId == kPageVideoGroup || !CPlatformConfig::instance().IsFlashVersionOk();
}
