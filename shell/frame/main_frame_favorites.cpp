// The main frame's favourites command: the list over the frame, opening
// the address it answers.
#include "shell/favourites/favorites_dialog.h"
#include "shell/frame/main_frame.h"

void MainFrame::OnFavorites() {
  FavoritesDialog dialog(m_favorites, m_registry);
  if (dialog.Run(m_window, Host().GetCurrentUrl()) != FavoritesDialog::kCommandGo) return;
  if (!dialog.Result().empty()) Host().OpenUrl(dialog.Result(), false, 0);
}
