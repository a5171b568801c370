// zv: utf-8 literals
// The printer and its preview over Qt's print support, which the print module holds.
#include "platform/controls/Printers.h"

#include <QFile>
#include <QPainter>

#include "platform/controls/ControlsQt.h"
#include "platform/controls/PrintModule.h"
#include "platform/graphics/QtBridge.h"
#include "platform/system/Modules.h"

namespace {

// Runs print jobs on a QPrinter through the function table of a module loaded at run time.
// BeginDoc opens a painter on the printer and gives it to the canvas, NewPage moves on, and EndDoc
// or Abort closes the job; CheckPrinting throws EPrinter when a call comes in the wrong state.
// gInstalled decides what Printer() returns. A preview puts a temporary TPrinter over its own
// QPrinter there while OnPrint runs, so one routine can draw for paper, a PDF or the preview
// window.
constexpr int kPdfResolution = 600;  // dots per inch of a PDF job's canvas

const char kNoDefaultPrinter[] = "There is no default printer currently selected.";
const char kPrinting[] = "Printing in progress";
const char kNotPrinting[] = "Printer is not currently printing";
const char kModuleName[] = "libzv_print.so";

// The print module of this process, loaded once, by the first printer or question about one.
const TModuleTable<TPrintModule>& TheModule() {
    // A load that ends without a table is kept as well, with its error text, so later calls report
    // the same error and do not try again.
    static const TModuleTable<TPrintModule> loaded =
        LoadModuleTable<TPrintModule>(PrintModulePlaces(), ZV_PRINT_MODULE_ENTRY, kModuleName);
    return loaded;
}

// The module; without it nothing can be printed, and EPrinter says why.
const TPrintModule& Module() {
    const TModuleTable<TPrintModule>& m = TheModule();
    if (!m.Table) throw EPrinter(m.Error);
    return *m.Table;
}

}  // namespace

std::vector<AnsiString> PrintModulePlaces() {
    return ModulePlaces(kModuleName);
}

class TPrinter::TPrinterCanvas : public TCanvas {
public:
    bool Begin(QPrinter* printer) {
        auto* painter = new QPainter;
        // The canvas takes the painter over only once it has begun; on failure it is deleted here
        // and the canvas stays as it was.
        if (!painter->begin(Module().Device(printer))) {
            delete painter;
            return false;
        }
        SetOwnedPainter(painter);
        return true;
    }
    void End() { FreeHandle(); }
};

TPrinter::TPrinter() : canvas_(std::make_unique<TPrinterCanvas>()) {
    // Must come before NewPrinter, since Qt needs its application object before a printer is made.
    EnsureWidgetApplication();
    owned_ = Module().NewPrinter();
    printer_ = owned_;
}

// owned_ stays null, which makes BeginDoc leave the output target alone and the destructor leave
// the printer alive.
TPrinter::TPrinter(QPrinter* external)
    : printer_(external), canvas_(std::make_unique<TPrinterCanvas>()) {}

TPrinter::~TPrinter() {
    // The order matters: a running job is aborted first, then the canvas goes while the printer it
    // draws on still exists, and the printer last.
    if (printing_) Abort();
    canvas_.reset();
    if (owned_) Module().FreePrinter(owned_);
}

// The argument is the state the caller needs, and the message tells the state found:
// CheckPrinting(true) on an idle printer throws kNotPrinting.
void TPrinter::CheckPrinting(bool printing) const {
    if (printing_ != printing) throw EPrinter(printing ? kNotPrinting : kPrinting);
}

void TPrinter::SetOutputFileName(const AnsiString& v) {
    // The name must stay fixed during a job, because Abort uses it to find the file to remove.
    CheckPrinting(false);
    outputFileName_ = v;
}

TPrinterOrientation TPrinter::Orientation() const {
    return Module().Landscape(printer_) ? poLandscape : poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation v) {
    CheckPrinting(false);
    Module().SetLandscape(printer_, v == poLandscape);
}

void TPrinter::BeginDoc() {
    CheckPrinting(false);
    // The target is chosen anew for each job, as the same printer may have written a PDF the time
    // before.
    if (owned_) {
        if (!outputFileName_.empty()) {
            Module().ToPdf(printer_, ResolvePath(outputFileName_), kPdfResolution);
        } else if (!SystemPrinterExists()) {
            throw EPrinter(kNoDefaultPrinter);
        } else {
            Module().ToSystem(printer_);
        }
    }
    Module().SetDocName(printer_, ToQString(title_));
    aborted_ = false;
    if (!canvas_->Begin(printer_))
        throw EPrinter(outputFileName_.empty() ? AnsiString(kNoDefaultPrinter)
                                               : "Cannot create file \"" + outputFileName_ + "\"");
    // Set only after the canvas has begun, so a throw above leaves the printer idle and BeginDoc
    // can be called again.
    printing_ = true;
    pageNumber_ = 1;
    // A fresh device context at the printer's resolution; the font keeps its point size.
    canvas_->DCState() = TCanvas::State{};
    canvas_->SavedStates().clear();
    const int dpi = Module().Resolution(printer_);
    canvas_->SetResolution({dpi, dpi});
    TFont* font = canvas_->Font();
    // Read before the resolution changes and set again after it: 10 points are about 13 pixels at
    // 96 dpi but 83 at 600.
    const int size = font->Size();
    font->SetPixelsPerInch(dpi);
    font->SetSize(size);
}

void TPrinter::EndDoc() {
    CheckPrinting(true);
    canvas_->End();
    printing_ = false;
    pageNumber_ = 0;
}

void TPrinter::Abort() {
    CheckPrinting(true);
    // Comes before the canvas ends, since ending the painter first would complete the job as a
    // normal one.
    Module().Abort(printer_);
    canvas_->End();
    printing_ = false;
    aborted_ = true;
    pageNumber_ = 0;
    // A borrowed printer never writes to outputFileName_, so a file of that name is not this job's
    // and must stay.
    if (owned_ && !outputFileName_.empty())
        QFile::remove(QString::fromStdString(ResolvePath(outputFileName_)));
}

void TPrinter::NewPage() {
    CheckPrinting(true);
    Module().NewPage(printer_);
    ++pageNumber_;
}

TCanvas* TPrinter::Canvas() { return canvas_.get(); }

int TPrinter::PageWidth() {
    if (printing_) return canvas_->DeviceSize().cx;
    int width = 0, height = 0;
    Module().PageSize(printer_, width, height);
    return width;
}

int TPrinter::PageHeight() {
    if (printing_) return canvas_->DeviceSize().cy;
    int width = 0, height = 0;
    Module().PageSize(printer_, width, height);
    return height;
}

// ---- The printer in force ---------------------------------------------------------------
namespace {
TPrinter* gInstalled = nullptr;
}

bool SystemPrinterExists() {
    // Asks TheModule rather than Module, so a module that failed to load gives false and not an
    // exception.
    const TPrintModule* m = TheModule().Table;
    return m && m->DefaultPrinterExists();
}

TPrinter* Printer() {
    if (gInstalled) return gInstalled;
    static TPrinter* defaultPrinter = new TPrinter;  // lives as long as the program
    return defaultPrinter;
}

TPrinter* SetPrinter(TPrinter* p) {
    // Makes the default printer if none exists yet, so the result is not null; should that throw,
    // gInstalled is unchanged.
    TPrinter* old = Printer();
    gInstalled = p;
    return old;
}

// ---- Preview ----------------------------------------------------------------------------
struct TPrintPreviewDialog::Impl {
    TPrintModule::TPreview* Preview = nullptr;
};

TPrintPreviewDialog::TPrintPreviewDialog() : impl_(std::make_unique<Impl>()) {
    // Qt wants its application before any printer exists.
    EnsureWidgetApplication();
    impl_->Preview = Module().NewPreview(kPdfResolution);
}

TPrintPreviewDialog::~TPrintPreviewDialog() {
    if (impl_->Preview) Module().FreePreview(impl_->Preview);
}

namespace {

// The routine draws on the preview's own printer, installed as Printer() meanwhile.
void RunJob(QPrinter* target, const std::function<void()>& job, AnsiString& error) {
    error.clear();
    if (!job) return;
    TPrinter printer(target);
    // Saved straight from gInstalled, not through Printer(), which would create the default
    // printer just for a preview.
    TPrinter* old = gInstalled;
    gInstalled = &printer;
    try {
        job();
    } catch (const std::exception& e) {
        // The job runs inside a Qt signal, so the error is kept as text for LastError instead of
        // unwinding through Qt.
        error = e.what();
    }
    // A routine that threw or left out EndDoc leaves its job open. Ending it here keeps the pages
    // drawn so far, where the destructor would abort them.
    if (printer.Printing()) printer.EndDoc();
    gInstalled = old;
}

}  // namespace

void TPrintPreviewDialog::Show() {
    Module().ShowPreview(impl_->Preview, ToQString(Caption), Orientation == poLandscape,
                         [this](QPrinter* p) { RunJob(p, OnPrint, lastError_); });
}

bool TPrintPreviewDialog::Execute() {
    Show();
    Module().ExecPreview(impl_->Preview);
    return lastError_.empty();
}

void TPrintPreviewDialog::Close() { Module().ClosePreview(impl_->Preview); }

int TPrintPreviewDialog::PageCount() const { return Module().PreviewPages(impl_->Preview); }
