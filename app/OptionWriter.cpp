/*
 * Writes and reads a record of two strings and an unsigned number as members of one JSON object,
 * under the same names in both directions.
 */
#include "app/OptionWriter.h"

#include "app/JsonMembers.h"

using namespace JSON_NS;

// The parameters come name first while the password is declared and initialised first; both are
// strings, so a swap would still compile.
OptionWriter::OptionWriter(const std::string &lastloginName, const std::string &lastloginPwd, uint32_t version)
    : m_lastloginPwd(lastloginPwd)
    , m_lastloginName(lastloginName)
    , m_version(version)
{ }

void OptionWriter::WriteMembers(rapidjson::Document::AllocatorType &allocator, rapidjson::Value &object)
{
    JsonPutString(object, "LastloginPwd", m_lastloginPwd, allocator);
    JsonPutString(object, "LastloginName", m_lastloginName, allocator);
    JsonPutUint(object, "version", m_version, allocator);
}

void OptionWriter::ReadMembers(const rapidjson::Value &object)
{
    // The strings come first, so a file without "version" still yields them.
    JsonGetString(object, "LastloginPwd", m_lastloginPwd);
    JsonGetString(object, "LastloginName", m_lastloginName);
    JsonGetUint(object, "version", m_version);
}
