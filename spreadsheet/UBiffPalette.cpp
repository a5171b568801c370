/*
 * Holds the standard colours in readable order and hands them out in the byte order of the record.
 * A new palette record is filled from that table; afterwards colours are read and replaced
 * directly in the body, within the count the body itself states.
 */
#include "spreadsheet/UBiffPalette.h"

#include "spreadsheet/UBiffBaseRecords_p.h"

using namespace BiffMessages;

namespace {
// RGB as written by people (0xRRGGBB); stored reversed as 0x00BBGGRR.
const LongWord StandardRGB[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

// Swaps the outer bytes and leaves green in place: 0xFF6600 becomes 0x0066FF. Applying it twice
// gives the first value back.
LongWord Reversed(LongWord rgb) { return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16; }
}  // namespace

LongWord StandardPalette(Integer index) {
    if (index < 0 || index > 55) RaiseWorkbook(ErrXlsIndexOutBounds, index, "Palette index", 0, 55);
    return Reversed(StandardRGB[index]);
}

TPaletteRecord::TPaletteRecord() : TBaseRecord(BiffIds::PALETTE, std::vector<Byte>(2 + 4 * 56, 0)) {
    SetWordAt(0, 56);
    // The body is 2 + 4 * 56 = 226 bytes; colour i starts at 2 + 4 * i, so the last one fills
    // bytes 222 to 225.
    for (int i = 0; i < 56; ++i) SetCardinalAt(2 + 4 * i, StandardPalette(i));
}

LongWord TPaletteRecord::GetColor(Integer index) const {
    Integer n = GetCount();
    if (index < 0 || index >= n)
        RaiseWorkbook(ErrXlsIndexOutBounds, index, "Palette Color Index", 0, n - 1);
    return GetCardinalAt(2 + 4 * std::size_t(index));
}

void TPaletteRecord::SetColor(Integer index, LongWord colour) {
    Integer n = GetCount();
    // The count is fixed here: a colour can be replaced but not appended. The value is stored as
    // given, so it must already be 0x00BBGGRR.
    if (index < 0 || index >= n) RaiseWorkbook(ErrTooManyEntries, index, n - 1);
    SetCardinalAt(2 + 4 * std::size_t(index), colour);
}

namespace {
const TRecordHandler PaletteHandlers[] = {{BiffIds::PALETTE, MakeRecord<TPaletteRecord>}};
}  // namespace

TRecordHandlerSlice PaletteRecordHandlers() { return SliceOf(PaletteHandlers); }
