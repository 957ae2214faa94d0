#include "forms/nodes/form_control_node.h"

#include "forms/controls/native_control.h"
#include "forms/nodes/form_node.h"
#include "markup/document/document.h"
#include "markup/document/variables.h"
#include "render/render_box.h"

void FormControlNode::Load() {
  m_variableName = ReadText(AttrWmlName);
  m_fieldName = m_variableName.empty() ? ReadText(AttrName) : WideString();
  if (m_registered) Register(*this, *m_document->GetFocusManager());
}

bool FormControlNode::BindVariable(bool reset) {
  m_boundContext = nullptr;
  m_boundName.clear();
  if (!m_variableName.empty()) {
    m_boundContext = &m_document->GetVariables();
    m_boundName = m_variableName;
  } else if (!m_fieldName.empty() && m_form) {
    m_boundContext = &m_form->GetVariables();
    m_boundName = m_fieldName;
  } else {
    return false;
  }
  m_boundContext->Get(m_boundName, reset);
  return true;
}

WideString FormControlNode::GetCurrentValue() const {
  if (!m_boundContext) return WideString();
  const VariableValue* value = m_boundContext->Find(m_boundName);
  return value ? value->Value() : WideString();
}

bool FormControlNode::HoldsOverlongValue() const {
  const VariableValue* value = m_boundContext ? m_boundContext->Find(m_boundName) : nullptr;
  return value && value->IsOverlong();
}

bool FormControlNode::SetCurrentValue(WideStringView text) {
  if (!m_boundContext) return false;
  m_boundContext->Hold(m_boundName, text);
  return true;
}

bool FormControlNode::TakeFirstControl() {
  const bool first = !m_hadControl;
  m_hadControl = true;
  return first;
}

void FormControlNode::SubmitForm() {
  if (m_form) m_form->Submit(this);
}

void FormControlNode::SetForm(FormNodeLink* form) { m_form = dynamic_cast<FormNode*>(form); }

VariableContext* FormControlNode::GetFormVariables() { return m_form ? &m_form->GetVariables() : nullptr; }

WideString FormControlNode::DocumentVariable(WideStringView name) const {
  const VariableValue* value = m_document->GetVariables().Find(name);
  return value ? value->Value() : WideString();
}

void FormControlNode::SetDocumentVariable(WideStringView name, WideStringView value) const {
  m_document->GetVariables().Hold(name, value);
}

void TextControlNode::OnEditChange(WideString& text, std::size_t&, std::size_t& end) {
  CheckValue(text, end);
  SetCurrentValue(text);
  m_edited = true;
}

WideString TextControlNode::ShownText(const WideString& initial) const {
  WideString current = GetCurrentValue();
  return current.empty() && !m_edited ? initial : current;
}

WideString TextControlNode::GetCurrentValue() const {
  return IsBound() || !TakesTypedText() ? FormControlNode::GetCurrentValue() : m_ownValue;
}

bool TextControlNode::SetCurrentValue(WideStringView text) {
  if (IsBound() || !TakesTypedText()) return FormControlNode::SetCurrentValue(text);
  m_ownValue.assign(text);
  return true;
}

void TextControlNode::ResetText(const WideString& text) {
  SetCurrentValue(text);
  SeedAcceptedText(text);
  m_edited = false;
}

void TextControlNode::LoadFormat() { SetFormat(ReadSystemText(AttrWmlFormat)); }

WideString TextControlNode::ChooseRefreshedValue(const WideString& initial) {
  std::size_t caret = 0;
  WideString current = GetCurrentValue();
  if (!current.empty() && Check(current, caret)) return current;
  WideString checked = initial;
  return Check(checked, caret) ? initial : WideString();
}

NativeControl* FormControlNode::GetNativeControl() const {
  auto* box = dynamic_cast<ControlBoxLink*>(ContentBoxOf(this));
  return box ? box->GetControl() : nullptr;
}

void FormControlNode::LoadControlValue() const {
  if (NativeControl* control = GetNativeControl()) control->LoadValue();
}
