/*
 * Reads a popup's display settings from a JSON text into plain integers. applyFormat walks the
 * members of the object, settingOf maps each key to the field it sets, and decimalValue converts
 * values written as strings. A text that is empty, does not parse or is no object leaves the
 * settings as they were.
 */
#include "shell/popups/SysPopInfo.h"

#include "app/JsonInterface.h"

#include <climits>
#include <string>

namespace {

// A fixed list of characters, so the result does not depend on the locale.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The setting a format key names, or null for a key that is not one.
int *settingOf(SysPopInfo &info, const QByteArray &key)
{
    if (key == "show_time")
        return &info.show_time;
    if (key == "text_format")
        return &info.text_format;
    if (key == "position")
        return &info.position;
    if (key == "width")
        return &info.width;
    if (key == "height")
        return &info.height;
    return nullptr;
}

} // namespace

// Reads a leading decimal number and ignores what follows it: " -12px" gives -12. Without a digit
// right after the blanks and the optional sign the result is 0, as for "", "abc" or "+ 5".
int SysPopInfo::decimalValue(const QByteArray &text)
{
    int i = 0;
    const int size = text.size();
    while (i < size && isBlank(text.at(i)))
        ++i;
    bool negative = false;
    if (i < size && (text.at(i) == '+' || text.at(i) == '-')) {
        negative = text.at(i) == '-';
        ++i;
    }
    long long value = 0;
    for (; i < size && text.at(i) >= '0' && text.at(i) <= '9'; ++i) {
        value = value * 10 + (text.at(i) - '0');
        // Past the int range the result is pinned to its end; stop before the accumulator could overflow.
        if (value > static_cast<long long>(INT_MAX) + 1)
            break;
    }
    // The loop lets 2147483648 through because its negative is a valid int: "-2147483648" is kept
    // exactly, while "2147483648" becomes INT_MAX.
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

void SysPopInfo::applyFormat(const QByteArray &format)
{
    if (format.isEmpty())
        return;
    rapidjson::Document document;
    if (!JSON_NS::JsonParse(document, std::string(format.constData(), size_t(format.size()))) || !document.IsObject())
        return;
    // Members are applied in their order in the text, so of a repeated key the last usable value
    // stays.
    for (auto member = document.MemberBegin(); member != document.MemberEnd(); ++member) {
        if (!member->name.IsString())
            continue;
        int *setting = settingOf(*this, QByteArray(member->name.GetString(), int(member->name.GetStringLength())));
        if (!setting)
            continue;
        // "300" and 300 set the same value. Fractions, booleans, null and numbers outside the int
        // range leave the setting alone, but a string without a number sets it to 0.
        const rapidjson::Value &value = member->value;
        if (value.IsString())
            *setting = decimalValue(QByteArray(value.GetString(), int(value.GetStringLength())));
        else if (value.IsInt())
            *setting = value.GetInt();
    }
}
