// The desktop's light or dark preference, read from the freedesktop settings portal.
#include <dbus/dbus.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "app/app.hpp"
#include "threads.hpp"

namespace velqor {

namespace {

constexpr int kReplyTimeoutMs = 250;
constexpr int kWaitMs = 300;

// The session bus's address without starting one: libdbus would otherwise try to launch a bus
// (and print) when the environment names none.
std::optional<std::string> session_bus_address() {
  if (const char* env = std::getenv("DBUS_SESSION_BUS_ADDRESS"); env && *env) return std::string(env);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return std::nullopt;
  std::string path = std::string(runtime) + "/bus";
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return std::nullopt;
  return "unix:path=" + path;
}

// The portal's answer is a variant, nested once more by some portal versions, holding a uint32:
// 1 prefers dark, 2 prefers light, 0 has no preference.
std::optional<uint32_t> read_scheme(DBusMessageIter* it, int depth = 0) {
  int type = dbus_message_iter_get_arg_type(it);
  if (type == DBUS_TYPE_VARIANT && depth < 3) {
    DBusMessageIter inner;
    dbus_message_iter_recurse(it, &inner);
    return read_scheme(&inner, depth + 1);
  }
  if (type != DBUS_TYPE_UINT32) return std::nullopt;
  dbus_uint32_t value = 0;
  dbus_message_iter_get_basic(it, &value);
  return value;
}

std::optional<bool> query_portal(const std::string& address, int reply_timeout_ms) {
  DBusError err;
  dbus_error_init(&err);
  DBusConnection* conn = dbus_connection_open_private(address.c_str(), &err);
  if (!conn) {
    dbus_error_free(&err);
    return std::nullopt;
  }
  dbus_connection_set_exit_on_disconnect(conn, FALSE);
  std::optional<bool> result;
  // The bus's greeting sent by hand: dbus_bus_register would wait up to 25 s for a stuck bus.
  DBusMessage* hello = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                    "org.freedesktop.DBus", "Hello");
  DBusMessage* welcome =
      hello ? dbus_connection_send_with_reply_and_block(conn, hello, reply_timeout_ms, &err) : nullptr;
  if (hello) dbus_message_unref(hello);
  if (dbus_error_is_set(&err)) {
    dbus_error_free(&err);
    dbus_error_init(&err);
  }
  if (welcome) {
    dbus_message_unref(welcome);
    DBusMessage* call = dbus_message_new_method_call("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                                     "org.freedesktop.portal.Settings", "Read");
    const char* ns = "org.freedesktop.appearance";
    const char* key = "color-scheme";
    if (call && dbus_message_append_args(call, DBUS_TYPE_STRING, &ns, DBUS_TYPE_STRING, &key, DBUS_TYPE_INVALID)) {
      DBusMessage* reply = dbus_connection_send_with_reply_and_block(conn, call, reply_timeout_ms, &err);
      if (reply) {
        DBusMessageIter it;
        if (dbus_message_iter_init(reply, &it)) {
          std::optional<uint32_t> scheme = read_scheme(&it);
          if (scheme == 1u) result = true;
          if (scheme == 2u) result = false;
        }
        dbus_message_unref(reply);
      }
    }
    if (call) dbus_message_unref(call);
  }
  dbus_error_free(&err);
  dbus_connection_close(conn);
  dbus_connection_unref(conn);
  return result;
}

}  // namespace

std::optional<bool> desktop_prefers_dark(bool without_limit) {
  std::optional<std::string> address = session_bus_address();
  if (!address) return std::nullopt;
  // libdbus waits without limit while it authenticates, so the query runs on a thread of its
  // own that is left behind when the bus does not answer in time.
  struct Shared {
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;
    std::optional<bool> result;
  };
  auto shared = std::make_shared<Shared>();
  StackThread thread;
  const int reply_timeout = without_limit ? DBUS_TIMEOUT_INFINITE : kReplyTimeoutMs;
  const bool started = start_thread(thread, [shared, address = *address, reply_timeout] {
    std::optional<bool> result = query_portal(address, reply_timeout);
    std::lock_guard lock(shared->mutex);
    shared->result = result;
    shared->done = true;
    shared->done_cv.notify_all();
  });
  if (!started) return std::nullopt;
  thread.detach();
  std::unique_lock lock(shared->mutex);
  if (without_limit) {
    shared->done_cv.wait(lock, [&] { return shared->done; });
  } else {
    shared->done_cv.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return shared->done; });
  }
  return shared->done ? shared->result : std::nullopt;
}

}  // namespace velqor
