// A main frame on a fresh device with the headless screen, for the tests of
// the settings dialogs it opens: its data directory is "\data", decks can be
// written onto the device and opened, and the registry is read back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "loading/settings/settings_store.h"
#include "platform/services/connection_script.h"
#include "platform/ui/shellbar/menu_bar.h"
#include "platform/ui/windows.h"
#include "shell/frame/main_frame.h"
#include "shell/settings/registry_store.h"
#include "shell/settings/settings_persistence.h"
#include "testing/message_pump.h"
#include "testing/scripted_screen.h"
#include "testing/soft_key_text.h"
#include "testing/temp_device.h"

class SettingsFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetConnectionScript();
    SettingsStore::Instance().LoadDefaults();
    m_registry.WriteString(kSettingsSubkey, u"cache/path", u"\\data", true);
    BeforeFrame();
    m_frame = std::make_unique<MainFrame>(m_registry);
    ASSERT_NE(m_frame->Create(), nullptr);
    ShowWindow(m_frame->Window(), SW_SHOW);
    PumpFor(20);
  }
  void TearDown() override {
    m_frame.reset();
    PumpFor(20);
    SettingsStore::Instance().LoadDefaults();
  }

  // What a test needs in place before the frame reads the registry.
  virtual void BeforeFrame() {}

  // Runs a menu command of the frame (a dialog runs inside it).
  void Command(int command) { SendMessageW(m_frame->Window(), WM_COMMAND, static_cast<WPARAM>(command), 0); }

  // Writes a WML deck with a title onto the device and opens it.
  bool OpenDeck(const std::string& name, const std::string& title) {
    m_device.WriteHost(name, "<?xml version=\"1.0\"?><wml><card id=\"c\" title=\"" + title + "\"><p>" + title +
                                 "</p></card></wml>");
    m_frame->Host().OpenUrl(platform::ToWide("file:///" + name), false, 0);
    const bool done = PumpUntil([&] { return !m_frame->Host().IsLoading(); }, 10000);
    PumpFor(50);
    return done;
  }

  // Opens the address and waits until the load has ended (a minute at the
  // most); answers the frame's caption, the title of the page shown.
  std::string OpenAndCaption(const std::string& url) {
    m_frame->Host().OpenUrl(platform::ToWide(url), false, 0);
    PumpUntil([&] { return !m_frame->Host().IsLoading() && SoftKey(0) != "Stop"; }, 60000);
    PumpFor(100);
    std::u16string text(128, u'\0');
    GetWindowTextW(m_frame->Window(), text.data(), static_cast<int>(text.size()));
    return platform::ToUtf8(text.c_str());
  }

  std::string SoftKey(int index) { return SoftKeyText(m_frame->SoftKeyBar(), index); }

  // A DWORD of "Settings" (or of the subkey), or -1 when it is missing.
  long long RegistryNumber(const std::u16string& name, const std::u16string& subkey = kSettingsSubkey) {
    DWORD value = 0;
    return m_registry.ReadValue(subkey, name, value) == ERROR_SUCCESS ? static_cast<long long>(value) : -1;
  }
  std::string RegistryText(const std::u16string& name, const std::u16string& subkey = kSettingsSubkey) {
    WideString text;
    return m_registry.ReadString(subkey, name, text, 8192) == ERROR_SUCCESS ? platform::ToUtf8(text) : "<missing>";
  }

  TempDevice m_device;
  ScriptedScreen m_screen{{}};
  RegistryStore m_registry;
  std::unique_ptr<MainFrame> m_frame;
};
