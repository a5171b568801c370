// zv: utf-8 literals
// Qt's file icon provider is the only source of the desktop's icons.
#include "platform/controls/ShellIcons.h"

#include <QBuffer>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>

#include "platform/controls/ControlsQt.h"
#include "platform/graphics/QtBridge.h"
#include "platform/rtl/SysUtils.h"

// Asks Qt's icon provider for a path's icon, falls back to the generic file icon, and hands the
// picture to Icon as PNG bytes through a memory stream.
bool GetShellIcon(const AnsiString& Path, bool Large, TPngImage* Icon) {
    if (!Icon || Path.empty()) return false;
    // Must come before the static provider, which is built on the first call and needs a running
    // application.
    EnsureWidgetApplication();
    static QFileIconProvider provider;
    const QFileInfo info(QString::fromStdString(ResolvePath(Path)));
    QIcon icon;
    if (info.exists()) icon = provider.icon(info);
    else if (Path.back() == '\\' || Path.back() == '/') icon = provider.icon(QAbstractFileIconProvider::Folder);
    else icon = provider.icon(QFileInfo(QStringLiteral("/nonexistent/") + info.fileName()));
    if (icon.isNull()) icon = provider.icon(QAbstractFileIconProvider::File);
    const int side = Large ? 32 : 16;
    // QIcon may give a smaller pixmap than asked for, so the image is scaled to the exact side.
    const QImage img = icon.pixmap(side, side).toImage().scaled(side, side).convertToFormat(QImage::Format_ARGB32);
    if (img.isNull()) return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!img.save(&buffer, "PNG")) return false;
    TMemoryStream m;
    m.WriteBuffer(bytes.constData(), bytes.size());
    // Writing left the position at the end.
    m.SetPosition(0);
    Icon->LoadFromStream(&m);
    return !Icon->Empty();
}
