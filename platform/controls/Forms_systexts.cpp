// The texts of an MDI child's system menu, as the Korean desktop words them. Kept free of Qt
// headers so that its literals are CP949.
#include "platform/controls/Forms.h"

AnsiString MdiSystemMenuText(TMdiSystemEntry Entry) {
    switch (Entry) {
    case mseRestore: return "이전 크기로(&R)";
    case mseMove: return "이동(&M)";
    case mseSize: return "크기 조정(&S)";
    case mseMinimize: return "최소화(&N)";
    case mseMaximize: return "최대화(&X)";
    case mseClose: return "닫기(&C)\tCtrl+F4";
    case mseNext: return "다음(&T)\tCtrl+F6";
    }
    return AnsiString();
}
