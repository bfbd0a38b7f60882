#pragma once

// A small real HTTP/1.1 server on 127.0.0.1 at a free port, for tests that
// fetch over the network without leaving the machine. Each connection gets
// one response, written as raw bytes by the test's handler from the request
// path, so a test can send any status, header or body, announce a length it
// never sends, or answer nothing at all. Stopped (and its thread joined)
// when it goes out of scope.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zelo::testing_support {

class LocalHttpServer {
 public:
  // The raw response for a request path; nothing: hold the connection open
  // without an answer until the server stops.
  using Handler = std::function<std::optional<std::string>(const std::string& path)>;

  explicit LocalHttpServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ::close(listener_);
      throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }

  ~LocalHttpServer() {
    stopping_ = true;
    thread_.join();
    for (int held : held_) ::close(held);
    ::close(listener_);
  }

  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // The request lines received so far ("GET /x HTTP/1.1").
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  // A complete response with the given status line, headers and body; a
  // Content-Length header is added unless `headers` has one.
  static std::string response(const std::string& status, const std::string& headers,
                              const std::string& body) {
    std::string out = "HTTP/1.1 " + status + "\r\nConnection: close\r\n" + headers;
    if (headers.find("Content-Length:") == std::string::npos) {
      out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    return out + "\r\n" + body;
  }

 private:
  void serve() {
    while (!stopping_) {
      pollfd ready{listener_, POLLIN, 0};
      if (::poll(&ready, 1, 50) <= 0) continue;
      const int connection = ::accept(listener_, nullptr, nullptr);
      if (connection < 0) continue;
      const std::string request_line = read_request(connection);
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(request_line);
      }
      const std::size_t first_space = request_line.find(' ');
      const std::size_t second_space = request_line.find(' ', first_space + 1);
      const std::string path = first_space == std::string::npos
                                   ? std::string()
                                   : request_line.substr(first_space + 1, second_space - first_space - 1);
      const std::optional<std::string> answer = handler_(path);
      if (!answer) {
        held_.push_back(connection);
        continue;
      }
      std::size_t sent = 0;
      while (sent < answer->size()) {
        const ssize_t wrote = ::send(connection, answer->data() + sent, answer->size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0) break;
        sent += static_cast<std::size_t>(wrote);
      }
      ::shutdown(connection, SHUT_WR);
      ::close(connection);
    }
  }

  // Reads up to the end of the request head; answers its first line.
  static std::string read_request(int connection) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
      pollfd ready{connection, POLLIN, 0};
      if (::poll(&ready, 1, 2000) <= 0) break;
      const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      head.append(buffer, static_cast<std::size_t>(got));
    }
    return head.substr(0, head.find("\r\n"));
  }

  Handler handler_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::vector<int> held_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
};

}  // namespace zelo::testing_support
