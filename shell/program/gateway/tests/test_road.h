// The road a program test's browser takes to its sites: direct, through an
// HTTP proxy (tinyproxy, demanding a login) or through the test gateway
// (Kannel, connectionless WSP), stored in the device's network settings
// before the browser starts.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/services/connection_manager.h"
#include "shell/connection/connection_link.h"
#include "shell/settings/registry_store.h"
#include "shell/settings/settings_persistence.h"
#include "testing/login_proxy.h"

enum class Road { kDirect, kProxy, kGateway };

// Starts `proxy` for the proxy road (its files in `folder`) and stores the
// road's settings; `gatewayHost` is the test gateway's address. Call under
// ASSERT_NO_FATAL_FAILURE.
inline void TakeRoad(Road road, LoginProxy& proxy, const std::string& folder, const std::string& gatewayHost) {
  RegistryStore registry;
  const std::u16string network = std::u16string(kSettingsSubkey) + u"\\" + FormatGuidText(IID_DestNetInternet);
  if (road == Road::kProxy) {
    ASSERT_TRUE(proxy.Start(folder, "user", "pw")) << proxy.Error();
    ASSERT_EQ(registry.WriteDword(network, u"net/mode", 1, true), ERROR_SUCCESS);
    ASSERT_EQ(registry.WriteString(network, u"net/proxy-host", u"127.0.0.1", true), ERROR_SUCCESS);
    ASSERT_EQ(registry.WriteDword(network, u"net/proxy-port", static_cast<DWORD>(proxy.Port()), true), ERROR_SUCCESS);
    ASSERT_EQ(registry.WriteString(network, u"net/proxy-usr", u"user", true), ERROR_SUCCESS);
    ASSERT_EQ(registry.WriteString(network, u"net/proxy-pwd", u"pw", true), ERROR_SUCCESS);
  } else if (road == Road::kGateway) {
    ASSERT_EQ(registry.WriteDword(network, u"net/mode", 3, true), ERROR_SUCCESS);
    ASSERT_EQ(registry.WriteString(network, u"net/gw-host", platform::ToWide(gatewayHost), true), ERROR_SUCCESS);
    ASSERT_EQ(registry.WriteDword(network, u"net/gw-port", 9200, true), ERROR_SUCCESS);
  }
}
