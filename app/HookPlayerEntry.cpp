#include "app/HookPlayerEntry.h"

#include "app/StringHelpers.h"

#include <QString>

namespace {

std::u16string readText(const rapidjson::Value &value)
{
    if (!value.IsString())
        return {};
    return Utf8ToUnicode(std::string(value.GetString(), value.GetStringLength()));
}

// Any text that is not one of the three roots, and any value that is not text, means the machine root.
RegistryFile::Root readRoot(const rapidjson::Value &value)
{
    if (value.IsString()) {
        const std::string text(value.GetString(), value.GetStringLength());
        for (const char *name : { "HKEY_CURRENT_USER", "HKEY_USERS" }) {
            if (StrICmp(text, name) == 0)
                return *RegistryFile::rootFromName(QLatin1String(name));
        }
    }
    return RegistryFile::Root::LocalMachine;
}

// The id is the low 8 bits of an integer; anything else leaves the "no id" mark, which sorts last.
uint8_t readId(const rapidjson::Value &value)
{
    if (value.IsInt64())
        return static_cast<uint8_t>(static_cast<uint64_t>(value.GetInt64()) & 0xFF);
    if (value.IsUint64())
        return static_cast<uint8_t>(value.GetUint64() & 0xFF);
    return 255;
}

} // namespace

HookPlayerEntry HookPlayerEntry::FromJson(const rapidjson::Value &object)
{
    HookPlayerEntry entry;
    if (!object.IsObject())
        return entry;
    for (const auto &member : object.GetObject()) {
        const std::string memberName(member.name.GetString(), member.name.GetStringLength());
        const rapidjson::Value &value = member.value;
        if (StrICmp(memberName, "name") == 0)
            entry.name = readText(value);
        else if (StrICmp(memberName, "reg_root") == 0)
            entry.root = readRoot(value);
        else if (StrICmp(memberName, "install") == 0)
            entry.install = readText(value);
        else if (StrICmp(memberName, "key") == 0)
            entry.key = readText(value);
        else if (StrICmp(memberName, "ext") == 0)
            entry.ext = readText(value);
        else if (StrICmp(memberName, "id") == 0)
            entry.id = readId(value);
    }
    return entry;
}

std::optional<std::u16string> HookPlayerEntry::ResolvePath(const RegistryFile &registry) const
{
    if (!root)
        return std::nullopt;
    const std::optional<QString> value
        = registry.value(*root, QString::fromStdU16String(install), QString::fromStdU16String(key));
    if (!value || value->size() > kMaxValueLength)
        return std::nullopt;
    std::u16string path = value->toStdU16String();
    if (!ext.empty()) {
        // A folder that already ends in a separator gets no second one.
        if (path.empty() || (path.back() != u'/' && path.back() != u'\\'))
            path += u'/';
        path += ext;
    }
    return path;
}
