// zv: utf-8 literals
// The printer and its preview over Qt's print support.
#include "platform/controls/Printers.h"

#include <QFile>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/controls/ControlsQt.h"
#include "platform/graphics/QtBridge.h"

namespace {

constexpr int kPdfResolution = 600;  // dots per inch of a PDF job's canvas

const char kNoDefaultPrinter[] = "There is no default printer currently selected.";
const char kPrinting[] = "Printing in progress";
const char kNotPrinting[] = "Printer is not currently printing";

}  // namespace

class TPrinter::TPrinterCanvas : public TCanvas {
public:
    bool Begin(QPrinter* printer) {
        auto* painter = new QPainter;
        if (!painter->begin(printer)) {
            delete painter;
            return false;
        }
        SetOwnedPainter(painter);
        return true;
    }
    void End() { FreeHandle(); }
};

TPrinter::TPrinter() : owned_(nullptr), canvas_(std::make_unique<TPrinterCanvas>()) {
    EnsureWidgetApplication();
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    owned_ = info.isNull() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                           : std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    owned_->setPageSize(QPageSize(QPageSize::A4));
    printer_ = owned_.get();
}

TPrinter::TPrinter(QPrinter* external)
    : printer_(external), canvas_(std::make_unique<TPrinterCanvas>()) {}

TPrinter::~TPrinter() {
    if (printing_) Abort();
}

void TPrinter::CheckPrinting(bool printing) const {
    if (printing_ != printing) throw EPrinter(printing ? kNotPrinting : kPrinting);
}

void TPrinter::SetOutputFileName(const AnsiString& v) {
    CheckPrinting(false);
    outputFileName_ = v;
}

TPrinterOrientation TPrinter::Orientation() const {
    return printer_->pageLayout().orientation() == QPageLayout::Landscape ? poLandscape
                                                                          : poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation v) {
    CheckPrinting(false);
    printer_->setPageOrientation(v == poLandscape ? QPageLayout::Landscape
                                                  : QPageLayout::Portrait);
}

void TPrinter::BeginDoc() {
    CheckPrinting(false);
    if (owned_) {
        if (!outputFileName_.empty()) {
            printer_->setOutputFormat(QPrinter::PdfFormat);
            printer_->setResolution(kPdfResolution);
            printer_->setFullPage(true);  // the page is the printable area
            printer_->setOutputFileName(QString::fromStdString(ResolvePath(outputFileName_)));
        } else if (!SystemPrinterExists()) {
            throw EPrinter(kNoDefaultPrinter);
        } else {
            printer_->setOutputFormat(QPrinter::NativeFormat);
            printer_->setOutputFileName(QString());
        }
    }
    printer_->setDocName(ToQString(title_));
    aborted_ = false;
    if (!canvas_->Begin(printer_))
        throw EPrinter(outputFileName_.empty() ? AnsiString(kNoDefaultPrinter)
                                               : "Cannot create file \"" + outputFileName_ + "\"");
    printing_ = true;
    pageNumber_ = 1;
    // A fresh device context at the printer's resolution; the font keeps its point size.
    canvas_->DCState() = TCanvas::State{};
    canvas_->SavedStates().clear();
    const int dpi = printer_->resolution();
    canvas_->SetResolution({dpi, dpi});
    TFont* font = canvas_->Font();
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
    printer_->abort();
    canvas_->End();
    printing_ = false;
    aborted_ = true;
    pageNumber_ = 0;
    if (owned_ && !outputFileName_.empty())
        QFile::remove(QString::fromStdString(ResolvePath(outputFileName_)));
}

void TPrinter::NewPage() {
    CheckPrinting(true);
    printer_->newPage();
    ++pageNumber_;
}

TCanvas* TPrinter::Canvas() { return canvas_.get(); }

int TPrinter::PageWidth() {
    if (printing_) return canvas_->DeviceSize().cx;
    return qRound(printer_->pageRect(QPrinter::DevicePixel).width());
}

int TPrinter::PageHeight() {
    if (printing_) return canvas_->DeviceSize().cy;
    return qRound(printer_->pageRect(QPrinter::DevicePixel).height());
}

// ---- The printer in force ---------------------------------------------------------------
namespace {
TPrinter* gInstalled = nullptr;
}

bool SystemPrinterExists() { return !QPrinterInfo::defaultPrinter().isNull(); }

TPrinter* Printer() {
    if (gInstalled) return gInstalled;
    static TPrinter* defaultPrinter = new TPrinter;  // lives as long as the program
    return defaultPrinter;
}

TPrinter* SetPrinter(TPrinter* p) {
    TPrinter* old = Printer();
    gInstalled = p;
    return old;
}

// ---- Preview ----------------------------------------------------------------------------
namespace {
// Qt wants its application before any printer exists.
struct WidgetApplicationFirst {
    WidgetApplicationFirst() { EnsureWidgetApplication(); }
};
}  // namespace

struct TPrintPreviewDialog::Impl : WidgetApplicationFirst {
    QPrinter printer{QPrinter::HighResolution};
    std::unique_ptr<QPrintPreviewDialog> dialog;
};

TPrintPreviewDialog::TPrintPreviewDialog() : impl_(std::make_unique<Impl>()) {
    impl_->printer.setPageSize(QPageSize(QPageSize::A4));
    impl_->printer.setResolution(kPdfResolution);
    impl_->printer.setFullPage(true);
}

TPrintPreviewDialog::~TPrintPreviewDialog() = default;

namespace {

// The routine draws on the preview's own printer, installed as Printer() meanwhile.
void RunJob(QPrinter* target, const std::function<void()>& job, AnsiString& error) {
    error.clear();
    if (!job) return;
    TPrinter printer(target);
    TPrinter* old = gInstalled;
    gInstalled = &printer;
    try {
        job();
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (printer.Printing()) printer.EndDoc();
    gInstalled = old;
}

}  // namespace

void TPrintPreviewDialog::Show() {
    impl_->printer.setPageOrientation(Orientation == poLandscape ? QPageLayout::Landscape
                                                                 : QPageLayout::Portrait);
    impl_->dialog = std::make_unique<QPrintPreviewDialog>(&impl_->printer);
    impl_->dialog->setWindowTitle(ToQString(Caption));
    QObject::connect(impl_->dialog.get(), &QPrintPreviewDialog::paintRequested,
                     [this](QPrinter* p) { RunJob(p, OnPrint, lastError_); });
    impl_->dialog->resize(900, 700);
    impl_->dialog->show();
    // The first pages are laid out when the window shows; make them count now.
    if (auto* w = impl_->dialog->findChild<QPrintPreviewWidget*>()) w->updatePreview();
}

bool TPrintPreviewDialog::Execute() {
    Show();
    impl_->dialog->exec();
    impl_->dialog.reset();
    return lastError_.empty();
}

void TPrintPreviewDialog::Close() {
    if (impl_->dialog) impl_->dialog->close();
    impl_->dialog.reset();
}

int TPrintPreviewDialog::PageCount() const {
    if (!impl_->dialog) return 0;
    auto* w = impl_->dialog->findChild<QPrintPreviewWidget*>();
    return w ? w->pageCount() : 0;
}
