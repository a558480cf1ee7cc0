// The state of the modifier keys and mouse buttons in key and mouse events,
// and where a mouse event came from: a pen, or a finger on a touch screen,
// that the system passes on as the mouse.
#pragma once

#include "base/Types.h"

enum class TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble, ssTouch, ssPen };
using TShiftState = Set<TShiftStateItem>;
