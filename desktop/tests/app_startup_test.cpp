/*
 * Tests the start-up side of the app: how the command line is read, the version and usage text,
 * how the light or dark theme is chosen and applied to the toolkit's style, how the desktop's
 * colour preference is asked over the D-Bus session bus, and how numbers and upper-case text are
 * formatted. The desktop tests use ScopedEnv to point DBUS_SESSION_BUS_ADDRESS, for one test only,
 * at no bus, at a socket that never answers, or at a private dbus-daemon. On that daemon
 * FakePortal answers the settings Read call from its own thread. The style tests need an ImGui
 * context, and ThemeStyle creates and destroys one around each test.
 */
#include <dbus/dbus.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/app.hpp"

namespace velqor {
namespace {

// One argument list and what read_command_line should make of it. An empty optional means the
// option was not set.
struct LineCase {
  std::vector<std::string> args;
  StartAction action;
  std::optional<std::string> open;
  std::optional<std::string> theme;
  std::optional<std::string> ask;
};

// The expectations show these rules. -V or --version anywhere, even as the first element, gives
// Version ahead of --help or -h, and those beat --selftest. Spellings that differ in case or add
// "=..." are ignored. An option takes the next argument whatever it looks like, so "--ask --open"
// makes "--open" the question. An option with nothing after it stays unset, and a repeated option
// keeps its first value.
TEST(CommandLine, ExactMatchingFirstOccurrenceAndOrderOfTheChecks) {
  using enum StartAction;
  const std::string p = "velqor";
  const std::vector<LineCase> cases = {
      {{}, Window, {}, {}, {}},
      {{p}, Window, {}, {}, {}},
      {{p, "--theme", "dark", "-V"}, Version, {}, {}, {}},
      {{"-V"}, Version, {}, {}, {}},  // the program's own path counts too
      {{p, "--help", "--version"}, Version, {}, {}, {}},
      {{p, "--selftest", "--help"}, Help, {}, {}, {}},
      {{p, "-h"}, Help, {}, {}, {}},
      {{p, "--selftest"}, Selftest, {}, {}, {}},
      {{p, "--Version", "--version=1", "-v", "--HELP", "--self-test"}, Window, {}, {}, {}},
      {{p, "--open"}, Window, {}, {}, {}},
      {{p, "--open", "--theme", "dark"}, Window, "--theme", "dark", {}},
      {{p, "--theme", "light", "--theme", "dark"}, Window, {}, "light", {}},
      {{p, "--open", "a", "--open"}, Window, "a", {}, {}},
      {{p, "--ask", "--open", "corvane"}, Window, "corvane", {}, "--open"},
      {{p, "--ask", "  Solve x ", "--open", "corvane/what_percent"}, Window, "corvane/what_percent", {}, "  Solve x "},
      {{p, "--theme"}, Window, {}, {}, {}},
      {{p, "stray", "--theme", "Dark"}, Window, {}, "Dark", {}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // read_command_line gets the whole argument list, including the program's path in the first
    // element.
    CommandLine line = read_command_line(c.args);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.options.open, c.open);
    EXPECT_EQ(line.options.theme, c.theme);
    EXPECT_EQ(line.options.ask, c.ask);
  }
}

TEST(CommandLine, VersionAndUsageLines) {
  EXPECT_EQ(version_line(), "VELQOR Corvane 1.2.0 (model corvane)");
  EXPECT_EQ(usage_line(),
            "usage: velqor-corvane [--open <model>/<capability>] [--theme dark|light] [--ask \"question\"] | "
            "--selftest | --version");
  EXPECT_EQ(app_id(), "velqor-corvane");
}

// choose_theme returns true for dark. An option of exactly "dark" or "light" decides. Anything
// else, such as "Dark", "light " with a trailing space or "blue", falls back to the desktop's
// answer. With no desktop answer, dark is chosen: {"blue", nullopt} gives dark.
TEST(Theme, OptionWinsOnlyWhenExactElseDesktopElseDark) {
  struct Case {
    std::optional<std::string> option;
    std::optional<bool> desktop;
    bool dark;
  };
  const Case cases[] = {
      {"dark", false, true},   {"light", true, false},     {"Dark", false, false},
      {"light ", false, false}, {std::nullopt, false, false}, {std::nullopt, true, true},
      {std::nullopt, std::nullopt, true}, {"blue", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option.value_or("<none>"));
    EXPECT_EQ(choose_theme(c.option, c.desktop), c.dark);
  }
}

// Each test gets a fresh ImGui context, so style changes made by one test cannot reach another.
class ThemeStyle : public ::testing::Test {
 protected:
  void SetUp() override { ImGui::CreateContext(); }
  void TearDown() override { ImGui::DestroyContext(); }
};

// Going light, then dark, then light again must give back the first light style byte for byte, by
// memcmp over the whole ImGuiStyle. The dark theme changes the colours but not the spacing, the
// padding or the font scale.
TEST_F(ThemeStyle, SwitchingBackRestoresTheSameStyleAndKeepsSizes) {
  apply_theme(false);
  const ImGuiStyle light = ImGui::GetStyle();
  const float scale = ImGui::GetIO().FontGlobalScale;
  apply_theme(true);
  const ImGuiStyle dark = ImGui::GetStyle();
  EXPECT_NE(std::memcmp(dark.Colors, light.Colors, sizeof light.Colors), 0);
  EXPECT_EQ(dark.ItemSpacing.x, 8.0f);
  EXPECT_EQ(dark.ItemSpacing.y, 7.0f);
  EXPECT_EQ(dark.FramePadding.x, light.FramePadding.x);
  EXPECT_EQ(dark.FramePadding.y, light.FramePadding.y);
  EXPECT_EQ(ImGui::GetIO().FontGlobalScale, scale);
  apply_theme(false);
  EXPECT_EQ(std::memcmp(&ImGui::GetStyle(), &light, sizeof light), 0);
}

// 64/255 is about a quarter and 115/255 about 0.45, the two alphas the test name refers to.
TEST_F(ThemeStyle, SelectionIsTheAccentAtAQuarterAndAtPointFortyFive) {
  // Premultiplied (56, 12, 28, 64) and (115, 41, 66, 115) in the straight alpha the toolkit uses.
  apply_theme(false);
  ImVec4 light = ImGui::GetStyle().Colors[ImGuiCol_TextSelectedBg];
  // A straight channel times its alpha gives back the premultiplied value. The 0.6 tolerance lets
  // each product round to the expected byte.
  EXPECT_NEAR(light.x * light.w * 255, 56, 0.6);
  EXPECT_NEAR(light.y * light.w * 255, 12, 0.6);
  EXPECT_NEAR(light.z * light.w * 255, 28, 0.6);
  EXPECT_NEAR(light.w * 255, 64, 0.6);
  apply_theme(true);
  ImVec4 dark = ImGui::GetStyle().Colors[ImGuiCol_TextSelectedBg];
  EXPECT_NEAR(dark.x * dark.w * 255, 115, 0.6);
  EXPECT_NEAR(dark.y * dark.w * 255, 41, 0.6);
  EXPECT_NEAR(dark.z * dark.w * 255, 66, 0.6);
  EXPECT_NEAR(dark.w * 255, 115, 0.6);
}

// Environment variables set for one test and put back after it.
class ScopedEnv {
 public:
  // Saves the current value, if there is one, before changing it. A null value unsets the variable
  // instead of setting it.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  // Puts back the saved value, or unsets the variable if it was not set before.
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  // Only the pointer is kept, so the name must outlive the object. Every use here passes a string
  // literal.
  const char* name_;
  std::optional<std::string> old_;
};

// The bus address is unset and XDG_RUNTIME_DIR points at an empty directory, so no session bus is
// there to reach. The query must return nullopt and write nothing to stdout or stderr.
TEST(DesktopTheme, NoSessionBusGivesNoPreferenceAndPrintsNothing) {
  const std::string empty_dir = ::testing::TempDir() + "/velqor-no-bus";
  std::filesystem::create_directories(empty_dir);
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
  ScopedEnv runtime("XDG_RUNTIME_DIR", empty_dir.c_str());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(desktop_prefers_dark(), std::nullopt);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST(DesktopTheme, ABusThatNeverAnswersGivesNoPreference) {
  // A socket that accepts connections but never speaks: the query gives up on its own.
  const std::string path = ::testing::TempDir() + "/velqor-silent-bus";
  ::unlink(path.c_str());
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // snprintf cuts a path longer than sun_path instead of writing past it.
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // The kernel queues incoming connections in the listen backlog even though accept is never
  // called. The client's connect succeeds, but no D-Bus handshake reply ever comes.
  ASSERT_EQ(::listen(fd, 4), 0);
  const std::string address = "unix:path=" + path;
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", address.c_str());
  ::testing::internal::CaptureStderr();
  // The result must be nullopt, with no message on stderr. How long the query waits before giving
  // up is decided by desktop_prefers_dark.
  EXPECT_EQ(desktop_prefers_dark(), std::nullopt);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ::close(fd);
  ::unlink(path.c_str());
}

// A private session bus with a settings portal that answers the colour scheme, nested in one or
// two variants as portal versions differ.
class FakePortal {
 public:
  // Starts a dbus-daemon on a socket named after this process's pid, with its stdout and stderr
  // sent to /dev/null. If it cannot start, or cannot be reached, ready_ stays false.
  FakePortal(uint32_t scheme, int depth) : scheme_(scheme), depth_(depth) {
    const std::string dir = ::testing::TempDir();
    address_ = "unix:path=" + dir + "/velqor-fake-bus-" + std::to_string(::getpid());
    ::unlink(address_.substr(10).c_str());
    const std::string address_arg = "--address=" + address_;
    const char* argv[] = {"dbus-daemon", "--session", "--nofork", "--nopidfile", address_arg.c_str(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    // posix_spawnp looks up dbus-daemon on PATH and passes on this process's environment.
    const int spawned = ::posix_spawnp(&daemon_, "dbus-daemon", &quiet, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) {
      daemon_ = 0;
      return;
    }
    DBusError err;
    dbus_error_init(&err);
    // Until the daemon listens, however long a loaded machine takes, or until it has ended.
    while (!conn_) {
      // With WNOHANG, waitpid returns 0 while the child still runs. Any other result means it has
      // ended, so construction stops, and daemon_ is cleared so the destructor does not signal a
      // reaped pid.
      if (::waitpid(daemon_, nullptr, WNOHANG) != 0) {
        daemon_ = 0;
        return;
      }
      // A private connection is not shared with other libdbus users in the process, so this object
      // must close it itself before unref.
      conn_ = dbus_connection_open_private(address_.c_str(), &err);
      if (!conn_) {
        dbus_error_free(&err);
        ::usleep(10000);
      }
    }
    // Registers on the bus, then takes the portal's well-known name as primary owner. The client's
    // Read calls to that name are then routed to this connection.
    if (!conn_ || !dbus_bus_register(conn_, &err) ||
        dbus_bus_request_name(conn_, "org.freedesktop.portal.Desktop", 0, &err) !=
            DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
      dbus_error_free(&err);
      return;
    }
    ready_ = true;
    // serve runs on its own thread until the destructor sets stop_.
    server_ = std::thread([this] { serve(); });
  }
  ~FakePortal() {
    // stop_ is set first so serve's loop ends within one 20 ms read_write wait. Only then is the
    // thread joined, and only then is the connection it uses closed.
    stop_ = true;
    if (server_.joinable()) server_.join();
    if (conn_) {
      dbus_connection_close(conn_);
      dbus_connection_unref(conn_);
    }
    // SIGTERM ends the daemon, and waitpid reaps it so no zombie is left.
    if (daemon_) {
      ::kill(daemon_, SIGTERM);
      ::waitpid(daemon_, nullptr, 0);
    }
  }
  bool ready() const { return ready_; }
  const std::string& address() const { return address_; }

 private:
  // Polls with a 20 ms timeout, answers every Settings.Read call and drops any other message.
  void serve() {
    while (!stop_) {
      dbus_connection_read_write(conn_, 20);
      while (DBusMessage* m = dbus_connection_pop_message(conn_)) {
        if (dbus_message_is_method_call(m, "org.freedesktop.portal.Settings", "Read")) reply(m);
        dbus_message_unref(m);
      }
    }
  }
  // Replies with the scheme as a uint32, inside one variant when depth is 1 or inside a variant
  // within a variant otherwise. The call's arguments are not read, so any namespace and key gets
  // the same value.
  void reply(DBusMessage* call) {
    DBusMessage* r = dbus_message_new_method_return(call);
    DBusMessageIter it, outer, inner;
    dbus_message_iter_init_append(r, &it);
    dbus_uint32_t value = scheme_;
    if (depth_ == 1) {
      dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "u", &outer);
      dbus_message_iter_append_basic(&outer, DBUS_TYPE_UINT32, &value);
    } else {
      dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "v", &outer);
      dbus_message_iter_open_container(&outer, DBUS_TYPE_VARIANT, "u", &inner);
      dbus_message_iter_append_basic(&inner, DBUS_TYPE_UINT32, &value);
      dbus_message_iter_close_container(&outer, &inner);
    }
    dbus_message_iter_close_container(&it, &outer);
    dbus_connection_send(conn_, r, nullptr);
    // Flushes so the reply leaves at once instead of waiting for the next read_write.
    dbus_connection_flush(conn_);
    dbus_message_unref(r);
  }

  uint32_t scheme_;
  int depth_;
  std::string address_;
  pid_t daemon_ = 0;
  DBusConnection* conn_ = nullptr;
  bool ready_ = false;
  std::atomic<bool> stop_{false};
  std::thread server_;
};

TEST(DesktopTheme, ReadsThePortalsColourScheme) {
  struct Case {
    uint32_t scheme;
    int depth;
    std::optional<bool> dark;
  };
  // Scheme 1 reads as dark and 2 as light, at either depth. Scheme 0 gives no preference.
  const Case cases[] = {{1, 1, true}, {2, 1, false}, {0, 1, std::nullopt}, {1, 2, true}, {2, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "scheme " << c.scheme << " depth " << c.depth);
    // Each case gets its own daemon. The portal is built before the ScopedEnv and destroyed after
    // it, so the bus variable never points at a stopped daemon.
    FakePortal portal(c.scheme, c.depth);
    // Ends the test if dbus-daemon is not installed or does not come up.
    ASSERT_TRUE(portal.ready()) << "dbus-daemon could not run a private session bus";
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", portal.address().c_str());
    EXPECT_EQ(desktop_prefers_dark(true), c.dark);
  }
}

// A comma goes between each group of three digits counted from the right, all the way up to the
// largest uint64_t.
TEST(TextFormatting, GroupThousands) {
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {3900, "3,900"},
      {100000, "100,000"},
      {1234567, "1,234,567"},
      {std::numeric_limits<uint64_t>::max(), "18,446,744,073,709,551,615"},
  };
  for (auto [n, text] : cases) EXPECT_EQ(group_thousands(n), text) << n;
}

TEST(TextFormatting, UpperCaseIsFullUnicode) {
  EXPECT_EQ(upper_case("Figures for these inputs"), "FIGURES FOR THESE INPUTS");
  // Letters beyond ASCII are upper-cased too. "ß" becomes "SS", so the result can be longer than
  // the input, and "·" passes unchanged.
  EXPECT_EQ(upper_case("Corvane · straße, ångström"), "CORVANE · STRASSE, ÅNGSTRÖM");
}

}  // namespace
}  // namespace velqor
