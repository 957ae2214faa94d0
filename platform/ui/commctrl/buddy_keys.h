// An up-down control with UDS_ARROWKEYS steps when its buddy gets the arrow
// keys: the buddy window is subclassed while it is the buddy.
#pragma once

#include "platform/ui/windows.h"

namespace platform {

// Private messages from a subclassed buddy to its up-down control.
constexpr UINT kUpDownBuddyKey = WM_USER + 0x300;   // wParam virtual key; answers nonzero when used
constexpr UINT kUpDownBuddyGone = WM_USER + 0x301;  // wParam the buddy being destroyed
constexpr UINT kUpDownBuddyWantsKey = WM_USER + 0x302;  // wParam virtual key; nonzero when it would step

void AttachBuddyKeys(HWND buddy, HWND upDown);
// Stops routing keys; restores the buddy's procedure unless someone else
// subclassed it after us, in which case ours stays in the chain, passing all on.
void DetachBuddyKeys(HWND buddy, HWND upDown);

}  // namespace platform
