#pragma once

#include "zelui/edBase.h"

#include <QString>

#include <string>
#include <vector>

// The elements of one tree item or button sub-item, in order. Every name lookup ignores the case of
// ASCII letters; a setter whose element is missing does nothing. The texts given to the text setters
// are copied into the elements, so the caller's buffers may go away at once.
class edBaseList
{
public:
    edBaseList() = default;

    void append(const edBase &element) { m_elements.push_back(element); }
    int size() const { return static_cast<int>(m_elements.size()); }
    bool isEmpty() const { return m_elements.empty(); }
    edBase &at(int index) { return m_elements.at(static_cast<std::size_t>(index)); }
    const edBase &at(int index) const { return m_elements.at(static_cast<std::size_t>(index)); }
    // The elements as the widget library takes them (a pointer and a count, or the vector).
    const edBase *data() const { return m_elements.data(); }
    edBase *data() { return m_elements.data(); }
    const edBaseVector &elements() const { return m_elements; }
    // Hands the elements over, leaving the list empty.
    edBaseVector take() { return std::move(m_elements); }

    edBase *find(const char *name);
    const edBase *find(const char *name) const;

    // The image index, for an image element (type 2) only.
    void setValue(const char *name, int value);
    // The name of the element at the index: the text in UTF-8, cut to 32 bytes at a character boundary.
    void setName(int index, const QString &name);
    void setFlags(const char *name, int flags);
    // The 8-bit text (style name), at most 131 bytes, always terminated; a null text does nothing.
    void setText(const char *name, const char *text);
    // The shown text, for text elements (types 3 and 5) only; a null text does nothing.
    void setWideText(const char *name, const char16_t *text);
    void setWideText(const char *name, const QString &text);
    // The second (hint) text, for elements of any type but 3; a null text does nothing.
    void setAltText(const char *name, const char16_t *text);

    // Drops every element together with its texts.
    void clear() { m_elements.clear(); }

    // Sets the level badge of a list freshly built from an item template that holds the badge elements:
    // the width adjustments are added to the template's widths when "lev.bk" exists; the digit pictures
    // are set only when all three digit elements exist; "lev.bk" takes its picture only from level 20
    // on and keeps the template's below.
    void setLevel(unsigned int level);

private:
    edBaseVector m_elements;
};
