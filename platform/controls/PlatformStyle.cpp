// zv: utf-8 literals
// The toolkit's style with the few answers where the program expects the classic controls:
// a drop-down list opens below its box with as many rows as its drop-down count (Qt's own
// popup list ignores the count and may cover the screen), and a password box echoes the
// edit's password character.
#include <QApplication>
#include <QLineEdit>
#include <QProxyStyle>

#include "platform/controls/ControlsQt.h"

namespace {
class TPlatformStyle : public QProxyStyle {
public:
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
