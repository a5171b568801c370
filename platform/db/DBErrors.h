#pragma once
// Errors of the database layer. Misuse of a dataset, unknown fields and SQL outside the
// local subset raise EDatabaseError; failures of the table files themselves (missing,
// damaged, not writable) raise EDBEngineError, which names the file and what is wrong.
// EDBCommittedError: a batch's changes reached the file, but reading it back failed after.
#include "platform/rtl/SysUtils.h"

ZV_DECLARE_EXCEPTION(EDatabaseError, Exception);
ZV_DECLARE_EXCEPTION(EDBEngineError, EDatabaseError);
ZV_DECLARE_EXCEPTION(EDBCommittedError, EDBEngineError);
