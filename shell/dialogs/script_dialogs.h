// WMLScript's Dialogs library as the user sees it: an alert (a message box
// titled "Alert"), a confirm with the script's two labels (dialog 10116)
// and a prompt with a default input (dialog 10117). Each is modal over the
// active window and returns when the user has answered.
#pragma once

#include "platform/sys/wide_string.h"

void ShowAlert(const WideString& message);
// True when the user chose the OK choice.
bool ShowConfirm(const WideString& message, const WideString& okLabel, const WideString& cancelLabel);
// What was in the field when the user chose OK; empty after Cancel.
WideString ShowPrompt(const WideString& message, const WideString& defaultInput);
