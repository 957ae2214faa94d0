// The submission of a form: the successful fields of its controls, in the
// order of the control list, through the encoder its enctype asks for.
#include "base/text/text_conversion.h"
#include "forms/encoding/encoding_failure.h"
#include "forms/encoding/form_encoder.h"
#include "forms/nodes/clear_password_question.h"
#include "forms/nodes/form_node.h"
#include "forms/nodes/input_node.h"
#include "forms/nodes/select_node.h"
#include "forms/nodes/text_area_node.h"
#include "markup/document/document.h"
#include "markup/document/document_owner.h"

namespace {

// A value kept in the control's variable: one the variable could not hold
// fails the body instead of going out empty.
void AddCurrentValue(FormEncoder& encoder, const FormControlNode& control, bool file = false) {
  if (control.HoldsOverlongValue()) {
    encoder.AddUnsendableField(control.GetFieldName());
  } else {
    encoder.AddField(control.GetFieldName(), control.GetCurrentValue(), file);
  }
}

void AddInputFields(FormEncoder& encoder, InputNode& input, const FormControlNode* submitter) {
  const WideString& name = input.GetFieldName();
  switch (input.GetTypeCode()) {
    case kInputCheckbox:
    case kInputRadio:
      if (input.GetItem().IsSelected()) encoder.AddField(name, input.GetItem().GetValue(false));
      return;
    case kInputSubmit:
      if (&input == submitter) encoder.AddField(name, input.GetItem().GetValue(false));
      return;
    case kInputReset:
      return;
    case kInputFile:
      // Only a file input's own path names a file; a page's text does not.
      AddCurrentValue(encoder, input, dynamic_cast<FileInputNode*>(&input) != nullptr);
      return;
    default:
      AddCurrentValue(encoder, input);
      return;
  }
}

void AddFields(FormEncoder& encoder, Node& control, const FormControlNode* submitter) {
  if (auto* input = dynamic_cast<InputNode*>(&control)) {
    AddInputFields(encoder, *input, submitter);
  } else if (auto* select = dynamic_cast<SelectNode*>(&control)) {
    for (const OptionEntry& entry : select->GetEntries()) {
      if (entry.item && entry.item->IsSelected()) encoder.AddField(select->GetFieldName(), entry.item->GetValue(true));
    }
  } else if (auto* textArea = dynamic_cast<TextAreaNode*>(&control)) {
    AddCurrentValue(encoder, *textArea);
  }
}

}  // namespace

void FormNode::Submit(FormControlNode* submitter) {
  std::string contentType = m_element->GetAttribute(AttrEnctype, FormEncoder::kUrlEncodedType);
  // A query carries pairs: a GET form's body is URL-encoded whatever its
  // enctype, so that no file's contents end up in an address.
  if (m_get) contentType = FormEncoder::kUrlEncodedType;
  std::string body;
  std::unique_ptr<FormEncoder> encoder =
      FormEncoder::Create(contentType, m_document->GetEffectiveCodePage(), body);
  for (Node* control : m_controls) AddFields(*encoder, *control, submitter);
  encoder->Finish();
  if (encoder->Failed()) {
    ShowFormEncodingFailure(encoder->GetError());
    return;
  }
  const std::string action = WideToNarrow(m_action, 0);
  const std::optional<SubmittedPassword> password = GuardPasswords(*m_document, m_controls, action);
  if (!password) return;
  if (DocumentOwner* owner = m_document->GetOwner()) {
    owner->Submit(action.c_str(), contentType.c_str(), body.data(), body.size(), !m_get, *password);
  }
}
