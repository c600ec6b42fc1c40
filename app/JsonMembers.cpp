/*
 * Writes and reads single typed members of a JSON object for the record codec. The writers wrap
 * their value and pass it to putMember, which checks the target and adds the pair. The readers
 * look the key up through JsonFindMember, those for numbers by way of requiredMember, which turns
 * an absent key into an exception.
 */
#include "app/JsonMembers.h"

namespace JSON_NS {

namespace {

// AddMember moves the value into the object and leaves the caller's variable null. It does not
// look for an existing key, so putting one key twice gives the object two members of that name.
void putMember(
    rapidjson::Value &object, const char *key, rapidjson::Value &value, rapidjson::Document::AllocatorType &allocator)
{
    if (!object.IsObject())
        throw std::string("encode error: jobj is not a obj, key is ") + key;
    object.AddMember(rapidjson::Value(key, allocator), value, allocator);
}

const rapidjson::Value &requiredMember(const rapidjson::Value &object, const char *key)
{
    const rapidjson::Value *member = JsonFindMember(object, key);
    if (!member)
        throw std::string("json has not a member of ") + key;
    return *member;
}

} // namespace

const rapidjson::Value *JsonFindMember(const rapidjson::Value &object, const char *key)
{
    // The library's member lookup is only defined on objects; a parsed root may be anything.
    if (!object.IsObject())
        return nullptr;
    const auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

void JsonPutString(
    rapidjson::Value &object, const char *key, const std::string &value, rapidjson::Document::AllocatorType &allocator)
{
    // The length goes in with the data, so a text with a zero byte inside is kept whole;
    // JsonGetString reads by length for the same reason.
    rapidjson::Value member(value.data(), static_cast<rapidjson::SizeType>(value.size()), allocator);
    putMember(object, key, member, allocator);
}

void JsonPutUint64(
    rapidjson::Value &object, const char *key, uint64_t value, rapidjson::Document::AllocatorType &allocator)
{
    rapidjson::Value member(value);
    putMember(object, key, member, allocator);
}

void JsonPutUint(
    rapidjson::Value &object, const char *key, uint32_t value, rapidjson::Document::AllocatorType &allocator)
{
    rapidjson::Value member(value);
    putMember(object, key, member, allocator);
}

void JsonPutInt(rapidjson::Value &object, const char *key, int32_t value, rapidjson::Document::AllocatorType &allocator)
{
    rapidjson::Value member(value);
    putMember(object, key, member, allocator);
}

void JsonGetString(const rapidjson::Value &object, const char *key, std::string &value)
{
    const rapidjson::Value *member = JsonFindMember(object, key);
    if (!member)
        return;
    if (!member->IsString())
        throw std::string(key) + " is not a string";
    value.assign(member->GetString(), member->GetStringLength());
}

void JsonGetUint64(const rapidjson::Value &object, const char *key, uint64_t &value)
{
    const rapidjson::Value &member = requiredMember(object, key);
    value = member.IsUint64() ? member.GetUint64() : 0;
}

void JsonGetUint(const rapidjson::Value &object, const char *key, uint32_t &value)
{
    const rapidjson::Value &member = requiredMember(object, key);
    // IsUint holds for integers from 0 to 4294967295. 4294967296, -1, 5.0 and a string all give 0
    // without an error, so the caller cannot tell them from a stored 0.
    value = member.IsUint() ? member.GetUint() : 0;
}

void JsonGetInt(const rapidjson::Value &object, const char *key, int32_t &value)
{
    const rapidjson::Value &member = requiredMember(object, key);
    value = member.IsInt() ? member.GetInt() : 0;
}

} // namespace JSON_NS
