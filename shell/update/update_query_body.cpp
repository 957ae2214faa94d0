// The form body of both queries, written by the browser's own URL encoder.
#include "engine/controller/form_encoder.h"
#include "shell/update/update_session.h"

std::string MakeUpdateQueryBody(UpdateQuery query, WideStringView version) {
  std::string body;
  std::string type = "application/x-www-form-urlencoded";
  const std::unique_ptr<FormEncoder> encoder = FormEncoder::Create(type, 0, body);
  encoder->AddField(u"query", query == UpdateQuery::kCheck ? u"check" : u"load");
  encoder->AddField(u"version", version);
  return body;
}
