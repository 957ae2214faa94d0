// The fixture of the task, timer, script and open-URL tests: the controller
// test host against the tasks peer, which records every request it gets, and
// helpers to find and activate elements of the card being shown and to read
// WML variables.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controller/tests/test_host.h"
#include "markup/dom/node_tree.h"
#include "markup/dom/text_node.h"
#include "testing/request_log.h"

class TaskTest : public ControllerTest {
 protected:
  static void SetUpTestSuite() {
    log_ = new std::string(
        (std::filesystem::temp_directory_path() / ("marlix-tasks-" + std::to_string(getpid()) + ".log")).string());
    StartSuitePeer([](PeerProcess& peer) {
      return peer.StartServer({Python(), PeerScript("tasks_peer.py"), FixturesFolder(), *log_});
    });
  }
  static void TearDownTestSuite() {
    ControllerTest::TearDownTestSuite();
    std::filesystem::remove(*log_);
    delete log_;
    log_ = nullptr;
  }
  void SetUp() override {
    std::ofstream(*log_, std::ios::trunc).close();
    ControllerTest::SetUp();
  }

  static std::vector<ServerRequest> Requests() { return ReadRequestLog(*log_); }
  // The request lines ("GET /path") in the order the server got them.
  static std::vector<std::string> RequestLines() {
    std::vector<std::string> lines;
    for (const ServerRequest& request : Requests()) lines.push_back(request.method + " " + request.path);
    return lines;
  }
  static int CountRequests(const std::string& line) {
    int count = 0;
    for (const std::string& seen : RequestLines()) count += seen == line ? 1 : 0;
    return count;
  }

  // Activates the element as the view does when the user selects it.
  bool Activate(const std::string& id) {
    Node* node = FindNode(id);
    if (node == nullptr) return false;
    host_->ActivateElement(node, 0);
    return true;
  }
  // The WML variable's value, or "<unset>".
  std::string Variable(const std::string& name) {
    const VariableValue* value = host_->GetDocument()->GetVariables().Find(Wide(name));
    return value != nullptr ? platform::ToUtf8(value->Value()) : "<unset>";
  }
  void SetVariable(const std::string& name, const std::string& value) {
    host_->GetDocument()->GetVariables().Set(Wide(name), Wide(value));
  }
  // The text of the card being shown, variables substituted.
  std::string ShownText() {
    std::string text;
    NodeTree* tree = host_->GetDocument()->GetNodeTree();
    if (tree == nullptr) return text;
    ForEachNode(tree->GetRoot(), [&](Node* node) {
      if (auto* run = dynamic_cast<TextNode*>(node)) text += platform::ToUtf8(run->GetText());
    });
    return text;
  }
  // The address of the document being shown.
  std::string DocumentUrl() {
    const char* whole = host_->GetDocument()->GetUrl().GetPart(UrlPart::Whole);
    return whole != nullptr ? whole : "";
  }
  // Pumps until the document being shown came from that path.
  bool WaitForDocument(const std::string& path, int milliseconds = 5000) {
    return PumpUntil([&] { return DocumentUrl() == UrlOf(path) && host_->GetDocument()->GetNodeTree() != nullptr; },
                     milliseconds);
  }

  static std::string* log_;
};

inline std::string* TaskTest::log_ = nullptr;
