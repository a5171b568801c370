// zv: utf-8 literals
// The toolkit's style with the few answers where the program expects the classic controls:
// a drop-down list opens below its box with as many rows as its drop-down count (Qt's own
// popup list ignores the count and may cover the screen), and a password box echoes the
// edit's password character; the rows of lists are as tall as their font's glyphs.
#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QProxyStyle>
#include <QStyleOptionViewItem>

#include "platform/controls/ControlsQt.h"

namespace {
// The Korean faces' glyphs (and brackets) reach beyond the ascent and descent the fonts
// declare, so rows sized by those alone let neighbouring rows' text touch and be cut.
int GlyphRowHeight(const QFont& font) {
    const QFontMetrics fm(font);
    const QRect ink = fm.boundingRect(QStringLiteral(u"\uAC00\uD7A3\uBDF0()[]|gjy"));
    // A free pixel above and below the ink.
    return std::max(fm.height(), ink.height()) + 2;
}

class TPlatformStyle : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_ItemViewItem && option) {
            const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
            if (item && item->features.testFlag(QStyleOptionViewItem::HasDisplay))
                s.setHeight(std::max(s.height(), GlyphRowHeight(item->font)));
        }
        return s;
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        switch (hint) {
        case SH_ComboBox_Popup:
            return 0;
        case SH_LineEdit_PasswordCharacter:
            if (widget) {
                const QVariant c = widget->property(PasswordCharProperty);
                if (c.isValid()) return c.toInt();
            }
            return '*';
        default:
            return QProxyStyle::styleHint(hint, option, widget, returnData);
        }
    }
};
}  // namespace

void InstallPlatformStyle() {
    if (dynamic_cast<TPlatformStyle*>(QApplication::style())) return;
    // The application owns the style; the proxy wraps the style the desktop chose.
    QApplication::setStyle(new TPlatformStyle);
}
