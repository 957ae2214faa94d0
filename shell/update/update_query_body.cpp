// The form body of both queries: the pairs in the system code page.
#include "forms/encoding/url_encoded_form_encoder.h"
#include "shell/update/update_session.h"

std::string MakeUpdateQueryBody(UpdateQuery query, WideStringView version) {
  std::string body;
  AppendFormPair(body, 0, u"query", query == UpdateQuery::kCheck ? u"check" : u"load");
  AppendFormPair(body, 0, u"version", version);
  return body;
}
