#pragma once

#include <cstdint>

// Whether the group's live video is shown in the room's own page (true) or by the live-video host program
// (false): one group always shows it in the page, and so does every group while the installed Flash player
// is older than 11.1.
bool usePageVideo(uint64_t groupId);
