#pragma once
// Text helpers for the grid's mini-HTML cell text: the visible text of a cell and the
// highlight tags put around pieces of it.
#include "platform/rtl/System.h"

// S with "<BR>" and "<HR>" (any case) as CR LF and every tag removed; a "<" with no ">"
// after it stays with the rest of the text.
AnsiString HTMLStrip(const AnsiString& S);
// Text with every occurrence of Hi in its visible text enclosed in <Tag> and </Tag>.
// Matches start on character boundaries, so no tag splits a double-byte character.
AnsiString HiLight(const AnsiString& Text, const AnsiString& Hi, const AnsiString& Tag, bool DoCase);
// Text without any opening or closing tag named Tag (names compared without case).
AnsiString UnHiLight(const AnsiString& Text, const AnsiString& Tag);
