/*
 * Converts records to and from JSON text around two virtual hooks. Encode lets WriteMembers fill
 * an object and then serialises it; Decode parses the text and hands the root to ReadMembers.
 * Errors thrown by the hooks end here, as an empty text or as a result code with a message.
 */
#include "app/JsonInterface.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <exception>

namespace JSON_NS {

namespace {

const size_t kPoolBlockSize = 65536;
const size_t kOutputCapacity = 256;
const size_t kParseStackCapacity = 1024;

} // namespace

bool JsonParse(rapidjson::Document &document, const std::string &text)
{
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    return !document.HasParseError();
}

void JsonInterface::Encode(std::string &text)
{
    text.clear();
    rapidjson::MemoryPoolAllocator<> allocator(kPoolBlockSize);
    rapidjson::Value root(rapidjson::kObjectType);
    try {
        WriteMembers(allocator, root);
    } catch (...) {
        return;
    }
    rapidjson::StringBuffer buffer(nullptr, kOutputCapacity);
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    // The writer refuses a double that is NaN or infinite. The text, cleared at the start, then
    // stays empty instead of receiving half an object.
    if (!root.Accept(writer))
        return;
    text.assign(buffer.GetString(), buffer.GetSize());
}

int JsonInterface::Decode(const std::string &text, std::string &message)
{
    rapidjson::Document document(nullptr, kParseStackCapacity);
    if (!JsonParse(document, text)) {
        message = "json obj has parse error";
        return DecodeParseError;
    }
    try {
        ReadMembers(document);
    } catch (const std::string &error) {
        message = error;
        return DecodeMemberError;
    } catch (const std::exception &error) {
        message = error.what();
        return DecodeMemberError;
    }
    return DecodeOk;
}

} // namespace JSON_NS
