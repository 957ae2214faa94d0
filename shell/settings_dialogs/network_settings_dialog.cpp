#include "shell/settings_dialogs/network_settings_dialog.h"

#include "loading/settings/settings_store.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combobox.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/edit/edit.h"
#include "platform/ui/shellbar/menu_bar.h"
#include "platform/ui/windows.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/settings/settings_persistence.h"

namespace {

constexpr int kDefaultProxyPort = 80;
constexpr int kDefaultGatewayPort = kConnectionOrientedPort;
// A stored password this run cannot open shows as a password (the field
// masks it); unless the field is typed into, it stays as it is stored.
constexpr char16_t kUnopenedPasswordShown[] = u"********";
constexpr int kChecked = static_cast<int>(BST_CHECKED);
constexpr int kUnchecked = static_cast<int>(BST_UNCHECKED);

// A stored port outside 1 to 65535 shows as the default of its kind.
int ShownPort(int port, int fallback) {
  return port >= NetworkSettingsDialog::kPortRange.minimum && port <= NetworkSettingsDialog::kPortRange.maximum
             ? port
             : fallback;
}

}  // namespace

INT_PTR NetworkSettingsDialog::Run(HWND owner) {
  const INT_PTR result = RunSettingsDialog(SettingsDialogKind::Network, owner, *this);
  m_dialog = nullptr;
  return result;
}

INT_PTR NetworkSettingsDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      return OnCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_HOTKEY:
      return PassBackKeyToFocus(wParam, lParam);
    default:
      return FALSE;
  }
}

bool NetworkSettingsDialog::OnInitDialog(HWND dialog) {
  m_dialog = dialog;
  if (!InitSettingsDialog(dialog)) return false;
  // What the settings loader reads back is all a field takes.
  for (int id : {kAddressId, kUserId, kPasswordId}) {
    SendDlgItemMessageW(dialog, id, EM_LIMITTEXT, kSettingTextLimit, 0);
  }
  Load();
  return true;
}

void NetworkSettingsDialog::Load() {
  HWND list = GetDlgItem(m_dialog, kConnectionId);
  for (std::size_t i = 0; i < m_destinations.size(); ++i) {
    const LRESULT row = SendMessageW(list, CB_ADDSTRING, 0,
                                     reinterpret_cast<LPARAM>(m_destinations[i].description.c_str()));
    SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(row), static_cast<LPARAM>(i));
  }

  TakeProfile(StoredProfile());
  ShowMode();

  // Each row carries its destination's index, whatever order the list shows.
  LRESULT selected = -1;
  if (m_destinationGuid != kNoDestination) {
    const LRESULT rows = SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (LRESULT row = 0; row < rows && selected < 0; ++row) {
      const WideString* guid = DestinationGuid(row);
      if (guid != nullptr && *guid == m_destinationGuid) selected = row;
    }
  }
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

const WideString* NetworkSettingsDialog::DestinationGuid(LRESULT row) const {
  const auto index = static_cast<std::size_t>(
      SendDlgItemMessageW(m_dialog, kConnectionId, CB_GETITEMDATA, static_cast<WPARAM>(row), 0));
  return index < m_destinations.size() ? &m_destinations[index].guid : nullptr;
}

void NetworkSettingsDialog::TakeProfile(const ConnectionProfile& profile) {
  m_destinationGuid = profile.guid;
  m_mode = profile.mode;
  m_proxy = Group{profile.proxyHost, ShownPort(profile.proxyPort, kDefaultProxyPort), profile.proxyUser,
                  profile.proxyPassword};
  m_gateway = Group{profile.gatewayHost, ShownPort(profile.gatewayPort, kDefaultGatewayPort), profile.gatewayUser,
                    profile.gatewayPassword};
}

bool NetworkSettingsDialog::ModeFromControls(int& mode) const {
  if (ReadCheckField(m_dialog, kHttpId) == kChecked) {
    mode = kDirect;
  } else if (ReadCheckField(m_dialog, kProxyId) == kChecked) {
    mode = kProxy;
  } else if (ReadCheckField(m_dialog, kGatewayId) == kChecked) {
    mode = ReadCheckField(m_dialog, kConnectionlessId) == kChecked ? kGatewayConnectionless : kGatewayConnected;
  } else {
    return false;
  }
  return true;
}

void NetworkSettingsDialog::TakeMode(int mode) {
  if (mode != m_mode) m_gateway.port = GatewayPortForMode(mode, m_gateway.port);
  m_mode = mode;
}

void NetworkSettingsDialog::ShowMode() {
  const Group& group = GroupOf(m_mode);
  WriteTextField(m_dialog, kAddressId, group.host);
  WriteNumberField(m_dialog, kPortId, group.port);
  WriteTextField(m_dialog, kUserId, group.user);
  WriteTextField(m_dialog, kPasswordId, group.password.unopened ? kUnopenedPasswordShown : group.password.text);
  ShowWay();
}

void NetworkSettingsDialog::ShowWay() {
  const bool proxy = m_mode == kProxy;
  const bool gateway = IsGateway(m_mode);
  const int radio = m_mode == kDirect ? kHttpId : proxy ? kProxyId : gateway ? kGatewayId : 0;
  CheckRadioButton(m_dialog, kHttpId, kGatewayId, radio);
  WriteCheckField(m_dialog, kConnectionlessId, m_mode == kGatewayConnectionless ? kChecked : kUnchecked);
  // A mode the dialog does not offer leaves the enabling as it was.
  if (radio == 0) return;
  EnableControls(m_dialog, {kAddressLabelId, kAddressId, kPortLabelId, kPortId}, proxy || gateway);
  EnableControls(m_dialog, {kUserLabelId, kUserId, kPasswordLabelId, kPasswordId}, proxy);
  EnableControls(m_dialog, {kConnectionlessId}, gateway);
}

bool NetworkSettingsDialog::ReadGroup(Group& group) {
  int port = 0;
  if (!ReadNumberField(m_dialog, kPortId, kPortRange, port)) return false;
  group.host = ReadTextField(m_dialog, kAddressId);
  group.port = port;
  group.user = ReadTextField(m_dialog, kUserId);
  // Only what the user typed replaces the password the field was given.
  if (SendDlgItemMessageW(m_dialog, kPasswordId, EM_GETMODIFY, 0, 0) != 0) {
    group.password = NetworkPassword{ReadTextField(m_dialog, kPasswordId)};
  }
  return true;
}

void NetworkSettingsDialog::OnDestinationChosen() {
  const LRESULT row = SendDlgItemMessageW(m_dialog, kConnectionId, CB_GETCURSEL, 0, 0);
  ConnectionProfile profile;
  if (row >= 0) {
    if (const WideString* guid = DestinationGuid(row)) profile.guid = *guid;
  }
  LoadNetworkSettings(m_registry, profile);
  ReportUnopenedPasswords(profile);
  TakeProfile(profile);
  ShowMode();
}

void NetworkSettingsDialog::OnWayChosen() {
  int mode = m_mode;
  ModeFromControls(mode);
  // What was typed stays with the group being left; a port that is no
  // port keeps the user there, as OK would.
  Group typed = GroupOf(m_mode);
  if (!ReadGroup(typed)) {
    ShowWay();
    return;
  }
  GroupOf(m_mode) = typed;
  TakeMode(mode);
  ShowMode();
}

bool NetworkSettingsDialog::OnCommand(int id, int code) {
  switch (id) {
    case IDOK:
      if (Save()) EndDialog(m_dialog, IDOK);
      return true;
    case IDCANCEL:
      EndDialog(m_dialog, IDCANCEL);
      return true;
    case kConnectionId:
      if (code != CBN_SELENDOK) return false;
      OnDestinationChosen();
      return true;
    case kHttpId:
    case kProxyId:
    case kGatewayId:
      if (code != BN_CLICKED) return false;
      OnWayChosen();
      return true;
    default:
      return false;
  }
}

bool NetworkSettingsDialog::Save() {
  if (m_dialog != nullptr) {
    if (!ReadGroup(GroupOf(m_mode))) return false;
    int mode = m_mode;
    if (!ModeFromControls(mode)) return false;
    TakeMode(mode);
  }
  SetWideSetting(kSettingConnection, m_destinationGuid);
  StoreProfile(ConnectionProfile{m_destinationGuid, m_mode, m_proxy.host, m_proxy.port, m_proxy.user, m_proxy.password,
                                 m_gateway.host, m_gateway.port, m_gateway.user, m_gateway.password});
  return true;
}
