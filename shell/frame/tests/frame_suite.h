// A fixture for tests of the main frame in this process on the headless
// screen: each test gets a fresh device and registry and a shown frame
// with the default settings; the suite's pages come from the controller
// peer serving a folder of fixtures, started once for the suite.
//
//   class DeckTest : public FrameSuite {
//    protected:
//     static void SetUpTestSuite() { StartFixtureServer(MARLIX_SOURCE_DIR "/shell/frame/tests/fixtures"); }
//   };
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "loading/settings/settings_store.h"
#include "platform/services/connection_script.h"
#include "platform/ui/windows.h"
#include "shell/frame/main_frame.h"
#include "shell/settings/registry_store.h"
#include "testing/message_pump.h"
#include "testing/peer_suite.h"
#include "testing/scripted_screen.h"
#include "testing/temp_device.h"

class FrameSuite : public PeerSuite<> {
 protected:
  static void StartFixtureServer(const std::string& fixtures) {
    StartSuitePeer([&](PeerProcess& peer) {
      return peer.StartServer({Python(), PeerScript("controller_peer.py"), fixtures});
    });
  }

  void SetUp() override {
    PeerSuite::SetUp();
    platform::ResetConnectionScript();
    SettingsStore::Instance().LoadDefaults();
    m_frame = std::make_unique<MainFrame>(m_registry);
    ASSERT_NE(m_frame->Create(), nullptr);
    ShowWindow(m_frame->Window(), SW_SHOW);
  }
  void TearDown() override {
    m_frame.reset();
    PumpFor(50);
    platform::ResetConnectionScript();
  }

  // The server's address of a path.
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(SuitePeer().Port()) + "/" + path;
  }

  ScriptedScreen m_screen{{}};
  TempDevice m_device;
  RegistryStore m_registry;
  std::unique_ptr<MainFrame> m_frame;
};
