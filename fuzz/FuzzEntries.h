#pragma once
// The entries of the file readers' fuzz targets; the corpus replay tests of the normal
// build call them too. Each reads the input as its reader's file and exercises what the
// program does with one. Errors of the readers are expected and swallowed; anything else
// (a crash, a sanitizer report, a broken invariant thrown as std::logic_error) is a finding.
#include <cstddef>
#include <cstdint>

// A dBase table: every field of every record as each type, Locate, a query, an Edit/Post.
int ZvFuzzDbfInput(const std::uint8_t* data, std::size_t size);
// The first byte picks statement or filter; the rest is its text, run over a small table.
int ZvFuzzLocalSqlInput(const std::uint8_t* data, std::size_t size);
// An INI file: everything read, one key written, no other key changed.
int ZvFuzzIniInput(const std::uint8_t* data, std::size_t size);
// A compound document: every storage, every stream read to its end.
int ZvFuzzStorageInput(const std::uint8_t* data, std::size_t size);
// A score file of each kind: opened, every slot's fields read, one slot written.
int ZvFuzzScoreInput(const std::uint8_t* data, std::size_t size);
// A program file's version data.
int ZvFuzzVersionInput(const std::uint8_t* data, std::size_t size);
// A picture file: decoded, its GIF frames walked, extracted and drawn.
int ZvFuzzPictureInput(const std::uint8_t* data, std::size_t size);
// Workbook bytes as a .xls file: its sheet names listed and its first sheets imported into a
// grid with every import switch on.
int ZvFuzzXlsImportInput(const std::uint8_t* data, std::size_t size);
// Byte 0 picks what the rest is: a zip workbook, or one part (a sheet, the shared strings,
// the styles, the workbook) of an ordinary one; what reads is loaded and its cells read.
int ZvFuzzXlsxInput(const std::uint8_t* data, std::size_t size);
// The first byte picks the delimiter; the rest is delimited text read into a new workbook
// (general, text and skipped columns) and written out again.
int ZvFuzzTextDelimInput(const std::uint8_t* data, std::size_t size);
// An RTF document: its plain text, written back as RTF and read again to the same text.
int ZvFuzzRtfInput(const std::uint8_t* data, std::size_t size);
// A mini-HTML text: measured, hit-tested and drawn; stripped, highlighted and its controls
// walked and rewritten.
int ZvFuzzMiniHtmlInput(const std::uint8_t* data, std::size_t size);
// Byte 0 picks the reader: 0-3 a skin file of the layout "uskn", "kskn", "xskn", "mskn"
// (loaded, its elements copied, drawn and shaped, saved again); 4 the decompression stream;
// 5 DecompressBuf; 6 the text form of a component stream and back; 7 a binary element record.
int ZvFuzzSkinFileInput(const std::uint8_t* data, std::size_t size);
// Stored GIF raster data: the first four bytes give the frame and the decoder's switches;
// what it decodes is encoded and decoded back to the same pixels.
int ZvFuzzLzwInput(const std::uint8_t* data, std::size_t size);
// A binary grid stream loaded into a filled grid; a failed load leaves it unchanged, a good
// one is painted and saves and loads again to the same bytes.
int ZvFuzzGridBinStreamInput(const std::uint8_t* data, std::size_t size);
// A grid's visual-properties file loaded into a fresh grid: a failed load changes nothing, a
// successful one saves a file that loads to the same properties.
int ZvFuzzVisualPropsInput(const std::uint8_t* data, std::size_t size);
// A GIF file: read, every frame decoded and drawn, written and read back to as many frames.
int ZvFuzzGifInput(const std::uint8_t* data, std::size_t size);
// An animated cursor: read, then its frames as a bitmap strip, a GIF and an icon list.
int ZvFuzzAniInput(const std::uint8_t* data, std::size_t size);
// An icon list's binary form: read, written and read back to the same entries.
int ZvFuzzIconListInput(const std::uint8_t* data, std::size_t size);
// An icon file: loaded as an icon, then its real-size handle made and drawn.
int ZvFuzzRealSizeIconInput(const std::uint8_t* data, std::size_t size);
// The grid's text readers: byte 0 picks the text format on a stream or in a file, delimited
// text, XML or pasted text; loads that are refused leave the grid alone, good ones round-trip.
int ZvFuzzGridTextInput(const std::uint8_t* data, std::size_t size);
// The grid's XML load and the XML reader under it: byte 0 picks flat or nested rows and a
// depth bound for the reader; the rest is the file. The reader keeps its bound and every text
// within what the bytes can give; a refused load leaves the grid alone, a good one holds no
// more text than the file could give.
int ZvFuzzGridXmlInput(const std::uint8_t* data, std::size_t size);
// The grid's fixed-width text: byte 0 gives the count of field positions, one byte each, the
// rest is the file. A refused load leaves the grid alone; no field is wider than its positions.
int ZvFuzzGridFixedInput(const std::uint8_t* data, std::size_t size);
// The grid's print settings: an INI file loaded from its section, saved, loaded into a fresh
// grid and saved again to the same file.
int ZvFuzzGridPrintSettingsInput(const std::uint8_t* data, std::size_t size);
// The grid's column layout values (widths and order) in an INI file: loaded, the order stays a
// permutation of the columns, no width is negative; saved and loaded into a fresh grid.
int ZvFuzzGridColumnLayoutInput(const std::uint8_t* data, std::size_t size);
// A JPEG alone: byte 0 picks the decoding scale and grayscale, the rest is the file; what
// decodes has the size its header predicts, and small pictures compress and decode again.
int ZvFuzzJpegInput(const std::uint8_t* data, std::size_t size);
// A BMP alone: loaded, then saved and loaded again to the same size.
int ZvFuzzBmpInput(const std::uint8_t* data, std::size_t size);
