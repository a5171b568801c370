#pragma once
// The colour palette record and the standard BIFF8 palette (colour indices 8 to 63).
#include "spreadsheet/UBiffBaseRecords.h"

// PALETTE (0x0092): the number of colours n, then n colours 0x00BBGGRR.
class TPaletteRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TPaletteRecord)
    using TBaseRecord::TBaseRecord;
    // A new palette of the 56 standard colours.
    TPaletteRecord();
    Integer GetCount() const { return GetWordAt(0); }
    // An index outside 0..n-1 raises ErrXlsIndexOutBounds ("Palette Color Index").
    LongWord GetColor(Integer index) const;
    // An index outside 0..n-1 raises ErrTooManyEntries.
    void SetColor(Integer index, LongWord colour);
};

// The standard colour of index 0 to 55; any other index raises ErrXlsIndexOutBounds.
LongWord StandardPalette(Integer index);
