#pragma once
// The per-year data folder: created on first use and seeded from the ini folder's table
// templates and from the previous year; and the card configuration tables refreshed at
// every start.
#include "platform/rtl/SysUtils.h"

// Who seeds: the start-up and the log-in also carry over the previous year's card users,
// school record and a copy of the reader settings; the processing-year form copies only the
// templates.
enum class TSeedPath { StartUp, LogIn, YearForm };

// The folder's name for a year ("%4ddata": "2010data").
AnsiString YearFolderName(int year);

// Seeds the folder of year under ProgramFolder (callers pass ProcessingYear after setting
// it). Leaves the working folder at ProgramFolder. A folder, or a file, of that name that
// already exists is left alone. File operations fail silently: a failed copy leaves its
// target as it was.
void SeedYearFolder(int year, TSeedPath path);

// Copies cardconfig.dat and oricardconfig.dat of the working folder over the tables of the
// same names in .\ini, each only when its .dat file exists.
void RefreshCardConfig();
