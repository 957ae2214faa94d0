#include "forms/tests/form_fixture.h"

#include "forms/nodes/form_control_node.h"
#include "forms/nodes/form_node_factory.h"
#include "markup/dom/node_tree.h"
#include "markup/tree/parse_tree_builder.h"

std::string XhtmlPage(const std::string& body) {
  return "<?xml version=\"1.0\"?><!DOCTYPE html PUBLIC \"-//WAPFORUM//DTD XHTML Mobile 1.0//EN\" "
         "\"http://www.wapforum.org/DTD/xhtml-mobile10.dtd\"><html xmlns=\"http://www.w3.org/1999/xhtml\">"
         "<body>" +
         body + "</body></html>";
}

std::string WmlDeck(const std::string& card) {
  return "<?xml version=\"1.0\"?><!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" "
         "\"http://www.wapforum.org/DTD/wml_1.1.xml\"><wml><card id=\"c\">" +
         card + "</card></wml>";
}

FormPage::FormPage(const std::string& text, const std::string& url) {
  m_document.SetFormNodeFactory(&GetFormNodeFactory());
  m_document.Clear();
  m_document.SetUrl(url);
  m_document.Load(ParseMarkupText(text));
  m_document.BuildNodeTree("");
}

Node* FormPage::FindNode(const char* id) {
  NodeTree* tree = m_document.GetNodeTree();
  return tree ? tree->FindById(platform::ToWide(id)) : nullptr;
}

std::vector<Node*> FormPage::Nodes() {
  std::vector<Node*> nodes;
  if (NodeTree* tree = m_document.GetNodeTree()) ForEachNode(tree->GetRoot(), [&](Node* n) { nodes.push_back(n); });
  return nodes;
}

std::string FormPage::Variable(const char* name) {
  const VariableValue* value = m_document.GetVariables().Find(platform::ToWide(name));
  return value ? platform::ToUtf8(value->Value()) : std::string();
}

void FormPage::SetVariable(const char* name, const char* value) {
  m_document.GetVariables().Set(platform::ToWide(name), platform::ToWide(value));
}

void FormPage::ResetControls() {
  for (FormControlNode* control : All<FormControlNode>()) control->Reset();
}
