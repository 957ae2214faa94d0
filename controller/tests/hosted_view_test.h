// Controller tests of pages shown in the render subsystem's real window view.
#pragma once

#include <memory>

#include "controller/tests/hosted_view.h"
#include "controller/tests/test_host.h"

class HostedViewTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    host_ = std::make_unique<TestHost>(CreateHostedView);
  }
  HostedView& View() { return *static_cast<HostedView*>(host_->GetView()); }
};
