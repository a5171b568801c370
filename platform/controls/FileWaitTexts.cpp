// The words of the lock wait's notice. Kept free of Qt headers so that its literals are CP949.
#include "platform/controls/FileWaits.h"

const TFileWaitTexts& FileWaitTexts() {
    static constexpr TFileWaitTexts texts {"저장 대기", "다른 사용자가 저장하는 중입니다.\n끝나기를 기다리고 있습니다.",
                                           "그만 기다리기"};
    return texts;
}
