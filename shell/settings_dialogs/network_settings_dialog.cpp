#include "shell/settings_dialogs/network_settings_dialog.h"

#include "engine/settings/settings_store.h"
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
constexpr int kDefaultGatewayPort = 9201;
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
  const INT_PTR result =
      DialogBoxParamW(nullptr, MAKEINTRESOURCEW(SettingsDialogTemplate(SettingsDialogKind::Network)), owner, Procedure,
                      reinterpret_cast<LPARAM>(this));
  m_dialog = nullptr;
  m_destinationGuids.clear();
  return result == IDOK ? IDOK : IDCANCEL;
}

INT_PTR NetworkSettingsDialog::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto* self = reinterpret_cast<NetworkSettingsDialog*>(lParam);
    if (!self->OnInitDialog(dialog)) {
      EndDialog(dialog, -1);
      return FALSE;
    }
    return TRUE;
  }
  auto* self = reinterpret_cast<NetworkSettingsDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (self == nullptr || self->m_dialog == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      return self->OnCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_HOTKEY:
      if (!IsBackHotKey(lParam)) return FALSE;
      SHSendBackToFocusWindow(message, wParam, lParam);
      return TRUE;
    case WM_DESTROY:
      self->m_destinationGuids.clear();
      return FALSE;
    default:
      return FALSE;
  }
}

bool NetworkSettingsDialog::OnInitDialog(HWND dialog) {
  if (!InitSettingsDialog(dialog)) return false;
  m_dialog = dialog;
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
    m_destinationGuids.push_back(m_destinations[i].guid);
  }

  const SettingsStore& settings = SettingsStore::Instance();
  ConnectionProfile profile;
  profile.guid = WideSetting(kSettingConnection);
  profile.mode = settings.GetInt(kSettingNetMode);
  profile.proxyHost = WideSetting(kSettingProxyHost);
  profile.proxyPort = settings.GetInt(kSettingProxyPort);
  profile.proxyUser = WideSetting(kSettingProxyUser);
  profile.proxyPassword = WideSetting(kSettingProxyPassword);
  profile.gatewayHost = WideSetting(kSettingGatewayHost);
  profile.gatewayPort = settings.GetInt(kSettingGatewayPort);
  profile.gatewayUser = WideSetting(kSettingGatewayUser);
  profile.gatewayPassword = WideSetting(kSettingGatewayPassword);
  TakeProfile(profile);
  ShowMode();

  LRESULT selected = -1;
  if (m_destinationGuid != kNoDestination) {
    for (std::size_t i = 0; i < m_destinationGuids.size() && selected < 0; ++i) {
      if (m_destinationGuids[i] != m_destinationGuid) continue;
      const LRESULT rows = SendMessageW(list, CB_GETCOUNT, 0, 0);
      for (LRESULT row = 0; row < rows; ++row) {
        if (SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(row), 0) == static_cast<LRESULT>(i)) {
          selected = row;
          break;
        }
      }
      break;
    }
  }
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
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

void NetworkSettingsDialog::ShowMode() {
  const Group& group = GroupOf(m_mode);
  WriteTextField(m_dialog, kAddressId, group.host);
  WriteNumberField(m_dialog, kPortId, group.port);
  WriteTextField(m_dialog, kUserId, group.user);
  WriteTextField(m_dialog, kPasswordId, group.password);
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
  group.password = ReadTextField(m_dialog, kPasswordId);
  return true;
}

void NetworkSettingsDialog::OnDestinationChosen() {
  const LRESULT row = SendDlgItemMessageW(m_dialog, kConnectionId, CB_GETCURSEL, 0, 0);
  ConnectionProfile profile;
  if (row >= 0) {
    const auto index = static_cast<std::size_t>(
        SendDlgItemMessageW(m_dialog, kConnectionId, CB_GETITEMDATA, static_cast<WPARAM>(row), 0));
    if (index < m_destinationGuids.size()) profile.guid = m_destinationGuids[index];
  }
  LoadNetworkSettings(m_registry, profile);
  TakeProfile(profile);
  ShowMode();
}

void NetworkSettingsDialog::OnWayChosen() {
  int mode = m_mode;
  ModeFromControls(mode);
  // What was typed stays with the group being left; a port that is no
  // port keeps the user there, as OK would.
  Group typed;
  if (!ReadGroup(typed)) {
    ShowWay();
    return;
  }
  GroupOf(m_mode) = typed;
  m_mode = mode;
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
    if (!ModeFromControls(m_mode)) return false;
  }
  SettingsStore& settings = SettingsStore::Instance();
  SetWideSetting(kSettingConnection, m_destinationGuid);
  settings.SetInt(kSettingNetMode, m_mode);
  SetWideSetting(kSettingProxyHost, m_proxy.host);
  settings.SetInt(kSettingProxyPort, m_proxy.port);
  SetWideSetting(kSettingProxyUser, m_proxy.user);
  SetWideSetting(kSettingProxyPassword, m_proxy.password);
  SetWideSetting(kSettingGatewayHost, m_gateway.host);
  settings.SetInt(kSettingGatewayPort, m_gateway.port);
  SetWideSetting(kSettingGatewayUser, m_gateway.user);
  SetWideSetting(kSettingGatewayPassword, m_gateway.password);
  return true;
}
