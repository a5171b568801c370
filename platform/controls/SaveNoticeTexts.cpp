// The save notice's words. Kept free of Qt headers so that its literals are CP949.
#include "platform/controls/SaveNotices.h"

const char* SaveNoticeCaption() { return "끝나지 않은 저장"; }
