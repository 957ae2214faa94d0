// Inside the platform layer: folders that hold a user's secrets, locks and
// sockets, which must be the user's own and closed to everyone else.
#pragma once

#include <sys/stat.h>

#include <string>

namespace platform {

// Why what `info` describes at `path` is not this user's alone: "" when it
// is the user's own and gives others no rights.
std::string NotPrivateReason(const std::string& path, const struct stat& info);

// A real folder (not a link) owned by this user with no rights for others.
// When it is not, `problem` (when given) says why, naming the folder.
bool IsPrivateFolder(const std::string& path, std::string* problem = nullptr);

// Creates the folder with mode 0700 when it is missing (its parent must
// exist), then answers whether it is private, as IsPrivateFolder does.
bool MakePrivateFolder(const std::string& path, std::string* problem = nullptr);

}  // namespace platform
