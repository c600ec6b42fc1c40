#pragma once

// The word filter: replaces restricted words of a text. Called on the GUI thread. Operations in interface order.
class VoRstrctObj
{
public:
    // Loads the word list; false when the filter cannot work.
    virtual bool init() = 0;
    // Frees the word list.
    virtual void uninit() = 0;
    // Masks every restricted word of the zero-terminated text in place; the buffer holds kFilterTextUnits units.
    virtual void filterText(char16_t *text) = 0;

protected:
    // The object is released through the library's release export only.
    ~VoRstrctObj() = default;
};

// The size, in UTF-16 units, of the buffer filterText works on (a text of at most 511 units and its zero).
constexpr int kFilterTextUnits = 512;

// The library's exports; neither takes an argument.
extern "C" {
VoRstrctObj *GetVoRstrctObj();
void ReleaseVoRstrctObj();
}
using GetVoRstrctObjFn = VoRstrctObj *(*)();
using ReleaseVoRstrctObjFn = void (*)();
constexpr char kKemRstrctLibrary[] = "KemRstrct";
constexpr char kGetVoRstrctObjExport[] = "GetVoRstrctObj";
constexpr char kReleaseVoRstrctObjExport[] = "ReleaseVoRstrctObj";
