#include "forms/nodes/form_node_factory.h"

#include <new>

#include "forms/nodes/do_node.h"
#include "forms/nodes/form_node.h"
#include "forms/nodes/input_node.h"
#include "forms/nodes/label_node.h"
#include "forms/nodes/select_node.h"
#include "forms/nodes/text_area_node.h"

namespace {

template <typename T>
std::unique_ptr<Node> Make(Document* document, Element* element) {
  return std::unique_ptr<Node>(new (std::nothrow) T(document, element));
}

class FormNodes : public FormNodeFactory {
 public:
  std::unique_ptr<Node> CreateFormNode(FormNodeKind kind, Document* document, Element* element) override {
    switch (kind) {
      case FormNodeKind::kForm:
        return Make<FormNode>(document, element);
      case FormNodeKind::kInput:
        return Make<InputNode>(document, element);
      case FormNodeKind::kFileInput:
        return Make<FileInputNode>(document, element);
      case FormNodeKind::kLabel:
        return Make<LabelNode>(document, element);
      case FormNodeKind::kOptGroup:
        return Make<OptGroupNode>(document, element);
      case FormNodeKind::kOption:
        return Make<OptionNode>(document, element);
      case FormNodeKind::kSelect:
        return Make<SelectNode>(document, element);
      case FormNodeKind::kTextArea:
        return Make<TextAreaNode>(document, element);
      case FormNodeKind::kDo:
        return Make<DoNode>(document, element);
    }
    return nullptr;
  }
};

}  // namespace

FormNodeFactory& GetFormNodeFactory() {
  static FormNodes factory;
  return factory;
}
