#include "support/tmux_pane.h"

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace faprobe::board {

namespace {

std::string Run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  std::array<char, 4096> buffer{};
  for (std::size_t got; (got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
    output.append(buffer.data(), got);
  }
  pclose(pipe);
  return output;
}

std::string Tmux(const TmuxPane& pane) { return "tmux -L " + pane.socket + " -f /dev/null "; }

// ANSI colour n (0-7) as the PC palette numbers it: black, blue, green,
// cyan, red, magenta, brown, white.
int PcColour(int ansi) {
  constexpr std::array<int, 8> kPc{0, 4, 2, 6, 1, 5, 3, 7};
  return kPc[static_cast<std::size_t>(ansi)];
}

void ApplySgr(const std::string& parameters, PaneCell& pen) {
  std::size_t at = 0;
  do {
    const std::size_t end = parameters.find(';', at);
    const std::string part = parameters.substr(at, end == std::string::npos ? end : end - at);
    const int code = part.empty() ? 0 : std::stoi(part);
    if (code == 0) pen = PaneCell{};
    if (code >= 30 && code <= 37) pen.foreground = PcColour(code - 30);
    if (code == 39) pen.foreground = 7;
    if (code >= 90 && code <= 97) pen.foreground = PcColour(code - 90) + 8;
    if (code >= 40 && code <= 47) pen.background = PcColour(code - 40);
    if (code == 49) pen.background = 0;
    at = end == std::string::npos ? end : end + 1;
  } while (at != std::string::npos);
}

}  // namespace

bool TmuxAvailable() { return system("command -v tmux >/dev/null 2>&1") == 0; }

std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

void StartPane(TmuxPane& pane, const std::string& shellCommand) {
  static int serial = 0;
  pane.socket = "faprobe-test-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
  Run(Tmux(pane) + "new-session -d -x 80 -y 25 " + ShellQuoted(shellCommand));
}

void StopPane(TmuxPane& pane) {
  if (pane.socket.empty()) return;
  Run(Tmux(pane) + "kill-server 2>/dev/null");
  pane.socket.clear();
}

void SendKeys(const TmuxPane& pane, const std::vector<std::string>& keys) {
  std::string command = Tmux(pane) + "send-keys";
  for (const std::string& key : keys) command += " " + ShellQuoted(key);
  Run(command);
}

std::string CapturePaneText(const TmuxPane& pane) { return Run(Tmux(pane) + "capture-pane -p"); }

bool WaitForText(const TmuxPane& pane, std::string_view text, int timeoutSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (CapturePaneText(pane).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::vector<std::vector<PaneCell>> CapturePaneCells(const TmuxPane& pane) {
  const std::string text = Run(Tmux(pane) + "capture-pane -p -e");
  std::vector<std::vector<PaneCell>> rows(25, std::vector<PaneCell>(80));
  PaneCell pen;
  std::size_t row = 0;
  std::size_t column = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      const std::size_t end = text.find_first_of("ABCDEFGHJKSTfmhlnsu", i + 2);
      if (end == std::string::npos) break;
      if (text[end] == 'm') ApplySgr(text.substr(i + 2, end - i - 2), pen);
      i = end + 1;
      continue;
    }
    if (byte == '\n') {
      ++row;
      column = 0;
      ++i;
      continue;
    }
    const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    if (row < rows.size() && column < 80) {
      rows[row][column] = PaneCell{text.substr(i, length), pen.foreground, pen.background};
    }
    ++column;
    i += length;
  }
  return rows;
}

}  // namespace faprobe::board
