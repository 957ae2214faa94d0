// The question asked before a number or an address leaves the browser for
// another program (the phone's dialler, the "Open" handler).
#pragma once

#include "platform/sys/win_types.h"

// Shows the program's strings `questionId` and `captionId` in a message box
// owned by the active window, with `subject` on its own lines below the
// question, so that the user sees exactly what would be handed over. True
// only for Yes. No is the default answer: the box may come up unasked (a
// page's timer) while the user presses the action key to follow links.
bool AskBeforeLaunch(UINT captionId, UINT questionId, LPCWSTR subject);
