/*
 * Reads and writes the fields of a fixed-size element record held in a block that copies share.
 * Setters compare with the stored bytes first and only then ask writable() for a private block, so
 * an unchanged value costs no copy. The two 16-bit texts lie outside the record and go through
 * ownTexts(), which replaces the shared object instead of editing it. update() covers both halves,
 * as its mask tells.
 */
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
    // Subtracting from kSize avoids the overflow that offset + size could have; four bytes fit up
    // to offset 204.
    return offset >= 0 && size >= 0 && offset <= edBase::kSize - size;
}

// The bytes of every element that has written none yet.
const std::shared_ptr<edBase::Block> &zeroBlock()
{
    // This static reference counts as a holder, so an element still on the zero block sees a use
    // count of at least 2 and writable() copies before the first write.
    static const std::shared_ptr<edBase::Block> zero = [] {
        auto block = std::allocate_shared<edBase::Block>(PagePoolAllocator<edBase::Block>());
        block->fill(0);
        return block;
    }();
    return zero;
}

} // namespace

edBase::edBase()
    : m_block(zeroBlock())
{ }

std::uint8_t *edBase::writable()
{
    // A reference held by edBasePool counts too, so bytes it has hashed are copied rather than
    // changed under it.
    if (m_block.use_count() != 1)
        m_block = std::allocate_shared<Block>(PagePoolAllocator<Block>(), *m_block);
    return m_block->data();
}

// Copies on each call, even when unshared; pointers taken earlier from this element's wideText()
// or altText() must not be used afterwards.
edBase::Texts &edBase::ownTexts()
{
    const PagePoolAllocator<Texts> pooled;
    auto own = m_texts ? std::allocate_shared<Texts>(pooled, *m_texts) : std::allocate_shared<Texts>(pooled);
    m_texts = own;
    return *own;
}

std::string edBase::name() const
{
    const char *first = reinterpret_cast<const char *>(bytes() + kNameOffset);
    const char *end = std::find(first, first + kNameSize, '\0');
    return std::string(first, end);
}

void edBase::setName(const std::string &name)
{
    // The zeroed buffer clears the tail of a longer old name; 32 bytes or more leave no NUL in the
    // field.
    char field[kNameSize] = {};
    std::memcpy(field, name.data(), std::min<std::size_t>(name.size(), kNameSize));
    // The same name again keeps shared bytes shared.
    if (std::memcmp(m_block->data() + kNameOffset, field, kNameSize) != 0)
        std::memcpy(writable() + kNameOffset, field, kNameSize);
}

bool edBase::nameIs(const char *name) const
{
    if (!name)
        return false;
    const char *stored = reinterpret_cast<const char *>(bytes() + kNameOffset);
    // A NUL in the text either matches or ends the loop as a mismatch, so nothing past its
    // terminator is read.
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
    return inside(offset, 1) ? bytes()[offset] : 0;
}

void edBase::setU8(int offset, std::uint8_t value)
{
    // Writing what is there already keeps shared bytes shared.
    if (inside(offset, 1) && (*m_block)[offset] != value)
        writable()[offset] = value;
}

std::uint16_t edBase::u16(int offset) const
{
    if (!inside(offset, 2))
        return 0;
    const std::uint8_t *b = bytes();
    return static_cast<std::uint16_t>(b[offset] | (b[offset + 1] << 8));
}

void edBase::setU16(int offset, std::uint16_t value)
{
    if (!inside(offset, 2) || u16(offset) == value)
        return;
    std::uint8_t *b = writable();
    b[offset] = static_cast<std::uint8_t>(value & 0xFF);
    b[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::int32_t edBase::i32(int offset) const
{
    if (!inside(offset, 4))
        return 0;
    const std::uint8_t *b = m_block->data();
    // Widening to unsigned keeps the top byte's shift out of a signed int; bytes 18 FC FF FF give
    // 0xFFFFFC18, which is -1000.
    const std::uint32_t v = std::uint32_t(b[offset]) | (std::uint32_t(b[offset + 1]) << 8)
        | (std::uint32_t(b[offset + 2]) << 16) | (std::uint32_t(b[offset + 3]) << 24);
    return static_cast<std::int32_t>(v);
}

void edBase::setI32(int offset, std::int32_t value)
{
    if (!inside(offset, 4) || i32(offset) == value)
        return;
    const std::uint32_t v = static_cast<std::uint32_t>(value);
    std::uint8_t *b = writable();
    for (int i = 0; i < 4; ++i)
        b[offset + i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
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
    const char *first = reinterpret_cast<const char *>(m_block->data() + offset);
    return std::string(first, std::find(first, first + size, '\0'));
}

void edBase::setTextAt(int offset, int size, const std::string &text)
{
    // Size 0 must stop here, because size - 1 would become a huge unsigned limit; the range check
    // also makes the field fit in a Block.
    if (!inside(offset, size) || size == 0)
        return;
    // The field keeps its terminator; the name field is the one exception and is set by setName.
    Block field {};
    std::memcpy(field.data(), text.data(), std::min<std::size_t>(text.size(), size - 1));
    if (std::memcmp(m_block->data() + offset, field.data(), std::size_t(size)) != 0)
        std::memcpy(writable() + offset, field.data(), std::size_t(size));
}

void edBase::setWideText(const char16_t *text)
{
    if (text)
        ownTexts().wide.emplace(text);
    else if (m_texts && m_texts->wide)
        ownTexts().wide.reset();
}

void edBase::setAltText(const char16_t *text)
{
    if (text)
        ownTexts().alt.emplace(text);
    else if (m_texts && m_texts->alt)
        ownTexts().alt.reset();
}

void edBase::update(const edBase &from, std::uint32_t mask)
{
    // Stays valid after writable() even when both elements share the block, since from still holds
    // it.
    const std::uint8_t *source = from.m_block->data();
    if (mask & UpdateGeometry)
        std::memcpy(writable() + kTypeOffset, source + kTypeOffset, kFlagsOffset - kTypeOffset);
    if (mask & UpdateFlags)
        setFlags(from.flags());
    // Compares addresses, not characters: elements sharing one Texts object skip the copy, and a
    // missing text in from clears this one.
    if ((mask & UpdateAltText) && altText() != from.altText())
        ownTexts().alt = from.m_texts ? from.m_texts->alt : std::nullopt;
    if (mask & UpdateValue) {
        std::memcpy(writable() + kValueOffset, source + kValueOffset, kTextOffset - kValueOffset);
        // The rest of the record is copied only when the other element gives something there, so that
        // a value update does not wipe the style name kept at 76.
        const std::uint8_t *rest = source + kTextOffset;
        if (std::any_of(rest, rest + kTextSize, [](std::uint8_t b) { return b != 0; }))
            std::memcpy(writable() + kTextOffset, rest, kTextSize);
        if (from.wideText())
            ownTexts().wide = from.m_texts->wide;
    }
    // Unlike the second text, a missing wide text leaves the current one in place.
    if ((mask & UpdateWideText) && from.wideText())
        ownTexts().wide = from.m_texts->wide;
}
