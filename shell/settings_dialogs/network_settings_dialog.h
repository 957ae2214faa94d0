// "Network Settings": the connection manager's destination and the way to
// the network: direct HTTP (mode 0), an HTTP proxy (1), or a WAP gateway,
// connectionless (3) or connection-oriented (4), with the address, port,
// user and password of the proxy and of the gateway. The dialog keeps both
// groups and shows the one of the chosen mode in the same four fields;
// what is typed into them stays with its group when another way is
// chosen. Choosing another destination loads its stored values. The
// settings store changes only on OK, which writes both groups.
#pragma once

#include "platform/sys/wide_string.h"
#include "platform/ui/ui_types.h"
#include "shell/settings/gateway_ports.h"
#include "shell/settings/settings_persistence.h"
#include "shell/settings_dialogs/settings_dialog_frame.h"

class RegistryStore;

class NetworkSettingsDialog {
 public:
  static constexpr int kConnectionId = 13030;
  static constexpr int kHttpId = 13031;
  static constexpr int kProxyId = 13032;
  static constexpr int kGatewayId = 13033;
  static constexpr int kConnectionlessId = 13034;
  static constexpr int kAddressLabelId = 13035;
  static constexpr int kPortLabelId = 13036;
  static constexpr int kUserLabelId = 13037;
  static constexpr int kPasswordLabelId = 13038;
  static constexpr int kAddressId = 13039;
  static constexpr int kPortId = 13040;
  static constexpr int kUserId = 13041;
  static constexpr int kPasswordId = 13042;
  static constexpr FieldRange kPortRange{1, 65535};

  // The network modes the dialog offers.
  enum Mode : int {
    kDirect = 0,
    kProxy = 1,
    kGatewayConnectionless = kGatewayConnectionlessMode,
    kGatewayConnected = kGatewayConnectedMode
  };

  NetworkSettingsDialog(const DestinationList& destinations, RegistryStore& registry)
      : m_destinations(destinations), m_registry(registry) {}
  NetworkSettingsDialog(const NetworkSettingsDialog&) = delete;
  NetworkSettingsDialog& operator=(const NetworkSettingsDialog&) = delete;

  // Modal over the owner: 1 (OK, the store holds the fields) or 2 (Cancel).
  INT_PTR Run(HWND owner);

 private:
  // A proxy's or a gateway's values.
  struct Group {
    WideString host;
    int port = 0;
    WideString user;
    NetworkPassword password;
  };

  template <typename Dialog>
  friend INT_PTR SettingsDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  bool OnInitDialog(HWND dialog);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool OnCommand(int id, int code);
  void Load();
  // The dialog's fields from a destination's values.
  void TakeProfile(const ConnectionProfile& profile);
  // The GUID of the destination a row of the list stands for; null for none.
  const WideString* DestinationGuid(LRESULT row) const;
  void OnDestinationChosen();
  void OnWayChosen();
  static bool IsGateway(int mode) { return mode == kGatewayConnectionless || mode == kGatewayConnected; }
  Group& GroupOf(int mode) { return IsGateway(mode) ? m_gateway : m_proxy; }
  // The mode the radio buttons and the check box show; false with none checked.
  bool ModeFromControls(int& mode) const;
  // Moves from m_mode to the mode the user picked; the gateway's port
  // follows it when it is the other WAP mode's well-known port.
  void TakeMode(int mode);
  // The four fields from the group of m_mode, then ShowWay.
  void ShowMode();
  // The radio buttons, the check box and the enabling for m_mode.
  void ShowWay();
  // The four fields into the group, the port checked (beep and focus when
  // it is not a number from 1 to 65535); the group's password stays unless
  // the user typed into its field.
  bool ReadGroup(Group& group);
  bool Save();

  const DestinationList& m_destinations;
  RegistryStore& m_registry;
  HWND m_dialog = nullptr;
  WideString m_destinationGuid;
  int m_mode = kDirect;
  Group m_proxy;
  Group m_gateway;
};
