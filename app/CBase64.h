#pragma once

// Base64 with the standard alphabet and "=" padding, on caller buffers. Texts are NUL-terminated
// 8-bit strings; sizes are in bytes. The codec keeps no data, so every operation is static.
class CBase64
{
public:
    // Room for the encoded text of n bytes, its line breaks and the terminator;
    // -1 when that does not fit an int.
    static int EncodedSize(int n);
    // Allocates EncodedSize(n) zeroed bytes (release with free) and returns the size;
    // 0 and a null pointer when nothing could be allocated.
    static int AllocEncoded(int n, char **out);
    // Room for the bytes Decode writes for the text.
    static int DecodedSize(const char *text);
    // Allocates DecodedSize(text) zeroed bytes, at least one (release with free), and returns the size.
    static int AllocDecoded(const char *text, unsigned char **out);

    // Writes the text of n bytes into buffer (at least EncodedSize(n) bytes), NUL-terminated.
    // Unless noLineBreaks is set, CR LF follows every 76 characters.
    static void Encode(const unsigned char *data, int n, char *buffer, bool noLineBreaks);
    // Decodes text into buffer (at least DecodedSize(text) bytes) and returns the bytes written.
    // Characters outside the alphabet are skipped and a last incomplete group is ignored; the output
    // is not terminated.
    static int Decode(const char *text, unsigned char *buffer);
    // Decodes text that is Base64 as Encode writes it, into buffer (at least DecodedSize(text) bytes), and
    // returns the bytes written; -1, with nothing written, when the text holds any other character, padding
    // before the end, an incomplete group or set bits the padding drops. CR and LF are skipped.
    static int DecodeStrict(const char *text, unsigned char *buffer);

    // Writes the final group of 1 or 2 bytes: four characters with "=" padding.
    static void EncodeTail(const unsigned char *bytes, int count, char *out);
    // Decodes one group of 4 characters into 1 to 3 bytes and returns their number.
    static int DecodeGroup(const char *group, unsigned char *out);
};
