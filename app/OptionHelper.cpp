/*
 * Maps the two strings of a last-login pair to and from members of a JSON object; writer and
 * reader must use the same member names, or a written pair would not read back.
 */
#include "app/OptionHelper.h"

#include "app/JsonMembers.h"

using namespace JSON_NS;

OptionHelper::OptionHelper(const std::string &lastloginUsr, const std::string &lastloginPwd)
    : m_lastloginUsr(lastloginUsr)
    , m_lastloginPwd(lastloginPwd)
{ }

void OptionHelper::WriteMembers(rapidjson::Document::AllocatorType &allocator, rapidjson::Value &object)
{
    JsonPutString(object, "LastloginUsr", m_lastloginUsr, allocator);
    JsonPutString(object, "LastloginPwd", m_lastloginPwd, allocator);
}

void OptionHelper::ReadMembers(const rapidjson::Value &object)
{
    JsonGetString(object, "LastloginUsr", m_lastloginUsr);
    JsonGetString(object, "LastloginPwd", m_lastloginPwd);
}
