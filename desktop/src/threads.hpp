// Threads with the 64 MiB stack that every computation gets; std::thread cannot set a stack size.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace velqor {

inline constexpr size_t kThreadStack = size_t{64} << 20;

class StackThread {
 public:
  StackThread() = default;
  StackThread(StackThread&& other) noexcept;
  StackThread& operator=(StackThread&& other) noexcept;
  StackThread(const StackThread&) = delete;
  StackThread& operator=(const StackThread&) = delete;
  ~StackThread();  // joins when still joinable

  bool joinable() const { return started_; }
  void join();
  void detach();

 private:
  friend bool start_thread(StackThread& out, std::function<void()> body, std::string* error, size_t stack);
  unsigned long handle_ = 0;
  bool started_ = false;
};

// Starts `body` on a new thread with the given stack; false with the system's error text when
// the thread cannot be started.
bool start_thread(StackThread& out, std::function<void()> body, std::string* error = nullptr,
                  size_t stack = kThreadStack);

}  // namespace velqor
