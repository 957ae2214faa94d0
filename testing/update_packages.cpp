#include "testing/update_packages.h"

#include "testing/peer_process.h"

namespace {

bool MakePublisher(const std::string& folder, const std::string& name) {
  return RunCommand({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                     "-keyout", folder + "/" + name + ".key", "-out", folder + "/" + name + ".pem", "-subj",
                     "/CN=Marlix Test " + name, "-days", "3"}) == 0;
}

}  // namespace

const TestPublishers& TestPublishers::Get() {
  static TestPublishers publishers;
  return publishers;
}

TestPublishers::TestPublishers() : m_folder(MakeTempDir()) {
  m_made = !m_folder.empty() && MakePublisher(m_folder, "publisher") && MakePublisher(m_folder, "other");
}

TestPublishers::~TestPublishers() {
  if (!m_folder.empty()) RemoveTree(m_folder);
}

std::string MakeUpdatePackage(const std::string& version, const PackageFiles& files, const std::string& signer) {
  const TestPublishers& publishers = TestPublishers::Get();
  const std::string folder = MakeTempDir();
  const std::string out = folder + "/package";
  std::vector<std::string> argv = {"/usr/bin/python3", std::string(MARLIX_SOURCE_DIR) + "/testing/peers/update_package.py",
                                   out, version, publishers.Certificate(signer), publishers.Key(signer)};
  for (const auto& [path, text] : files) argv.push_back(path + "=" + text);
  std::string bytes;
  if (publishers.Made() && RunCommand(argv) == 0) bytes = ReadFileText(out);
  RemoveTree(folder);
  return bytes;
}

std::string MakeLoadReply(std::uint32_t exitCode, const LoadEntries& entries, const std::string& package) {
  auto byte = [](std::uint32_t value) { return std::string(1, static_cast<char>(value & 0xFF)); };
  std::string reply = "\x5E\xFC\x74" + byte(0);
  for (int shift = 24; shift >= 0; shift -= 8) reply += byte(exitCode >> shift);
  reply += byte(static_cast<std::uint32_t>(entries.size()));
  for (const auto& [flags, path] : entries) reply += byte(static_cast<std::uint32_t>(flags)) + path + byte(0);
  return reply + "note" + byte(0) + package;
}
