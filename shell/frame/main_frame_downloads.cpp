// The main frame's answer to the loader's download question.
#include <string_view>

#include "loading/page_loader/loader_query.h"
#include "shell/downloads/download_manager.h"
#include "shell/downloads/download_paths.h"
#include "shell/frame/main_frame.h"

void MainFrame::OnDownloadQuery(DownloadQuery& query) {
  const std::string_view type = query.mimeType;
  // Pictures, audio, video and DRM messages are saved even where the browser could show them.
  const bool media = MediaFolder(type) != nullptr || IsDrmMessage(type);
  if (!media && query.answer != 0) return;
  DownloadManager manager;
  manager.Download(type, query.url, query.fileName.value_or(std::string()), query.body, query.length, media,
                   m_window);
  query.answer = 0;
}
