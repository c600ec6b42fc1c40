/*
 * Looks elements up by name with a linear walk and changes them in place. The by-name setters go
 * through find(), so when two elements share a name the first in list order takes the change and
 * the other keeps its state. Some setters also test the element's type and leave an unsuitable one
 * untouched; setName() goes by index instead.
 */
#include "framework/edBaseList.h"

#include "framework/LevelBadge.h"

#include <QByteArray>

// The pointer leads into the list's own storage, so it must be used before an append(), take() or
// clear().
edBase *edBaseList::find(const char *name)
{
    for (edBase &e : m_elements) {
        if (e.nameIs(name))
            return &e;
    }
    return nullptr;
}

const edBase *edBaseList::find(const char *name) const
{
    for (const edBase &e : m_elements) {
        if (e.nameIs(name))
            return &e;
    }
    return nullptr;
}

void edBaseList::setValue(const char *name, int value)
{
    edBase *e = find(name);
    if (e && e->type() == edBase::TypeImage)
        e->setValue(value);
}

void edBaseList::setName(int index, const QString &name)
{
    if (index < 0 || index >= size())
        return;
    QByteArray utf8 = name.toUtf8();
    if (utf8.size() > edBase::kNameSize) {
        // The text is longer than the limit here, so utf8[cut] is a valid byte. With 31 ASCII
        // letters and a two-byte character (33 bytes), byte 32 is a continuation byte, so cut
        // drops to 31 and the whole character goes.
        int cut = edBase::kNameSize;
        // Step back over continuation bytes so no character is split.
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        utf8.truncate(cut);
    }
    m_elements[static_cast<std::size_t>(index)].setName(utf8.toStdString());
}

void edBaseList::setFlags(const char *name, int flags)
{
    if (edBase *e = find(name))
        e->setFlags(static_cast<std::uint32_t>(flags));
}

void edBaseList::setText(const char *name, const char *text)
{
    edBase *e = find(name);
    if (e && text)
        e->setText(text);
}

void edBaseList::setWideText(const char *name, const char16_t *text)
{
    edBase *e = find(name);
    if (e && text && (e->type() == edBase::TypeText || e->type() == edBase::TypeStateText))
        e->setWideText(text);
}

void edBaseList::setWideText(const char *name, const QString &text)
{
    // A null string keeps the old text, while an empty one that is not null goes on and replaces
    // it.
    if (text.isNull())
        return;
    setWideText(name, reinterpret_cast<const char16_t *>(text.utf16()));
}

void edBaseList::setAltText(const char *name, const char16_t *text)
{
    edBase *e = find(name);
    if (e && text && e->type() != edBase::TypeText)
        e->setAltText(text);
}

void edBaseList::setLevel(unsigned int level)
{
    const LevelBadge::Images pictures = LevelBadge::images(level);
    edBase *background = find("lev.bk");
    edBase *hundreds = find("num.100");
    edBase *tens = find("num.10");
    edBase *ones = find("num.1");

    if (background) {
        // The addition starts from the present width, so a second call on the same list would add
        // it again.
        background->setI32(edBase::AtWidth, background->i32(edBase::AtWidth) + LevelBadge::backgroundWidthAdd(level));
        if (hundreds)
            hundreds->setI32(edBase::AtWidth, hundreds->i32(edBase::AtWidth) + LevelBadge::hundredsWidthAdd(level));
        if (level >= 20)
            setValue("lev.bk", pictures.background);
    }
    if (hundreds && tens && ones) {
        setValue("num.100", pictures.hundreds);
        setValue("num.10", pictures.tens);
        setValue("num.1", pictures.ones);
    }
}
