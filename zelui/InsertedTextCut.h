#pragma once

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

// Keeps an input box's document within a length that the box's owner measures (what the box will send, where a
// room link counts as its markup): the end of what was just inserted is taken off until the measure fits, so
// the text before and after the cursor stays as it was and the box never holds more than it can send. Shared by
// the widget library's box and the web plug-in's (which links Qt only, so this is header-only).
template <typename Measure>
void cutInsertedBeyond(QTextDocument *document, int position, int added, int limit, Measure measure)
{
    if (!document || limit <= 0 || added <= 0)
        return;
    int end = std::min(position + added, document->characterCount() - 1);
    for (int excess = measure() - limit; excess > 0 && end > position; excess = measure() - limit) {
        // A character shown sends one unit or more (an emoticon past the box's count sends none, and the next
        // round takes more), so no more than this many go in a round; a pair of surrogates goes whole.
        int start = std::max(position, end - excess);
        if (start > position && document->characterAt(start).isLowSurrogate())
            --start;
        QTextCursor cursor(document);
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        end = start;
    }
}
