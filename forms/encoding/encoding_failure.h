// Tells the user why a submission was not sent.
#pragma once

#include "forms/encoding/form_encoder.h"

// The string-table id of the message for an encoder's failure (0 for none).
unsigned FormEncodingMessageId(FormEncodingError error);

// Shows the message in a message box owned by the active window; returns
// when the user has closed it. Nothing for kNone.
void ShowFormEncodingFailure(FormEncodingError error);
