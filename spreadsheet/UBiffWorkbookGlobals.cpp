/*
 * Holds the first substream of a workbook in memory: loading hands each record to the list that
 * understands it and leaves the rest in others_, and saving writes those parts back in a fixed
 * order. Fonts, formats and XF records live in lists of their own, while a TSubListRecord in
 * others_ marks the place where the first of each was met. window1_ and palette_ only point at
 * records that others_ owns. Inserting or deleting sheets has to move the references, the defined
 * names and the sheet directory together, in that order. The formula context at the end resolves
 * names and sheets through the same globals, also while a new name is encoded.
 */
#include "spreadsheet/UBiffWorkbookGlobals.h"

#include "spreadsheet/UBiffOtherRecords.h"
#include "spreadsheet/UBiffPalette.h"
#include "spreadsheet/UDreMessages.h"

#include <algorithm>

#include "spreadsheet/UBiffEncodeFormula.h"
#include "spreadsheet/UBiffFormulaParser.h"

using namespace BiffMessages;

namespace {
constexpr const char* ErrInvalidName = "Invalid name: %s";
constexpr const char* ErrDuplicatedName = "Duplicated name: %s";
}  // namespace

// ---- TBoundSheetList --------------------------------------------------------------------
void TBoundSheetList::CheckIndex(int index) const {
    // With three sheets 0 to 2 pass and 3 raises; with no sheets every index raises.
    if (index < 0 || index >= Count()) RaiseWorkbook(ErrInvalidSheetNo, index, 0, Count() - 1);
}

void TBoundSheetList::Add(std::unique_ptr<TBoundSheetRecord> record) {
    // Other writers let two sheets share a name; the later one is renamed as an inserted
    // sheet would be, so that both can be opened.
    const WideString name = record->GetSheetName();
    int position;
    if (names_.FindFullString(name, position)) record->SetSheetName(names_.AddUniqueName(name));
    else names_.Add(name);
    records_.Add(record.release());
}

// The name to drop is read from the record, so names_ has to be updated while the record still
// exists.
void TBoundSheetList::DeleteSheet(int index) {
    CheckIndex(index);
    names_.DeleteSheet(records_.GetSheetName(index));
    records_.Delete(index);
}

// The record gets the name AddUniqueName returns, which may differ from the one asked for; names_
// and records_ must hold the same text, since deleting and renaming look a sheet up by its
// record's name.
void TBoundSheetList::InsertSheet(int position, Word optionFlags, const WideString& name) {
    const WideString unique = names_.AddUniqueName(name);
    records_.Insert(position, new TBoundSheetRecord(optionFlags, unique));
}

void TBoundSheetList::Clear() {
    names_ = TSheetNameList();
    records_.Clear();
}

// The old name comes from the record, so the record is changed last.
void TBoundSheetList::Rename(int index, const WideString& name) {
    CheckIndex(index);
    names_.Rename(records_.GetSheetName(index), name);
    records_.SetSheetName(index, name);
}

void TBoundSheetList::SaveRangeToStream(TStream* stream, int index) {
    CheckIndex(index);
    records_.Items(index)->SaveToStream(stream);
}

Int64 TBoundSheetList::TotalRangeSize(int index) const {
    CheckIndex(index);
    return records_.Items(index)->TotalSize();
}

// ---- TWorkbookGlobals -------------------------------------------------------------------
TWorkbookGlobals::TWorkbookGlobals() = default;

// others_ is declared before xf_, fonts_ and formats_ and so would be destroyed after them;
// clearing here drops its TSubListRecord entries while the lists they point at still exist.
TWorkbookGlobals::~TWorkbookGlobals() { TWorkbookGlobals::Clear(); }

// The two record pointers are reset because others_.Clear() takes away what they point at. The
// callbacks sheetOf_ and beforeFormula_ are left set, so they survive a new load.
void TWorkbookGlobals::Clear() {
    TBaseSection::Clear();
    others_.Clear();
    references_.Clear();
    names_.Clear();
    drawingGroup_.Clear();
    boundSheets_.Clear();
    xf_.Clear();
    fonts_.Clear();
    formats_.Clear();
    sst_.Clear();
    window1_ = nullptr;
    palette_ = nullptr;
    palettePos_ = 0;
    hasMacros_ = false;
    dates1904_ = false;
    codeName_.clear();
}

void TWorkbookGlobals::LoadFromStream(TStream* stream, std::unique_ptr<TBOFRecord> bof, TSST*) {
    Clear();
    // Null for another kind of stream; the SST record then goes through LoadRecord like the rest.
    TRecordReader* reader = dynamic_cast<TRecordReader*>(stream);
    for (;;) {
        TRecordHeader h;
        if (!ReadRecordHeader(stream, h)) RaiseWorkbook(ErrExcelInvalid);
        // The table copies its strings and drops the record: its bodies are not copied first.
        std::unique_ptr<TBaseRecord> r =
            reader && h.Id == BiffIds::SST ? LoadRecordView(*reader, h) : LoadRecord(stream, h);
        const Word id = r->Id();
        // The placeholder goes in before the switch adds the record, as an empty list is the sign
        // that this is the first one. Later records of the kind join the list and leave no further
        // mark in others_.
        if (id == BiffIds::XF && xf_.Count() == 0) others_.Add(new TSubListRecord(&xf_));
        if (id == BiffIds::FONT && fonts_.Count() == 0) others_.Add(new TSubListRecord(&fonts_));
        if (id == BiffIds::FORMAT && formats_.Count() == 0) others_.Add(new TSubListRecord(&formats_));
        // Remembered for SetColorPalette, which may have to create a PALETTE record; each further
        // XF or STYLE record moves the place on.
        if (id == BiffIds::XF || id == BiffIds::STYLE) palettePos_ = others_.Count();
        if (id == BiffIds::OBPROJ) hasMacros_ = true;
        if (id == BiffIds::DATEMODE && r->DataSize() >= 2) dates1904_ = r->GetWordAt(0) != 0;
        if (id == BiffIds::CODENAME) codeName_ = static_cast<TCodeNameRecord*>(r.get())->GetSheetName();
        if (id == BiffIds::BOF) RaiseWorkbook(ErrExcelInvalid);

        // The values picked up above are taken from ignored records too; such a record is then
        // freed with r and not written back.
        if (r->Ignored()) continue;
        switch (id) {
        case BiffIds::BOUNDSHEET:
            boundSheets_.Add(std::unique_ptr<TBoundSheetRecord>(static_cast<TBoundSheetRecord*>(r.release())));
            break;
        case BiffIds::XF: xf_.Add(r.release()); break;
        case BiffIds::FONT: fonts_.Add(r.release()); break;
        case BiffIds::FORMAT: formats_.Add(static_cast<TFormatRecord*>(r.release())); break;
        case BiffIds::EOF_: eof_.reset(static_cast<TEOFRecord*>(r.release())); break;
        // The record is only lent here, so it is freed at the end of this turn; the cases that
        // call release() give it away for good.
        case BiffIds::SST: sst_.Load(static_cast<TSSTRecord*>(r.get())); break;
        case BiffIds::NAME: names_.Add(r.release()); break;
        case BiffIds::SUPBOOK:
            references_.AddSupBook(std::unique_ptr<TSupBookRecord>(static_cast<TSupBookRecord*>(r.release())));
            break;
        case BiffIds::EXTERNNAME:
        case 0x0223: references_.AddExternName(std::move(r)); break;
        case BiffIds::EXTERNSHEET: references_.AddExternRef(*r); break;
        case BiffIds::MSODRAWINGGROUP: drawingGroup_.LoadFromStream(stream, std::move(r)); break;
        default:
            // The pointers are taken before release(), after which r.get() would be null.
            if (id == BiffIds::PALETTE) palette_ = static_cast<TPaletteRecord*>(r.get());
            if (id == BiffIds::WINDOW1) window1_ = static_cast<TWindow1Record*>(r.get());
            others_.Add(r.release());
            break;
        }
        if (eof_) break;
    }
    // Taken only once the EOF has been read; both save methods refuse to run unless bof_ and eof_
    // are there.
    bof_ = std::move(bof);
}

// Fonts, formats and XF records have no call of their own: their place in the output is that of
// their TSubListRecord in others_.
void TWorkbookGlobals::SaveToStream(TStream* stream) {
    if (!bof_ || !eof_) RaiseWorkbook(ErrSectionNotLoaded);
    bof_->SaveToStream(stream);
    others_.SaveToStream(stream);
    boundSheets_.SaveToStream(stream);
    references_.SaveToStream(stream);
    names_.SaveToStream(stream);
    drawingGroup_.SaveToStream(stream);
    sst_.SaveToStream(stream);
    eof_->SaveToStream(stream);
}

// Writes the directory entry of the one sheet and leaves out the drawing group; the cell range
// plays no part. TotalRangeSize has to leave out the same parts.
void TWorkbookGlobals::SaveRangeToStream(TStream* stream, Integer sheetIndex, const TBiffCellRange&) {
    if (!bof_ || !eof_) RaiseWorkbook(ErrSectionNotLoaded);
    bof_->SaveToStream(stream);
    others_.SaveToStream(stream);
    boundSheets_.SaveRangeToStream(stream, sheetIndex);
    references_.SaveToStream(stream);
    names_.SaveToStream(stream);
    sst_.SaveToStream(stream);
    eof_->SaveToStream(stream);
}

// Must cover the same parts as SaveToStream, with the three sub-lists counted here by themselves;
// a part added to one has to be added to the other.
Int64 TWorkbookGlobals::TotalSize() const {
    return TBaseSection::TotalSize() + sst_.TotalSize() + boundSheets_.TotalSize() + others_.GetTotalSize() +
           references_.TotalSize() + names_.GetTotalSize() + drawingGroup_.TotalSize() + xf_.GetTotalSize() +
           fonts_.GetTotalSize() + formats_.GetTotalSize();
}

Int64 TWorkbookGlobals::TotalRangeSize(Integer sheetIndex, const TBiffCellRange&) const {
    return TBaseSection::TotalSize() + sst_.TotalSize() + boundSheets_.TotalRangeSize(sheetIndex) +
           others_.GetTotalSize() + references_.TotalSize() + names_.GetTotalSize() + xf_.GetTotalSize() + fonts_.GetTotalSize() +
           formats_.GetTotalSize();
}

Word TWorkbookGlobals::GetSheetOptionFlags(int index) const {
    return boundSheets_.Records().Items(index)->GetOptionFlags();
}

void TWorkbookGlobals::SheetSetOffset(int index, Cardinal offset) {
    boundSheets_.Records().Items(index)->SetOffset(offset);
}

// Without a WINDOW1 record the first sheet counts as active, and the two setters below do nothing.
Integer TWorkbookGlobals::GetActiveSheet() const { return window1_ ? window1_->GetActiveSheet() : 0; }

void TWorkbookGlobals::SetActiveSheet(Integer index) {
    if (window1_) window1_->SetActiveSheet(Word(index));
}

void TWorkbookGlobals::SetFirstSheetVisible(Integer index) {
    if (window1_) window1_->SetFirstSheetVisible(Word(index));
}

LongWord TWorkbookGlobals::GetColorPalette(Integer index) const {
    return palette_ ? palette_->GetColor(index) : StandardPalette(index);
}

void TWorkbookGlobals::SetColorPalette(Integer index, LongWord colour) {
    if (!palette_) {
        auto p = std::make_unique<TPaletteRecord>();
        // std::min keeps the place inside the list should others_ hold fewer records than when it
        // was noted. p keeps ownership until the insertion has succeeded, so a record that could
        // not be inserted is freed.
        others_.Insert(std::min(palettePos_, others_.Count()), p.get());
        palette_ = p.release();
    }
    palette_->SetColor(index, colour);
}

std::vector<TNameRecordList::TNameCopy> TWorkbookGlobals::InsertSheets(Integer source, Integer dest, Word optionFlags,
                                                                       const WideString& name, Byte count) {
    // 3-D references follow their sheets first, so that the names see the sheets' new places.
    references_.InsertSheets(dest, count);
    // The references have already moved, so the source is given by its new index: with count 3 and
    // dest 1, source 2 has become 5, while source 0 lies before the insertion and stays 0.
    auto copies = names_.InsertSheets(source, dest, count, SheetInfo(-1, source < dest ? source : source + count));
    // Each sheet goes in at dest and pushes the previous one up, so the last one inserted comes
    // first; InsertSheet gives each its own unique name.
    for (int i = 0; i < count; ++i) boundSheets_.InsertSheet(dest, optionFlags, name);
    return copies;
}

// The callbacks hold a pointer to references_, not a copy: they see later changes to it, and the
// result must not outlive these globals.
TSheetInfo TWorkbookGlobals::SheetInfo(Integer insertSheet, Integer formulaSheet) {
    TSheetInfo info;
    info.InsertSheet = insertSheet;
    info.FormulaSheet = formulaSheet;
    TReferences* refs = &references_;
    info.GetSheet = [refs](Word ref) { return refs->GetSheet(ref); };
    info.SetSheet = [refs](Integer sheet) { return refs->SetSheet(sheet); };
    info.SheetsOf = [refs](Word ref, Integer& first, Integer& last) { return refs->LocalSheets(ref, first, last); };
    return info;
}

void TWorkbookGlobals::DeleteSheets(Integer first, Integer count) {
    if (hasMacros_) RaiseWorkbook(ErrCantDeleteSheetWithMacros);
    // Cuts the range to the sheets there are: with 5 sheets, first 3 and count 4 leave 2. A first
    // beyond the end gives 0, and then no sheet goes.
    count = std::max(0, std::min(count, boundSheets_.Count() - first));
    references_.InsertSheets(first, -count);
    // Runs from the last name down, so that a deletion does not shift names still to be visited.
    // Names belonging to a deleted sheet go with it; the others, workbook-wide ones included, are
    // adjusted to the new sheet numbers.
    for (int i = names_.Count() - 1; i >= 0; --i) {
        const Integer sheet = names_.Items(i)->RangeSheet();
        if (sheet >= first && sheet < first + count) names_.Delete(i);
        else names_.Items(i)->ArrangeInsertSheets(first, -count);
    }
    // The index stays at first because the following sheets move down after each deletion.
    for (int i = 0; i < count && first < boundSheets_.Count(); ++i) boundSheets_.DeleteSheet(first);
}

Word TWorkbookGlobals::FindName(const WideString& name, Integer sheet) const {
    const WideString wanted = AsciiUpper(name);
    Word global = 0;
    // The bound keeps i + 1 within a Word. A name of the sheet itself ends the search at once,
    // while a workbook-wide one is only remembered, as the sheet's own may still follow.
    for (int i = 0; i < names_.Count() && i < 0xFFFF; ++i) {
        const TNameRecord* n = names_.Items(i);
        if (AsciiUpper(n->Name()) != wanted) continue;
        if (n->RangeSheet() == -1 && global == 0) global = Word(i + 1);
        else if (sheet >= 0 && n->RangeSheet() == sheet) return Word(i + 1);
    }
    return global;
}

WideString TWorkbookGlobals::GetNameFormula(int index) {
    if (index < 0 || index >= names_.Count()) RaiseWorkbook(ErrXlsIndexOutBounds, index, "Name", 0, names_.Count() - 1);
    // The name's own sheet is given to the context, so that names in its formula are looked up as
    // that sheet sees them.
    TWorkbookFormulaContext context(this, names_.Items(index)->RangeSheet());
    return RPNToString(names_.Items(index)->Formula(), 2, context);
}

Word TWorkbookGlobals::AddName(const WideString& name, const WideString& formula, Integer sheet) {
    if (sheet < -1 || sheet >= GetSheetCount()) RaiseWorkbook(ErrInvalidSheetNo, sheet, -1, GetSheetCount() - 1);
    // The length is stored in one byte of the record, hence the limit of 255.
    if (name.empty() || name.size() > 255) RaiseWorkbook(ErrInvalidName, cp949::FromWide(name));
    for (int i = 0; i < names_.Count(); ++i)
        if (names_.Items(i)->RangeSheet() == sheet && AsciiUpper(names_.Items(i)->Name()) == AsciiUpper(name))
            RaiseWorkbook(ErrDuplicatedName, cp949::FromWide(name));
    TWorkbookFormulaContext context(this, sheet);
    // The result starts with a two-byte token length, followed by the tokens themselves.
    auto encode = [&context](const WideString& text) {
        TParseString parser(text, context, fmRef);
        parser.Parse();
        std::vector<Byte> tokens(std::size_t(parser.TotalSize()));
        parser.CopyToPtr(tokens, 0);
        return tokens;
    };
    const std::vector<Byte> tokens = encode(formula);

    const bool wide = std::any_of(name.begin(), name.end(), [](char16_t c) { return c > 0xFF; });
    // Fixed part of 14 bytes, then a width flag, the characters and the tokens. "Rate" on sheet 2
    // stores 4 at byte 3, 3 in the word at 8 (0 would be workbook-wide) and flag 0; its four
    // characters end at byte 18 and the tokens follow. The token length moves into bytes 4 and 5,
    // so only the rest of tokens is appended.
    std::vector<Byte> body(14, 0);
    body[3] = Byte(name.size());
    body[4] = tokens[0], body[5] = tokens[1];
    SetWord(body, 8, Word(sheet + 1));
    body.push_back(wide ? 1 : 0);
    for (char16_t c : name) {
        body.push_back(Byte(c));
        if (wide) body.push_back(Byte(c >> 8));
    }
    body.insert(body.end(), tokens.begin() + 2, tokens.end());
    names_.Add(new TNameRecord(BiffIds::NAME, body));
    // Formula text must reach the name by its text (not read it as a cell, say), or it could
    // never be used.
    const Word index = Word(names_.Count());
    bool usable = false;
    try {
        const std::vector<Byte> t = encode(u"=" + name);
        // Two length bytes, one token byte and a four-byte operand make 7. A cell reference such
        // as A1 has the same size, so the token must also be a tName (0x23) that carries the new
        // index.
        usable = t.size() == 7 && BaseToken(t[2]) == 0x23 && GetWord(t, 3) == index;
    } catch (const Exception&) {
    }
    if (!usable) {
        // The trial needs the name in the list; when it fails the name is taken out again, and as
        // the last entry it shifts no other index.
        names_.Delete(index - 1);
        RaiseWorkbook(ErrInvalidName, cp949::FromWide(name));
    }
    return index;
}

TDreFormat TWorkbookGlobals::GetFormat(int xf) const {
    // An index outside the XF list gives a default format and does not raise.
    if (xf < 0 || xf >= xf_.Count()) return TDreFormat{};
    return xf_.Items(xf)->DreFormat(&fonts_, &formats_);
}

// ---- Formulas of the workbook -----------------------------------------------------------
WideString TWorkbookFormulaContext::GetName(Integer externSheet, Word index) {
    const TNameRecordList& names = globals_->Names();
    // Name indexes in tokens start at 1, the list at 0. A negative externSheet means a name of
    // this workbook directly; otherwise the references resolve it and get this function for names
    // defined here.
    auto defined = [&](Word i) {
        if (i < 1 || i > names.Count()) RaiseWorkbook(ErrXlsIndexOutBounds, i, "Name", 1, names.Count());
        return names.Items(i - 1)->Name();
    };
    if (externSheet < 0) return defined(index);
    return globals_->References().GetName(Word(externSheet), index, defined);
}

WideString TWorkbookFormulaContext::GetSheetName(Word externSheet) {
    TWorkbookGlobals* g = globals_;
    return g->References().GetSheetName(externSheet, [g](Integer s) {
        // A sheet number outside the directory gives an empty name and does not raise.
        return s >= 0 && s < g->GetSheetCount() ? g->GetSheetName(s) : WideString();
    });
}

bool TWorkbookFormulaContext::FindSheet(const WideString& name, Integer& index) {
    const WideString wanted = AsciiUpper(name);
    for (index = 0; index < globals_->GetSheetCount(); ++index)
        if (AsciiUpper(globals_->GetSheetName(index)) == wanted) return true;
    // The loop leaves index at the sheet count, so a failed search resets it to -1.
    index = -1;
    return false;
}

Integer TWorkbookFormulaContext::AddExternSheet(Integer firstSheet, Integer lastSheet) {
    return globals_->References().AddSheet(globals_->GetSheetCount(), firstSheet, lastSheet);
}

// No return statement is needed, as RaiseWorkbook throws.
std::vector<Byte> TWorkbookFormulaContext::ArrayFormula(Word, Word) { RaiseWorkbook(ErrShrFmlaNotFound); }
std::vector<Byte> TWorkbookFormulaContext::TableFormula(Word, Word) { RaiseWorkbook(ErrShrFmlaNotFound); }
