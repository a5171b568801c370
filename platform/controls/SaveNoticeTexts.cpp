// The save notice's words. Kept free of Qt headers so that its literals are CP949.
#include "platform/controls/SaveNotices.h"

const char* SaveNoticeCaption() { return "끝나지 않은 저장"; }

std::string SaveNoticesMore(int count) { return "… 외 " + std::to_string(count) + "건"; }

const char* SaveNoticeCutMark() { return " …"; }
