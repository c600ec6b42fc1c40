#pragma once

#include <rapidjson/document.h>

#include <string>

namespace JSON_NS {

// Parses JSON text into the document. Every RapidJSON reader of the client goes through here, so that
// deeply nested input is parsed without recursion and cannot exhaust the stack. True when it parsed.
bool JsonParse(rapidjson::Document &document, const std::string &text);

// Turns one record into JSON text and back. Member readers and writers signal a failure by throwing
// its message as a std::string; Encode and Decode catch it, so no failure leaves the codec.
class JsonInterface
{
public:
    enum DecodeResult { DecodeOk = 0, DecodeParseError = 1, DecodeMemberError = 2 };

    // The record as the JSON text of one compact object; empty when a member could not be written.
    virtual void Encode(std::string &text);
    // Reads the record from the text; 0 on success, 1 when the text is not JSON, 2 on a member error.
    // Members read before a member error keep their new values.
    virtual int Decode(const std::string &text, std::string &message);
    virtual void WriteMembers(rapidjson::Document::AllocatorType &allocator, rapidjson::Value &object) = 0;
    virtual void ReadMembers(const rapidjson::Value &object) = 0;

protected:
    JsonInterface() = default;
    JsonInterface(const JsonInterface &) = default;
    JsonInterface &operator=(const JsonInterface &) = default;
    // Records are never deleted through this interface, so it needs no virtual destructor.
    ~JsonInterface() = default;
};

} // namespace JSON_NS
