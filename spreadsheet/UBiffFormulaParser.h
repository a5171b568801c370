#pragma once
// The formula printer: a BIFF8 token array in reverse Polish order becomes formula text
// such as =SUM(A1:B2)*2. A stack machine over text pieces, one pass over the tokens; the
// only nesting is one step into the ARRAY formula a tExp points at.
#include <vector>

#include "spreadsheet/BiffFormulaMessages.h"

// Decodes the token area that starts at start of data (its 16-bit length at start - 2; the
// extra data of array constants right after it). A FORMULA body has start 22, an ARRAY body
// 14. Every read is bounded by the buffer: a token cut short or pointing past its data
// raises ETokenException. With singleText, tokens that leave more than one text are refused
// too (the encoder's check); otherwise the texts below the last are dropped.
WideString RPNToString(const std::vector<Byte>& data, std::size_t start, TFormulaContext& context,
                       bool singleText = false);

// The text of a cell reference: "$" marks an absolute column (bit 14 clear) and row (bit 15
// clear), as in $A1 or B$2.
WideString CellRefText(Word row, Word colField);
