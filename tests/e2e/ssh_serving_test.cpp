// The program served over SSH the way packaging/ssh/ says: a real sshd on
// 127.0.0.1 with a throwaway host key and a configuration of its own, whose
// Match block and wrapper are the recipe's (only the account's name and the
// paths changed), reached through `ssh -tt` as an applicant reaches it.
//
// The server runs in a mount namespace of its own (so it needs root): there
// the account exists (copies of the user and group files with it added, its
// password empty as the recipe's is), /run and /var/log are empty file
// systems (the server's privilege separation directory, and the login
// records it keeps), and nothing of the machine's own is touched. The
// program and the wrapper are copied where the account may run them.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../unit/application_test_support.h"
#include "console/cp437.h"
#include "harness/form_answers.h"
#include "harness/pty_terminal.h"
#include "harness/shell.h"

namespace korvane::e2e {
namespace {

namespace fs = std::filesystem;
using testing_support::FileBytes;
using testing_support::GoldenFile;

constexpr const char* kAccount = "kvapply";
constexpr Milliseconds kScreenTimeout = 30s;

std::string ReadText(const fs::path& path) {
  return FileBytes(path).value_or("");
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// `text` with every line that starts with `start` replaced by `line`;
// throws when there is none, so a changed recipe cannot go unnoticed.
std::string ReplaceLines(const std::string& text, const std::string& start,
                         const std::string& line) {
  std::istringstream in(text);
  std::string out;
  bool found = false;
  for (std::string current; std::getline(in, current);) {
    const std::size_t indent = current.find_first_not_of(" \t");
    if (indent != std::string::npos && current.compare(indent, start.size(), start) == 0) {
      current = current.substr(0, indent) + line;
      found = true;
    }
    out += current + "\n";
  }
  if (!found) throw std::runtime_error("no line starting with \"" + start + "\"");
  return out;
}

// A user and group id that no entry of the machine's own uses.
unsigned FreeId() {
  std::set<unsigned> used;
  for (const char* file : {"/etc/passwd", "/etc/group"}) {
    std::istringstream in(ReadText(file));
    for (std::string line; std::getline(in, line);) {
      const std::size_t first = line.find(':');
      const std::size_t second = line.find(':', first + 1);
      const std::size_t third = line.find(':', second + 1);
      if (third == std::string::npos) continue;
      used.insert(static_cast<unsigned>(std::stoul(line.substr(second + 1, third - second - 1))));
    }
  }
  unsigned id = 61000;
  while (used.count(id) != 0) ++id;
  return id;
}

int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

bool Listening(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// Every process the server started, as pid → command name: every other
// process in its mount namespace, wherever the process has been reparented
// (a session's own sshd processes may end before what they started).
std::map<pid_t, std::string> ServerProcesses(pid_t server) {
  std::error_code error;
  const fs::path namespace_of_server =
      fs::read_symlink(fs::path("/proc") / std::to_string(server) / "ns/mnt", error);
  std::map<pid_t, std::string> processes;
  if (error) return processes;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::stoi(name);
    if (pid == server || fs::read_symlink(entry.path() / "ns/mnt", error) != namespace_of_server ||
        error) {
      continue;
    }
    std::string command = ReadText(entry.path() / "comm");
    if (!command.empty() && command.back() == '\n') command.pop_back();
    processes[pid] = command;
  }
  return processes;
}

std::string Describe(const std::map<pid_t, std::string>& processes) {
  std::string text;
  for (const auto& [pid, name] : processes) text += " " + std::to_string(pid) + " " + name;
  return text;
}

// The recipe on a server of the test's own.
class SshServer {
 public:
  SshServer() {
    std::string pattern = (fs::temp_directory_path() / "korvane-ssh-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    root_ = pattern;
    // The account must reach what it runs and where it writes.
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    id_ = FreeId();
    for (const char* directory : {"bin", "etc", "spool", "audio"})
      fs::create_directory(root_ / directory);

    const fs::path program = root_ / "bin" / "korvane-appgen";
    const fs::path wrapper = root_ / "bin" / "korvane-appgen-ssh";
    fs::copy_file(KORVANE_BINARY, program);
    std::string script =
        ReadText(fs::path(KORVANE_SOURCE_DIR) / "packaging/ssh/korvane-appgen-ssh");
    script = ReplaceLines(script, "program=", "program=" + program.string());
    script = ReplaceLines(script, "spool=", "spool=" + Spool().string());
    WriteText(wrapper, script);
    fs::permissions(wrapper, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);

    // The spool belongs to the account, as the account's home, open to its
    // group alone. The disk audio driver could write its file here if the
    // program opened a sound device.
    if (::chown(Spool().c_str(), id_, id_) != 0 ||
        ::chown(AudioFile().parent_path().c_str(), id_, id_) != 0) {
      throw std::runtime_error("chown");
    }
    fs::permissions(Spool(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);

    const std::string id = std::to_string(id_);
    WriteText(root_ / "etc/passwd", ReadText("/etc/passwd") + kAccount + ":x:" + id + ":" + id +
                                        ":applicants:" + Spool().string() + ":" + wrapper.string() +
                                        "\n");
    WriteText(root_ / "etc/group", ReadText("/etc/group") + kAccount + ":x:" + id + ":\n");
    WriteText(root_ / "etc/shadow", ReadText("/etc/shadow") + kAccount + "::20000:0:99999:7:::\n");
    fs::permissions(root_ / "etc/shadow", fs::perms::owner_read | fs::perms::owner_write);

    const CommandResult keygen =
        Shell("ssh-keygen -q -t ed25519 -N '' -C '' -f " + (root_ / "host_key").string());
    if (ExitCode(keygen) != 0) throw std::runtime_error("ssh-keygen: " + keygen.output);
    port_ = FreePort();
    const std::string host_key = ReadText(root_ / "host_key.pub");
    WriteText(root_ / "known_hosts", "[127.0.0.1]:" + std::to_string(port_) + " " +
                                         host_key.substr(0, host_key.rfind(' ')) + "\n");

    std::string block = ReadText(fs::path(KORVANE_SOURCE_DIR) / "packaging/ssh/sshd_config");
    block = ReplaceLines(block, "Match User apply", std::string("Match User ") + kAccount);
    block = ReplaceLines(block, "ForceCommand ", "ForceCommand " + wrapper.string());
    WriteText(root_ / "sshd_config",
              "ListenAddress 127.0.0.1\n"
              "Port " +
                  std::to_string(port_) +
                  "\n"
                  "HostKey " +
                  (root_ / "host_key").string() +
                  "\n"
                  "PidFile none\n"
                  "UsePAM no\n"
                  "PermitRootLogin no\n"
                  "PasswordAuthentication no\n"
                  "KbdInteractiveAuthentication no\n"
                  "AuthorizedKeysFile none\n"
                  "PrintMotd no\n"
                  "PrintLastLog no\n"
                  "AllowUsers " +
                  std::string(kAccount) +
                  "\n"
                  "SetEnv SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" +
                  AudioFile().string() + "\n" + block);

    const fs::path etc = root_ / "etc";
    WriteText(root_ / "start-sshd",
              "set -eu\n"
              "mount --bind " +
                  (etc / "passwd").string() +
                  " /etc/passwd\n"
                  "mount --bind " +
                  (etc / "group").string() +
                  " /etc/group\n"
                  "mount --bind " +
                  (etc / "shadow").string() +
                  " /etc/shadow\n"
                  "mount -t tmpfs -o mode=0755 tmpfs /run\n"
                  "mkdir -m 0755 /run/sshd\n"
                  "mount -t tmpfs -o mode=0755 tmpfs /var/log\n"
                  "exec /usr/sbin/sshd -D -e -f " +
                  (root_ / "sshd_config").string() + "\n");
    Start();
  }

  ~SshServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  SshServer(const SshServer&) = delete;
  SshServer& operator=(const SshServer&) = delete;

  // Why the server cannot be had here, or nothing.
  const std::string& Unavailable() const { return unavailable_; }
  pid_t Pid() const { return pid_; }
  fs::path Spool() const { return root_ / "spool"; }
  fs::path AudioFile() const { return root_ / "audio" / "audio.raw"; }
  unsigned Id() const { return id_; }
  std::string Log() const { return ReadText(root_ / "sshd.log"); }

  // `ssh -tt apply@host`, no key, no agent, no password asked for.
  RunOptions Connection() const {
    RunOptions options;
    options.binary = "/usr/bin/ssh";
    options.args = {"-tt",
                    "-F",
                    "/dev/null",
                    "-p",
                    std::to_string(port_),
                    "-o",
                    "UserKnownHostsFile=" + (root_ / "known_hosts").string(),
                    "-o",
                    "GlobalKnownHostsFile=/dev/null",
                    "-o",
                    "StrictHostKeyChecking=yes",
                    "-o",
                    "BatchMode=yes",
                    "-o",
                    "PubkeyAuthentication=no",
                    "-o",
                    "LogLevel=VERBOSE",  // for the bytes it moved
                    std::string(kAccount) + "@127.0.0.1"};
    options.env = {"SSH_AUTH_SOCK"};
    return options;
  }

 private:
  void Start() {
    const std::string log = (root_ / "sshd.log").string();
    const std::string start = (root_ / "start-sshd").string();
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::execl("/usr/bin/unshare", "unshare", "--mount", "--propagation", "private", "/bin/sh",
              start.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const bool up = WaitUntil(
        [&] { return Listening(port_) || ::waitpid(pid_, nullptr, WNOHANG) == pid_; }, 20s);
    if (up && Listening(port_)) return;
    if (::waitpid(pid_, nullptr, WNOHANG) == 0) ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    if (Log().find("unshare failed") != std::string::npos) {
      unavailable_ = "no mount namespace of its own to be had: " + Log();
    } else {
      throw std::runtime_error("sshd did not start:\n" + Log());
    }
  }

  fs::path root_;
  unsigned id_ = 0;
  int port_ = 0;
  pid_t pid_ = -1;
  std::string unavailable_;
};

ApplicationAnswersRecord Applicant(std::string_view alias) {
  ApplicationAnswersRecord a;
  a.Alias = alias;
  a.RealName = "Real Name Here";
  a.ProgrammeUsed = "PabloDraw";
  a.PreviousGroups = "never in the file";
  a.Experience = "4 ann\x82";  // é, CP437
  a.Initials = "ZA";
  a.EMailAddress = "someone@example.org";
  a.Reason[0] = "Because I draw every day";
  a.Reason[4] = "The end.";
  return a;
}

// One applicant's whole run, from the intro to the end of the connection;
// what went wrong, or nothing.
std::string Apply(PtyTerminal& term, int position, const ApplicationAnswersRecord& a) {
  if (!term.WaitForText("smash enter", kScreenTimeout)) return "no intro\n" + term.ScreenText();
  term.PressKey(VTERM_KEY_ENTER);
  if (!term.WaitForText("applying for", kScreenTimeout)) return "no title\n" + term.ScreenText();
  for (int i = 1; i < position; ++i) term.PressKey(VTERM_KEY_DOWN);
  term.PressKey(VTERM_KEY_ENTER);
  const bool form = WaitUntil(
      [&] {
        const CursorState cursor = term.Cursor();
        return cursor.visible && cursor.column == 17 && cursor.row == 5;
      },
      kScreenTimeout);
  if (!form) return "no form\n" + term.ScreenText();
  TypeAnswers(term, a);
  if (!term.WaitForTextAt(1, 24, "Generating ZA-kvapp.APP...", kScreenTimeout)) {
    return "no progress message\n" + term.ScreenText();
  }
  const int code = term.WaitForExitCode(60s);
  if (code != 0) return "ssh ended with " + std::to_string(code) + "\n" + term.StandardError();
  return {};
}

// What the client says it moved, encrypted, over the connection.
std::string Transferred(const PtyTerminal& term) {
  const std::string text = term.StandardError();
  const std::size_t at = text.find("Transferred:");
  return at == std::string::npos ? "?" : text.substr(at, text.find('\n', at) - at);
}

class SshServing : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "the server's own mount namespace needs root";
    server_ = std::make_unique<SshServer>();
    if (!server_->Unavailable().empty()) GTEST_SKIP() << server_->Unavailable();
  }

  std::unique_ptr<SshServer> server_;
};

TEST_F(SshServing, TwoApplicantsWithTheSameInitialsAtOnceGetAFileEachInADirectoryEach) {
  const ApplicationAnswersRecord first = Applicant("first");
  const ApplicationAnswersRecord second = Applicant("second");
  PtyTerminal first_term(server_->Connection());
  PtyTerminal second_term(server_->Connection());
  auto first_run = std::async(std::launch::async, [&] { return Apply(first_term, 1, first); });
  auto second_run = std::async(std::launch::async, [&] { return Apply(second_term, 4, second); });
  ASSERT_EQ(first_run.get(), "");
  ASSERT_EQ(second_run.get(), "");
  std::cout << "ANSI run: " << Transferred(first_term) << "; " << first_term.Output().size()
            << " bytes on the terminal\n";

  // Each connection had a directory of its own; each holds its file, exact.
  std::vector<std::string> files;
  const std::vector<std::string> directories = testing_support::DirectoryNames(server_->Spool());
  ASSERT_EQ(directories.size(), 2u) << server_->Log();
  for (const std::string& name : directories) {
    const fs::path directory = server_->Spool() / name;
    EXPECT_EQ(testing_support::DirectoryNames(directory), std::vector<std::string>{"ZA-kvapp.app"});
    files.push_back(ReadText(directory / "ZA-kvapp.app"));
    // The account's group reads them, nobody else.
    struct stat directory_status {
    }, file_status{};
    ASSERT_EQ(::stat(directory.c_str(), &directory_status), 0);
    ASSERT_EQ(::stat((directory / "ZA-kvapp.app").c_str(), &file_status), 0);
    EXPECT_EQ(directory_status.st_mode & 07777, 0750u) << name;
    EXPECT_EQ(file_status.st_mode & 07777, 0640u) << name;
    EXPECT_EQ(file_status.st_uid, server_->Id());
    EXPECT_EQ(file_status.st_gid, server_->Id());
  }
  std::sort(files.begin(), files.end());
  std::vector<std::string> expected = {GoldenFile(1, first), GoldenFile(4, second)};
  std::sort(expected.begin(), expected.end());
  EXPECT_TRUE(files == expected) << "the files are not the two applications";

  EXPECT_FALSE(fs::exists(server_->AudioFile())) << "a sound device was opened";
  EXPECT_TRUE(WaitUntil([&] { return ServerProcesses(server_->Pid()).empty(); }, 10s))
      << Describe(ServerProcesses(server_->Pid()));
}

TEST_F(SshServing, ADroppedConnectionLeavesNothingRunningAndNoDirectory) {
  PtyTerminal term(server_->Connection());
  ASSERT_TRUE(term.WaitForText("smash enter", kScreenTimeout)) << term.ScreenText();
  term.PressKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.WaitForText("applying for", kScreenTimeout)) << term.ScreenText();
  std::map<pid_t, std::string> running = ServerProcesses(server_->Pid());
  ASSERT_TRUE(std::any_of(running.begin(), running.end(),
                          [](const auto& process) { return process.second == "korvane-appgen"; }))
      << "the program is not running in the server's namespace:" << Describe(running);
  ASSERT_EQ(testing_support::DirectoryNames(server_->Spool()).size(), 1u);

  // The line goes: the client is gone without a word.
  term.Signal(SIGKILL);
  EXPECT_TRUE(WaitUntil([&] { return ServerProcesses(server_->Pid()).empty(); }, 20s))
      << "still running:" << Describe(ServerProcesses(server_->Pid())) << "\n"
      << server_->Log();
  EXPECT_EQ(testing_support::DirectoryNames(server_->Spool()), std::vector<std::string>{})
      << "a run that wrote nothing leaves nothing behind";
  EXPECT_FALSE(fs::exists(server_->AudioFile())) << "a sound device was opened";
}

}  // namespace
}  // namespace korvane::e2e
