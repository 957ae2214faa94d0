// Inside the platform layer: folders that hold a user's secrets, locks and
// sockets, which must be the user's own and closed to everyone else.
#pragma once

#include <string>

namespace platform {

// A real folder (not a link) owned by this user with no rights for others.
bool IsPrivateFolder(const std::string& path);

// Creates the folder with mode 0700 when it is missing (its parent must
// exist), then answers whether it is private.
bool MakePrivateFolder(const std::string& path);

}  // namespace platform
