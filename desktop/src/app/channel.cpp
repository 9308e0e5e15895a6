/*
 * A one-way queue of job messages that a sender and a receiver share through one ResultChannel.
 * Senders push under a mutex, and the receiver polls without blocking. Reassigning or destroying a
 * receiver closes its channel, and every later send to that channel is dropped.
 */
#include "app/app.hpp"

namespace velqor {

void ResultChannel::send(JobMessage message) {
  std::lock_guard lock(mutex_);
  if (!closed_) queue_.push_back(std::move(message));
}

std::optional<JobMessage> ResultChannel::try_receive() {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return std::nullopt;
  JobMessage front = std::move(queue_.front());
  queue_.pop_front();
  return front;
}

void ResultChannel::close() {
  // Declared before the lock, so the dropped messages are destroyed after the mutex has been
  // released.
  std::deque<JobMessage> dropped;
  std::lock_guard lock(mutex_);
  closed_ = true;
  dropped.swap(queue_);
}

void ResultSender::send(JobMessage message) const {
  if (channel_) channel_->send(std::move(message));
}

ResultReceiver& ResultReceiver::operator=(ResultReceiver&& other) noexcept {
  if (this != &other) {
    if (channel_) channel_->close();
    channel_ = std::move(other.channel_);
  }
  return *this;
}

ResultReceiver::~ResultReceiver() {
  if (channel_) channel_->close();
}

std::optional<JobMessage> ResultReceiver::try_receive() const {
  if (!channel_) return std::nullopt;
  return channel_->try_receive();
}

std::pair<ResultSender, ResultReceiver> result_channel() {
  auto channel = std::make_shared<ResultChannel>();
  std::pair<ResultSender, ResultReceiver> ends;
  ends.first.channel_ = channel;
  ends.second.channel_ = channel;
  return ends;
}

}  // namespace velqor
