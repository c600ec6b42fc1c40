#pragma once

#include "zelui/PagePool.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One named element of a tree item or of a button sub-item. The element is a 208-byte record read and
// written at fixed byte offsets (little-endian):
//   0   name, 8-bit, NUL-padded, 32 bytes (not terminated when 32 long)
//   32  type: 1 item, 2 image (value = image index), 3 text, 4 button, 5 text with pressed style
//   33  one byte the owner marks (for example the badge elements, or a click on a sub-item)
//   36..60  seven int32 layout values; -1000 means "not set"
//   64  flags, 32 bits (the owner's data word, such as a sort key)
//   68  second (hint) text of the element            -> kept as altText()
//   72  value: image index, or the text of types 3/5 -> the text is kept as wideText()
//   76  8-bit text, NUL-terminated, at most 131 characters (a style name)
// Other element kinds use the bytes from 72 on for their own values (a button keeps two groups of four
// 16-bit image indexes at 74 and 84). The format's two text slots at 68 and 72 are 32-bit pointers,
// which a 64-bit build cannot hold: the element keeps those texts as members of its own and copies
// them with itself, while every byte of the record stays readable and writable through bytes().
class edBase
{
public:
    static constexpr int kSize = 208;
    static constexpr int kNameOffset = 0;
    static constexpr int kNameSize = 32;
    static constexpr int kTypeOffset = 32;
    static constexpr int kMarkOffset = 33;
    static constexpr int kFlagsOffset = 64;
    static constexpr int kValueOffset = 72;
    static constexpr int kTextOffset = 76;
    static constexpr int kTextSize = 132;
    static constexpr int kNotSet = -1000;

    enum Type : std::uint8_t {
        TypeNone = 0,
        TypeItem = 1,
        TypeImage = 2,
        TypeText = 3,
        TypeButton = 4,
        TypeStateText = 5,
    };

    // The record's seven layout values, by their byte offset.
    enum Geometry : int {
        AtLayout = 36,
        AtWidth = 40,
        AtHeight = 44,
        AtLeft = 48,
        AtTop = 52,
        AtRight = 56,
        AtShift = 60,
    };

    // What an update copies from another element (the tree and the buttons put elements into items
    // with these masks).
    enum UpdateMask : std::uint32_t {
        UpdateGeometry = 0x02, // type, byte 33 and the layout values (bytes 32 to 63)
        UpdateAltText = 0x20, // the second text
        UpdateFlags = 0x40, // the flags word
        UpdateValue = 0x80, // the value bytes from 72 on; the 8-bit text and the wide text when given
        UpdateWideText = 0x200, // the wide text
    };

    using Block = std::array<std::uint8_t, kSize>;

    // All bytes zero.
    edBase();

    // The record itself. Writes through it never reach the two texts, which are not part of the bytes. Copies of
    // an element share its bytes until one of them writes (edBasePool shares equal bytes of elements made apart);
    // a pointer from the writable form is the element's own until the element is copied.
    std::uint8_t *bytes() { return writable(); }
    const std::uint8_t *bytes() const { return m_block->data(); }

    // The name as stored: up to 32 bytes, stopping at the first NUL.
    std::string name() const;
    // Stores at most 32 bytes of the name and pads the rest of the field with NULs.
    void setName(const std::string &name);
    // Compares the stored name with the text, ignoring the case of ASCII letters.
    bool nameIs(const char *name) const;

    std::uint8_t type() const { return (*m_block)[kTypeOffset]; }
    void setType(std::uint8_t type) { setU8(kTypeOffset, type); }
    std::uint8_t mark() const { return (*m_block)[kMarkOffset]; }
    void setMark(std::uint8_t mark) { setU8(kMarkOffset, mark); }

    // Fixed-width fields at any offset inside the record; an access that would leave it reads 0 and
    // writes nothing.
    std::uint8_t u8(int offset) const;
    void setU8(int offset, std::uint8_t value);
    std::uint16_t u16(int offset) const;
    void setU16(int offset, std::uint16_t value);
    std::int32_t i32(int offset) const;
    void setI32(int offset, std::int32_t value);
    std::uint32_t u32(int offset) const { return static_cast<std::uint32_t>(i32(offset)); }
    void setU32(int offset, std::uint32_t value) { setI32(offset, static_cast<std::int32_t>(value)); }

    std::uint32_t flags() const { return u32(kFlagsOffset); }
    void setFlags(std::uint32_t flags) { setU32(kFlagsOffset, flags); }
    // The int32 at 72: the image index of an image element.
    std::int32_t value() const { return i32(kValueOffset); }
    void setValue(std::int32_t value) { setI32(kValueOffset, value); }

    // The 8-bit text at 76, up to its NUL (or the end of the record).
    std::string text() const;
    // Stores at most 131 bytes and always terminates the field.
    void setText(const std::string &text);
    // An 8-bit text of a fixed-size field anywhere in the record (the pressed-style element keeps four
    // 32-byte texts at 77, 109, 141 and 173).
    std::string textAt(int offset, int size) const;
    void setTextAt(int offset, int size, const std::string &text);

    // The text shown by elements of types 3 and 5; null when none was given.
    const char16_t *wideText() const { return m_texts && m_texts->wide ? m_texts->wide->c_str() : nullptr; }
    void setWideText(const char16_t *text);
    void setWideText(const std::u16string &text) { ownTexts().wide.emplace(text.data(), text.size()); }
    // The second text (a hint); null when none was given.
    const char16_t *altText() const { return m_texts && m_texts->alt ? m_texts->alt->c_str() : nullptr; }
    void setAltText(const char16_t *text);
    void setAltText(const std::u16string &text) { ownTexts().alt.emplace(text.data(), text.size()); }

    // Copies the parts chosen by mask from another element; the name is never changed.
    void update(const edBase &from, std::uint32_t mask);

private:
    friend class edBasePool;

    // The texts and the bytes live in the pool's pages: a tree of many items holds several of them per item.
    using Text16 = std::basic_string<char16_t, std::char_traits<char16_t>, PagePoolAllocator<char16_t>>;
    struct Texts
    {
        std::optional<Text16> wide;
        std::optional<Text16> alt;
    };

    // The bytes, the element's own from now on (copied first while they are shared).
    std::uint8_t *writable();
    // The texts, the element's own from now on.
    Texts &ownTexts();

    std::shared_ptr<Block> m_block;
    // Null while neither text is given; shared between copies like the bytes.
    std::shared_ptr<const Texts> m_texts;
};

static_assert(sizeof(edBase::Block) == 208, "an element record is 208 bytes");
static_assert(edBase::kTextOffset + edBase::kTextSize == edBase::kSize, "the 8-bit text ends the record");

// A list of elements, as a tree item or a button keeps it; its storage comes from the pool's pages.
using edBaseVector = std::vector<edBase, PagePoolAllocator<edBase>>;
