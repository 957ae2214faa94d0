// The form variables a WML task sees: those of the control's own form, or
// of the form around the activated element, searched before the deck's.
#include "controller/tests/task_test_support.h"
#include "markup/document/variables.h"
#include "markup/dom/form_links.h"

namespace {

// A form node, or a control bound to a form, as the forms subsystem makes them.
class FormLikeNode : public ElementNode, public FormVariablesOwner {
 public:
  FormLikeNode(Document* document, Element* element, VariableContext* variables)
      : ElementNode(document, element), m_variables(variables) {}
  VariableContext* GetFormVariables() override { return m_variables; }

 private:
  VariableContext* m_variables;
};

class FormVariablesTest : public TaskTest {
 protected:
  void SetUp() override {
    TaskTest::SetUp();
    m_formElement = CreateElement(ElemForm, nullptr);
    m_inputElement = m_formElement->AppendChild(ElemInput);
    m_paragraphElement = m_formElement->AppendChild(ElemP);
    Document* document = host_->GetDocument();
    auto form = std::make_unique<FormLikeNode>(document, m_formElement.get(), &m_formVariables);
    auto control = std::make_unique<FormLikeNode>(document, m_inputElement, &m_boundVariables);
    auto paragraph = std::make_unique<ElementNode>(document, m_paragraphElement);
    auto unbound = std::make_unique<ElementNode>(document, m_inputElement);
    m_control = control.get();
    m_paragraph = paragraph.get();
    m_unbound = unbound.get();
    form->AppendChild(std::move(control));
    form->AppendChild(std::move(paragraph));
    form->AppendChild(std::move(unbound));
    m_form = std::move(form);
  }
  void TearDown() override {
    m_form.reset();  // before the document the nodes belong to
    TaskTest::TearDown();
  }

  VariableContext m_formVariables;
  VariableContext m_boundVariables;
  std::unique_ptr<Element> m_formElement;
  Element* m_inputElement = nullptr;
  Element* m_paragraphElement = nullptr;
  std::unique_ptr<Node> m_form;
  Node* m_control = nullptr;
  Node* m_paragraph = nullptr;
  Node* m_unbound = nullptr;
};

TEST_F(FormVariablesTest, ControlsAnswerTheirFormAndOtherNodesTheEnclosingOne) {
  EXPECT_EQ(FindFormVariables(m_control), &m_boundVariables);
  EXPECT_EQ(FindFormVariables(m_paragraph), &m_formVariables);
  // A control node that cannot say which form it belongs to: the enclosing form.
  EXPECT_EQ(FindFormVariables(m_unbound), &m_formVariables);
  EXPECT_EQ(FindFormVariables(m_form.get()), &m_formVariables);
  const std::unique_ptr<Element> loose = CreateElement(ElemP, nullptr);
  ElementNode outside(host_->GetDocument(), loose.get());
  EXPECT_EQ(FindFormVariables(&outside), nullptr);
}

TEST_F(FormVariablesTest, FormVariablesComeBeforeTheDocumentsInATask) {
  ASSERT_TRUE(Load("/tasks/go.wml"));
  SetVariable("old", "deck");
  m_formVariables.Set(u"who", u"form value");
  Node* anchor = FindNode("post");
  ASSERT_NE(anchor, nullptr);
  ASSERT_EQ(host_->ExecuteTask(anchor->GetElement(), &m_formVariables), 1);
  ASSERT_TRUE(PumpUntil([] { return Requests().size() >= 2; }));
  // The setvar wrote the deck's variable, but the postfield found the form's first.
  EXPECT_EQ(Variable("who"), "new deck");
  EXPECT_EQ(Requests()[1].body, "name=form+value&sym=a+b%26c%3dd%2f%c3%a9");
}

}  // namespace
