#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

// Typed member writers and readers for the records' WriteMembers and ReadMembers. A failure is thrown
// as its message (std::string), which the codec turns into its result.
namespace JSON_NS {

// Add a member to the object; the key and any text are copied into the document. Throw when the
// target is not an object.
void JsonPutString(
    rapidjson::Value &object, const char *key, const std::string &value, rapidjson::Document::AllocatorType &allocator);
void JsonPutUint64(
    rapidjson::Value &object, const char *key, uint64_t value, rapidjson::Document::AllocatorType &allocator);
void JsonPutUint(
    rapidjson::Value &object, const char *key, uint32_t value, rapidjson::Document::AllocatorType &allocator);
void JsonPutInt(
    rapidjson::Value &object, const char *key, int32_t value, rapidjson::Document::AllocatorType &allocator);

// An absent string leaves the field as it was; a member of another kind throws.
void JsonGetString(const rapidjson::Value &object, const char *key, std::string &value);
// An absent number throws; one that is not an integer of the field's range makes the field 0.
void JsonGetUint64(const rapidjson::Value &object, const char *key, uint64_t &value);
void JsonGetUint(const rapidjson::Value &object, const char *key, uint32_t &value);
void JsonGetInt(const rapidjson::Value &object, const char *key, int32_t &value);

// The member's value, or null when it is absent or the value is not an object (which has no members).
const rapidjson::Value *JsonFindMember(const rapidjson::Value &object, const char *key);

} // namespace JSON_NS
