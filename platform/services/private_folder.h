// Inside the platform layer: folders that hold a user's secrets, locks and
// sockets, which must be the user's own and closed to everyone else.
#pragma once

#include <string>

namespace platform {

// A real folder (not a link) owned by this user with no rights for others.
// When it is not, `problem` (when given) says why, naming the folder.
bool IsPrivateFolder(const std::string& path, std::string* problem = nullptr);

// Creates the folder with mode 0700 when it is missing (its parent must
// exist), then answers whether it is private, as IsPrivateFolder does.
bool MakePrivateFolder(const std::string& path, std::string* problem = nullptr);

}  // namespace platform
