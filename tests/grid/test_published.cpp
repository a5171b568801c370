// The grid's published interface: defaults of a grid made in code, settings objects copied
// by their setters, references to other components, and the settings the import forms give
// their hidden staging grids.
#include <functional>
#include <memory>

#include "GridTestUtil.h"

namespace {

// Stored forms and the binary grid stream keep editor kinds as their ordinals, in one byte.
static_assert(sizeof(TEditorType) == 1);
// Fixed points along the enumeration: a kind inserted or removed ahead of one of them shifts its
// ordinal and stops the build, where otherwise a stored byte would be read back as a different
// editor.
static_assert(edNormal == 0 && edDataCheckBox == 10 && edCustom == 25 && edNone == 27 &&
              edUniMemo == 32);

// One row of the defaults table. Flags, counts, enumerations and colours are widened to long long
// so that one loop can compare them.
struct Default {
    const char* name;
    // A plain function pointer is enough because the lambdas put here capture nothing.
    long long (*get)(const ZIzeDavudaVeda&);
    long long value;
};

// The property name serves twice: as text for the failure message and as the getter to call.
// ZV_DEFAULT(WordWrap, true) gives the name "WordWrap", a lambda returning g.WordWrap() as long
// long, and the value 1. HintColor's value goes through TColor before it is widened, so its high
// bit is treated as it is in a getter of that type.
#define ZV_DEFAULT(Name, Value) \
    Default { #Name, [](const ZIzeDavudaVeda& g) { return static_cast<long long>(g.Name()); }, \
              static_cast<long long>(Value) }

// The declared defaults of the simple-typed published properties.
const Default kDefaults[] = {
    ZV_DEFAULT(EnhRowColMove, true), ZV_DEFAULT(EnableHTML, true),
    ZV_DEFAULT(EnableWheel, true), ZV_DEFAULT(IntelliZoom, true), ZV_DEFAULT(WordWrap, true),
    ZV_DEFAULT(ShowSelection, true),
    ZV_DEFAULT(ActiveCellShow, false), ZV_DEFAULT(AnchorHint, false),
    ZV_DEFAULT(AutoThemeAdapt, false), ZV_DEFAULT(AutoNumAlign, false),
    ZV_DEFAULT(AutoSize, false), ZV_DEFAULT(EnhTextSize, false), ZV_DEFAULT(EditWithTags, false),
    ZV_DEFAULT(SizeWithForm, false), ZV_DEFAULT(Multilinecells, false),
    ZV_DEFAULT(EnableBlink, false), ZV_DEFAULT(ExcelStyleDecimalSeparator, false),
    ZV_DEFAULT(Flat, false), ZV_DEFAULT(SelectionRectangle, false),
    ZV_DEFAULT(SelectionResizer, false), ZV_DEFAULT(SelectionRTFKeep, false),
    ZV_DEFAULT(HintShowCells, false), ZV_DEFAULT(HintShowLargeText, false),
    ZV_DEFAULT(HintShowSizing, false), ZV_DEFAULT(HTMLHint, false), ZV_DEFAULT(URLShow, false),
    ZV_DEFAULT(URLFull, false), ZV_DEFAULT(URLEdit, false), ZV_DEFAULT(ScrollSynch, false),
    ZV_DEFAULT(ScrollProportional, false), ZV_DEFAULT(OemConvert, false),
    ZV_DEFAULT(FixedRowAlways, false), ZV_DEFAULT(FixedColAlways, false),
    ZV_DEFAULT(FixedAsButtons, false), ZV_DEFAULT(IntegralHeight, false),
    ZV_DEFAULT(Lookup, false), ZV_DEFAULT(LookupCaseSensitive, false),
    ZV_DEFAULT(LookupHistory, false), ZV_DEFAULT(HideFocusRect, false),
    ZV_DEFAULT(Hovering, false), ZV_DEFAULT(FilterActive, false),
    ZV_DEFAULT(ActiveCellColor, 0x808080), ZV_DEFAULT(ActiveCellColorTo, 0x1FFFFFFF),
    ZV_DEFAULT(HintColor, TColor(0x80000018)), ZV_DEFAULT(SelectionColor, 0xEACAB6),
    ZV_DEFAULT(SelectionColorTo, 0x1FFFFFFF), ZV_DEFAULT(SelectionTextColor, 0),
    ZV_DEFAULT(URLColor, 0xFF0000), ZV_DEFAULT(ScrollColor, 0x1FFFFFFF),
    ZV_DEFAULT(VAlignment, vtaTop), ZV_DEFAULT(Look, glXP),
    ZV_DEFAULT(ScrollBarAlways, saNone), ZV_DEFAULT(ScrollBars, ssBoth),
    ZV_DEFAULT(ScrollType, ssNormal), ZV_DEFAULT(ScrollHints, shNone),
    ZV_DEFAULT(IntelliPan, ipVertical), ZV_DEFAULT(DefaultEditor, edNormal),
    ZV_DEFAULT(MaxEditLength, 0), ZV_DEFAULT(FixedFooters, 0), ZV_DEFAULT(FixedRightCols, 0),
    ZV_DEFAULT(FixedColWidth, 64), ZV_DEFAULT(FixedRowHeight, 21), ZV_DEFAULT(RowCount, 10),
    ZV_DEFAULT(ColCount, 5), ZV_DEFAULT(FixedRows, 1), ZV_DEFAULT(FixedCols, 1),
    ZV_DEFAULT(DefaultRowHeight, 21),
};

// Used on a new grid and again after the import form's settings, so those settings must leave the
// table's values as they were; context tells the two runs apart in a failure message.
void ExpectDefaults(const ZIzeDavudaVeda& g, const char* context) {
    // EXPECT rather than ASSERT, so one run reports each default that differs instead of stopping
    // at the first.
    for (const Default& d : kDefaults) EXPECT_EQ(d.get(g), d.value) << d.name << " " << context;
    // Declared 17; a grid takes the system's scroll bar width.
    EXPECT_EQ(g.ScrollWidth(), ScrollBarSize()) << context;
    // Strings do not fit the table's long long, so they are compared on their own.
    EXPECT_EQ(g.FloatFormat(), "%.2f") << context;
    EXPECT_EQ(g.Version(), "3.3.0.1") << context;
}

TEST(Published, GridMadeInCodeHasTheDeclaredDefaults) {
    ZIzeDavudaVeda g(nullptr);
    ExpectDefaults(g, "new grid");
    // The version can be written but the write changes nothing: the getter still gives the
    // built-in text. A stored form may therefore set it without harm to the value.
    g.SetVersion("9.9.9.9");
    EXPECT_EQ(g.Version(), "3.3.0.1");
    EXPECT_EQ(g.GridImages(), nullptr);
    EXPECT_EQ(g.PictureContainer(), nullptr);
    EXPECT_EQ(g.CellChecker(), nullptr);
}

// ---- Settings objects --------------------------------------------------------------------------

struct ObjectCase {
    // Shown by SCOPED_TRACE, since the expectations are shared by the whole table and would not
    // tell which settings object failed.
    const char* name;
    std::function<void(ZIzeDavudaVeda&)> change;                    // on the source grid
    // Hands the source's object to the destination's setter, the call under test.
    std::function<void(ZIzeDavudaVeda& dst, ZIzeDavudaVeda& src)> set;
    // True once the values written by change are present. It has to be false on a new grid,
    // otherwise the case could pass without anything being copied.
    std::function<bool(const ZIzeDavudaVeda&)> changed;
    // The object's address as an untyped pointer, so that identity can be compared the same way
    // for unrelated classes.
    std::function<const void*(const ZIzeDavudaVeda&)> object;
};

// A new case must write values that differ from the defaults, because the test first asserts that
// changed is false on an untouched grid.
std::vector<ObjectCase> ObjectCases() {
    using G = ZIzeDavudaVeda;
    // Where a row writes two values, changed requires both, so a copy that drops one fails. Bands
    // also checks a derived value: raising the primary length to 3 brings the total from its
    // default of 2 to 4. The Korean texts have to come through the copy intact, as they are
    // compared whole.
    return {
        {"ActiveCellFont", [](G& s) { s.ActiveCellFont()->SetName("굴림체"); },
         [](G& d, G& s) { d.SetActiveCellFont(s.ActiveCellFont()); },
         [](const G& g) { return g.ActiveCellFont()->Name() == "굴림체"; },
         [](const G& g) -> const void* { return g.ActiveCellFont(); }},
        {"FixedFont", [](G& s) { s.FixedFont()->SetHeight(-15); },
         [](G& d, G& s) { d.SetFixedFont(s.FixedFont()); },
         [](const G& g) { return g.FixedFont()->Height() == -15; },
         [](const G& g) -> const void* { return g.FixedFont(); }},
        {"Balloon", [](G& s) { s.Balloon()->SetTransparency(50); s.Balloon()->SetInitialDelay(5); },
         [](G& d, G& s) { d.SetBalloon(s.Balloon()); },
         [](const G& g) { return g.Balloon()->Transparency() == 50 && g.Balloon()->InitialDelay() == 5; },
         [](const G& g) -> const void* { return g.Balloon(); }},
        {"Bands", [](G& s) { s.Bands()->SetPrimaryLength(3); },
         [](G& d, G& s) { d.SetBands(s.Bands()); },
         [](const G& g) { return g.Bands()->PrimaryLength() == 3 && g.Bands()->TotalLength() == 4; },
         [](const G& g) -> const void* { return g.Bands(); }},
        {"DragDropSettings", [](G& s) { s.DragDropSettings()->SetOleEntireRows(true); s.DragDropSettings()->SetOleAcceptText(false); },
         [](G& d, G& s) { d.SetDragDropSettings(s.DragDropSettings()); },
         [](const G& g) { return g.DragDropSettings()->OleEntireRows() && !g.DragDropSettings()->OleAcceptText(); },
         [](const G& g) -> const void* { return g.DragDropSettings(); }},
        {"DragScrollOptions", [](G& s) { s.DragScrollOptions()->Margins()->SetTopMargin(7); },
         [](G& d, G& s) { d.SetDragScrollOptions(s.DragScrollOptions()); },
         [](const G& g) { return g.DragScrollOptions()->Margins()->TopMargin() == 7; },
         [](const G& g) -> const void* { return g.DragScrollOptions(); }},
        {"SortSettings", [](G& s) { s.SortSettings()->SetDirection(sdDescending); },
         [](G& d, G& s) { d.SetSortSettings(s.SortSettings()); },
         [](const G& g) { return g.SortSettings()->Direction() == sdDescending; },
         [](const G& g) -> const void* { return g.SortSettings(); }},
        {"FloatingFooter", [](G& s) { s.FloatingFooter()->SetCustomTemplate("합계"); s.FloatingFooter()->SetColumn(2); },
         [](G& d, G& s) { d.SetFloatingFooter(s.FloatingFooter()); },
         [](const G& g) { return g.FloatingFooter()->CustomTemplate() == "합계" && g.FloatingFooter()->Column() == 2; },
         [](const G& g) -> const void* { return g.FloatingFooter(); }},
        {"ControlLook", [](G& s) { s.ControlLook()->SetDropDownAlwaysVisible(true); s.ControlLook()->SetCheckSize(11); },
         [](G& d, G& s) { d.SetControlLook(s.ControlLook()); },
         [](const G& g) { return g.ControlLook()->DropDownAlwaysVisible() && g.ControlLook()->CheckSize() == 11; },
         [](const G& g) -> const void* { return g.ControlLook(); }},
        {"SearchFooter", [](G& s) { s.SearchFooter()->SetFindNextCaption("다음 찾기"); s.SearchFooter()->SetAutoSearch(false); },
         [](G& d, G& s) { d.SetSearchFooter(s.SearchFooter()); },
         [](const G& g) { return g.SearchFooter()->FindNextCaption() == "다음 찾기" && !g.SearchFooter()->AutoSearch(); },
         [](const G& g) -> const void* { return g.SearchFooter(); }},
        {"PrintSettings", [](G& s) { s.PrintSettings()->SetDateFormat("yyyy-mm-dd"); s.PrintSettings()->TitleLines()->Add("제목"); },
         [](G& d, G& s) { d.SetPrintSettings(s.PrintSettings()); },
         [](const G& g) { return g.PrintSettings()->DateFormat() == "yyyy-mm-dd" && g.PrintSettings()->TitleLines()->Count() == 1; },
         [](const G& g) -> const void* { return g.PrintSettings(); }},
        {"HTMLSettings", [](G& s) { s.HTMLSettings()->SetWidth(50); },
         [](G& d, G& s) { d.SetHTMLSettings(s.HTMLSettings()); },
         [](const G& g) { return g.HTMLSettings()->Width() == 50; },
         [](const G& g) -> const void* { return g.HTMLSettings(); }},
        {"Navigation", [](G& s) { s.Navigation()->SetAllowInsertRow(true); },
         [](G& d, G& s) { d.SetNavigation(s.Navigation()); },
         [](const G& g) { return g.Navigation()->AllowInsertRow(); },
         [](const G& g) -> const void* { return g.Navigation(); }},
        {"ColumnSize", [](G& s) { s.ColumnSize()->SetKey("grid.ini"); s.ColumnSize()->SetStretchColumn(2); },
         [](G& d, G& s) { d.SetColumnSize(s.ColumnSize()); },
         [](const G& g) { return g.ColumnSize()->Key() == "grid.ini" && g.ColumnSize()->StretchColumn() == 2; },
         [](const G& g) -> const void* { return g.ColumnSize(); }},
        {"CellNode", [](G& s) { s.CellNode()->SetNodeIndent(20); },
         [](G& d, G& s) { d.SetCellNode(s.CellNode()); },
         [](const G& g) { return g.CellNode()->NodeIndent() == 20; },
         [](const G& g) -> const void* { return g.CellNode(); }},
        {"SizeWhileTyping", [](G& s) { s.SizeWhileTyping()->SetHeight(true); },
         [](G& d, G& s) { d.SetSizeWhileTyping(s.SizeWhileTyping()); },
         [](const G& g) { return g.SizeWhileTyping()->Height(); },
         [](const G& g) -> const void* { return g.SizeWhileTyping(); }},
        {"MouseActions", [](G& s) { s.MouseActions()->SetHotmailRowSelect(true); s.MouseActions()->SetSizeFixedRow(true); },
         [](G& d, G& s) { d.SetMouseActions(s.MouseActions()); },
         [](const G& g) { return g.MouseActions()->HotmailRowSelect() && g.MouseActions()->SizeFixedRow(); },
         [](const G& g) -> const void* { return g.MouseActions(); }},
        {"Grouping", [](G& s) { s.Grouping()->SetSummary(true); s.Grouping()->SetHeaderColor(clRed); },
         [](G& d, G& s) { d.SetGrouping(s.Grouping()); },
         [](const G& g) { return g.Grouping()->Summary() && g.Grouping()->HeaderColor() == clRed; },
         [](const G& g) -> const void* { return g.Grouping(); }},
        {"ColumnHeaders", [](G& s) { s.ColumnHeaders()->Add("학년"); },
         [](G& d, G& s) { d.SetColumnHeaders(s.ColumnHeaders()); },
         [](const G& g) { return g.ColumnHeaders()->Count() == 1; },
         [](const G& g) -> const void* { return g.ColumnHeaders(); }},
        {"RowHeaders", [](G& s) { s.RowHeaders()->Add("1"); },
         [](G& d, G& s) { d.SetRowHeaders(s.RowHeaders()); },
         [](const G& g) { return g.RowHeaders()->Count() == 1; },
         [](const G& g) -> const void* { return g.RowHeaders(); }},
        {"LookupItems", [](G& s) { s.LookupItems()->Add("재학"); },
         [](G& d, G& s) { d.SetLookupItems(s.LookupItems()); },
         [](const G& g) { return g.LookupItems()->Count() == 1; },
         [](const G& g) -> const void* { return g.LookupItems(); }},
        {"ShowModified", [](G& s) { s.ShowModified()->SetColor(clRed); s.ShowModified()->SetEnabled(true); },
         [](G& d, G& s) { d.SetShowModified(s.ShowModified()); },
         [](const G& g) { return g.ShowModified()->Color() == clRed && g.ShowModified()->Enabled(); },
         [](const G& g) -> const void* { return g.ShowModified(); }},
        {"RowIndicator", [](G& s) { s.RowIndicator()->SetSize(5, 6); },
         [](G& d, G& s) { d.SetRowIndicator(s.RowIndicator()); },
         [](const G& g) { return g.RowIndicator()->Width() == 5 && g.RowIndicator()->Height() == 6; },
         [](const G& g) -> const void* { return g.RowIndicator(); }},
        {"BackGround", [](G& s) { s.BackGround()->SetTop(3); },
         [](G& d, G& s) { d.SetBackGround(s.BackGround()); },
         [](const G& g) { return g.BackGround()->Top() == 3; },
         [](const G& g) -> const void* { return g.BackGround(); }},
        {"Filter", [](G& s) { s.Filter()->Add()->SetCondition(">5"); },
         [](G& d, G& s) { d.SetFilter(s.Filter()); },
         [](const G& g) { return g.Filter()->Count() == 1 && g.Filter()->Items(0)->Condition() == ">5"; },
         [](const G& g) -> const void* { return g.Filter(); }},
    };
}

// The grid keeps its own object and takes every value of the given one, also those that the
// object's own Assign leaves out; the source keeps its object, and freeing it later leaves
// the grid's copy intact.
TEST(Published, SettingsObjectsAreCopiedIntoTheGridsOwn) {
    // New grids for each case, so that a change made by one row cannot make another row's check
    // pass.
    for (const ObjectCase& c : ObjectCases()) {
        SCOPED_TRACE(c.name);
        ZIzeDavudaVeda dst(nullptr);
        // On the heap so that it can be destroyed in the middle of the pass while dst lives on.
        auto src = std::make_unique<ZIzeDavudaVeda>(nullptr);
        // Both addresses are taken before the setter runs; a setter that swapped or adopted
        // objects would show up as a changed address afterwards.
        const void* own = c.object(dst);
        const void* theirs = c.object(*src);
        // A failed ASSERT leaves the whole test, not just this case, so the rows after it are not
        // tried.
        ASSERT_FALSE(c.changed(dst));
        c.change(*src);
        ASSERT_NO_THROW(c.set(dst, *src));
        EXPECT_TRUE(c.changed(dst));
        // Same address with new values means the setter wrote into the grid's existing object.
        // Code that holds a pointer to that object stays valid across the call.
        EXPECT_EQ(c.object(dst), own);
        EXPECT_EQ(c.object(*src), theirs);
        // Destroys the source grid together with its settings. Had the setter kept the pointer or
        // shared part of the source's data, the check below would read freed memory or lost
        // values.
        src.reset();
        EXPECT_TRUE(c.changed(dst));
    }
}

// Passing null is a request to do nothing: it neither resets the settings nor takes the grid's own
// object away.
TEST(Published, SettingsSettersIgnoreNil) {
    ZIzeDavudaVeda g(nullptr);
    g.SetBands(nullptr);
    g.SetFilter(nullptr);
    g.SetFixedFont(nullptr);
    g.SetSizeWhileTyping(nullptr);
    g.SetFloatingFooter(nullptr);
    // These are the values of an untouched grid. Reading them through the getters also shows that
    // the objects are still there after the null calls.
    EXPECT_EQ(g.Bands()->TotalLength(), 2);
    EXPECT_EQ(g.FixedFont()->Name(), "Tahoma");
}

// ---- References to other components -------------------------------------------------------------

TEST(Published, ReferencesAreClearedWhenTheComponentIsFreed) {
    struct Ref {
        // The table works through TComponent pointers so that references of different classes
        // share one test body.
        const char* name;
        // The conversion to a function pointer needs the exact return type. That is why the
        // CellChecker row spells out TComponent*: a deduced pointer to the derived class would not
        // compile.
        TComponent* (*make)();
        // The CellChecker row casts down to its own class, which holds because the object passed
        // in comes from the make function of the same row.
        void (*set)(ZIzeDavudaVeda&, TComponent*);
        TComponent* (*get)(const ZIzeDavudaVeda&);
    } refs[] = {
        {"GridImages", [] { return new TComponent(nullptr); },
         [](ZIzeDavudaVeda& g, TComponent* c) { g.SetGridImages(c); },
         [](const ZIzeDavudaVeda& g) { return g.GridImages(); }},
        {"PictureContainer", [] { return new TComponent(nullptr); },
         [](ZIzeDavudaVeda& g, TComponent* c) { g.SetPictureContainer(c); },
         [](const ZIzeDavudaVeda& g) { return g.PictureContainer(); }},
        {"CellChecker", []() -> TComponent* { return new ZIzeDavudaVedaCheck(nullptr); },
         [](ZIzeDavudaVeda& g, TComponent* c) { g.SetCellChecker(static_cast<ZIzeDavudaVedaCheck*>(c)); },
         [](const ZIzeDavudaVeda& g) -> TComponent* { return g.CellChecker(); }},
    };
    // Three lifetimes are tried for each reference: the component dies while linked, it is
    // replaced before it dies, and the grid dies first.
    for (const Ref& r : refs) {
        SCOPED_TRACE(r.name);
        ZIzeDavudaVeda g(nullptr);
        TComponent* c = r.make();
        r.set(g, c);
        EXPECT_EQ(r.get(g), c);
        // The grid is not told by the test; it has to learn of the deletion from the component and
        // clear its pointer, or the getter would return a freed address.
        delete c;
        EXPECT_EQ(r.get(g), nullptr);

        // Replaced first: the old component's end no longer concerns the grid.
        TComponent* a = r.make();
        TComponent* b = r.make();
        // After the second set the grid refers to b, and a is still alive but no longer linked.
        r.set(g, a);
        r.set(g, b);
        // The end of a must not clear the property, which now holds b. A handler that cleared it
        // without comparing the pointer would fail here.
        delete a;
        EXPECT_EQ(r.get(g), b);
        // Shows that b is being watched as well, so replacing a reference moves the watch to the
        // new component instead of just ending the old one.
        delete b;
        EXPECT_EQ(r.get(g), nullptr);

        // The grid freed first: the component outlives it without a dangling link.
        auto* early = new ZIzeDavudaVeda(nullptr);
        TComponent* d = r.make();
        r.set(*early, d);
        // The grid's destructor has to withdraw from d. Otherwise the next delete would notify a
        // grid that no longer exists. There is no value left to compare, so the step passes by
        // finishing without a memory error.
        delete early;
        delete d;
    }
}

// The watch belongs to the pair of grid and component, not to one property, so clearing a property
// may end it only when no other property still holds the same component.
TEST(Published, OneComponentInTwoReferencesStaysWatchedUntilBothLetGo) {
    ZIzeDavudaVeda g(nullptr);
    auto* c = new TComponent(nullptr);
    g.SetGridImages(c);
    g.SetPictureContainer(c);
    // GridImages lets go while PictureContainer still holds c. If this ended the watch,
    // PictureContainer would keep the address of a freed object after the delete below.
    g.SetGridImages(nullptr);
    delete c;
    EXPECT_EQ(g.PictureContainer(), nullptr);
}

TEST(Published, SiblingsOnAFormClearTheirLinksInAnyOrder) {
    // The form owns the components created with it as their owner and frees them when it goes out
    // of scope, so g is not deleted by hand.
    TForm form(nullptr);
    auto* g = new ZIzeDavudaVeda(&form);
    auto* checker = new ZIzeDavudaVedaCheck(&form);
    g->SetCellChecker(checker);
    // Deleting an owned component early also takes it off the form's list, so the form does not
    // free it a second time.
    delete checker;
    EXPECT_EQ(g->CellChecker(), nullptr);
    // Left linked and alive on purpose of the scope's end: the form's destructor now runs with a
    // grid and a component that refer to each other.
    g->SetGridImages(new TComponent(&form));
    // The form frees both; whichever goes first, the other must not be told about a dead one.
}

// ---- The import forms' hidden staging grid ------------------------------------------------------

// What Tjpcopyform1, Tshcopyform1 and Tneisallcopyform1 store for their ZIzeDavudaVeda1.
void ApplyImportFormSettings(ZIzeDavudaVeda& g) {
    // The staging grid is hidden, and the test ends by checking that no window was made for it.
    g.SetVisible(false);
    // Keeps the current position and changes the size alone; the caller checks the height of 250.
    g.SetBounds(g.Left(), g.Top(), 400, 250);
    g.SetDefaultRowHeight(21);
    g.Font()->SetName("Tahoma");
    g.Font()->SetHeight(-13);
    g.Font()->SetCharset(HANGEUL_CHARSET);
    // Assigns the complete set, so options not listed are off afterwards, goEditing among them.
    g.SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine,
                              goRangeSelect, goDrawFocusSelected});
    g.SetScrollBars(ssBoth);
    // A local font that is gone when this function returns. That is sound because the two setters
    // below copy its values, which the caller confirms by reading the height of -11 later.
    TFont small;
    small.SetName("Tahoma");
    small.SetHeight(-11);
    small.SetStyle(fsBold);
    g.SetActiveCellFont(&small);
    g.SetFixedFont(&small);
    g.SetFloatFormat("%.2f");
    // Points at the grid's own settings object, so the writes below take effect at once and no
    // SetSearchFooter call is needed.
    TSearchFooter* f = g.SearchFooter();
    f->SetFindNextCaption("Find next");
    f->SetFindPrevCaption("Find previous");
    f->SetHighLightCaption("Highlight");
    f->SetMatchCaseCaption("Match case");
    f->SetHintClose("Close");
    f->SetHintFindNext("Find next occurence");
    f->SetHintFindPrev("Find previous occurence");
    f->SetHintHighlight("Highlight occurences");
    g.PrintSettings()->SetDateFormat("dd/mm/yyyy");
    g.PrintSettings()->SetPageNumSep("/");
    // This font reaches the four print fonts through Assign, which copies into the existing
    // objects, so it too may end with the function.
    TFont print;
    print.SetName("MS Sans Serif");
    print.SetHeight(-11);
    for (TFont* pf : {g.PrintSettings()->Font(), g.PrintSettings()->FixedFont(),
                      g.PrintSettings()->HeaderFont(), g.PrintSettings()->FooterFont()})
        pf->Assign(&print);
    // A second grid serves as the source of a filter without conditions. The setter copies, so
    // this grid can be destroyed on return while g keeps its own empty filter.
    ZIzeDavudaVeda empty(nullptr);
    g.SetFilter(empty.Filter());
    g.SetVersion("3.3.0.1");
    // Form streaming calls this once a component's properties have been read. Here the properties
    // are set in code, so it is called by hand, after the last of them.
    g.Loaded();
}

TEST(Published, ImportFormSettingsLeaveAUsableHiddenStagingGrid) {
    ZIzeDavudaVeda g(nullptr);
    ApplyImportFormSettings(g);
    // Several of the settings write a default back, such as the row height of 21, ssBoth and the
    // float format, so the full table must still hold.
    ExpectDefaults(g, "after the import form's settings");
    EXPECT_EQ(g.Height(), 250);
    EXPECT_EQ(g.FixedFont()->Height(), -11);
    EXPECT_EQ(g.Filter()->Count(), 0);

    // What an import does with it: clear, size, fill, read back, walk the rows.
    std::vector<std::pair<int, int>> rows;
    // Installed before the grid is cleared, sized and filled, so a row update raised by one of
    // those steps would be recorded too.
    g.OnRowUpdate = [&](TObject* sender, int from, int to) {
        EXPECT_EQ(sender, &g);
        rows.emplace_back(from, to);
    };
    g.Clear();
    g.SetRowCount(40);
    g.SetColCount(12);
    // The grid is filled completely before reading starts, so a write that disturbs a cell filled
    // earlier is found by the second pass.
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 12; ++c) g.SetCellEx(c, r, "재학" + gridtest::Label(c, r));
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 12; ++c) ASSERT_EQ(g.GetCellEx(c, r), "재학" + gridtest::Label(c, r));
    // Rows count from 0, so 39 is the last of the 40.
    g.SetRowEx(39);
    EXPECT_EQ(g.Row(), 39);
    // Exactly one update may have arrived since the handler was set, so clearing, sizing and
    // filling raise none. ASSERT also guards the access to rows[0] below.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].second, 39);

    g.Clear();
    // The bounds come from the grid, so the check covers whatever size it has after Clear.
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.ColCount(); ++c) ASSERT_EQ(g.GetCellEx(c, r), "");
    // The cleared grid must still take data without being sized again; column 3 and row 7 need at
    // least 4 columns and 8 rows.
    g.SetCellEx(3, 7, "학적");
    EXPECT_EQ(g.GetCellEx(3, 7), "학적");
    // None of the steps above may create a window handle, so an import can use the grid purely as
    // storage.
    EXPECT_FALSE(g.HandleAllocated());
}

}  // namespace
