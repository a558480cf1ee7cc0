// Ends the parts that a holder keeps for its whole life (its fonts,
// pictures, canvases, appearances), from the holder's Destroy.
#pragma once

#include <type_traits>

#include "base/Object.h"

// Each part stops telling the holder of its changes (its OnChange, when it
// has one, is cleared) and ends as a part (TObject::EndAsPart): it gives
// back what it holds of the system now and stays, destroyed and inert, for
// whoever still asks the holder for it, until the holder's memory goes. A
// member that holds none is passed over.
template <class P>
void EndPart(P* Part) {
  if (!Part) return;
  if constexpr (requires { Part->OnChange = nullptr; }) Part->OnChange = nullptr;
  Part->EndAsPart();
}

template <class P>
void EndPart(const TOwned<P>& Part) {
  EndPart(Part.Get());
}

template <class... P>
void EndParts(const P&... Parts) {
  (EndPart(Parts), ...);
}
