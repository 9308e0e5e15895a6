/*
 * Runs a job on a POSIX thread with a chosen stack size, tracked by a StackThread that joins on
 * destruction, move-assignment or restart. start_thread copies the job to the heap and hands that
 * copy to the new thread, which frees it when the job ends.
 */
#include "threads.hpp"

#include <pthread.h>

#include <cstring>
#include <memory>
#include <utility>

namespace velqor {

namespace {
void* run_body(void* arg) {
  // Owns the heap copy from start_thread, so it is freed whether the body returns or throws.
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
  // A failure ends this thread's job only, never the program.
  try {
    (*body)();
  } catch (...) {
  }
  return nullptr;
}
}  // namespace

StackThread::StackThread(StackThread&& other) noexcept
    : handle_(std::exchange(other.handle_, 0)), started_(std::exchange(other.started_, false)) {}

StackThread& StackThread::operator=(StackThread&& other) noexcept {
  if (this != &other) {
    // Joins first: overwriting handle_ would lose the running thread.
    if (started_) join();
    handle_ = std::exchange(other.handle_, 0);
    started_ = std::exchange(other.started_, false);
  }
  return *this;
}

StackThread::~StackThread() {
  if (started_) join();
}

void StackThread::join() {
  if (!started_) return;
  pthread_join(static_cast<pthread_t>(handle_), nullptr);
  started_ = false;
}

void StackThread::detach() {
  if (!started_) return;
  pthread_detach(static_cast<pthread_t>(handle_));
  started_ = false;
}

bool start_thread(StackThread& out, std::function<void()> body, std::string* error, size_t stack) {
  if (out.started_) out.join();
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, stack);
  auto* heap_body = new std::function<void()>(std::move(body));
  pthread_t handle{};
  // A stack size the system rejects skips creation, so rc carries that error text.
  if (rc == 0) rc = pthread_create(&handle, &attr, &run_body, heap_body);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    // The thread never started, so the job is still ours to free.
    delete heap_body;
    if (error) *error = std::strerror(rc);
    return false;
  }
  out.handle_ = static_cast<unsigned long>(handle);
  out.started_ = true;
  return true;
}

}  // namespace velqor
