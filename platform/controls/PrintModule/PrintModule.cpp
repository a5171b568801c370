// zv: utf-8 literals
// The printer's side in the toolkit's print support (see PrintModule.h): the only code that
// uses the print-support classes, built as a module the program loads on its first printer.
#include "platform/controls/PrintModule.h"

#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

// Wraps Qt's printer and preview classes in a table of plain functions, which ZvPrintModule hands
// out. Callers hold QPrinter and TPreview pointers as handles and pass them back to the functions
// here, which also free what they made. A preview goes through NewPreview, ShowPreview, then
// ExecPreview or ClosePreview, and at last FreePreview. Its dialog keeps a pointer to Printer, so
// Printer is declared first: members are destroyed in reverse order, and the dialog goes before
// its printer.
struct TPrintModule::TPreview {
    QPrinter Printer{QPrinter::HighResolution};
    std::unique_ptr<QPrintPreviewDialog> Dialog;
};

namespace {

bool DefaultPrinterExists() { return !QPrinterInfo::defaultPrinter().isNull(); }

QPrinter* NewPrinter() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // With no default printer a QPrinter is still made, so a PDF job can run on a machine that has
    // none.
    auto* printer = info.isNull() ? new QPrinter(QPrinter::HighResolution) : new QPrinter(info, QPrinter::HighResolution);
    printer->setPageSize(QPageSize(QPageSize::A4));
    return printer;
}

void FreePrinter(QPrinter* printer) { delete printer; }
QPaintDevice* Device(QPrinter* printer) { return printer; }
bool Landscape(QPrinter* printer) { return printer->pageLayout().orientation() == QPageLayout::Landscape; }

void SetLandscape(QPrinter* printer, bool landscape) {
    printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void ToPdf(QPrinter* printer, const std::string& file, int dpi) {
    // Set outright, because a file name alone selects PDF only when it ends in .pdf.
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setResolution(dpi);
    printer->setFullPage(true);
    printer->setOutputFileName(QString::fromStdString(file));
}

void ToSystem(QPrinter* printer) {
    printer->setOutputFormat(QPrinter::NativeFormat);
    printer->setOutputFileName(QString());
}

void SetDocName(QPrinter* printer, const QString& name) { printer->setDocName(name); }
int Resolution(QPrinter* printer) { return printer->resolution(); }
void Abort(QPrinter* printer) { printer->abort(); }
void NewPage(QPrinter* printer) { printer->newPage(); }

void PageSize(QPrinter* printer, int& width, int& height) {
    const QRectF page = printer->pageRect(QPrinter::DevicePixel);
    width = qRound(page.width());
    height = qRound(page.height());
}

TPrintModule::TPreview* NewPreview(int dpi) {
    auto* preview = new TPrintModule::TPreview;
    preview->Printer.setPageSize(QPageSize(QPageSize::A4));
    preview->Printer.setResolution(dpi);
    preview->Printer.setFullPage(true);
    return preview;
}

void FreePreview(TPrintModule::TPreview* preview) { delete preview; }

void ShowPreview(TPrintModule::TPreview* preview, const QString& caption, bool landscape,
                 std::function<void(QPrinter*)> paint) {
    // The orientation is set before the dialog is built on the printer, and the paint function is
    // connected before show asks for the first pages.
    SetLandscape(&preview->Printer, landscape);
    preview->Dialog = std::make_unique<QPrintPreviewDialog>(&preview->Printer);
    preview->Dialog->setWindowTitle(caption);
    QObject::connect(preview->Dialog.get(), &QPrintPreviewDialog::paintRequested, std::move(paint));
    preview->Dialog->resize(900, 700);
    preview->Dialog->show();
    // The first pages are laid out when the window shows; make them count now.
    if (auto* w = preview->Dialog->findChild<QPrintPreviewWidget*>()) w->updatePreview();
}

void ExecPreview(TPrintModule::TPreview* preview) {
    // Needs the dialog from ShowPreview. It blocks until the window closes; the dialog is then
    // dropped, so PreviewPages gives 0 afterwards.
    preview->Dialog->exec();
    preview->Dialog.reset();
}

void ClosePreview(TPrintModule::TPreview* preview) {
    if (preview->Dialog) preview->Dialog->close();
    preview->Dialog.reset();
}

int PreviewPages(TPrintModule::TPreview* preview) {
    if (!preview->Dialog) return 0;
    auto* w = preview->Dialog->findChild<QPrintPreviewWidget*>();
    return w ? w->pageCount() : 0;
}

// Entries match the fields of TPrintModule by position. Neighbours such as Abort and NewPage share
// a signature, so a swap would compile and call the wrong one.
const TPrintModule Module = {
    DefaultPrinterExists, NewPrinter, FreePrinter, Device, Landscape, SetLandscape, ToPdf, ToSystem, SetDocName,
    Resolution, Abort, NewPage, PageSize, NewPreview, FreePreview, ShowPreview, ExecPreview, ClosePreview, PreviewPages,
};

}  // namespace

// The unmangled, exported name is what lets a loader find this function at run time.
extern "C" __attribute__((visibility("default"))) const TPrintModule* ZvPrintModule() { return &Module; }
