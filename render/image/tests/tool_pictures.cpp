/*
 * Runs external picture tools for tests, loads committed picture files and provides a canvas to
 * draw on. Each tool run gets its own temporary folder, which takes the inputs and is removed once
 * the output has been read into memory. Problems are reported as non-fatal test failures, so the
 * caller still gets a result, an empty one.
 */
#include "render/image/tests/tool_pictures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "testing/peer_process.h"

namespace {

// A file that cannot be opened reads as empty, which both callers turn into a test failure.
Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

Bytes RunPictureTool(const std::vector<std::string>& argv, const std::string& output,
                     const std::vector<std::pair<std::string, Bytes>>& inputs, std::string* standardOutput) {
  const std::string dir = MakeTempDir();
  if (dir.empty()) {
    ADD_FAILURE() << "no temporary folder";
    return {};
  }
  for (const auto& [name, bytes] : inputs) {
    // The temporary stream closes at the end of the statement, so the input is complete before the
    // tool starts.
    std::ofstream(dir + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  std::string printed;
  const int status = RunCommand(argv, dir, &printed);
  Bytes result;
  if (status != 0) {
    ADD_FAILURE() << argv[0] << " failed (" << status << "): is it installed? (scripts/install-deps)";
  } else if (!output.empty()) {
    result = ReadAll(dir + "/" + output);
    if (result.empty()) ADD_FAILURE() << argv[0] << " wrote no " << output;
  }
  if (standardOutput != nullptr) *standardOutput = printed;
  RemoveTree(dir);
  return result;
}

Bytes ReadPictureData(const std::string& name) {
  Bytes bytes = ReadAll(std::string(MARLIX_SOURCE_DIR) + "/render/image/tests/data/" + name);
  if (bytes.empty()) ADD_FAILURE() << "missing test file " << name;
  return bytes;
}

Canvas::Canvas(int width, int height, COLORREF background) {
  m_dc = CreateCompatibleDC(nullptr);
  m_bitmap = CreateBitmap(width, height, 1, 32, nullptr);
  m_previous = SelectObject(m_dc, m_bitmap);
  HBRUSH brush = CreateSolidBrush(background);
  RECT all{0, 0, width, height};
  FillRect(m_dc, &all, brush);
  DeleteObject(brush);
}

Canvas::~Canvas() {
  // A bitmap must not be deleted while it is selected into a DC, so the previous one goes back
  // first.
  SelectObject(m_dc, m_previous);
  DeleteObject(m_bitmap);
  DeleteDC(m_dc);
}
