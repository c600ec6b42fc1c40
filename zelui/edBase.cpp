#include "zelui/edBase.h"

#include <algorithm>
#include <cstring>

namespace {

char foldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool inside(int offset, int size)
{
    return offset >= 0 && size >= 0 && offset <= edBase::kSize - size;
}

} // namespace

std::string edBase::name() const
{
    const char *first = reinterpret_cast<const char *>(m_bytes.data() + kNameOffset);
    const char *end = std::find(first, first + kNameSize, '\0');
    return std::string(first, end);
}

void edBase::setName(const std::string &name)
{
    setTextAt(kNameOffset, kNameSize, std::string());
    std::memcpy(m_bytes.data() + kNameOffset, name.data(), std::min<std::size_t>(name.size(), kNameSize));
}

bool edBase::nameIs(const char *name) const
{
    if (!name)
        return false;
    const char *stored = reinterpret_cast<const char *>(m_bytes.data() + kNameOffset);
    for (int i = 0; i < kNameSize; ++i) {
        if (foldAscii(stored[i]) != foldAscii(name[i]))
            return false;
        if (name[i] == '\0')
            return true;
    }
    // All 32 bytes matched: the name fills the field and the other text must end there too.
    return name[kNameSize] == '\0';
}

std::uint8_t edBase::u8(int offset) const
{
    return inside(offset, 1) ? m_bytes[offset] : 0;
}

void edBase::setU8(int offset, std::uint8_t value)
{
    if (inside(offset, 1))
        m_bytes[offset] = value;
}

std::uint16_t edBase::u16(int offset) const
{
    if (!inside(offset, 2))
        return 0;
    return static_cast<std::uint16_t>(m_bytes[offset] | (m_bytes[offset + 1] << 8));
}

void edBase::setU16(int offset, std::uint16_t value)
{
    if (!inside(offset, 2))
        return;
    m_bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    m_bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::int32_t edBase::i32(int offset) const
{
    if (!inside(offset, 4))
        return 0;
    const std::uint32_t v = std::uint32_t(m_bytes[offset]) | (std::uint32_t(m_bytes[offset + 1]) << 8)
        | (std::uint32_t(m_bytes[offset + 2]) << 16) | (std::uint32_t(m_bytes[offset + 3]) << 24);
    return static_cast<std::int32_t>(v);
}

void edBase::setI32(int offset, std::int32_t value)
{
    if (!inside(offset, 4))
        return;
    const std::uint32_t v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        m_bytes[offset + i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
}

std::string edBase::text() const
{
    return textAt(kTextOffset, kTextSize);
}

void edBase::setText(const std::string &text)
{
    setTextAt(kTextOffset, kTextSize, text);
}

std::string edBase::textAt(int offset, int size) const
{
    if (!inside(offset, size))
        return std::string();
    const char *first = reinterpret_cast<const char *>(m_bytes.data() + offset);
    return std::string(first, std::find(first, first + size, '\0'));
}

void edBase::setTextAt(int offset, int size, const std::string &text)
{
    if (!inside(offset, size) || size == 0)
        return;
    std::uint8_t *field = m_bytes.data() + offset;
    std::memset(field, 0, size);
    // The field keeps its terminator; the name field is the one exception and is set by setName.
    std::memcpy(field, text.data(), std::min<std::size_t>(text.size(), size - 1));
}

void edBase::setWideText(const char16_t *text)
{
    if (text)
        m_wideText = std::u16string(text);
    else
        m_wideText.reset();
}

void edBase::setAltText(const char16_t *text)
{
    if (text)
        m_altText = std::u16string(text);
    else
        m_altText.reset();
}

void edBase::update(const edBase &from, std::uint32_t mask)
{
    if (mask & UpdateGeometry)
        std::memcpy(m_bytes.data() + kTypeOffset, from.m_bytes.data() + kTypeOffset, kFlagsOffset - kTypeOffset);
    if (mask & UpdateFlags)
        setFlags(from.flags());
    if (mask & UpdateAltText)
        m_altText = from.m_altText;
    if (mask & UpdateValue) {
        std::memcpy(m_bytes.data() + kValueOffset, from.m_bytes.data() + kValueOffset, kTextOffset - kValueOffset);
        // The rest of the record is copied only when the other element gives something there, so that
        // a value update does not wipe the style name kept at 76.
        const std::uint8_t *rest = from.m_bytes.data() + kTextOffset;
        if (std::any_of(rest, rest + kTextSize, [](std::uint8_t b) { return b != 0; }))
            std::memcpy(m_bytes.data() + kTextOffset, rest, kTextSize);
        if (from.m_wideText)
            m_wideText = from.m_wideText;
    }
    if ((mask & UpdateWideText) && from.m_wideText)
        m_wideText = from.m_wideText;
}
