// Helpers of the button and label tests: pictures and image lists of known
// colours, colour comparison, a form to place controls on.
#pragma once

#include <functional>
#include <string>

#include "base/Forms.h"
#include "base/ImgList.h"

class TGDIPPicture;

// A picture of the given file bytes (tests/draw/DrawTestSupport.h makes
// them).
TGDIPPicture* PictureFromBytes(const std::string& Bytes);
// A W x H BMP of one colour whose bottom-left pixel is KeyColor.
std::string MakeKeyedBmp(int W, int H, TColor Color, TColor KeyColor);
// An image list of Count images of W x H, image i filled with Colors[i].
TImageList* MakeImageList(TComponent* Owner, int W, int H, std::initializer_list<TColor> Colors,
                          TColorDepth Depth = TColorDepth::cd24Bit);
// Largest channel difference.
int Distance(TColor A, TColor B);
bool Near(TColor A, TColor B, int Tolerance = 3);
// A visible form at (100, 100), ClientWidth x ClientHeight, white.
TForm* MakeTestForm(int ClientWidth = 400, int ClientHeight = 300);

// A button's own handlers of a press, a double click and a key may free
// it. For each of them in turn (OnDblClick only with DoubleClicks) Make
// makes a button at Left (its memory kept when freed, see
// tests/support/FreedMemory.h; 40 pixels wide at most); that handler is
// made to free it, its real input is played on Form (a press, a double
// click, Space with the button focused), and nothing may touch the button
// afterwards.
void ExpectFreedByItsOwnHandlersUntouched(TCustomForm* Form, bool DoubleClicks,
                                          const std::function<TWinControl*(int Left)>& Make);
// The same for the handlers of the pointer entering and leaving a button:
// the pointer comes onto it from the form, leaves it for the form, leaves
// it for outside the form's window, and leaves it with a press on it that
// is let go off it.
void ExpectFreedByItsEnterOrLeaveHandlerUntouched(TCustomForm* Form,
                                                  const std::function<TWinControl*(int Left)>& Make);
// The same handlers where they free nothing: each runs once for its input,
// with the button as its sender and the input's own arguments (the press
// and release with the left button in the middle of the button, Space for
// the keys), and the last move of the pointer onto the button is told
// where it stopped. Make makes a button at Left; each is freed afterwards.
void ExpectOwnHandlersTold(TCustomForm* Form, bool DoubleClicks, const std::function<TWinControl*(int Left)>& Make);
