/*
 * Shortens text to a limit without splitting a character, and runs text through the engine's word
 * filter in a local buffer. The text is cut before filtering so that it fits that buffer, and
 * again afterwards because the filter may change it.
 */
#include "framework/TextCuts.h"

#include "app/AudioApplication.h"
#include "engine/include/ByteWriter.h"
#include "engine/include/VoRstrctObj.h"

#include <algorithm>
#include <array>

QByteArray cutUtf8(const QString &text, int maxBytes)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return bytes;
    // The text is longer than maxBytes here, so at(end) is a valid index. "aé" is 61 C3 A9: with
    // maxBytes 2, end steps from A9 back to C3 and "a" remains.
    int end = qMax(0, maxBytes);
    // Step back over continuation bytes (10xxxxxx) to the start of the character that did not fit.
    while (end > 0 && (uchar(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}

QString filteredText(const QString &text, int maxUnits)
{
    const int bound = qMin(maxUnits, kFilterTextUnits - 1);
    const QString cut = ByteWriter::cutUnits(text, bound);
    AudioApplication *app = AudioApplication::instance();
    VoRstrctObj *filter = app ? app->getRstrctObj() : nullptr;
    if (!filter)
        return cut;
    std::array<char16_t, kFilterTextUnits> buffer {};
    std::copy(cut.utf16(), cut.utf16() + cut.size(), buffer.begin());
    filter->filterText(buffer.data());
    // Guarantees a terminator for fromUtf16 even if the filter filled the whole buffer.
    buffer.back() = 0;
    return ByteWriter::cutUnits(QString::fromUtf16(buffer.data()), bound);
}
