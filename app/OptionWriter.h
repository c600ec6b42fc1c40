#pragma once

#include "app/JsonInterface.h"

#include <cstdint>
#include <string>

// The older last-login record: {"LastloginPwd", "LastloginName", "version"}. "version" tells how the name
// is stored (0 = Latin-1 bytes, 1 = UTF-8); it is required, the strings are optional.
class OptionWriter final : public JSON_NS::JsonInterface
{
public:
    OptionWriter(const std::string &lastloginName, const std::string &lastloginPwd, uint32_t version);

    void WriteMembers(rapidjson::Document::AllocatorType &allocator, rapidjson::Value &object) override;
    void ReadMembers(const rapidjson::Value &object) override;

    const std::string &lastloginPwd() const { return m_lastloginPwd; }
    const std::string &lastloginName() const { return m_lastloginName; }
    uint32_t version() const { return m_version; }

private:
    std::string m_lastloginPwd;
    std::string m_lastloginName;
    uint32_t m_version;
};
