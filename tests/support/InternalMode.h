#pragma once

#include "app/CPlatformConfig.h"

namespace halvi::test {

// Sets the debug-style start-up switch for the life of the object; with it the client logs, among others,
// every script it runs in a page.
class InternalMode
{
public:
    explicit InternalMode(bool on)
        : m_saved(CPlatformConfig::instance().GetStartParam()->internal)
    {
        CPlatformConfig::instance().GetStartParam()->internal = on ? 1 : 0;
    }
    ~InternalMode() { CPlatformConfig::instance().GetStartParam()->internal = m_saved; }
    InternalMode(const InternalMode &) = delete;
    InternalMode &operator=(const InternalMode &) = delete;

private:
    int32_t m_saved;
};

} // namespace halvi::test
