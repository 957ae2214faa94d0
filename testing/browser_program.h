// The marlix program started by a test as a user starts it: on a device of
// the test's own (a TempDevice, whose files and registry the test writes
// before and reads after), with a runtime folder of its own, so that no
// other browser on the machine sees it, and the headless screen playing
// the test's steps. Snapshots taken by the steps are read back with
// testing/snapshot_pixels.h.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "testing/peer_process.h"
#include "testing/program_folder.h"
#include "testing/temp_device.h"

class BrowserProgram {
 public:
  BrowserProgram(std::string program, const TempDevice& device)
      : m_program(std::move(program)), m_folder(device.Root()) {}
  BrowserProgram(const BrowserProgram&) = delete;
  BrowserProgram& operator=(const BrowserProgram&) = delete;

  // Runs the program to its end with the steps (the last should be
  // "quit") and the browser's own arguments; its exit code, and what it
  // printed in `output` (and on its error output in `errors`) when given.
  int Run(const std::vector<std::string>& steps, const std::vector<std::string>& arguments = {},
          std::string* output = nullptr, const std::string& workDir = "", std::string* errors = nullptr) const {
    std::string input;
    for (const std::string& step : steps) input += (input.empty() ? "" : ";") + step;
    std::vector<std::string> command{m_program, "--headless", "--input=" + input};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunCommand(command, workDir, output, errors);
  }

  std::string RuntimeFolder() const { return m_folder.RuntimeFolder(); }

  // A command bounded in time, so that a program that hangs ends as a
  // failure: after `seconds` it is asked to end (SIGTERM) and the command
  // answers 124; ten seconds later it is killed if it has not ended.
  static std::vector<std::string> Bounded(const std::string& seconds, std::vector<std::string> command) {
    command.insert(command.begin(), {"timeout", "-k", "10", seconds});
    return command;
  }

  // The steps that open the menu of the right soft key and choose an entry:
  // `down` steps to it, and for a submenu RIGHT and `subDown` steps there.
  static std::vector<std::string> MenuSteps(int down, int subDown = -1) {
    std::vector<std::string> steps{"key SOFT2", "settle"};
    for (int i = 0; i < down; ++i) steps.push_back("key DOWN");
    if (subDown >= 0) {
      steps.push_back("key RIGHT");
      steps.push_back("settle");
      for (int i = 0; i < subDown; ++i) steps.push_back("key DOWN");
    }
    steps.push_back("key ENTER");
    steps.push_back("settle");
    return steps;
  }

 private:
  std::string m_program;
  ProgramFolder m_folder;
};
