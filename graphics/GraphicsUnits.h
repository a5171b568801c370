#pragma once
// The start-up and shut-down steps of the ten graphics units, in their one order: Qacconst,
// Qaconst, MaxMin, qaVclutils, Clipicon, IcoList, QaGraph, AniFile, Qagconst, QaGIF (shut
// down in reverse). They need the screen and the picture class (after InitForms) and run
// before the first form; each step runs once until the units are shut down (a second start-up
// in between changes nothing; one after the shut-down starts them again). Without the screen
// the start-up raises EInvalidOperation and starts nothing.
//   Qaconst  : screen cursors crQaHand and crQaDrag from "QA_HANDCUR" and "QA_DRAGCUR"
//   Clipicon : CF_ICON registered, read by TIcon through the picture class
//   QaGIF    : CF_GIF ("GIF Image"), classes TGIFFrame and TGIFImage, extension "gif"; at
//              shut-down TGIFImage leaves the picture class
// The nearest-level tables are built by the compiler; the other units have no step.
void StartUpGraphicsUnits();
void ShutDownGraphicsUnits();
