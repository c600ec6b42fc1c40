/*
 * Holds two strings that travel to and from a JSON object; both start empty under the default
 * constructor, and the getters return references that must not outlive the object they came from.
 */
#pragma once

#include "app/JsonInterface.h"

#include <string>

// A last-login pair: {"LastloginUsr", "LastloginPwd"}, both optional.
class OptionHelper final : public JSON_NS::JsonInterface
{
public:
    OptionHelper() = default;
    OptionHelper(const std::string &lastloginUsr, const std::string &lastloginPwd);

    void WriteMembers(rapidjson::Document::AllocatorType &allocator, rapidjson::Value &object) override;
    void ReadMembers(const rapidjson::Value &object) override;

    const std::string &lastloginUsr() const { return m_lastloginUsr; }
    const std::string &lastloginPwd() const { return m_lastloginPwd; }

private:
    std::string m_lastloginUsr;
    std::string m_lastloginPwd;
};
