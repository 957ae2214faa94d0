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
