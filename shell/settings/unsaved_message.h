// The message a dialog's confirmation ends in when what it confirmed did
// not reach the registry's file: the settings or the favourites apply to
// this run alone, and the user is told why they were not kept.
#pragma once

#include "platform/sys/win_types.h"
#include "platform/ui/ui_types.h"

// The texts of the string table that say what was not saved.
constexpr UINT kSettingsUnsavedText = 1401;
constexpr UINT kFavouritesUnsavedText = 1402;

// Shows the text, with the registry's reason (platform::RegistryFailure),
// in a message box over `owner`.
void ShowUnsaved(HWND owner, UINT textId);
