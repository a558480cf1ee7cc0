// Routines run when the session ends: the application's window hears the
// end confirmed (WM_ENDSESSION), after which the system may end the process
// at any moment, before the units' finalisation runs. For what a program
// must give back to the system even then.
#pragma once

// Adds Handler once; removing one that is not there does nothing.
void AddSessionEndHandler(void (*Handler)());
void RemoveSessionEndHandler(void (*Handler)());
// Runs every handler, in the order added (the application's window does).
void RunSessionEndHandlers();
