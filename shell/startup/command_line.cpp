#include "shell/startup/command_line.h"

#include "shell/push/push_client.h"

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

std::vector<WideString> SplitCommandLine(WideStringView text) {
  std::vector<WideString> tokens;
  std::size_t position = 0;
  for (;;) {
    while (position < text.size() && IsBlank(text[position])) ++position;
    if (position >= text.size()) break;
    const WideStringView rest = text.substr(position);
    // A quoted token runs at least to its closing quote, which is looked
    // for from the third character on; a lone quote has none.
    std::size_t from = 0;
    if (rest[0] == u'"' && rest.size() > 2) {
      const std::size_t quote = rest.find(u'"', 2);
      if (quote != WideStringView::npos) from = quote;
    }
    std::size_t end = from;
    while (end < rest.size() && !IsBlank(rest[end])) ++end;
    WideString token(rest.substr(0, end));
    if (!token.empty() && token.back() == u'"') token.pop_back();
    if (!token.empty() && token.front() == u'"') token.erase(0, 1);
    if (!token.empty()) tokens.push_back(std::move(token));
    position += end + (end < rest.size() ? 1 : 0);
  }
  return tokens;
}

bool CommandLine::Parse(WideStringView text) {
  m_options.clear();
  m_flags.clear();
  for (const WideString& token : SplitCommandLine(text)) {
    if (token.front() != u'-') {
      m_options[kBrowse] = token;
      continue;
    }
    const std::size_t equals = token.find(u'=');
    if (equals == WideString::npos) {
      m_flags.insert(token.substr(1));
    } else {
      m_options[token.substr(1, equals - 1)] = token.substr(equals + 1);
    }
  }
  return true;
}

WideString FirstUnknownOption(WideStringView text) {
  static const WideString kBrowseOption = WideString(u"-") + CommandLine::kBrowse + u"=";
  for (const WideString& token : SplitCommandLine(text)) {
    if (token.front() != u'-' || token.starts_with(kBrowseOption) || token == kPushLaunchParameters) continue;
    return token;
  }
  return WideString();
}

const WideString* CommandLine::GetOption(WideStringView name) const {
  const auto found = m_options.find(WideString(name));
  return found != m_options.end() ? &found->second : nullptr;
}

void EnsureUrlScheme(WideString& url) {
  const std::size_t colon = url.find(u':');
  if (colon == WideString::npos || colon > 6) url.insert(0, u"http://");
}
