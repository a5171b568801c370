// The new-workbook template: a compound document with one empty worksheet "Sheet1", built
// here record by record and kept among the program's named resources.
#include "platform/rtl/Bytes.h"
#include "spreadsheet/BiffAdapter.h"

namespace {

using TBytes = std::vector<Byte>;

// Collects records back to back, each as a two-byte id, a two-byte body length and the body, all
// little-endian. The length excludes the four header bytes, which is why readers of these bytes
// step by 4 plus the length.
struct TRecordWriter {
    TBytes b;
    void Rec(Word id, const TBytes& body) {
        // The header's place is remembered as an offset, because growing the vector may move its
        // storage.
        const std::size_t at = b.size();
        b.resize(at + 4);
        le::Store16(&b[at], id);
        le::Store16(&b[at + 2], Word(body.size()));
        b.insert(b.end(), body.begin(), body.end());
    }
    // Word16(0x0042, 1200) appends 42 00 02 00 B0 04.
    void Word16(Word id, Word value) { Rec(id, {Byte(value), Byte(value >> 8)}); }
};

void Put16(TBytes& b, unsigned v) { b.push_back(Byte(v)), b.push_back(Byte(v >> 8)); }
void Put32(TBytes& b, Cardinal v) {
    for (int i = 0; i < 4; ++i) b.push_back(Byte(v >> (8 * i)));
}

TBytes Font() {
    TBytes b;
    for (unsigned v : {200u, 0u, 0x7FFFu, 400u, 0u}) Put16(b, v);
    // The count of 5 must match the length of the name written next, and the flag after it must
    // match the two bytes written for each character.
    b.insert(b.end(), {0, 0, 0, 0, 5, 1});  // underline, family, charset, reserved; 5 UTF-16 characters
    for (char c : std::string("Arial")) Put16(b, Byte(c));
    return b;
}

TBytes Format(Word id, const std::string& text) {
    TBytes b;
    Put16(b, id);
    Put16(b, unsigned(text.size()));
    // The zero marks one byte per character, so the count above is both bytes and characters. Text
    // passed in has to be plain single-byte text.
    b.push_back(0);
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

// Horizontal general, vertical bottom, no borders, no fill (pattern colours 64 and 65).
TBytes Xf(Word font, Word format, Word typeAndParent, Byte attributes) {
    TBytes b;
    Put16(b, font);
    Put16(b, format);
    Put16(b, typeAndParent);
    // With the six bytes before and the two after, these twelve make up the 20 bytes of an XF
    // body.
    b.insert(b.end(), {0x20, 0, 0, attributes, 0, 0, 0, 0, 0, 0, 0, 0});
    // The shift binds tighter than the OR: 65 << 7 is 8320, and adding 64 gives 0x20C0. The first
    // colour fits in the low seven bits, so the two do not overlap.
    Put16(b, 64 | 65 << 7);
    return b;
}

// Builds the workbook-wide records. Order matters: fonts and XF records are referred to by
// position, so adding or moving one shifts the numbers used further down. The sheet's offset is
// left for EmptyWorkbookFile to fill in.
TBytes Globals() {
    TRecordWriter w;
    w.Rec(BiffIds::BOF, {0x00, 0x06, 0x05, 0x00, 0x38, 0x13, 0xCD, 0x07, 0xC1, 0xC0, 0, 0, 0x06, 0x03, 0, 0});
    w.Word16(0x00E1, 1200);  // INTERFACEHDR
    w.Word16(0x00C1, 0);     // MMS
    w.Rec(0x00E2, {});       // INTERFACEEND
    TBytes access;
    const std::string user = "User";
    Put16(access, unsigned(user.size()));
    access.push_back(0);
    access.insert(access.end(), user.begin(), user.end());
    // The body has a fixed size: 3 bytes of string header, 4 of name and 105 spaces make 112.
    access.resize(112, ' ');
    w.Rec(0x005C, access);  // WRITEACCESS
    w.Word16(0x0042, 1200);  // CODEPAGE
    w.Word16(0x0161, 0);     // DSF
    w.Rec(0x01C0, {});
    w.Word16(0x013D, 1);  // TABID
    w.Word16(0x009C, 14);  // FNGROUPCOUNT
    for (Word id : {0x0019, 0x0012, 0x0013, 0x01AF, 0x01BC}) w.Word16(id, 0);  // protection
    w.Rec(BiffIds::WINDOW1, {0x68, 0x01, 0xF0, 0x00, 0x5C, 0x3A, 0xBE, 0x23, 0x38, 0, 0, 0, 0, 0, 1, 0, 0x58, 0x02});
    for (auto [id, v] : {std::pair<Word, Word>{0x0040, 0}, {0x008D, 0}, {0x0022, 0}, {0x000E, 1}, {0x01B7, 0}, {0x00DA, 0}})
        w.Word16(id, v);
    // All four fonts are alike, but each must be present because the XF records below refer to
    // fonts 0, 1 and 2 by position.
    for (int i = 0; i < 4; ++i) w.Rec(BiffIds::FONT, Font());
    const std::pair<Word, const char*> formats[] = {
        {5, "\"$U\"\\ #,##0;\"$U\"\\ \\-#,##0"},
        {6, "\"$U\"\\ #,##0;[Red]\"$U\"\\ \\-#,##0"},
        {7, "\"$U\"\\ #,##0.00;\"$U\"\\ \\-#,##0.00"},
        {8, "\"$U\"\\ #,##0.00;[Red]\"$U\"\\ \\-#,##0.00"},
        {42, "_ \"$U\"\\ * #,##0_ ;_ \"$U\"\\ * \\-#,##0_ ;_ \"$U\"\\ * \"-\"_ ;_ @_ "},
        {41, "_ * #,##0_ ;_ * \\-#,##0_ ;_ * \"-\"_ ;_ @_ "},
        {44, "_ \"$U\"\\ * #,##0.00_ ;_ \"$U\"\\ * \\-#,##0.00_ ;_ \"$U\"\\ * \"-\"??_ ;_ @_ "},
        {43, "_ * #,##0.00_ ;_ * \\-#,##0.00_ ;_ * \"-\"??_ ;_ @_ "},
    };
    for (auto [id, text] : formats) w.Rec(BiffIds::FORMAT, Format(id, text));
    // Bit 0 is the lock, bit 2 marks a style, and the upper twelve bits, all set, mean that there
    // is no parent.
    const Word style = 0xFFF5;  // locked, a style, no parent
    w.Rec(BiffIds::XF, Xf(0, 0, style, 0));
    for (Word font : {1, 1, 2, 2}) w.Rec(BiffIds::XF, Xf(font, 0, style, 0xF4));
    // Ten more styles complete XF numbers 0 to 14, so the cell format that follows becomes number
    // 15.
    for (int i = 5; i < 15; ++i) w.Rec(BiffIds::XF, Xf(0, 0, style, 0xF4));
    w.Rec(BiffIds::XF, Xf(0, 0, 0x0001, 0));  // the default cell format
    // These become XF numbers 16 to 20, which the STYLE records below name. Format 9 has no FORMAT
    // record above because it is a built-in percent format.
    for (Word format : {43, 41, 44, 42, 9}) w.Rec(BiffIds::XF, Xf(1, format, style, 0xF8));
    // Comma, Comma [0], Currency, Currency [0], Normal, Percent.
    for (auto [xf, builtIn] : {std::pair<Word, Byte>{16, 3}, {17, 6}, {18, 4}, {19, 7}, {0, 0}, {20, 5}}) {
        TBytes s;
        // The top bit marks a built-in style and the low bits hold the XF number, so 16 is stored
        // as 0x8010.
        Put16(s, 0x8000 | xf);
        s.insert(s.end(), {builtIn, 0xFF});
        w.Rec(0x0293, s);
    }
    w.Word16(0x0160, 0);  // USESELFS
    TBytes sheet;
    // Only holds the place: EmptyWorkbookFile overwrites these first four bytes once the length of
    // the globals is known.
    Put32(sheet, 1441);
    Put16(sheet, 0);
    sheet.insert(sheet.end(), {6, 0, 'S', 'h', 'e', 'e', 't', '1'});
    w.Rec(BiffIds::BOUNDSHEET, sheet);
    w.Rec(0x008C, {1, 0, 0x56, 0x02});              // COUNTRY
    w.Rec(0x01C1, {0xC1, 0x01, 0, 0, 0x67, 0xE6, 0x01, 0});  // RECALCID
    // Eight zero bytes are the two string counts of an empty shared string table.
    w.Rec(BiffIds::SST, TBytes(8, 0));
    w.Word16(0x00FF, 8);  // EXTSST
    // The body repeats its record id, is zero up to byte 12, holds its own length of 21 there, and
    // is filled with zeros to that length.
    TBytes bookExt = {0x63, 0x08};
    bookExt.resize(12, 0);
    Put32(bookExt, 21);
    bookExt.resize(21, 0);
    w.Rec(0x0863, bookExt);
    w.Rec(BiffIds::EOF_, {});
    return w.b;
}

// The worksheet of the template: the empty-sheet resource with an INDEX after its BOF and a
// window that is selected and shown.
TBytes Worksheet() {
    TResourceStream s("DREEMPTYWSHEET", RT_RCDATA);
    TBytes in(std::size_t(s.Size()));
    s.ReadBuffer(in.data(), Int64(in.size()));
    TRecordWriter w;
    for (std::size_t pos = 0; pos + 4 <= in.size();) {
        const Word id = le::Load16(&in[pos]), size = le::Load16(&in[pos + 2]);
        TBytes body(in.begin() + std::ptrdiff_t(pos + 4), in.begin() + std::ptrdiff_t(pos + 4 + size));
        // The first two bytes of this record are its option flags. In 0x06B6 the bits 0x0200 and
        // 0x0400 are the ones that make the sheet selected and shown.
        if (id == BiffIds::WINDOW2) le::Store16(&body[0], 0x06B6);
        w.Rec(id, body);
        // Added straight after the BOF is copied, since the index belongs at the head of the
        // sheet. All zeros describe a sheet without rows.
        if (id == BiffIds::BOF) w.Rec(0x020B, TBytes(16, 0));  // INDEX
        pos += 4 + size;
    }
    return w.b;
}

// A property set of one section (code page 1252 first), as the two standard summary
// streams hold them.
TBytes PropertySet(const TBytes& formatId, const std::vector<std::pair<Cardinal, TBytes>>& properties) {
    TBytes section;
    // The section's size is not known yet; it is stored here after the values have been appended.
    Put32(section, 0);
    Put32(section, Cardinal(properties.size()));
    // Offsets count from the start of the section: 8 bytes for size and count, then 8 for each id
    // and offset pair. With six properties the first value lies at 56.
    Cardinal offset = 8 + 8 * Cardinal(properties.size());
    for (const auto& [id, value] : properties) {
        Put32(section, id);
        Put32(section, offset);
        // Values must arrive padded to four bytes, as Typed returns them, or the later offsets
        // lose their alignment.
        offset += Cardinal(value.size());
    }
    for (const auto& p : properties) section.insert(section.end(), p.second.begin(), p.second.end());
    le::Store32(&section[0], Cardinal(section.size()));
    TBytes b = {0xFE, 0xFF, 0, 0, 0x05, 0x01, 0x02, 0x00};
    b.resize(b.size() + 16, 0);
    Put32(b, 1);
    b.insert(b.end(), formatId.begin(), formatId.end());
    // The section starts at byte 48: 8 bytes of header, 16 zeros, the section count, the 16-byte
    // format id and this offset itself.
    Put32(b, 48);
    b.insert(b.end(), section.begin(), section.end());
    return b;
}

// Prefixes a value with its four-byte type and pads the whole to a multiple of four. A two-byte
// code page makes 6 bytes and is padded to 8.
TBytes Typed(Word type, const TBytes& value) {
    TBytes b;
    Put32(b, type);
    b.insert(b.end(), value.begin(), value.end());
    while (b.size() % 4) b.push_back(0);
    return b;
}
TBytes Text(const std::string& s) {
    TBytes b;
    // The count includes the closing zero, so "User" is stored with a length of 5.
    Put32(b, Cardinal(s.size() + 1));
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
    return b;
}
TBytes Lpstr(const std::string& s) { return Typed(0x1E, Text(s)); }

TBytes SummaryInformation() {
    const TBytes fmtid = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10, 0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
    // 2026-01-01 00:00 UTC in 100 ns steps since 1601.
    TBytes when;
    // The low half goes first, which makes the two calls one little-endian 64-bit number.
    Put32(when, 0x2E6D8000), Put32(when, 0x01DC7AB1);
    return PropertySet(fmtid, {{1, Typed(2, {0xE4, 0x04})},
                               {4, Lpstr("User")},
                               {8, Lpstr("User")},
                               {0x12, Lpstr("Workbook")},
                               {0x0C, Typed(0x40, when)},
                               {0x0D, Typed(0x40, when)}});
}

TBytes DocumentSummaryInformation() {
    const TBytes fmtid = {0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10, 0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};
    TBytes headings;
    // Counts elements, not pairs: the heading's name and its number of sheets are two.
    Put32(headings, 2);
    const TBytes worksheets = Lpstr("Worksheets");
    headings.insert(headings.end(), worksheets.begin(), worksheets.end());
    const TBytes one = Typed(3, {1, 0, 0, 0});
    headings.insert(headings.end(), one.begin(), one.end());
    TBytes titles;
    Put32(titles, 1);
    // Uses Text rather than Lpstr because the vector's type, given once below, covers its
    // elements. The name must agree with the one in BOUNDSHEET.
    const TBytes sheet = Text("Sheet1");
    titles.insert(titles.end(), sheet.begin(), sheet.end());
    return PropertySet(fmtid, {{1, Typed(2, {0xE4, 0x04})},
                               {0x0F, Lpstr("School")},
                               {0x0C, Typed(0x100C, headings)},
                               {0x0D, Typed(0x101E, titles)}});
}

TBytes EmptyWorkbookFile() {
    TBytes workbook = Globals();
    const TBytes sheet = Worksheet();
    // BOUNDSHEET: the sheet starts where the globals end.
    for (std::size_t pos = 0; pos + 4 <= workbook.size(); pos += 4 + le::Load16(&workbook[pos + 2]))
        if (le::Load16(&workbook[pos]) == BiffIds::BOUNDSHEET) le::Store32(&workbook[pos + 4], Cardinal(workbook.size()));
    // The sheet is appended only after the loop above, which relies on the buffer's size still
    // being the length of the globals alone.
    workbook.insert(workbook.end(), sheet.begin(), sheet.end());
    // Zero bytes end the records; the stream keeps a size above the small-stream cutoff.
    if (workbook.size() < 4096) workbook.resize(4096, 0);
    // Declared outside the block so that it outlives the storage writing into it; the bytes are
    // taken after the storage has been closed and destroyed.
    TMemoryStream file;
    {
        TOle2Storage document(AnsiString(), Ole2_Write, &file);
        const std::pair<const char16_t*, TBytes> streams[] = {
            {u"\x0005SummaryInformation", SummaryInformation()},
            {u"\x0005DocumentSummaryInformation", DocumentSummaryInformation()},
            {BiffMessages::WorkbookStrS, workbook}};
        for (const auto& [name, bytes] : streams) {
            // Each stream object ends with its pass of the loop, before the next one is opened and
            // before the document is closed.
            TOle2Stream s(&document, name);
            s.WriteBuffer(bytes.data(), Int64(bytes.size()));
        }
        document.Close();
    }
    return file.Bytes();
}

}  // namespace

// Loads the one-sheet template as if it were a file, then adds the remaining sheets. A count of 0
// or 1 both give a single sheet.
void TBiffFile::NewFile(Byte sheetCount) {
    // Built on first use: it is made from the empty-sheet resource.
    static const bool registered = (RegisterResource("DREEMPTYSHEET", RT_RCDATA, EmptyWorkbookFile()), true);
    (void)registered;
    // This must follow the registration above, which runs once per process, since the resource
    // does not exist until then.
    TResourceStream s("DREEMPTYSHEET", RT_RCDATA);
    LoadFromStream(&s);
    // The template already supplies one sheet, so a request for 3 inserts 2 before the first, with
    // -1 for no sheet to copy.
    if (sheetCount > 1) Workbook().InsertSheets(-1, 1, sheetCount - 1);
}
