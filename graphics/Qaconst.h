#pragma once
// The graphics utilities' screen cursors, drawn for this program as .cur resources.
#include "platform/controls/Controls.h"

// A hand pointing up (hot spot at the finger tip) and a grasping hand.
inline constexpr TCursor crQaHand = 14000;
inline constexpr TCursor crQaDrag = 14001;
inline constexpr const char* QaHandCursorName = "QA_HANDCUR";
inline constexpr const char* QaDragCursorName = "QA_DRAGCUR";
