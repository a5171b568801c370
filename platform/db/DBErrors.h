#pragma once
// Errors of the database layer. Misuse of a dataset, unknown fields and SQL outside the
// local subset raise EDatabaseError; failures of the table files themselves (missing,
// damaged, not writable) raise EDBEngineError, which names the file and what is wrong.
#include "platform/rtl/SysUtils.h"

ZV_DECLARE_EXCEPTION(EDatabaseError, Exception);
ZV_DECLARE_EXCEPTION(EDBEngineError, EDatabaseError);
