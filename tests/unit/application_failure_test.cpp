// The application file where the file system says no: each case runs the
// whole form in a child process of its own (which may give up root, mount a
// file system in a mount namespace of its own, limit its file size, or have
// the kernel refuse the file's close), and reports the screen, the exit code
// and what is on disk. A namespace's mounts
// end with its process, so no mount outlives a case, however it ends.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <stddef.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "application/answers.h"
#include "application_test_support.h"
#include "console/console.h"
#include "console/output_file.h"
#include "console/program_exit.h"
#include "headless/headless_device.h"

namespace korvane {
namespace {

using namespace testing_support;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

std::string Errno(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// ---- Staging, in the child, in the case's scratch directory. Each returns
// the reason the case cannot be staged here, or nothing.

std::string Nothing() {
  return {};
}

// Root may write anything; the case then runs as nobody.
std::string GiveUpRoot() {
  if (::geteuid() != 0) return {};
  if (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0) {
    return Errno("running as root, and could not become nobody");
  }
  return {};
}

// Mounts a file system over the scratch directory, in a mount namespace of
// the child's own, and works inside it.
std::string MountHere(const char* source, const char* type, unsigned long flags,
                      const char* options) {
  const std::string here = std::filesystem::current_path().string();
  if (::unshare(CLONE_NEWNS) != 0) {
    return Errno("mounting a file system of its own needs root (CAP_SYS_ADMIN); unshare");
  }
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return Errno("mount");
  if (::mount(source, here.c_str(), type, flags, options) != 0) return Errno("mount");
  if (::chdir(here.c_str()) != 0) return Errno("chdir");
  return {};
}

// Writes a file until the file system takes no more.
std::string FillUp() {
  const int fd = ::open("filler", O_CREAT | O_WRONLY, 0644);
  if (fd < 0) return Errno("open filler");
  const std::string block(1024, 'f');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  const int full = errno;
  ::close(fd);
  if (full != ENOSPC) return "filling the file system ended with " + std::string(strerror(full));
  return {};
}

std::string SlashDirectoryExists() {
  return ::mkdir("a", 0755) == 0 ? std::string() : Errno("mkdir");
}

std::string LinkToTarget() {
  WriteBytes("target.txt", "precious");
  return ::symlink("target.txt", "ab-kvapp.app") == 0 ? std::string() : Errno("symlink");
}

std::string DanglingLink() {
  return ::symlink("nowhere.txt", "ab-kvapp.app") == 0 ? std::string() : Errno("symlink");
}

std::string FifoNobodyReads() {
  return ::mkfifo("ab-kvapp.app", 0644) == 0 ? std::string() : Errno("mkfifo");
}

// Someone reads the FIFO (the child itself, which keeps it open for the
// run): whatever the program sent would wait in it.
std::string FifoSomeoneReads() {
  if (::mkfifo("ab-kvapp.app", 0644) != 0) return Errno("mkfifo");
  return ::open("ab-kvapp.app", O_RDONLY | O_NONBLOCK) >= 0 ? std::string() : Errno("open");
}

std::string SocketAtTheName() {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, "ab-kvapp.app");
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 1) != 0) {
    return Errno("socket");
  }
  return {};
}

std::string DirectoryAtTheName() {
  return ::mkdir("ab-kvapp.app", 0755) == 0 ? std::string() : Errno("mkdir");
}

// The null device under the file's name.
std::string DeviceAtTheName() {
  if (::mknod("ab-kvapp.app", S_IFCHR | 0666, makedev(1, 3)) != 0) {
    return Errno("making a device node needs root (CAP_MKNOD); mknod");
  }
  return {};
}

// A second name for a file elsewhere: writing through it would change that file.
std::string HardLinkAtTheName() {
  ::mkdir("elsewhere", 0755);
  WriteBytes("elsewhere/precious.txt", "precious");
  return ::link("elsewhere/precious.txt", "ab-kvapp.app") == 0 ? std::string() : Errno("link");
}

std::string ReadOnlyFile() {
  WriteBytes("ab-kvapp.app", "earlier");
  if (::chmod("ab-kvapp.app", 0444) != 0 || ::chmod(".", 0777) != 0) return Errno("chmod");
  if (::geteuid() == 0 && ::chown("ab-kvapp.app", kNobody, kNogroup) != 0) return Errno("chown");
  return GiveUpRoot();
}

std::string ReadOnlyDirectory() {
  if (::chmod(".", 0555) != 0) return Errno("chmod");
  return GiveUpRoot();
}

std::string FullTmpfs() {
  std::string reason = MountHere("tmpfs", "tmpfs", 0, "size=16k,mode=0755");
  return reason.empty() ? FillUp() : reason;
}

std::string ReadOnlyTmpfs() {
  return MountHere("tmpfs", "tmpfs", MS_RDONLY, "size=16k");
}

// A file system of 1 KiB blocks with one block left: the file's first 1024
// bytes fit, the line that goes past them does not.
std::string Ext2WithOneBlockFree() {
  if (::system("command -v mkfs.ext2 >/dev/null 2>&1") != 0) return "mkfs.ext2 is not installed";
  if (::geteuid() != 0) return "mounting a file system image needs root";
  if (::system("truncate -s 64k disk.img && mkfs.ext2 -q -F -b 1024 -m 0 -N 16 disk.img "
               ">/dev/null 2>&1") != 0) {
    return "mkfs.ext2 failed";
  }
  ::mkdir("disk", 0755);
  if (::unshare(CLONE_NEWNS) != 0) return Errno("unshare");
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return Errno("mount");
  // mount(8) sets up the loop device and lets it go when the mount ends.
  if (::system("mount -o loop disk.img disk >/dev/null 2>&1") != 0) {
    return "no loop device to mount a file system image on";
  }
  if (::chdir("disk") != 0) return Errno("chdir");
  if (std::string reason = FillUp(); !reason.empty()) return reason;
  if (::truncate("filler", static_cast<off_t>(std::filesystem::file_size("filler") - 1024)) != 0) {
    return Errno("truncate");
  }
  return {};
}

// The file may not grow past 100 bytes: the write that goes past them is cut
// short, the next one fails (and the limit's signal must not end the run).
std::string FileSizeLimit() {
  const rlimit limit{100, 100};
  return ::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? std::string() : Errno("setrlimit");
}

// The kernel refuses, once, to close the application file, with
// `errno_value`, as NFS reports a write that fails only when the file is
// closed (the server's quota, a lost server). Every close(2) of the child is
// put before a thread of its own (a seccomp filter with a listener, which
// dies with the child), which fails the one whose descriptor names the file
// and lets every other go through.
std::string CloseOfTheFileFails(int errno_value) {
  static std::atomic<int> listener{-1};  // the child's one case sets it
  // Started before the filter, so its own calls are not filtered.
  std::thread([errno_value] {
    while (listener.load() < 0) std::this_thread::yield();
    const int fd = listener.load();
    bool failed = false;
    for (;;) {
      seccomp_notif request{};
      if (::ioctl(fd, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) {
        if (errno == EINTR) continue;
        return;
      }
      seccomp_notif_resp response{};
      response.id = request.id;
      response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
      char link[64];
      std::snprintf(link, sizeof link, "/proc/self/fd/%llu",
                    static_cast<unsigned long long>(request.data.args[0]));
      char target[4096];
      const ssize_t length = ::readlink(link, target, sizeof target - 1);
      const std::string_view name(target, length > 0 ? static_cast<std::size_t>(length) : 0);
      if (!failed && name.ends_with("/ab-kvapp.app")) {
        failed = true;
        response.flags = 0;
        response.error = -errno_value;
      }
      ::ioctl(fd, SECCOMP_IOCTL_NOTIF_SEND, &response);
    }
  }).detach();
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_close, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
  };
  const sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return Errno("prctl");
  const long fd =
      ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &filter);
  if (fd < 0) return Errno("seccomp with a listener");
  listener = static_cast<int>(fd);
  return {};
}

std::string QuotaReachedAtClose() {
  return CloseOfTheFileFails(EDQUOT);
}

std::string DeviceFailsAtClose() {
  return CloseOfTheFileFails(EIO);
}

// ---- The child's report.

struct Report;
Report Broken(std::string what);

struct Report {
  std::string skipped;
  int exit_code = -1;
  std::string row24;
  std::string row25;
  int cursor_column = 0;
  int cursor_row = 0;
  bool cursor_visible = true;
  std::string disk;
};

Report Broken(std::string what) {
  Report report;
  report.row24 = std::move(what);
  return report;
}

// Everything under `directory`, one entry a line: "name = bytes", "name ->
// target", "name/" (then its entries); files over 4 KiB as "(large)".
std::string DescribeDirectory(const std::filesystem::path& directory, const std::string& prefix) {
  std::string text;
  for (const std::string& name : DirectoryNames(directory)) {
    const std::filesystem::path path = directory / name;
    const auto status = std::filesystem::symlink_status(path);
    if (std::filesystem::is_symlink(status)) {
      text += prefix + name + " -> " + std::filesystem::read_symlink(path).string() + "\n";
    } else if (std::filesystem::is_directory(status)) {
      text += prefix + name + "/\n" + DescribeDirectory(path, prefix + name + "/");
    } else if (std::filesystem::is_fifo(status)) {
      // What waits in it for its reader, read without waiting.
      std::string waiting;
      const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
      char buffer[4096];
      for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        waiting.append(buffer, static_cast<std::size_t>(n));
      }
      if (fd >= 0) ::close(fd);
      text += prefix + name + " (FIFO) = " + waiting + "\n";
    } else if (std::filesystem::is_socket(status)) {
      text += prefix + name + " (socket)\n";
    } else if (std::filesystem::is_character_file(status)) {
      text += prefix + name + " (character device)\n";
    } else {
      const std::string bytes = FileBytes(path).value_or("");
      text += prefix + name + " = " + (bytes.size() > 4096 ? "(large)" : bytes) + "\n";
    }
  }
  return text;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void PutField(std::string& out, const std::string& field) {
  out += std::to_string(field.size()) + ":" + field;
}

std::string TakeField(std::string_view& in) {
  const std::size_t colon = in.find(':');
  const std::size_t size = std::stoul(std::string(in.substr(0, colon)));
  std::string field(in.substr(colon + 1, size));
  in.remove_prefix(colon + 1 + size);
  return field;
}

std::string Serialize(const Report& r) {
  std::string out;
  for (const std::string& field :
       {r.skipped, std::to_string(r.exit_code), r.row24, r.row25, std::to_string(r.cursor_column),
        std::to_string(r.cursor_row), std::string(r.cursor_visible ? "1" : "0"), r.disk}) {
    PutField(out, field);
  }
  return out;
}

Report Deserialize(std::string_view in) {
  Report r;
  r.skipped = TakeField(in);
  r.exit_code = std::stoi(TakeField(in));
  r.row24 = TakeField(in);
  r.row25 = TakeField(in);
  r.cursor_column = std::stoi(TakeField(in));
  r.cursor_row = std::stoi(TakeField(in));
  r.cursor_visible = TakeField(in) == "1";
  r.disk = TakeField(in);
  return r;
}

struct FailureCase {
  const char* name;
  std::string (*stage)();
  const Variant* variant;
  std::string initials;
  int code;
  int statement;  // 0 the creation, n line n, 30 the close
  std::string disk;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.name;
}

Report RunFormInChild(const FailureCase& c) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return Broken(Errno("pipe"));
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    Report report;
    try {
      IgnoreFileSizeLimitSignal();  // as the program does at start-up
      report.skipped = c.stage();
      if (report.skipped.empty()) {
        HeadlessDevice device;
        ConsoleSession session{device};
        ApplicationAnswersRecord answers;
        answers.Initials = c.initials;
        TypeAnswers(device, answers);
        TextAttr = 7;
        try {
          c.variant->fill();
          report.exit_code = 0;
        } catch (const ProgramExit& exit) {
          report.exit_code = exit.exit_code;
        }
        report.row24 = TrimRight(device.RowText(24));
        report.row25 = TrimRight(device.RowText(25));
        report.cursor_column = device.CursorColumn();
        report.cursor_row = device.CursorRow();
        report.cursor_visible = device.CursorVisible();
        report.disk = DescribeDirectory(".", "");
      }
    } catch (const std::exception& error) {
      report.row24 = std::string("the child failed: ") + error.what();
    }
    const std::string out = Serialize(report);
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = ::write(pipe_fds[1], out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string in;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) in.append(buffer, n);
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (in.empty()) return Broken("the child said nothing");
  return Deserialize(in);
}

// The line whose write goes past `limit` bytes of the file.
int LineGoingPast(int position, const ApplicationAnswersRecord& answers, std::size_t limit) {
  std::size_t end = 0;
  int line = 0;
  for (const std::string& text : GoldenFileLines(position, answers)) {
    ++line;
    end += text.size() + 2;
    if (end > limit) return line;
  }
  return 0;
}

std::vector<FailureCase> Cases() {
  const Variant& ansi = kVariants[0];
  const Variant& ascii = kVariants[1];
  const Variant& vga = kVariants[2];
  const Variant& musician = kVariants[3];
  ApplicationAnswersRecord ab;
  ab.Initials = "ab";
  // A line that needs a block the disk lacks is refused whole; the lines
  // before it stay.
  const int ext2_line = LineGoingPast(ascii.position, ab, 1024);
  std::string ext2_part;
  for (int i = 0; i < ext2_line - 1; ++i)
    ext2_part += GoldenFileLines(ascii.position, ab)[i] + "\r\n";
  const std::string limited_part = GoldenFile(vga.position, ab).substr(0, 100);
  constexpr int kClose = 30;
  return {
      {"InitialsWithASlash", Nothing, &ansi, "a/", 3, 0, ""},
      {"InitialsWithASlashNamingADirectory", SlashDirectoryExists, &ascii, "a/", 3, 0, "a/\n"},
      {"InitialsWithNul", Nothing, &vga, std::string("a\0", 2), 3, 0, ""},
      {"SymbolicLinkAtTheName", LinkToTarget, &musician, "ab", 5, 0,
       "ab-kvapp.app -> target.txt\ntarget.txt = precious\n"},
      {"DanglingSymbolicLinkAtTheName", DanglingLink, &ansi, "ab", 5, 0,
       "ab-kvapp.app -> nowhere.txt\n"},
      {"FifoNobodyReads", FifoNobodyReads, &vga, "ab", 152, 0, "ab-kvapp.app (FIFO) = \n"},
      {"FifoSomeoneReads", FifoSomeoneReads, &musician, "ab", 5, 0, "ab-kvapp.app (FIFO) = \n"},
      {"SocketAtTheName", SocketAtTheName, &ansi, "ab", 152, 0, "ab-kvapp.app (socket)\n"},
      {"DirectoryAtTheName", DirectoryAtTheName, &ascii, "ab", 5, 0, "ab-kvapp.app/\n"},
      {"DeviceAtTheName", DeviceAtTheName, &vga, "ab", 5, 0, "ab-kvapp.app (character device)\n"},
      {"HardLinkAtTheName", HardLinkAtTheName, &musician, "ab", 5, 0,
       "ab-kvapp.app = precious\nelsewhere/\nelsewhere/precious.txt = precious\n"},
      {"ReadOnlyFile", ReadOnlyFile, &ascii, "ab", 5, 0, "ab-kvapp.app = earlier\n"},
      {"ReadOnlyDirectory", ReadOnlyDirectory, &vga, "ab", 5, 0, ""},
      {"FullFileSystem", FullTmpfs, &musician, "ab", 101, 1, "ab-kvapp.app = \nfiller = (large)\n"},
      {"FullFileSystemInTheMiddle", Ext2WithOneBlockFree, &ascii, "ab", 101, ext2_line,
       "ab-kvapp.app = " + ext2_part + "\nfiller = (large)\nlost+found/\n"},
      {"FileSizeLimitCutsALineShort", FileSizeLimit, &vga, "ab", 101,
       LineGoingPast(vga.position, ab, 100), "ab-kvapp.app = " + limited_part + "\n"},
      {"ReadOnlyFileSystem", ReadOnlyTmpfs, &ansi, "ab", 150, 0, ""},
      // Every line written, and the file still not safely on disk.
      {"QuotaReachedAtClose", QuotaReachedAtClose, &vga, "ab", 101, kClose,
       "ab-kvapp.app = " + GoldenFile(vga.position, ab) + "\n"},
      {"DeviceFailsAtClose", DeviceFailsAtClose, &musician, "ab", 162, kClose,
       "ab-kvapp.app = " + GoldenFile(musician.position, ab) + "\n"},
  };
}

class ApplicationFailureTest : public ::testing::TestWithParam<FailureCase> {
 protected:
  ScratchDirectory scratch;
};

TEST_P(ApplicationFailureTest, EndsWithTheRuntimeErrorAndLeavesTheDiskAsItWas) {
  const FailureCase& c = GetParam();
  const Report report = RunFormInChild(c);
  if (!report.skipped.empty()) GTEST_SKIP() << report.skipped;

  char location[16];
  std::snprintf(location, sizeof location, "%04X:%04X", 0x0002,
                0x0100 * c.variant->position + c.statement);
  char error_line[64];
  std::snprintf(error_line, sizeof error_line, "Runtime error %03d at %s.", c.code, location);
  EXPECT_EQ(report.exit_code, c.code);
  EXPECT_EQ(report.row24, "Generating " + c.initials + "-kvapp.APP..." + error_line)
      << "the error line follows the message at the cursor";
  EXPECT_EQ(report.row25, "");
  EXPECT_EQ(report.cursor_column, 1);
  EXPECT_EQ(report.cursor_row, 25);
  EXPECT_FALSE(report.cursor_visible) << "the cursor stays hidden after a failed file";
  EXPECT_EQ(report.disk, c.disk);
}

INSTANTIATE_TEST_SUITE_P(FileSystemSaysNo, ApplicationFailureTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace korvane
